#pragma once
// What describes a view animation: its options (the curve and the transition among them),
// the curve and the transitions of the older begin/commit style, and the record of a view
// animation that is running (UIView::runningAnimations()).
#include <string>

#include "platform/foundation/value.h"

namespace qimu {

using UIViewAnimationOptions = unsigned;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionLayoutSubviews = 1u << 0;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowUserInteraction = 1u << 1;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionBeginFromCurrentState = 1u << 2;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionRepeat = 1u << 3;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAutoreverse = 1u << 4;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionOverrideInheritedDuration = 1u << 5;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionOverrideInheritedCurve = 1u << 6;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowAnimatedContent = 1u << 7;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionShowHideTransitionViews = 1u << 8;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0u << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 1u << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 2u << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 3u << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionNone = 0u << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromLeft = 1u << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromRight = 2u << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCurlUp = 3u << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCurlDown = 4u << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCrossDissolve = 5u << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromTop = 6u << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromBottom = 7u << 20;

enum class UIViewAnimationCurve : int { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

enum class UIViewAnimationTransition : int {
  None = 0,
  FlipFromLeft = 1,
  FlipFromRight = 2,
  CurlUp = 3,
  CurlDown = 4,
};

// A view animation from its commit until its completion (or did-stop call) is delivered.
struct UIViewAnimationRecord {
  // The begin/commit name (animation ID); "" for a block animation.
  std::string name;
  Value context;
  double duration = 0;
  double delay = 0;
  UIViewAnimationCurve curve = UIViewAnimationCurve::EaseInOut;
  UIViewAnimationOptions options = 0;
  // When it was committed, on the clock.
  double startTime = 0;
  // The transition it makes (CATransition's type and subtype); "" for none.
  std::string transitionType;
  std::string transitionSubtype;
  // Views whose layers it animates (or the transition's container).
  size_t animatedLayerCount = 0;
};

}  // namespace qimu
