#pragma once
// How much a web view's document holds, as a rough height in points at a given width. The
// web view lays nothing out (the browser that shows the page does, and reports the page's
// real size), so when script edits change the document between two such reports, the web
// view scales the last reported size by how much the content grew or shrank: a page whose
// sections are emptied is short again at once, as a browser's layout makes it, and its page
// scroller cannot stay beyond its end (a page put in their place then opens at its top).
#include "platform/web/web_document.h"
#include "platform/web/web_geometry.h"

namespace qimu {

// The document's text, pictures and blocks as a height: text at about 16-point characters
// on 24-point lines over the width, each picture its box's height as the browser reported
// it (else its height attribute, else a placeholder's), each block element a margin.
// Only ever compared with the same measure of the same web view.
double estimatedContentExtent(const WebDocument& document, const WebGeometry& geometry,
                              double width);

}  // namespace qimu
