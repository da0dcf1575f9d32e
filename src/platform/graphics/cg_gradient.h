#pragma once
// A colour gradient: colours at locations from 0 to 1 along the gradient's axis. Without
// locations the colours are spread evenly from 0 to 1.
#include <vector>

#include "platform/ui/ui_color.h"

namespace qimu {

struct CGGradient {
  std::vector<UIColor> colors;
  std::vector<double> locations;

  // The gradient of these colours at these locations (evenly spread when `locations` is
  // empty or does not give one location per colour).
  static CGGradient withColors(std::vector<UIColor> colors, std::vector<double> locations = {});

  bool operator==(const CGGradient&) const = default;
};

// Whether a gradient also fills before its start and after its end with its end colours.
enum CGGradientDrawingOptions : unsigned {
  kCGGradientDrawsBeforeStartLocation = 1u << 0,
  kCGGradientDrawsAfterEndLocation = 1u << 1,
};

}  // namespace qimu
