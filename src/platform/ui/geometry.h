#pragma once
// Plane geometry of the screen and of views, in points unless a name says pixels. The origin
// is the top left corner and y grows downwards, as on the platform's screens.
#include <algorithm>
#include <cmath>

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

inline CGPoint CGPointMake(double x, double y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(double width, double height) { return CGSize{width, height}; }
inline CGRect CGRectMake(double x, double y, double width, double height) {
  return CGRect{{x, y}, {width, height}};
}

// Edges of a rectangle whose size may be negative (the platform's rule: the minimum is the
// smaller of origin and origin + size).
inline double CGRectGetMinX(const CGRect& r) {
  return std::min(r.origin.x, r.origin.x + r.size.width);
}
inline double CGRectGetMaxX(const CGRect& r) {
  return std::max(r.origin.x, r.origin.x + r.size.width);
}
inline double CGRectGetMinY(const CGRect& r) {
  return std::min(r.origin.y, r.origin.y + r.size.height);
}
inline double CGRectGetMaxY(const CGRect& r) {
  return std::max(r.origin.y, r.origin.y + r.size.height);
}
inline double CGRectGetMidX(const CGRect& r) { return r.origin.x + r.size.width / 2; }
inline double CGRectGetMidY(const CGRect& r) { return r.origin.y + r.size.height / 2; }
inline double CGRectGetWidth(const CGRect& r) { return std::abs(r.size.width); }
inline double CGRectGetHeight(const CGRect& r) { return std::abs(r.size.height); }
// The same rectangle with a non-negative size.
inline CGRect CGRectStandardize(const CGRect& r) {
  return CGRectMake(CGRectGetMinX(r), CGRectGetMinY(r), CGRectGetWidth(r), CGRectGetHeight(r));
}
inline bool CGRectIsEmpty(const CGRect& r) { return r.size.width == 0 || r.size.height == 0; }
inline bool CGRectContainsPoint(const CGRect& r, const CGPoint& p) {
  return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) &&
         p.y < CGRectGetMaxY(r);
}
// The common part of two rectangles; an empty rectangle at the origin when they do not meet.
inline CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
  const double left = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
  const double top = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
  const double right = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
  const double bottom = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
  if (right <= left || bottom <= top) return CGRect{};
  return CGRectMake(left, top, right - left, bottom - top);
}
inline CGRect CGRectInset(const CGRect& r, double dx, double dy) {
  CGRect s = CGRectStandardize(r);
  return CGRectMake(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx,
                    s.size.height - 2 * dy);
}

// An affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) {
  return CGAffineTransform{1, 0, 0, 1, tx, ty};
}
inline CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) {
  return CGAffineTransform{sx, 0, 0, sy, 0, 0};
}
inline CGAffineTransform CGAffineTransformMakeRotation(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return CGAffineTransform{c, s, -s, c, 0, 0};
}
// t1 then t2.
inline CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1,
                                                 const CGAffineTransform& t2) {
  return CGAffineTransform{t1.a * t2.a + t1.b * t2.c,          t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,          t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
// A translation, scale or rotation applied before t (in t's own coordinates).
inline CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx,
                                                    double ty) {
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
inline CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx,
                                                double sy) {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double angle) {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
inline bool CGAffineTransformIsIdentity(const CGAffineTransform& t) {
  return t == CGAffineTransformIdentity;
}
inline CGPoint CGPointApplyAffineTransform(const CGPoint& p, const CGAffineTransform& t) {
  return CGPoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// Insets of a rectangle's edges (cap insets of resizable images, title insets of buttons).
struct UIEdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const UIEdgeInsets&) const = default;
};

inline UIEdgeInsets UIEdgeInsetsMake(double top, double left, double bottom, double right) {
  return UIEdgeInsets{top, left, bottom, right};
}

}  // namespace qimu
