#pragma once
// What of a post's markup may reach the reader's page. Posts are written by anyone, and the
// thread page runs script of its own, so a post keeps only an allow list: text formatting,
// quotes, lists, tables, links, images, the `video` and `source` elements that the video
// rewriting puts in, and the tap-to-load link of a hidden image with its own
// onclick="displayImage(this);". Everything else goes:
//  - `script` and `style` elements with what they hold; comments and processing instructions;
//  - any other element that is not on the list (iframe, object, embed, form, svg, meta, base,
//    link ...) is taken out and what it holds stays in its place, so its text is kept; a
//    player (embed, object) leaves a plain link to the http or https address it played
//    (an object holding an embed leaves that embed's link alone);
//  - attributes not on the list of their element, among them every event handler;
//  - addresses ("href", "src", "original") that are neither http, https nor the reader's own
//    "showimg:" command with an http or https address after it; an address kept loses the
//    spaces and control characters around it, as a browser reads it;
//  - a "style" that could load or bind anything or hide behind escapes and comments (url(,
//    expression, @import, behavior, binding, position, escapes or comments) goes whole; of
//    any other, the declarations a post may set are kept as written (colours, fonts, text,
//    spacing, borders, widths, how a box is shown) and the rest dropped: a post's box stays
//    in its own place, so nothing moves it (transform, float, negative margins or indents),
//    paints beyond it (shadows, outlines, the height of a box its content overflows) or grows
//    past the bounds of post_style_allow_list.h;
//  - a class of the thread page's own: a post's classes other than the few of the site's that
//    the page leaves alone get the "post-" prefix (post_style_allow_list.h);
//  - an attribute that sizes its element (a width, a height, a border, a table's cell padding
//    and spacing, a rule's thickness) beyond the bound of the style length it stands for
//    (post_style_allow_list.h);
//  - an element that makes its font larger (big, h1, h2, h3) inside another that does: nested,
//    they would grow the font again at each level. It is taken out and what it holds stays.
// The node itself stays where it is (its markup is what is shown). Its element, when not on the
// list, becomes a `div` holding its cleaned content (nothing of a `script` or `style`), so no
// element of another kind reaches the page; it keeps the attributes its element allows (a
// `div`'s after the change), so a block keeps the class by which the page's other blocks are
// found.
#include <optional>
#include <string>
#include <string_view>

#include "engine/parse/html_node.h"

namespace qimu {

void sanitizeContentNode(const HTMLNode& node);
// Whether a post keeps elements of this (lower-case) name as they are.
bool contentElementKept(std::string_view name);
// Whether the post (its content node) keeps this element of it where it stands: one of a kind
// kept, but for one that enlarges its font inside another that does.
bool contentElementKeptIn(const HTMLNode& element, const HTMLNode& post);
// Whether a post loses elements of this (lower-case) name with all they hold.
bool contentElementDroppedWithContent(std::string_view name);
// Cuts the attributes of one element of a post (kept as it is) to what its element allows.
void sanitizeContentAttributes(const HTMLNode& element);
// The address a player element (embed, object) leaves a link to when it is taken out; read
// before its content is cleaned. Nothing for other elements and other addresses.
std::optional<std::string> contentPluginAddress(const HTMLNode& element);
// Puts that link just before the element.
void leaveContentLinkBefore(const HTMLNode& element, const std::string& address);

}  // namespace qimu
