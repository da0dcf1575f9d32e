#pragma once
// Plane geometry of the screen and of views, in points unless a name says pixels: points,
// sizes, rectangles, edge insets and affine transforms, with the platform's functions over
// them. A rectangle may have a negative size; the functions that read its edges read them
// standardised (the smaller coordinate is the minimum).
#include <string>

namespace qimu {

struct CGPoint {
  double x = 0;
  double y = 0;
  bool operator==(const CGPoint&) const = default;
};

struct CGSize {
  double width = 0;
  double height = 0;
  bool operator==(const CGSize&) const = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  bool operator==(const CGRect&) const = default;
};

struct UIEdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const UIEdgeInsets&) const = default;
};

// The matrix [a b 0; c d 0; tx ty 1]: a point (x, y) maps to
// (a*x + c*y + tx, b*x + d*y + ty).
struct CGAffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline constexpr CGAffineTransform CGAffineTransformIdentity{};
// The null rectangle: what the intersection of two disjoint rectangles gives.
extern const CGRect CGRectNull;

inline CGPoint CGPointMake(double x, double y) { return {x, y}; }
inline CGSize CGSizeMake(double width, double height) { return {width, height}; }
inline CGRect CGRectMake(double x, double y, double width, double height) {
  return {{x, y}, {width, height}};
}
inline UIEdgeInsets UIEdgeInsetsMake(double top, double left, double bottom, double right) {
  return {top, left, bottom, right};
}

// Edges and centre lines of a rectangle (standardised).
double CGRectGetMinX(const CGRect& r);
double CGRectGetMidX(const CGRect& r);
double CGRectGetMaxX(const CGRect& r);
double CGRectGetMinY(const CGRect& r);
double CGRectGetMidY(const CGRect& r);
double CGRectGetMaxY(const CGRect& r);
double CGRectGetWidth(const CGRect& r);
double CGRectGetHeight(const CGRect& r);

// The same rectangle with a non-negative width and height.
CGRect CGRectStandardize(const CGRect& r);
bool CGRectIsNull(const CGRect& r);
// Null, or no area.
bool CGRectIsEmpty(const CGRect& r);
bool CGRectEqualToRect(const CGRect& a, const CGRect& b);
// A point on the minimum edges is inside, one on the maximum edges is not.
bool CGRectContainsPoint(const CGRect& r, const CGPoint& p);
bool CGRectContainsRect(const CGRect& outer, const CGRect& inner);
bool CGRectIntersectsRect(const CGRect& a, const CGRect& b);
// CGRectNull when the rectangles do not meet.
CGRect CGRectIntersection(const CGRect& a, const CGRect& b);
// The smallest rectangle holding both; a null rectangle adds nothing.
CGRect CGRectUnion(const CGRect& a, const CGRect& b);
CGRect CGRectOffset(const CGRect& r, double dx, double dy);
// Moves every edge inwards by dx and dy (outwards when negative); CGRectNull when nothing
// is left.
CGRect CGRectInset(const CGRect& r, double dx, double dy);
// The smallest rectangle of whole numbers holding the rectangle.
CGRect CGRectIntegral(const CGRect& r);
CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& insets);

CGAffineTransform CGAffineTransformMake(double a, double b, double c, double d, double tx,
                                        double ty);
CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty);
CGAffineTransform CGAffineTransformMakeScale(double sx, double sy);
// A rotation by `angle` radians; positive angles turn from the x axis towards the y axis
// (clockwise on screen, where y points down).
CGAffineTransform CGAffineTransformMakeRotation(double angle);
// `t1` then `t2`.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1,
                                          const CGAffineTransform& t2);
// A translation, scale or rotation applied before `t`.
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty);
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy);
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double angle);
// The inverse; `t` itself when it cannot be inverted.
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t);
bool CGAffineTransformIsIdentity(const CGAffineTransform& t);
bool CGAffineTransformEqualToTransform(const CGAffineTransform& a, const CGAffineTransform& b);
CGPoint CGPointApplyAffineTransform(const CGPoint& p, const CGAffineTransform& t);
CGSize CGSizeApplyAffineTransform(const CGSize& s, const CGAffineTransform& t);
// The smallest rectangle holding the transformed corners.
CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t);

// Texts as the platform prints them: "{x, y}", "{w, h}", "{{x, y}, {w, h}}". Numbers show
// up to 6 significant digits, without trailing zeros.
std::string NSStringFromCGPoint(const CGPoint& p);
std::string NSStringFromCGSize(const CGSize& s);
std::string NSStringFromCGRect(const CGRect& r);

}  // namespace qimu
