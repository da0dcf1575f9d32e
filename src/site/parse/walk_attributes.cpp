/*
 * Finds an element's attribute by walking libxml2's property list, and reads its value as a view
 * that copies only when the value is not a single text node.
 */
#include "site/parse/walk_attributes.h"

#include <libxml/tree.h>

#include <cstring>

namespace qimu::walk {

const xmlAttr* attributeNamed(const xmlNode* node, const char* name) {
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    const char* n = reinterpret_cast<const char*>(a->name);
    if (a->ns == nullptr && n && n[0] == name[0] && std::strcmp(n, name) == 0) return a;
  }
  return nullptr;
}

std::string_view valueOf(const xmlAttr* a, std::string& scratch) {
  if (!a || !a->children) return {};
  const xmlNode* only = a->children;
  if (!only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE)) {
    return only->content ? std::string_view(reinterpret_cast<const char*>(only->content))
                         : std::string_view();
  }
  xmlChar* joined = xmlNodeListGetString(a->doc, a->children, 1);
  // The view returned points into scratch here, so it holds only until the caller reuses that
  // string.
  scratch = joined ? reinterpret_cast<const char*>(joined) : "";
  if (joined) xmlFree(joined);
  return scratch;
}

}  // namespace qimu::walk
