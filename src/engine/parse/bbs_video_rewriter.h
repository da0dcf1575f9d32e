#pragma once
// The video part of the content rewriting: finds the videos embedded in a post through desktop
// players and places a playable HTML5 `video` element in front of each. Each step selects its
// embeds below the content node by XPath, in this order: JW Player scripts, plain MP4
// addresses, Youku, Sohu, Tudou, 56, PPS, Ku6 and Tencent Video. Youku, 56 and the first two
// build the stream address from the embed's own address; the others ask the video site
// (synchronous look-ups with a short time-out; see video_lookup.h and video_site_config.h).
// An embed that yields no address, or whose look-up fails or answers in another form, is left
// as it is. Every pattern matches without regard to case.
#include <optional>
#include <string>
#include <string_view>

#include "engine/parse/bbs_html_parser.h"
#include "engine/parse/html_node.h"
#include "engine/parse/video_site_config.h"

namespace qimu {

void handleVideoNode(const BBSHtmlParser& parser, const HTMLNode& node);

// Whether an address ("src", "href" or "value" of an element) holds a fragment by which one of
// the steps other than the JW Player one selects its embeds; a post none of whose addresses
// does and which holds no script is left as it is by handleVideoNode.
bool addressCallsVideoStep(const VideoSiteConfig& config, std::string_view address);

// Youku: the video id of an embed address: the group that matched in "sid/(\S+)/|id_(\S+).html",
// else group 1 of "VideoIDS=([a-z|A-Z|0-9]+)&"; nothing (and the log line
// "UK_VideoIDS Failed!, ADDRESS") when neither matches.
std::optional<std::string> UK_VideoIDSFromURL(std::string_view url);
// The Youku stream address of an id.
std::string UK_GetRealM3U8URL(std::string_view videoId);
// The two above in a row; nothing without an id.
std::optional<std::string> UK_GetRealM3U8URLFromURL(std::string_view url);

}  // namespace qimu
