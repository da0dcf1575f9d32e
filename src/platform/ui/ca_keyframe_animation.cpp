/*
 * Finds the pair of neighbouring values around the current progress and interpolates between them,
 * on the given key times or evenly spaced ones.
 */
#include "platform/ui/ca_keyframe_animation.h"

namespace qimu {
namespace {

bool keyTimesFit(const std::vector<double>& times, size_t count) {
  if (times.size() != count) return false;
  for (size_t i = 0; i < times.size(); ++i) {
    if (times[i] < 0 || times[i] > 1) return false;
    // Equal neighbours pass, which lets a value jump at one instant.
    if (i > 0 && times[i] < times[i - 1]) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(
    std::string keyPath) {
  auto animation = std::make_shared<CAKeyframeAnimation>();
  animation->setKeyPath(std::move(keyPath));
  return animation;
}

std::optional<AnimationValue> CAKeyframeAnimation::valueAt(double progress,
                                                           const AnimationValue& underlying) const {
  if (values_.empty()) return std::nullopt;
  const size_t n = values_.size();
  AnimationValue value = values_.front();
  if (n > 1) {
    std::vector<double> times = keyTimes_;
    if (!keyTimesFit(times, n)) {
      times.clear();
      // Three values get the times 0, 0.5 and 1.
      for (size_t i = 0; i < n; ++i) times.push_back(double(i) / double(n - 1));
    }
    if (progress <= times.front()) {
      value = values_.front();
    } else if (progress >= times.back()) {
      value = values_.back();
    } else {
      // The checks above keep i + 1 in range here. With times 0, 0.5, 1 and progress 0.75, i stops
      // at 1 and f is 0.5.
      size_t i = 0;
      while (i + 1 < n && progress >= times[i + 1]) ++i;
      const double span = times[i + 1] - times[i];
      double f = span > 0 ? (progress - times[i]) / span : 1;
      // Unless there is exactly one function per segment, they are all ignored and the segments
      // run linearly.
      if (functions_.size() == n - 1) f = functions_[i].valueAt(f);
      value = interpolateAnimationValue(values_[i], values_[i + 1], f);
    }
  }
  if (isAdditive()) value = addAnimationValues(underlying, value);
  return value;
}

}  // namespace qimu
