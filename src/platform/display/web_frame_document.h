#pragma once
// The document a web view's frame shows in the page: the web view's snapshot with a small
// script of ours in front. The frame is sandboxed (scripts only, an origin of its own), and
// its content security policy lets only our script run (the page's own scripts and handlers
// stay inert, as the web view does not run them either) and lets it load nothing but
// pictures, styles and fonts. Its pictures come from the display (web_frame_pictures.h). The script tells the page, by message, what the person does
// there: taps (with the link and the picture under the point, and the click handler the
// web view runs for it), long presses, swipes, the selection, the scroll position, and where
// the pictures lie once they are loaded. A finger's gestures select nothing: the text a
// mouse drags over in a swipe, or double-clicks, stays unselected.
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"

namespace qimu {

// The frame's document: `snapshot` with our script (carrying `nonce`, and `key` for its
// messages) in front. The page starts at `start` (where the web view's page is); the page
// around the frame moves it when the application moves the web view's page.
std::string webFrameDocument(std::string_view snapshot, std::string_view nonce, std::string_view key,
                             CGPoint start = CGPointZero);
// The Content-Security-Policy header the frame's document is served with.
std::string webFramePolicy(std::string_view nonce);

}  // namespace qimu
