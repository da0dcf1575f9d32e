#pragma once
// The nodes of a parsed HTML tree as the tree itself holds them, for code that reads a page
// node by node without a handle per node (the one-pass page walks, the writer, the rewriters).
// The types are opaque: only the .cpp files of the parse libraries see what they are, through
// html_raw_xml.h; everything else passes them on or wraps them in an HTMLNode.
namespace qimu {

// A node of a tree: an element, text, comment ... or the document node itself.
struct HTMLRawNode;
// An attribute of an element.
struct HTMLRawAttribute;
// A parsed document.
struct HTMLRawDocument;

}  // namespace qimu
