#pragma once
// Content rewriting for display: before a post's content node is serialised into the thread
// page, its images get one clean address (hidden behind a tap-to-load link when the user has
// switched image loading off), every embedded video gets a playable `video` element placed in
// front of it, and the markup is cut down to what a post may show (post_content_sanitizer.h).
//
// These are operations of the page parser (its image hooks decide which attribute holds an
// image's address and which images are smileys); they take the parser first. They edit the
// node in place and never fail: a node they cannot use is left as it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parse/bbs_html_parser.h"
#include "engine/parse/html_node.h"
#include "engine/parse/post_content_sanitizer.h"

namespace qimu {

// The text of the tap-to-load link that stands in for a hidden image.
inline constexpr char kHiddenImageLinkText[] = "图片设置不下载，请点击查看";
// The address prefix of that link; the image's id follows it.
inline constexpr char kShowImagePrefix[] = "http://showimg/";
// The link's handler, written by the thread reader's page script.
inline constexpr char kDisplayImageHandler[] = "displayImage(this);";

// handleImgNode, then handleVideoNode, then sanitizeContentNode.
void handleContentNode(const BBSHtmlParser& parser, const HTMLNode& node);

// Every `img` below the node, in document order: the address is the first of the parser's
// imgAttributes the image carries (names without regard to case), else its "src"; every other
// attribute goes. With image loading off (Settings loadImage) an image that is not a smiley
// (isEmotionPhoto of its original "src") loses "src", keeps its address in "original", gets a
// new UUID as "id", and is preceded by the link
// <a class="append" href="http://showimg/ID" onclick="displayImage(this);">图片设置不下载，请点击查看</a>.
void handleImgNode(const BBSHtmlParser& parser, const HTMLNode& node);

// Whether images are shown (Settings loadImage; on without settings).
bool contentImageLoadingOn();
// handleImgNode's work on one image, with the setting and the parser's address attributes
// already read; answers the tap-to-load link put in front of a hidden image.
std::optional<HTMLNode> rewriteImage(const BBSHtmlParser& parser, const HTMLNode& image,
                                     bool loadImage,
                                     const std::vector<std::string>& addressAttributes);

// Inserts <video src="URL"> as the previous sibling of the node; nothing (false) when the
// node is nil, has no parent, or the address is absent or empty.
bool addNode(const HTMLNode& node, std::optional<std::string_view> videoURL);

}  // namespace qimu
