#pragma once
// A property animation through a list of values. Key times (fractions of the duration, one
// per value, from 0 to 1) say when each value is reached; without them the values are
// evenly spaced. Between two values the progress runs linearly, or by that segment's
// timing function when timing functions are given (one fewer than the values).
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ca_animation.h"

namespace qimu {

class CAKeyframeAnimation : public CAPropertyAnimation {
 public:
  static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(std::string keyPath);
  std::string className() const override { return "CAKeyframeAnimation"; }
  std::shared_ptr<CAAnimation> copy() const override {
    return std::make_shared<CAKeyframeAnimation>(*this);
  }

  const std::vector<AnimationValue>& values() const { return values_; }
  void setValues(std::vector<AnimationValue> values) { values_ = std::move(values); }
  const std::vector<double>& keyTimes() const { return keyTimes_; }
  void setKeyTimes(std::vector<double> keyTimes) { keyTimes_ = std::move(keyTimes); }
  const std::vector<CAMediaTimingFunction>& timingFunctions() const { return functions_; }
  void setTimingFunctions(std::vector<CAMediaTimingFunction> f) { functions_ = std::move(f); }

  // Key times that do not fit the values (a different count, not rising, outside 0..1)
  // are ignored and the values evenly spaced.
  std::optional<AnimationValue> valueAt(double progress,
                                        const AnimationValue& underlying) const override;

 private:
  std::vector<AnimationValue> values_;
  std::vector<double> keyTimes_;
  std::vector<CAMediaTimingFunction> functions_;
};

}  // namespace qimu
