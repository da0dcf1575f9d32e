#pragma once
// Inside the platform layer: how a change of a view's layer joins the view animation being
// described (UIView::animateWithDuration..., beginAnimations/commitAnimations).
#include <string>

#include "platform/ui/animation_value.h"

namespace qimu {

class CALayer;

// Joins the change to the innermost open view animation, which animates it when it is
// committed; nothing when no view animation is open, or animations are off.
void addViewAnimationForChange(CALayer& layer, const std::string& keyPath,
                               const AnimationValue& from, const AnimationValue& to);

}  // namespace qimu
