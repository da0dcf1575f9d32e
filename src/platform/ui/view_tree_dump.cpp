/*
 * Walks a view tree depth first, parent before children, with each recursive call appending its
 * lines to the same string.
 */
#include "platform/ui/view_tree_dump.h"

#include <cstdio>
#include <vector>

#include "platform/ui/ui_view.h"

namespace qimu {
namespace {

void dumpView(const UIView& view, int depth, std::string& out) {
  // Two spaces a level: a view at depth 3 starts after six.
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += view.className();
  out += " frame=" + NSStringFromCGRect(view.frame());
  if (view.isHidden()) out += " hidden";
  if (view.alpha() != 1) {
    char buffer[32];
    // %g drops trailing zeros, so an alpha of one half prints as 0.5 where std::to_string would
    // give 0.500000.
    std::snprintf(buffer, sizeof buffer, "%g", view.alpha());
    out += std::string(" alpha=") + buffer;
  }
  if (view.tag() != 0) out += " tag=" + std::to_string(view.tag());
  if (!view.isUserInteractionEnabled()) out += " noninteractive";
  std::vector<std::string> attributes;
  view.dumpAttributes(attributes);
  for (const auto& a : attributes) out += " " + a;
  out += "\n";
  for (const auto& subview : view.subviews()) dumpView(*subview, depth + 1, out);
}

}  // namespace

std::string dumpViewTree(const UIView& root) {
  std::string out;
  dumpView(root, 0, out);
  return out;
}

}  // namespace qimu
