#pragma once
// The platform's font, as far as the application asks for one: the system font (plain or
// bold) at a point size.
#include <string>

namespace qimu {

struct Font {
  std::string familyName;
  double pointSize = 0;
  bool bold = false;

  static Font systemFontOfSize(double size) { return Font{"System", size, false}; }
  static Font boldSystemFontOfSize(double size) { return Font{"System", size, true}; }

  bool operator==(const Font&) const = default;
};

}  // namespace qimu
