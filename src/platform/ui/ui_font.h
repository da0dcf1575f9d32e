#pragma once
// The platform's font, as far as the application asks for one: the system font (plain or
// bold) at a point size.
#include <string>

namespace qimu {

struct UIFont {
  std::string familyName;
  double pointSize = 0;
  bool bold = false;

  static UIFont systemFontOfSize(double size) { return UIFont{"System", size, false}; }
  static UIFont boldSystemFontOfSize(double size) { return UIFont{"System", size, true}; }

  bool operator==(const UIFont&) const = default;
};

}  // namespace qimu
