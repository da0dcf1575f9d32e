#pragma once
// Reading a parsed page's attributes in place, for the walks that read a page in one pass
// (thread_page_walk.cpp, topic_list_walk.cpp). libxml2's own types are named here without its
// headers, which only the .cpp files include.
#include <string>
#include <string_view>

struct _xmlNode;
struct _xmlAttr;

namespace qimu::walk {

// The attribute `name` (no namespace) of an element, or null.
const _xmlAttr* attributeNamed(const _xmlNode* node, const char* name);

// The string value of an attribute, in place when it is one text (as parsed pages have it),
// else put together in `scratch`.
std::string_view valueOf(const _xmlAttr* a, std::string& scratch);

inline bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace qimu::walk
