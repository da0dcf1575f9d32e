/*
 * Builds paths from basic shapes and paints them into the calling thread's current context. Each
 * factory starts from an empty path, adds one shape and returns it with the default line style.
 * Painting looks the context up again on every call and copies the path into it, so the same path
 * can be painted repeatedly and into different contexts.
 */
#include "platform/graphics/ui_bezier_path.h"

#include "platform/graphics/ui_graphics.h"

namespace qimu {

UIBezierPath UIBezierPath::bezierPathWithRect(const CGRect& rect) {
  UIBezierPath p;
  p.path_.addRect(rect);
  return p;
}

UIBezierPath UIBezierPath::bezierPathWithOvalInRect(const CGRect& rect) {
  UIBezierPath p;
  p.path_.addEllipseInRect(rect);
  return p;
}

UIBezierPath UIBezierPath::bezierPathWithRoundedRect(const CGRect& rect, double cornerRadius) {
  return bezierPathWithRoundedRect(rect, UIRectCornerAllCorners,
                                   CGSize{cornerRadius, cornerRadius});
}

UIBezierPath UIBezierPath::bezierPathWithRoundedRect(const CGRect& rect,
                                                     unsigned byRoundingCorners,
                                                     CGSize cornerRadii) {
  UIBezierPath p;
  p.path_.addRoundedRect(rect, byRoundingCorners, cornerRadii);
  return p;
}

UIBezierPath UIBezierPath::bezierPathWithArcCenter(CGPoint center, double radius,
                                                   double startAngle, double endAngle,
                                                   bool clockwise) {
  UIBezierPath p;
  p.path_.addArc(center, radius, startAngle, endAngle, clockwise);
  return p;
}

void UIBezierPath::fill() const {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  context->saveGState();
  // Drops any path the context was still building, so that only this one is filled.
  context->beginPath();
  context->addPath(path_);
  if (evenOdd_) {
    context->eoFillPath();
  } else {
    context->fillPath();
  }
  context->restoreGState();
}

void UIBezierPath::stroke() const {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  context->saveGState();
  // The line style is set after the save, so the restore brings back the context's own width,
  // caps, joins and dashes.
  context->setLineWidth(lineWidth_);
  context->setLineCap(lineCap_);
  context->setLineJoin(lineJoin_);
  context->setLineDash(dashPhase_, dash_);
  context->beginPath();
  context->addPath(path_);
  context->strokePath();
  context->restoreGState();
}

void UIBezierPath::addClip() const {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  // There is no save and restore here, because a restore would undo the clip. The narrowing lasts
  // until the caller restores a state saved earlier.
  context->beginPath();
  context->addPath(path_);
  if (evenOdd_) {
    context->eoClip();
  } else {
    context->clip();
  }
}

}  // namespace qimu
