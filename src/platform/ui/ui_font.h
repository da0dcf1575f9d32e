#pragma once
// The platform's font: a family at a point size, plain or bold. "System" is the system font.
// A family that is not installed draws and measures as the system font, as the platform
// falls back; the text layer (platform/graphics) resolves the family when it lays out text.
#include <string>
#include <string_view>

namespace qimu {

struct UIFont {
  std::string familyName;
  double pointSize = 0;
  bool bold = false;

  static UIFont systemFontOfSize(double size) { return UIFont{"System", size, false}; }
  static UIFont boldSystemFontOfSize(double size) { return UIFont{"System", size, true}; }
  // A font by its name ("Helvetica", "Helvetica-Bold"): a "-Bold" suffix asks for the bold
  // face of the family before it.
  static UIFont fontWithName(const std::string& name, double size) {
    static constexpr std::string_view kBold = "-Bold";
    if (name.size() > kBold.size() && name.ends_with(kBold))
      return UIFont{name.substr(0, name.size() - kBold.size()), size, true};
    return UIFont{name, size, false};
  }
  // The platform's font sizes of labels, buttons and small system text.
  static double labelFontSize() { return 17; }
  static double buttonFontSize() { return 18; }
  static double smallSystemFontSize() { return 12; }
  static double systemFontSize() { return 14; }

  bool operator==(const UIFont&) const = default;
};

}  // namespace qimu
