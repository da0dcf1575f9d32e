#pragma once
// How an animation's progress runs over its duration: a cubic Bézier curve from (0, 0) to
// (1, 1) through two control points; time goes along x, progress along y.
#include <string>

namespace qimu {

inline constexpr const char* kCAMediaTimingFunctionLinear = "linear";
inline constexpr const char* kCAMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kCAMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kCAMediaTimingFunctionDefault = "default";

class CAMediaTimingFunction {
 public:
  // Linear.
  CAMediaTimingFunction() = default;
  CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y);
  // One of the named curves; an unknown name gives the linear one.
  static CAMediaTimingFunction functionWithName(const std::string& name);

  // The name it was made by ("" for one made from control points).
  const std::string& name() const { return name_; }
  // Progress (0 to 1) at a fraction of the duration (clamped to 0 to 1).
  double valueAt(double fraction) const;

  bool operator==(const CAMediaTimingFunction&) const = default;

 private:
  std::string name_ = kCAMediaTimingFunctionLinear;
  double c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
};

}  // namespace qimu
