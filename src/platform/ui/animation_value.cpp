/*
 * Blends, adds and describes the values animations work with. Each function tests the variant's
 * kinds in turn and leaves the optional colour for last, so a new kind needs its own branch ahead
 * of the colour code. Pairs that cannot be blended switch from one value to the other at the end,
 * and pairs that cannot be added yield the second value.
 */
#include "platform/ui/animation_value.h"

#include <cstdio>
#include <vector>

namespace qimu {
namespace {

// The fraction is not clamped: from 10 to 20, 0.5 gives 15 and 1.5 gives 25.
double lerp(double a, double b, double f) { return a + (b - a) * f; }

CGPoint lerp(CGPoint a, CGPoint b, double f) { return {lerp(a.x, b.x, f), lerp(a.y, b.y, f)}; }

CGSize lerp(CGSize a, CGSize b, double f) {
  return {lerp(a.width, b.width, f), lerp(a.height, b.height, f)};
}

// Blending entries keeps scales and translations exact, but the steps between two rotations are
// not themselves rotations: halfway through a quarter turn m11 is 0.5, not the cosine of 45
// degrees, about 0.71.
CATransform3D lerp(const CATransform3D& a, const CATransform3D& b, double f) {
  return {lerp(a.m11, b.m11, f), lerp(a.m12, b.m12, f), lerp(a.m13, b.m13, f),
          lerp(a.m14, b.m14, f), lerp(a.m21, b.m21, f), lerp(a.m22, b.m22, f),
          lerp(a.m23, b.m23, f), lerp(a.m24, b.m24, f), lerp(a.m31, b.m31, f),
          lerp(a.m32, b.m32, f), lerp(a.m33, b.m33, f), lerp(a.m34, b.m34, f),
          lerp(a.m41, b.m41, f), lerp(a.m42, b.m42, f), lerp(a.m43, b.m43, f),
          lerp(a.m44, b.m44, f)};
}

// %g keeps six significant digits and drops trailing zeros: 1.0 becomes "1", 0.25 stays "0.25" and
// 1234567 becomes "1.23457e+06".
std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace

AnimationValue interpolateAnimationValue(const AnimationValue& from, const AnimationValue& to,
                                         double fraction) {
  // The fallback for values that do not blend: a fraction of 0.99 still gives from, 1 and above
  // give to.
  const auto step = [&]() -> AnimationValue { return fraction >= 1 ? to : from; };
  // Past this check both values hold the same kind, so each std::get on the second one below
  // cannot throw.
  if (from.index() != to.index()) return step();
  if (auto* a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), fraction);
  if (auto* a = std::get_if<CGPoint>(&from)) return lerp(*a, std::get<CGPoint>(to), fraction);
  if (auto* a = std::get_if<CGSize>(&from)) return lerp(*a, std::get<CGSize>(to), fraction);
  if (auto* a = std::get_if<CGRect>(&from)) {
    const CGRect& b = std::get<CGRect>(to);
    return CGRect{lerp(a->origin, b.origin, fraction), lerp(a->size, b.size, fraction)};
  }
  if (auto* a = std::get_if<CATransform3D>(&from)) {
    return lerp(*a, std::get<CATransform3D>(to), fraction);
  }
  const auto& ca = std::get<std::optional<UIColor>>(from);
  const auto& cb = std::get<std::optional<UIColor>>(to);
  if (!ca || !cb) return step();
  // A grey colour against an RGB one blends in RGB.
  std::vector<double> x = ca->components(), y = cb->components();
  // Lists of equal length are blended as they are. Otherwise both are rewritten as red, green,
  // blue and alpha, so the loop below pairs like channels and does not run past the shorter list.
  if (x.size() != y.size()) {
    x = {ca->red(), ca->green(), ca->blue(), ca->alpha()};
    y = {cb->red(), cb->green(), cb->blue(), cb->alpha()};
  }
  // A pattern image has no channels to blend, so such a colour switches at the end.
  if (ca->patternImageName() || cb->patternImageName()) return step();
  for (size_t i = 0; i < x.size(); ++i) x[i] = lerp(x[i], y[i], fraction);
  return std::optional<UIColor>(UIColor::withComponents(std::move(x)));
}

AnimationValue addAnimationValues(const AnimationValue& a, const AnimationValue& b) {
  if (a.index() != b.index()) return b;
  if (auto* x = std::get_if<double>(&a)) return *x + std::get<double>(b);
  if (auto* x = std::get_if<CGPoint>(&a)) {
    const CGPoint& y = std::get<CGPoint>(b);
    return CGPoint{x->x + y.x, x->y + y.y};
  }
  if (auto* x = std::get_if<CGSize>(&a)) {
    const CGSize& y = std::get<CGSize>(b);
    return CGSize{x->width + y.width, x->height + y.height};
  }
  if (auto* x = std::get_if<CGRect>(&a)) {
    const CGRect& y = std::get<CGRect>(b);
    return CGRectMake(x->origin.x + y.origin.x, x->origin.y + y.origin.y,
                      x->size.width + y.size.width, x->size.height + y.size.height);
  }
  if (auto* x = std::get_if<CATransform3D>(&a)) {
    // Concatenation depends on order: the first transform is applied, then the second. Adding
    // entries instead would turn two identities into a scale by 2.
    return CATransform3DConcat(*x, std::get<CATransform3D>(b));
  }
  // Colours end up here and are replaced, not summed.
  return b;
}

std::string describeAnimationValue(const AnimationValue& value) {
  if (auto* v = std::get_if<double>(&value)) return number(*v);
  if (auto* v = std::get_if<CGPoint>(&value)) return NSStringFromCGPoint(*v);
  if (auto* v = std::get_if<CGSize>(&value)) return NSStringFromCGSize(*v);
  if (auto* v = std::get_if<CGRect>(&value)) return NSStringFromCGRect(*v);
  if (auto* t = std::get_if<CATransform3D>(&value)) {
    // The short form is for a transform with no rotation, skew or translation: the identity reads
    // "scale(1, 1)". A move by (10, 0) fails the m41 test and reads "matrix(1, 0, 0, 1, 10, 0)".
    if (CATransform3DIsAffine(*t) && t->m12 == 0 && t->m21 == 0 && t->m41 == 0 && t->m42 == 0) {
      return "scale(" + number(t->m11) + ", " + number(t->m22) + ")";
    }
    const CGAffineTransform a = CATransform3DGetAffineTransform(*t);
    return "matrix(" + number(a.a) + ", " + number(a.b) + ", " + number(a.c) + ", " +
           number(a.d) + ", " + number(a.tx) + ", " + number(a.ty) + ")";
  }
  const auto& c = std::get<std::optional<UIColor>>(value);
  if (!c) return "nil";
  std::string text = "color(";
  for (size_t i = 0; i < c->components().size(); ++i) {
    text += (i ? ", " : "") + number(c->components()[i]);
  }
  return text + ")";
}

}  // namespace qimu
