/*
 * Turns the time since an animation's begin into paced progress. progressAt sorts the elapsed time
 * into before, within or after the active time, asks the fill mode about the outer two, and folds
 * a reversing run back.
 */
#include "platform/ui/ca_animation.h"

#include <algorithm>
#include <cmath>

namespace qimu {
namespace {

bool fillsForwards(const std::string& mode) {
  return mode == kCAFillModeForwards || mode == kCAFillModeBoth;
}

bool fillsBackwards(const std::string& mode) {
  return mode == kCAFillModeBackwards || mode == kCAFillModeBoth;
}

}  // namespace

double CAAnimation::activeDuration() const {
  const double run = effectiveDuration() * (autoreverses_ ? 2 : 1);
  // Repeat counts may be fractional: 0.25 s, autoreversing, 2.5 times lasts 0.25 * 2 * 2.5 = 1.25
  // s.
  return run * (repeatCount_ > 0 ? repeatCount_ : 1);
}

std::optional<double> CAAnimation::progressAt(double elapsed) const {
  const double duration = effectiveDuration();
  const double run = duration * (autoreverses_ ? 2 : 1);
  const double active = activeDuration();
  const auto paced = [&](double fraction) {
    return timing_ ? timing_->valueAt(fraction) : std::clamp(fraction, 0.0, 1.0);
  };
  if (std::isnan(elapsed)) return std::nullopt;
  if (elapsed < 0) {
    if (!fillsBackwards(fillMode_)) return std::nullopt;
    return paced(0);
  }
  if (elapsed >= active) {
    if (!fillsForwards(fillMode_)) return std::nullopt;
    // Where the last run stopped: the end of a whole run, or part of the way through one.
    const double within = std::fmod(active, run);
    if (within == 0) return paced(autoreverses_ ? 0 : 1);
    // With 1 s runs repeated 2.5 times, 0.5 remains, so the animation holds at the pacing of 0.5.
    elapsed = active;
  }
  double t = std::fmod(elapsed, run) / duration;
  // Folds the way back: 1.25 s into a reversing 1 s animation gives 0.75.
  if (t > 1) t = 2 - t;
  return paced(t);
}

std::optional<AnimationValue> CAPropertyAnimation::valueAt(double progress,
                                                           const AnimationValue& underlying) const {
  (void)progress;
  (void)underlying;
  return std::nullopt;
}

}  // namespace qimu
