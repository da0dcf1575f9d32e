#pragma once
// An animation of a layer: how long it runs, when it begins, how its progress is paced,
// how often it repeats, whether it stays on the layer when done (fill mode and
// removedOnCompletion) and who hears of its start and end. A layer runs animations added to
// it (CALayer::addAnimation) on the clock: they change what the layer shows (its
// presentation layer), never its own values.
//
// CAPropertyAnimation animates one property named by its key path ("opacity", "position",
// "bounds", "transform", "backgroundColor", "strokeEnd", ...); its subclasses say how the
// value runs (CABasicAnimation, CAKeyframeAnimation). Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"
#include "platform/ui/animation_value.h"
#include "platform/ui/ca_media_timing_function.h"

namespace qimu {

class CAAnimation;

// Fill modes: what the layer shows outside the animation's active time.
inline constexpr const char* kCAFillModeRemoved = "removed";
inline constexpr const char* kCAFillModeForwards = "forwards";
inline constexpr const char* kCAFillModeBackwards = "backwards";
inline constexpr const char* kCAFillModeBoth = "both";

// Held weakly by the animation.
class CAAnimationDelegate {
 public:
  virtual ~CAAnimationDelegate() = default;
  virtual void animationDidStart(CAAnimation& animation) { (void)animation; }
  // `finished` is false when the animation was removed from its layer before its end.
  virtual void animationDidStop(CAAnimation& animation, bool finished) {
    (void)animation;
    (void)finished;
  }
};

class CAAnimation : public Object {
 public:
  static std::shared_ptr<CAAnimation> animation() { return std::make_shared<CAAnimation>(); }
  std::string className() const override { return "CAAnimation"; }
  // An independent copy (a layer keeps a copy of what is added to it).
  virtual std::shared_ptr<CAAnimation> copy() const { return std::make_shared<CAAnimation>(*this); }

  // Seconds of one run; 0 means the default of 0.25 s.
  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds; }
  double effectiveDuration() const { return duration_ > 0 ? duration_ : 0.25; }
  // When it begins, in seconds on the clock; 0 means when it is added to a layer.
  double beginTime() const { return beginTime_; }
  void setBeginTime(double seconds) { beginTime_ = seconds; }
  // Runs (an autoreversing run counts its way back too); 0 means once.
  double repeatCount() const { return repeatCount_; }
  void setRepeatCount(double count) { repeatCount_ = count; }
  bool autoreverses() const { return autoreverses_; }
  void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
  // Linear when unset.
  const std::optional<CAMediaTimingFunction>& timingFunction() const { return timing_; }
  void setTimingFunction(std::optional<CAMediaTimingFunction> f) { timing_ = std::move(f); }
  bool isRemovedOnCompletion() const { return removedOnCompletion_; }
  void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
  const std::string& fillMode() const { return fillMode_; }
  void setFillMode(std::string mode) { fillMode_ = std::move(mode); }
  std::shared_ptr<CAAnimationDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CAAnimationDelegate> delegate) { delegate_ = std::move(delegate); }

  // Seconds from its begin to its end, repeats and reversals included.
  double activeDuration() const;
  // Where the animation stands `elapsed` seconds after its begin: the paced progress (0 to
  // 1) of the current run, or nothing when it shows nothing then (before its begin or after
  // its end, unless its fill mode holds it there).
  std::optional<double> progressAt(double elapsed) const;

 private:
  double duration_ = 0;
  double beginTime_ = 0;
  double repeatCount_ = 0;
  bool autoreverses_ = false;
  std::optional<CAMediaTimingFunction> timing_;
  bool removedOnCompletion_ = true;
  std::string fillMode_ = kCAFillModeRemoved;
  std::weak_ptr<CAAnimationDelegate> delegate_;
};

class CAPropertyAnimation : public CAAnimation {
 public:
  std::string className() const override { return "CAPropertyAnimation"; }
  std::shared_ptr<CAAnimation> copy() const override {
    return std::make_shared<CAPropertyAnimation>(*this);
  }

  const std::string& keyPath() const { return keyPath_; }
  void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }
  // Added to the layer's own value rather than replacing it.
  bool isAdditive() const { return additive_; }
  void setAdditive(bool additive) { additive_ = additive; }

  // The property's value at a paced progress, given the layer's value without this
  // animation; nothing when the animation holds no values. The base animates nothing.
  virtual std::optional<AnimationValue> valueAt(double progress,
                                                const AnimationValue& underlying) const;

 private:
  std::string keyPath_;
  bool additive_ = false;
};

using CAAnimationPtr = std::shared_ptr<CAAnimation>;

}  // namespace qimu
