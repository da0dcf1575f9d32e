/*
 * Joins two path parts, then drops repeated and trailing separators in a second pass, so
 * separators at the seam need no special case: "/a/" and "/b//" become "/a/b".
 */
#include "platform/foundation/path_component.h"

namespace qimu {

std::string appendPathComponent(std::string_view base, std::string_view component) {
  std::string joined;
  joined.reserve(base.size() + component.size() + 1);
  joined.append(base);
  if (!base.empty() && !component.empty()) joined.push_back('/');
  joined.append(component);
  std::string out;
  out.reserve(joined.size());
  for (char c : joined) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace qimu
