#pragma once
// Internal to the parse libraries: included by the .cpp files of src/engine/parse and
// src/site/parse (and their tests) only, never by a header, so that libxml2's types stay
// behind ours everywhere else.
//
// The raw types of html_raw.h are libxml2's node, attribute and document; xmlOf and rawOf
// convert between the two names of one pointer, at no cost. Beside them: the tree operations
// of the HTML document model that work on libxml2's nodes, and the in-place attribute readers
// of the walks that read a page in one pass.
#include <libxml/tree.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/parse/html_node.h"
#include "engine/parse/html_raw.h"

namespace qimu {

inline xmlNode* xmlOf(HTMLRawNode* node) { return reinterpret_cast<xmlNode*>(node); }
inline const xmlNode* xmlOf(const HTMLRawNode* node) {
  return reinterpret_cast<const xmlNode*>(node);
}
inline xmlAttr* xmlOf(HTMLRawAttribute* attribute) { return reinterpret_cast<xmlAttr*>(attribute); }
inline const xmlAttr* xmlOf(const HTMLRawAttribute* attribute) {
  return reinterpret_cast<const xmlAttr*>(attribute);
}
inline xmlDoc* xmlOf(HTMLRawDocument* doc) { return reinterpret_cast<xmlDoc*>(doc); }

inline HTMLRawNode* rawOf(xmlNode* node) { return reinterpret_cast<HTMLRawNode*>(node); }
inline const HTMLRawNode* rawOf(const xmlNode* node) {
  return reinterpret_cast<const HTMLRawNode*>(node);
}
inline HTMLRawAttribute* rawOf(xmlAttr* attribute) {
  return reinterpret_cast<HTMLRawAttribute*>(attribute);
}
inline HTMLRawDocument* rawOf(xmlDoc* doc) { return reinterpret_cast<HTMLRawDocument*>(doc); }

// A handle on `node` sharing the ownership of the tree `within` points into; nullopt for null.
inline std::optional<HTMLNode> handleIn(const HTMLNode& within, const xmlNode* node) {
  if (!node) return std::nullopt;
  return HTMLNode(within.tree(), rawOf(const_cast<xmlNode*>(node)));
}

// Visits the elements below `top` in document order (the top itself not included), without
// recursion. `visit` answers true to stop the walk there.
void htmlTreeWalkElements(const xmlNode* top, const std::function<bool(const xmlNode*)>& visit);

// Unlinks `node` from its parent and siblings; the owner of `tree` keeps it (with no owner,
// the node is freed at once, as the caller owns such trees).
void htmlTreeDetach(const std::shared_ptr<HTMLTree>& tree, xmlNode* node);

// Reading a parsed page's attributes in place, for the walks that read a page in one pass
// (thread_page_walk.cpp, topic_list_walk.cpp).
namespace walk {

// The attribute `name` (no namespace) of an element, or null.
inline const xmlAttr* attributeNamed(const xmlNode* node, const char* name) {
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    const char* n = reinterpret_cast<const char*>(a->name);
    if (a->ns == nullptr && n && n[0] == name[0] && std::strcmp(n, name) == 0) return a;
  }
  return nullptr;
}

// The string value of an attribute, in place when it is one text (as parsed pages have it),
// else put together in `scratch`.
inline std::string_view valueOf(const xmlAttr* a, std::string& scratch) {
  if (!a || !a->children) return {};
  const xmlNode* only = a->children;
  if (!only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE)) {
    return only->content ? std::string_view(reinterpret_cast<const char*>(only->content))
                         : std::string_view();
  }
  xmlChar* joined = xmlNodeListGetString(a->doc, a->children, 1);
  scratch = joined ? reinterpret_cast<const char*>(joined) : "";
  if (joined) xmlFree(joined);
  return scratch;
}

inline bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace walk

}  // namespace qimu
