#pragma once
// What of a post's markup may reach the reader's page. Posts are written by anyone, and the
// thread page runs script of its own, so a post keeps only an allow list: text formatting,
// quotes, lists, tables, links, images, the `video` and `source` elements that the video
// rewriting puts in, and the tap-to-load link of a hidden image with its own
// onclick="displayImage(this);". Everything else goes:
//  - `script` and `style` elements with what they hold; comments and processing instructions;
//  - any other element that is not on the list (iframe, object, embed, form, svg, meta, base,
//    link ...) is taken out and what it holds stays in its place, so its text is kept;
//  - attributes not on the list of their element, among them every event handler;
//  - addresses ("href", "src", "original") that are neither http, https nor the reader's own
//    "showimg:" command; a "style" that could load, bind or place anything (url(, expression,
//    @import, behavior, binding, position, escapes or comments).
// The node itself keeps only the attributes its element allows (all go when its element is not
// on the list); it stays where it is.
#include "engine/parse/html_node.h"

namespace qimu {

void sanitizeContentNode(const HTMLNode& node);

}  // namespace qimu
