/*
 * Pairs colours with locations, spreading the colours evenly when the counts differ: three colours
 * land at 0, 0.5 and 1, a single one at 0.
 */
#include "platform/graphics/cg_gradient.h"

namespace qimu {

CGGradient CGGradient::withColors(std::vector<UIColor> colors, std::vector<double> locations) {
  CGGradient gradient;
  if (locations.size() != colors.size()) {
    locations.clear();
    const size_t n = colors.size();
    for (size_t i = 0; i < n; ++i) locations.push_back(n == 1 ? 0.0 : double(i) / double(n - 1));
  }
  gradient.colors = std::move(colors);
  gradient.locations = std::move(locations);
  return gradient;
}

}  // namespace qimu
