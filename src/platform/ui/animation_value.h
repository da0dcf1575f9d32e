#pragma once
// The value of an animatable layer property: a number (opacity, strokeEnd), a point
// (position), a size, a rectangle (bounds), a three-dimensional transform or a colour.
// Animations hold their from, to and key-frame values as these, and interpolate between two
// of the same kind.
#include <optional>
#include <string>
#include <variant>

#include "platform/ui/ca_transform_3d.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_color.h"

namespace qimu {

using AnimationValue =
    std::variant<double, CGPoint, CGSize, CGRect, CATransform3D, std::optional<UIColor>>;

// The value `fraction` of the way from `from` to `to` (fractions outside 0..1 extrapolate).
// Numbers, points, sizes and rectangles go component by component; transforms entry by
// entry (exact for scales and translations); colours channel by channel in their colour
// space. Values of different kinds, and a missing colour, do not blend: the result is `from`
// before the end and `to` at the end.
AnimationValue interpolateAnimationValue(const AnimationValue& from, const AnimationValue& to,
                                         double fraction);
// `a` + `b` for kinds that add (numbers, points, sizes, rectangles; transforms concatenate);
// `b` otherwise (an animation's byValue).
AnimationValue addAnimationValues(const AnimationValue& a, const AnimationValue& b);
// For messages and the view-tree dump: "0.5", "{x, y}", "{{x, y}, {w, h}}", "scale(s, s)".
std::string describeAnimationValue(const AnimationValue& value);

}  // namespace qimu
