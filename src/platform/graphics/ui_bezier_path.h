#pragma once
// UIBezierPath: a path with its own line style, painted into the current context.
#include <vector>

#include "platform/graphics/cg_path.h"
#include "platform/graphics/drawing_operation.h"

namespace qimu {

class UIBezierPath {
 public:
  UIBezierPath() = default;
  static UIBezierPath bezierPath() { return UIBezierPath(); }
  static UIBezierPath bezierPathWithRect(const CGRect& rect);
  static UIBezierPath bezierPathWithOvalInRect(const CGRect& rect);
  static UIBezierPath bezierPathWithRoundedRect(const CGRect& rect, double cornerRadius);
  static UIBezierPath bezierPathWithRoundedRect(const CGRect& rect, unsigned byRoundingCorners,
                                                CGSize cornerRadii);
  // `clockwise` as seen on the screen.
  static UIBezierPath bezierPathWithArcCenter(CGPoint center, double radius, double startAngle,
                                              double endAngle, bool clockwise);

  void moveToPoint(CGPoint p) { path_.moveToPoint(p); }
  void addLineToPoint(CGPoint p) { path_.addLineToPoint(p); }
  void addCurveToPoint(CGPoint end, CGPoint control1, CGPoint control2) {
    path_.addCurveToPoint(control1, control2, end);
  }
  void addQuadCurveToPoint(CGPoint end, CGPoint control) {
    path_.addQuadCurveToPoint(control, end);
  }
  void addArcWithCenter(CGPoint center, double radius, double startAngle, double endAngle,
                        bool clockwise) {
    path_.addArc(center, radius, startAngle, endAngle, clockwise);
  }
  void closePath() { path_.closeSubpath(); }
  void appendPath(const UIBezierPath& other) { path_.addPath(other.path_); }
  void removeAllPoints() { path_ = CGPath(); }

  const qimu::CGPath& cgPath() const { return path_; }
  bool isEmpty() const { return path_.isEmpty(); }
  CGRect bounds() const { return path_.boundingBox(); }
  CGPoint currentPoint() const { return path_.currentPoint(); }

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width; }
  CGLineCap lineCapStyle() const { return lineCap_; }
  void setLineCapStyle(CGLineCap cap) { lineCap_ = cap; }
  CGLineJoin lineJoinStyle() const { return lineJoin_; }
  void setLineJoinStyle(CGLineJoin join) { lineJoin_ = join; }
  bool usesEvenOddFillRule() const { return evenOdd_; }
  void setUsesEvenOddFillRule(bool evenOdd) { evenOdd_ = evenOdd; }
  void setLineDash(std::vector<double> pattern, double phase) {
    dash_ = std::move(pattern);
    dashPhase_ = phase;
  }

  // Painted in the current context's fill or stroke colour with the path's own line style
  // (the context's state is left as it was); nothing without a current context.
  void fill() const;
  void stroke() const;
  // Narrows the current context's clip to the path.
  void addClip() const;

 private:
  qimu::CGPath path_;
  double lineWidth_ = 1.0;
  CGLineCap lineCap_ = CGLineCap::Butt;
  CGLineJoin lineJoin_ = CGLineJoin::Miter;
  bool evenOdd_ = false;
  std::vector<double> dash_;
  double dashPhase_ = 0;
};

}  // namespace qimu
