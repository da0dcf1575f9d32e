/*
 * Builds outlines as an ordered list of elements, and measures, transforms and joins them.
 * Segments start at the current point and move it on, while the start of the figure is kept beside
 * it so that closing can return there. Arcs, ellipses and rounded corners become cubic curves
 * added through the same basic calls. A segment added to a path without a current point first
 * starts a figure, so callers need no move of their own.
 */
#include "platform/graphics/cg_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qimu {

namespace {

constexpr double kPi = std::numbers::pi;

CGPoint onCircle(CGPoint c, double r, double angle) {
  return CGPoint{c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

}  // namespace

void CGPath::moveToPoint(CGPoint p) {
  elements_.push_back({CGPathElementType::MoveToPoint, {p}});
  current_ = figureStart_ = p;
  hasCurrent_ = true;
}

void CGPath::addLineToPoint(CGPoint p) {
  // The first line of an empty path only sets the starting point and draws nothing.
  if (!hasCurrent_) {
    moveToPoint(p);
    return;
  }
  elements_.push_back({CGPathElementType::AddLineToPoint, {p}});
  current_ = p;
}

void CGPath::addQuadCurveToPoint(CGPoint control, CGPoint end) {
  // With nowhere to start from, the curve starts at its own control point.
  if (!hasCurrent_) moveToPoint(control);
  elements_.push_back({CGPathElementType::AddQuadCurveToPoint, {control, end}});
  current_ = end;
}

void CGPath::addCurveToPoint(CGPoint control1, CGPoint control2, CGPoint end) {
  if (!hasCurrent_) moveToPoint(control1);
  elements_.push_back({CGPathElementType::AddCurveToPoint, {control1, control2, end}});
  current_ = end;
}

void CGPath::closeSubpath() {
  if (!hasCurrent_) return;
  elements_.push_back({CGPathElementType::CloseSubpath, {}});
  // The current point stays valid after closing, so a segment added next starts from the closed
  // figure's first point.
  current_ = figureStart_;
}

void CGPath::addArc(CGPoint center, double radius, double startAngle, double endAngle,
                    bool clockwise) {
  radius = std::abs(radius);
  double sweep = endAngle - startAngle;
  // Screen-clockwise arcs go the way the angle grows; a full turn or more draws the circle.
  if (clockwise) {
    // Brings a backward sweep round to the forward one: from 3 * pi / 2 to 0 the difference is -3
    // * pi / 2, which becomes pi / 2. The other branch mirrors this, so 0 to pi / 2 becomes -3 *
    // pi / 2.
    if (sweep < 0) sweep = std::fmod(sweep, 2 * kPi) + 2 * kPi;
    if (endAngle - startAngle >= 2 * kPi) sweep = 2 * kPi;
  } else {
    if (sweep > 0) sweep = std::fmod(sweep, 2 * kPi) - 2 * kPi;
    if (startAngle - endAngle >= 2 * kPi) sweep = -2 * kPi;
  }
  const CGPoint start = onCircle(center, radius, startAngle);
  if (hasCurrent_) {
    addLineToPoint(start);
  } else {
    moveToPoint(start);
  }
  // An arc without extent leaves just the line or move to its start point.
  if (radius == 0 || sweep == 0) return;
  // One curve covers at most a quarter turn, which keeps it close to the circle; half a turn takes
  // two. The small subtraction stops rounding noise from adding a piece to an exact quarter.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // Control point distance for a radius of 1, about 0.5523 for a quarter turn. It takes the sign
  // of the step, so the tangent formulas below serve both directions.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = startAngle;
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const CGPoint p0 = onCircle(center, radius, a);
    const CGPoint p3 = onCircle(center, radius, b);
    const CGPoint c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
    const CGPoint c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
    addCurveToPoint(c1, c2, p3);
    a = b;
  }
}

void CGPath::addArcToPoint(CGPoint p1, CGPoint p2, double radius) {
  if (!hasCurrent_) moveToPoint(p1);
  const CGPoint p0 = current_;
  const double ax = p0.x - p1.x, ay = p0.y - p1.y;
  const double bx = p2.x - p1.x, by = p2.y - p1.y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  const double cross = ax * by - ay * bx;
  // Without a radius, or with legs that have no length or lie on one line, there is no corner to
  // round, so the path just runs to p1.
  if (radius <= 0 || la == 0 || lb == 0 || std::abs(cross) < 1e-12) {
    addLineToPoint(p1);
    return;
  }
  const double ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
  // Rounding can push the product of two unit vectors slightly past 1, where acos gives no number.
  const double cosTheta = std::clamp(ux * vx + uy * vy, -1.0, 1.0);
  const double theta = std::acos(cosTheta);  // angle between the two legs at p1
  // Distance from p1 to where the circle touches each leg. For (0, 0), (100, 0), (100, 100) and
  // radius 10 it is 10: the arc runs from (90, 0) to (100, 10) about (90, 10). It is not limited
  // to the length of the legs.
  const double tangent = radius / std::tan(theta / 2);
  const CGPoint t0{p1.x + ux * tangent, p1.y + uy * tangent};
  const CGPoint t1{p1.x + vx * tangent, p1.y + vy * tangent};
  // The centre lies on the bisector, radius / sin(theta / 2) from p1.
  const double bxn = ux + vx, byn = uy + vy;
  const double bl = std::hypot(bxn, byn);
  const double d = radius / std::sin(theta / 2);
  const CGPoint c{p1.x + bxn / bl * d, p1.y + byn / bl * d};
  const double start = std::atan2(t0.y - c.y, t0.x - c.x);
  // Both angles lie between -pi and pi, so their difference can go the long way round: from 3 to
  // -3 it is -6, which the loops below turn into about 0.28.
  const double end = std::atan2(t1.y - c.y, t1.x - c.x);
  // Turning from the first leg to the second: the arc runs the short way round.
  double sweep = end - start;
  while (sweep > kPi) sweep -= 2 * kPi;
  while (sweep < -kPi) sweep += 2 * kPi;
  // The arc begins with the line from the current point to its first tangent point.
  addArc(c, radius, start, start + sweep, sweep > 0);
}

void CGPath::addRect(const CGRect& rect) {
  // Negative sizes are made positive first, so the corners run clockwise on the screen for every
  // rectangle, which matters when figures are combined by winding.
  const CGRect r = CGRectStandardize(rect);
  moveToPoint({r.origin.x, r.origin.y});
  addLineToPoint({r.origin.x + r.size.width, r.origin.y});
  addLineToPoint({r.origin.x + r.size.width, r.origin.y + r.size.height});
  addLineToPoint({r.origin.x, r.origin.y + r.size.height});
  closeSubpath();
}

void CGPath::addEllipseInRect(const CGRect& rect) {
  const CGRect r = CGRectStandardize(rect);
  const double rx = r.size.width / 2, ry = r.size.height / 2;
  const double cx = r.origin.x + rx, cy = r.origin.y + ry;
  // The quarter turn value of the factor in addArc, about 0.5523, here scaled by each radius
  // separately. The four curves run clockwise on the screen from the rightmost point.
  const double k = 4.0 / 3.0 * (std::numbers::sqrt2 - 1);
  moveToPoint({cx + rx, cy});
  addCurveToPoint({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  addCurveToPoint({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  addCurveToPoint({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  addCurveToPoint({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  closeSubpath();
}

void CGPath::addRoundedRect(const CGRect& rect, unsigned corners, CGSize radii) {
  const CGRect r = CGRectStandardize(rect);
  // At half a side the curves of neighbouring corners just meet: a radius of 30 on a width of 40
  // becomes 20. The standardized size keeps the upper limit from falling below 0, which clamp
  // requires.
  const double rx = std::clamp(radii.width, 0.0, r.size.width / 2);
  const double ry = std::clamp(radii.height, 0.0, r.size.height / 2);
  // About 0.4477, because control points are measured here from the corner itself, not from the
  // ends of the curve.
  const double k = 1 - 4.0 / 3.0 * (std::numbers::sqrt2 - 1);  // control point pull-back
  const double l = r.origin.x, t = r.origin.y;
  const double rt = l + r.size.width, b = t + r.size.height;
  const auto round = [&](unsigned corner) { return (corners & corner) && rx > 0 && ry > 0; };
  // A rounded top left corner is drawn last, so the figure starts where that curve will end.
  if (round(UIRectCornerTopLeft)) {
    moveToPoint({l + rx, t});
  } else {
    moveToPoint({l, t});
  }
  if (round(UIRectCornerTopRight)) {
    addLineToPoint({rt - rx, t});
    addCurveToPoint({rt - rx * k, t}, {rt, t + ry * k}, {rt, t + ry});
  } else {
    addLineToPoint({rt, t});
  }
  if (round(UIRectCornerBottomRight)) {
    addLineToPoint({rt, b - ry});
    addCurveToPoint({rt, b - ry * k}, {rt - rx * k, b}, {rt - rx, b});
  } else {
    addLineToPoint({rt, b});
  }
  if (round(UIRectCornerBottomLeft)) {
    addLineToPoint({l + rx, b});
    addCurveToPoint({l + rx * k, b}, {l, b - ry * k}, {l, b - ry});
  } else {
    addLineToPoint({l, b});
  }
  if (round(UIRectCornerTopLeft)) {
    addLineToPoint({l, t + ry});
    addCurveToPoint({l, t + ry * k}, {l + rx * k, t}, {l + rx, t});
  }
  closeSubpath();
}

// Replays the elements through the add methods, so the current point and figure start follow
// along. `other` must not be this path, as the list would grow while being looped over.
void CGPath::addPath(const CGPath& other) {
  for (const CGPathElement& e : other.elements_) {
    switch (e.type) {
      case CGPathElementType::MoveToPoint:
        moveToPoint(e.points[0]);
        break;
      case CGPathElementType::AddLineToPoint:
        addLineToPoint(e.points[0]);
        break;
      case CGPathElementType::AddQuadCurveToPoint:
        addQuadCurveToPoint(e.points[0], e.points[1]);
        break;
      case CGPathElementType::AddCurveToPoint:
        addCurveToPoint(e.points[0], e.points[1], e.points[2]);
        break;
      case CGPathElementType::CloseSubpath:
        closeSubpath();
        break;
    }
  }
}

CGRect CGPath::boundingBox() const {
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const CGPathElement& e : elements_) {
    // Control points count too, so the box can be larger than the curve: a quadratic curve from
    // (0, 0) by (5, 10) to (10, 0) gives height 10 but reaches only 5.
    size_t n = e.type == CGPathElementType::AddCurveToPoint       ? 3
               : e.type == CGPathElementType::AddQuadCurveToPoint ? 2
               : e.type == CGPathElementType::CloseSubpath        ? 0
                                                                  : 1;
    for (size_t i = 0; i < n; ++i) {
      const CGPoint& p = e.points[i];
      // The first point sets all four limits, so the zeros they start with never widen the box.
      if (!any) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        any = true;
      }
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  return any ? CGRectMake(minX, minY, maxX - minX, maxY - minY) : CGRect{};
}

CGPath CGPath::transformed(const CGAffineTransform& t) const {
  // Moving the control points is enough, since an affine transform of a Bézier curve is the curve
  // of the transformed points. The current point and figure start are moved as well, so the copy
  // can be extended in the new coordinates.
  CGPath out = *this;
  for (CGPathElement& e : out.elements_) {
    for (CGPoint& p : e.points) p = CGPointApplyAffineTransform(p, t);
  }
  out.current_ = CGPointApplyAffineTransform(current_, t);
  out.figureStart_ = CGPointApplyAffineTransform(figureStart_, t);
  return out;
}

}  // namespace qimu
