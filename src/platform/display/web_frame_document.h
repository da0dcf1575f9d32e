#pragma once
// The document a web view's frame shows in the page: the web view's snapshot with a small
// script of ours in front. The frame is sandboxed (scripts only, an origin of its own), and
// its content security policy lets only our script run (the page's own scripts and handlers
// stay inert, as the web view does not run them either) and lets it load nothing but its
// pictures, videos and sounds, from the display (web_frame_pictures.h), never from another
// origin. The script points them at the display, and tells the page, by message, what the
// person does there: the pointer pressed and lifted (with the link and the picture under the
// point, and for a click the click handler the web view runs for it), swipes, the selection,
// the scroll position, and where the pictures lie once they are loaded. A double click
// selects no word. The page's text is shown first: its pictures are asked for once the frame
// has painted it (holdFramePictures). A frame that shows one document of its view takes the
// next one in place, sent by the page around it (no navigation; see web_frame.js).
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"

namespace qimu {

class WebDocument;

// The frame's document: `snapshot` with our script (carrying `nonce`, and `key` for its
// messages, in data-qimu-key) in front. The page starts at `start` (data-qimu-start: where
// the web view's page is); the page around the frame moves it when the application moves the
// web view's page.
std::string webFrameDocument(std::string_view snapshot, std::string_view nonce, std::string_view key,
                             CGPoint start = CGPointZero);
// A new nonce for a document's scripts (its policy lets only the scripts carrying it run).
std::string freshNonce();
// A web view's first document goes with the display's tree to the page when no larger than
// this (a thread's template does): larger ones the page asks for.
inline constexpr size_t kFirstFrameDocumentLargestBytes = 64 * 1024;
// The document of the page's spare frame (kept ready for the next web view, whose documents
// then come into it: DisplayAssets::makeSpareFrameKey): an empty page, written as a web
// view's snapshot is (so the browser lays out the view's documents that come into it in the
// same mode), with our script carrying `key`. Served with webFramePolicy, as a web view's.
std::string spareWebFrameDocument(std::string_view nonce, std::string_view key);
// Holds back the pictures of `snapshot` (a copy of a web view's page, made for its frame):
// each <img>'s address moves from src to data-qimu-src, where the frame's script finds it
// after the first paint. The browser asks for no picture while it lays out and paints the
// text (nor for any it would refuse: the site's hosts are not the display's).
void holdFramePictures(WebDocument& snapshot);
// The Content-Security-Policy header the frame's document is served with, by the display on
// `port`: pictures, videos and sounds come from the display only (or are inline data), styles
// are the document's own, and nothing else is loaded.
std::string webFramePolicy(std::string_view nonce, int port);

}  // namespace qimu
