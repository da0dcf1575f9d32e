/*
 * Computes a basic animation's value by settling its two ends, interpolating between them and, if
 * additive, adding the result to the underlying value.
 */
#include "platform/ui/ca_basic_animation.h"

namespace qimu {

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(std::string keyPath) {
  auto animation = std::make_shared<CABasicAnimation>();
  animation->setKeyPath(std::move(keyPath));
  return animation;
}

std::optional<AnimationValue> CABasicAnimation::valueAt(double progress,
                                                        const AnimationValue& underlying) const {
  if (!from_ && !to_ && !by_) return std::nullopt;
  const AnimationValue from = from_ ? *from_ : underlying;
  // This end stands when only a from value is set.
  AnimationValue to = underlying;
  if (to_) {
    to = *to_;
  } else if (by_) {
    // Measured from the settled start: from 10 by 5 ends at 15.
    to = addAnimationValues(from, *by_);
  }
  AnimationValue value = interpolateAnimationValue(from, to, progress);
  if (isAdditive()) value = addAnimationValues(underlying, value);
  return value;
}

}  // namespace qimu
