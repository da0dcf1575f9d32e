/*
 * Represents a colour as a list of components with the alpha last, plus an optional pattern image
 * name. The colour space is not stored but worked out from these two, and the red, green and blue
 * readers depend on that result.
 */
#include "platform/ui/color.h"

#include <utility>

namespace qimu {

Color Color::colorWithPatternImage(std::string imageName) {
  Color color;
  // The single component is the alpha, which gives colorWithAlphaComponent something to replace.
  color.components_ = {1.0};
  color.patternImageName_ = std::move(imageName);
  return color;
}

Color Color::withComponents(std::vector<double> components) {
  Color color;
  color.components_ = std::move(components);
  return color;
}

Color Color::colorWithAlphaComponent(double alpha) const {
  Color copy = *this;
  // A colour without components stays without them, so its alpha still reads as 0.
  if (!copy.components_.empty()) copy.components_.back() = alpha;
  return copy;
}

ColorSpace Color::colorSpace() const {
  // The pattern name is tested before the count. Otherwise {0.5, 1} is gray and reads 0.5 for red,
  // green and blue, while three components give Other and read 0 for each.
  if (patternImageName_) return ColorSpace::Pattern;
  switch (components_.size()) {
    case 0:
      return ColorSpace::None;
    case 2:
      return ColorSpace::Gray;
    case 4:
      return ColorSpace::RGB;
    default:
      return ColorSpace::Other;
  }
}

double Color::red() const {
  switch (colorSpace()) {
    case ColorSpace::Gray:
    case ColorSpace::RGB:
      return components_[0];
    default:
      return 0.0;
  }
}

double Color::green() const {
  switch (colorSpace()) {
    case ColorSpace::Gray:
      return components_[0];
    case ColorSpace::RGB:
      return components_[1];
    default:
      return 0.0;
  }
}

double Color::blue() const {
  switch (colorSpace()) {
    case ColorSpace::Gray:
      return components_[0];
    case ColorSpace::RGB:
      return components_[2];
    default:
      return 0.0;
  }
}

double Color::alpha() const {
  // The alpha is the last component in every colour space the platform makes.
  return components_.empty() ? 0.0 : components_.back();
}

}  // namespace qimu
