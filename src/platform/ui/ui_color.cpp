/*
 * Builds colours as a plain component list and works out everything else from it on demand. The
 * colour space is never stored: each channel getter asks colorSpace() first, and that answer
 * guarantees the index it then reads exists.
 */
#include "platform/ui/ui_color.h"

#include <utility>

namespace qimu {

UIColor UIColor::colorWithPatternImage(std::string imageName) {
  UIColor color;
  color.components_ = {1.0};
  color.patternImageName_ = std::move(imageName);
  return color;
}

UIColor UIColor::withComponents(std::vector<double> components) {
  UIColor color;
  color.components_ = std::move(components);
  return color;
}

UIColor UIColor::colorWithAlphaComponent(double alpha) const {
  UIColor copy = *this;
  // Grey {0.5, 1.0} given alpha 0.3 becomes {0.5, 0.3}; a pattern colour keeps its image name,
  // because only the copy's last component changes.
  if (!copy.components_.empty()) copy.components_.back() = alpha;
  return copy;
}

ColorSpace UIColor::colorSpace() const {
  // Must come before the count: a pattern colour's single component would otherwise fall through
  // to Other.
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

double UIColor::red() const {
  switch (colorSpace()) {
    case ColorSpace::Gray:
    case ColorSpace::RGB:
      return components_[0];
    default:
      return 0.0;
  }
}

double UIColor::green() const {
  switch (colorSpace()) {
    case ColorSpace::Gray:
      return components_[0];
    case ColorSpace::RGB:
      return components_[1];
    default:
      return 0.0;
  }
}

double UIColor::blue() const {
  switch (colorSpace()) {
    case ColorSpace::Gray:
      return components_[0];
    case ColorSpace::RGB:
      return components_[2];
    default:
      return 0.0;
  }
}

double UIColor::alpha() const {
  // The alpha is the last component in every colour space the platform makes.
  return components_.empty() ? 0.0 : components_.back();
}

}  // namespace qimu
