#pragma once
// The content rewriting of one post made in one walk of the post's subtree: the same tree as
// handleContentNode (bbs_content_rewriter.h, which stays the definition and the reference of
// the tests) without its searches. The walk reads the subtree once and notes its pictures, the
// nodes the sanitising removes and every other element, children before their parents; the
// pictures are then rewritten and the notes applied in turn, with no further search.
//
// Where the walk cannot be sure of giving the same tree, the post is rewritten by the
// definition's steps: a post holding a script or an address that names a video site (the
// video steps search the tree as the pictures left it and before the sanitising), a post
// whose node is itself a script or a style sheet, and nodes the walk does not read (markup
// inside a script or a style sheet, nodes other than elements and text holding others).
#include "engine/parse/bbs_html_parser.h"
#include "engine/parse/html_node.h"

namespace qimu {

// How a post's content was rewritten.
enum class ContentRewriting { walk, definition };

ContentRewriting rewriteContentNode(const BBSHtmlParser& parser, const HTMLNode& node);

}  // namespace qimu
