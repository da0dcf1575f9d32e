#pragma once
// What the display hands the browser besides its trees, kept as what it is in browser/ (a
// script, a style sheet) and compiled in at build time (cmake/QimuEmbed.cmake).
#include <string_view>

namespace qimu {

// The page's script (browser/display_page.js): follows the change feed, sends what the
// person does.
std::string_view displayPageScript();
// The page's style sheet (browser/display_page.css).
std::string_view displayPageStyle();
// The script put into every web view's frame (browser/web_frame.js): reports what the
// person does in the frame to the page around it.
std::string_view webFrameScript();

}  // namespace qimu
