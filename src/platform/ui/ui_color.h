#pragma once
// The platform's colour: a colour object over a colour reference, which is an array of
// floating-point components whose length tells the colour space: 4 for red, green, blue and
// alpha (device RGB), 2 for grey (white) and alpha, 1 for a pattern colour (alpha only, the
// pattern is an image of the application named by patternImageName). Components are
// fractions from 0 to 1 as given; nothing clamps them.
//
// A default-constructed colour has no colour reference (no components). Colours are values:
// copies are independent, and two colours are equal when they have the same components in
// the same colour space (and the same pattern image).
#include <optional>
#include <string>
#include <vector>

namespace qimu {

enum class ColorSpace { None, Gray, RGB, Pattern, Other };

class UIColor {
 public:
  // No colour reference.
  UIColor() = default;
  // A device-RGB colour (colorWithRed:green:blue:alpha:).
  UIColor(double red, double green, double blue, double alpha)
      : components_{red, green, blue, alpha} {}
  // A grey colour (colorWithWhite:alpha:).
  UIColor(double white, double alpha) : components_{white, alpha} {}

  static UIColor colorWithRed(double red, double green, double blue, double alpha) {
    return UIColor(red, green, blue, alpha);
  }
  static UIColor colorWithWhite(double white, double alpha) { return UIColor(white, alpha); }
  // A pattern colour made of the application image of that name.
  static UIColor colorWithPatternImage(std::string imageName);
  // A colour reference with exactly these components (any number of them); the colour space
  // follows from their count.
  static UIColor withComponents(std::vector<double> components);

  // The platform's named colours: grey colours, as the platform makes them.
  static UIColor whiteColor() { return UIColor(1.0, 1.0); }
  static UIColor blackColor() { return UIColor(0.0, 1.0); }
  static UIColor clearColor() { return UIColor(0.0, 0.0); }

  // This colour with its alpha (the last component) replaced; a colour without a colour
  // reference stays without one.
  UIColor colorWithAlphaComponent(double alpha) const;

  bool hasColorReference() const { return !components_.empty(); }
  const std::vector<double>& components() const { return components_; }
  size_t numberOfComponents() const { return components_.size(); }
  ColorSpace colorSpace() const;
  const std::optional<std::string>& patternImageName() const { return patternImageName_; }

  // Channels as an RGB colour sees them: a grey colour gives its white for all three. A
  // colour of another space (or none) gives 0 for each, and alpha 0 without components.
  double red() const;
  double green() const;
  double blue() const;
  double alpha() const;

  bool operator==(const UIColor& other) const = default;

 private:
  std::vector<double> components_;
  std::optional<std::string> patternImageName_;
};

}  // namespace qimu
