#pragma once
// A drawing path: figures of straight lines and cubic or quadratic Bézier curves. Arcs,
// ellipses and rounded rectangles are added as the curves that approximate them (at most a
// quarter turn per curve), so a path is always a plain list of elements.
//
// Arc directions follow the drawing coordinates, in which y grows downwards: an arc whose
// angle grows turns clockwise on the screen.
#include <array>
#include <vector>

#include "platform/ui/geometry.h"

namespace qimu {

enum class CGPathElementType {
  MoveToPoint,
  AddLineToPoint,
  AddQuadCurveToPoint,
  AddCurveToPoint,
  CloseSubpath,
};

struct CGPathElement {
  CGPathElementType type = CGPathElementType::MoveToPoint;
  // The points the element uses: 1 for move and line, 2 for a quadratic curve (control,
  // end), 3 for a cubic curve (control, control, end), none for a close.
  std::array<CGPoint, 3> points{};
  bool operator==(const CGPathElement&) const = default;
};

// Corners of a rectangle, for rounding some of them.
enum UIRectCorner : unsigned {
  UIRectCornerTopLeft = 1u << 0,
  UIRectCornerTopRight = 1u << 1,
  UIRectCornerBottomLeft = 1u << 2,
  UIRectCornerBottomRight = 1u << 3,
  UIRectCornerAllCorners = 0xfu,
};

class CGPath {
 public:
  void moveToPoint(CGPoint p);
  // A line from the current point; starts a figure at p when there is no current point.
  void addLineToPoint(CGPoint p);
  void addQuadCurveToPoint(CGPoint control, CGPoint end);
  void addCurveToPoint(CGPoint control1, CGPoint control2, CGPoint end);
  void closeSubpath();

  // An arc of the circle around `center` from `startAngle` to `endAngle` (radians), with a
  // line from the current point to its start when there is one (else the arc begins a
  // figure). `clockwise` as seen on the screen: the angle grows along the arc.
  void addArc(CGPoint center, double radius, double startAngle, double endAngle,
              bool clockwise);
  // A line towards `p1`, then an arc of `radius` tangent to the lines current-p1 and p1-p2
  // (rounding the corner at p1). A straight line to p1 when the three points are in a line.
  void addArcToPoint(CGPoint p1, CGPoint p2, double radius);
  void addRect(const CGRect& rect);
  void addEllipseInRect(const CGRect& rect);
  // A closed rectangle whose chosen corners are rounded with the given radii (each limited
  // to half of the rectangle's width and height).
  void addRoundedRect(const CGRect& rect, unsigned corners, CGSize radii);
  void addPath(const CGPath& other);

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<CGPathElement>& elements() const { return elements_; }
  // Whether there is a current point (a figure has begun).
  bool hasCurrentPoint() const { return hasCurrent_; }
  CGPoint currentPoint() const { return current_; }
  // The smallest rectangle holding every point of the path, control points included.
  CGRect boundingBox() const;
  // The path with every point transformed.
  CGPath transformed(const CGAffineTransform& t) const;

  bool operator==(const CGPath& other) const { return elements_ == other.elements_; }

 private:
  std::vector<CGPathElement> elements_;
  CGPoint current_{};
  CGPoint figureStart_{};
  bool hasCurrent_ = false;
};

}  // namespace qimu
