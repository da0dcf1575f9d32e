#pragma once
// Rewrites YouTube flash objects in an HTML text into embed frames.
#include <string>
#include <string_view>

namespace qimu {

// Every match of the case-insensitive pattern "<object.*src.*/v/(.*?)['|\"].*object\s*>"
// (compiled once) is replaced, in order, by
// <iframe src="http://YOUTUBE/embed/ID" frameborder="0" allowfullscreen></iframe>
// with the configured embed host and capture group 1 as ID (its characters that could end the
// attribute or start markup percent-escaped).
std::string extendYouTubeSupportInHtml(std::string_view html);

}  // namespace qimu
