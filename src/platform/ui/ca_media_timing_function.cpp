/*
 * Maps elapsed time to progress along a cubic Bézier curve. valueAt clamps its input, searches for
 * the curve parameter whose x equals that time, then reads y at the same parameter. The named
 * curves are fixed control points fed through the same path.
 */
#include "platform/ui/ca_media_timing_function.h"

#include <algorithm>
#include <cmath>

namespace qimu {
namespace {

// One coordinate of the curve with end points 0 and 1 at parameter t.
double bezier(double p1, double p2, double t) {
  const double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}  // namespace

CAMediaTimingFunction::CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    : name_(), c1x_(c1x), c1y_(c1y), c2x_(c2x), c2y_(c2y) {}

CAMediaTimingFunction CAMediaTimingFunction::functionWithName(const std::string& name) {
  CAMediaTimingFunction f;
  if (name == kCAMediaTimingFunctionEaseIn) {
    f = CAMediaTimingFunction(0.42, 0, 1, 1);
  } else if (name == kCAMediaTimingFunctionEaseOut) {
    f = CAMediaTimingFunction(0, 0, 0.58, 1);
  } else if (name == kCAMediaTimingFunctionEaseInEaseOut) {
    f = CAMediaTimingFunction(0.42, 0, 0.58, 1);
  } else if (name == kCAMediaTimingFunctionDefault) {
    f = CAMediaTimingFunction(0.25, 0.1, 0.25, 1);
  } else {
    // The default object keeps the name "linear", so the unknown name is not recorded.
    return f;
  }
  f.name_ = name;
  return f;
}

double CAMediaTimingFunction::valueAt(double fraction) const {
  const double x = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
  if (x == 0 || x == 1) return x;
  // x(t) grows with t for control points inside 0..1: find t by bisection.
  double lo = 0, hi = 1, t = x;
  // Each pass halves the bracket around t. With easeInEaseOut at 0.5 the search settles on t =
  // 0.5, where y is also 0.5.
  for (int i = 0; i < 60; ++i) {
    t = (lo + hi) / 2;
    if (bezier(c1x_, c2x_, t) < x) {
      lo = t;
    } else {
      hi = t;
    }
  }
  return bezier(c1y_, c2y_, t);
}

}  // namespace qimu
