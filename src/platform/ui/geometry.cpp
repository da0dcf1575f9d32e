/*
 * Implements the rectangle, affine transform and text helpers that the layers and views build on.
 * Rectangles may carry negative sizes, so most functions first bring them to a standard form or
 * read their edges through the CGRectGet accessors. A rectangle with an infinite origin stands for
 * "no rectangle" and is checked for before edges are compared or combined. Transforms act on row
 * vectors, and the incremental functions all go through CGAffineTransformConcat.
 */
#include "platform/ui/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qimu {

// The infinite origin is what marks it as null; a zero size alone means merely empty.
const CGRect CGRectNull{{std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::infinity()},
                        {0, 0}};

// Describes the same area with a non-negative size: x = 10 with width -4 becomes x = 6 with width
// 4.
CGRect CGRectStandardize(const CGRect& r) {
  CGRect s = r;
  if (s.size.width < 0) {
    s.origin.x += s.size.width;
    s.size.width = -s.size.width;
  }
  if (s.size.height < 0) {
    s.origin.y += s.size.height;
    s.size.height = -s.size.height;
  }
  return s;
}

double CGRectGetMinX(const CGRect& r) { return CGRectStandardize(r).origin.x; }
double CGRectGetMinY(const CGRect& r) { return CGRectStandardize(r).origin.y; }
double CGRectGetWidth(const CGRect& r) { return std::fabs(r.size.width); }
double CGRectGetHeight(const CGRect& r) { return std::fabs(r.size.height); }
double CGRectGetMaxX(const CGRect& r) { return CGRectGetMinX(r) + CGRectGetWidth(r); }
double CGRectGetMaxY(const CGRect& r) { return CGRectGetMinY(r) + CGRectGetHeight(r); }
double CGRectGetMidX(const CGRect& r) { return CGRectGetMinX(r) + CGRectGetWidth(r) / 2; }
double CGRectGetMidY(const CGRect& r) { return CGRectGetMinY(r) + CGRectGetHeight(r) / 2; }

bool CGRectIsNull(const CGRect& r) {
  // Either coordinate being infinite, with either sign, is enough, and the size is not looked at.
  return std::isinf(r.origin.x) || std::isinf(r.origin.y);
}

bool CGRectIsEmpty(const CGRect& r) {
  // A negative size is not empty, since it still covers an area once standardized.
  return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0;
}

bool CGRectEqualToRect(const CGRect& a, const CGRect& b) {
  // Null rectangles equal each other whatever their sizes, so they are settled before the fields
  // are compared.
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectIsNull(a) && CGRectIsNull(b);
  return CGRectStandardize(a) == CGRectStandardize(b);
}

bool CGRectContainsPoint(const CGRect& r, const CGPoint& p) {
  if (CGRectIsEmpty(r)) return false;
  // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
  // border shared by two neighbours falls in just one of them.
  return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) &&
         p.y < CGRectGetMaxY(r);
}

bool CGRectContainsRect(const CGRect& outer, const CGRect& inner) {
  if (CGRectIsNull(outer) || CGRectIsNull(inner)) return false;
  // Here all edges are inclusive, so a rectangle contains itself, and an empty one lying on the
  // outer edge also counts as contained.
  return CGRectGetMinX(inner) >= CGRectGetMinX(outer) &&
         CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) &&
         CGRectGetMinY(inner) >= CGRectGetMinY(outer) &&
         CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
  const double minX = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
  const double minY = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
  const double maxX = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
  const double maxY = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
  // Rectangles that merely touch pass this test: 0 to 10 and 10 to 20 give x = 10 with width 0,
  // which is empty but not null.
  if (maxX < minX || maxY < minY) return CGRectNull;
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) {
  // Testing for empty rather than null makes rectangles that share just an edge count as not
  // intersecting.
  return !CGRectIsEmpty(CGRectIntersection(a, b));
}

CGRect CGRectUnion(const CGRect& a, const CGRect& b) {
  // Null adds nothing to a union, but an empty rectangle does: joining 0 to 10 with a zero-width
  // one at 50 reaches to 50.
  if (CGRectIsNull(a)) return CGRectStandardize(b);
  if (CGRectIsNull(b)) return CGRectStandardize(a);
  const double minX = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
  const double minY = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
  const double maxX = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
  const double maxY = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectOffset(const CGRect& r, double dx, double dy) {
  if (CGRectIsNull(r)) return r;
  // The result is in standard form even when both offsets are 0.
  CGRect s = CGRectStandardize(r);
  s.origin.x += dx;
  s.origin.y += dy;
  return s;
}

CGRect CGRectInset(const CGRect& r, double dx, double dy) {
  if (CGRectIsNull(r)) return r;
  CGRect s = CGRectStandardize(r);
  s.origin.x += dx;
  s.origin.y += dy;
  s.size.width -= 2 * dx;
  s.size.height -= 2 * dy;
  // Width 10 inset by 5 leaves a valid width of 0; inset by 6 it would be -2, so the result is
  // null. Negative insets enlarge the rectangle.
  if (s.size.width < 0 || s.size.height < 0) return CGRectNull;
  return s;
}

CGRect CGRectIntegral(const CGRect& r) {
  if (CGRectIsNull(r)) return r;
  // Rounds the edges outward rather than rounding the size: x = 1.2 with width 2.5 spans 1.2 to
  // 3.7 and becomes 1 to 4, so the original stays covered.
  const double minX = std::floor(CGRectGetMinX(r));
  const double minY = std::floor(CGRectGetMinY(r));
  const double maxX = std::ceil(CGRectGetMaxX(r));
  const double maxY = std::ceil(CGRectGetMaxY(r));
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& insets) {
  // Works on the stored origin and size without standardizing or clamping: width 10 with 6 on the
  // left and right gives width -2, not null as in CGRectInset.
  return CGRectMake(r.origin.x + insets.left, r.origin.y + insets.top,
                    r.size.width - insets.left - insets.right,
                    r.size.height - insets.top - insets.bottom);
}

CGAffineTransform CGAffineTransformMake(double a, double b, double c, double d, double tx,
                                        double ty) {
  return {a, b, c, d, tx, ty};
}

CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) {
  return {1, 0, 0, 1, tx, ty};
}

CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

CGAffineTransform CGAffineTransformMakeRotation(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // The angle is in radians; a quarter turn takes (1, 0) to (0, 1).
  return {c, s, -s, c, 0, 0};
}

CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1,
                                          const CGAffineTransform& t2) {
  // Applies t1 first and t2 second, so t1's translation is itself transformed by t2. Scaling by 2
  // then moving by 10 gives tx = 10; the reverse order gives 20.
  return {t1.a * t2.a + t1.b * t2.c,
          t1.a * t2.b + t1.b * t2.d,
          t1.c * t2.a + t1.d * t2.c,
          t1.c * t2.b + t1.d * t2.d,
          t1.tx * t2.a + t1.ty * t2.c + t2.tx,
          t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty) {
  // With t as the second operand the move happens in t's own coordinates, and is scaled and turned
  // by it.
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy) {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double angle) {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t) {
  const double det = t.a * t.d - t.b * t.c;
  // A transform that flattens the plane, such as a scale of 0, has no inverse and comes back
  // unchanged, so callers cannot tell from the result alone.
  if (det == 0 || !std::isfinite(det)) return t;
  // The last two terms undo the translation after the inverse scaling: scale 2 with tx = 10 gives
  // a = 0.5 and tx = -5, which takes 12 back to 1.
  return {t.d / det,
          -t.b / det,
          -t.c / det,
          t.a / det,
          (t.c * t.ty - t.d * t.tx) / det,
          (t.b * t.tx - t.a * t.ty) / det};
}

bool CGAffineTransformIsIdentity(const CGAffineTransform& t) {
  return t == CGAffineTransformIdentity;
}

bool CGAffineTransformEqualToTransform(const CGAffineTransform& a, const CGAffineTransform& b) {
  return a == b;
}

CGPoint CGPointApplyAffineTransform(const CGPoint& p, const CGAffineTransform& t) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

CGSize CGSizeApplyAffineTransform(const CGSize& s, const CGAffineTransform& t) {
  // A size has no place, so the translation is left out. A mirroring or rotating transform can
  // make the result negative.
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t) {
  if (CGRectIsNull(r)) return r;
  const CGRect s = CGRectStandardize(r);
  // A turned rectangle is no longer upright, so all four corners are needed to find the upright
  // box around it. Turning 10 by 4 a quarter turn gives 4 by 10.
  const CGPoint corners[] = {
      {s.origin.x, s.origin.y},
      {s.origin.x + s.size.width, s.origin.y},
      {s.origin.x, s.origin.y + s.size.height},
      {s.origin.x + s.size.width, s.origin.y + s.size.height},
  };
  CGPoint first = CGPointApplyAffineTransform(corners[0], t);
  // Starting from a real corner instead of 0 keeps the origin from being pulled into the box.
  double minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
  for (int i = 1; i < 4; ++i) {
    const CGPoint p = CGPointApplyAffineTransform(corners[i], t);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

namespace {

std::string describedNumber(double v) {
  if (v == 0) v = 0;  // no "-0"
  char buffer[32];
  // %g keeps six significant digits and drops trailing zeros: 10.0 prints as 10 and 33.333333 as
  // 33.3333, so the text does not preserve the full value.
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace

std::string NSStringFromCGPoint(const CGPoint& p) {
  return "{" + describedNumber(p.x) + ", " + describedNumber(p.y) + "}";
}

std::string NSStringFromCGSize(const CGSize& s) {
  return "{" + describedNumber(s.width) + ", " + describedNumber(s.height) + "}";
}

std::string NSStringFromCGRect(const CGRect& r) {
  // Nests the two forms above, as in {{0, 0}, {10, 4}}.
  return "{" + NSStringFromCGPoint(r.origin) + ", " + NSStringFromCGSize(r.size) + "}";
}

}  // namespace qimu
