#pragma once
// A property animation from one value to another. Without a from value it starts from what
// the layer showed when it was added; without a to value it ends at the layer's own value;
// a by value is added to the start when no to value is given.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ca_animation.h"

namespace qimu {

class CABasicAnimation : public CAPropertyAnimation {
 public:
  static std::shared_ptr<CABasicAnimation> animationWithKeyPath(std::string keyPath);
  std::string className() const override { return "CABasicAnimation"; }
  std::shared_ptr<CAAnimation> copy() const override {
    return std::make_shared<CABasicAnimation>(*this);
  }

  const std::optional<AnimationValue>& fromValue() const { return from_; }
  void setFromValue(std::optional<AnimationValue> value) { from_ = std::move(value); }
  const std::optional<AnimationValue>& toValue() const { return to_; }
  void setToValue(std::optional<AnimationValue> value) { to_ = std::move(value); }
  const std::optional<AnimationValue>& byValue() const { return by_; }
  void setByValue(std::optional<AnimationValue> value) { by_ = std::move(value); }

  std::optional<AnimationValue> valueAt(double progress,
                                        const AnimationValue& underlying) const override;

 private:
  std::optional<AnimationValue> from_;
  std::optional<AnimationValue> to_;
  std::optional<AnimationValue> by_;
};

}  // namespace qimu
