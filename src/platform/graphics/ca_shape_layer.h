#pragma once
// A layer that draws a path: filled with its fill colour (by the non-zero or even-odd rule)
// and stroked with its stroke colour, line width, caps, joins and dashes, only between the
// fractions strokeStart and strokeEnd of the path's length. strokeStart, strokeEnd,
// lineWidth, lineDashPhase and both colours animate (key paths of the same names).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/cg_path.h"
#include "platform/ui/ca_layer.h"

namespace qimu {

inline constexpr const char* kCAFillRuleNonZero = "non-zero";
inline constexpr const char* kCAFillRuleEvenOdd = "even-odd";
inline constexpr const char* kCALineCapButt = "butt";
inline constexpr const char* kCALineCapRound = "round";
inline constexpr const char* kCALineCapSquare = "square";
inline constexpr const char* kCALineJoinMiter = "miter";
inline constexpr const char* kCALineJoinRound = "round";
inline constexpr const char* kCALineJoinBevel = "bevel";

class CAShapeLayer : public CALayer {
 public:
  static std::shared_ptr<CAShapeLayer> layer() { return std::make_shared<CAShapeLayer>(); }
  std::string className() const override { return "CAShapeLayer"; }

  // In the layer's own coordinates; none draws nothing.
  const std::optional<CGPath>& path() const { return path_; }
  void setPath(std::optional<CGPath> path) { path_ = std::move(path); }
  // Opaque black unless set; none fills nothing.
  const std::optional<UIColor>& fillColor() const { return fillColor_; }
  void setFillColor(std::optional<UIColor> color);
  const std::string& fillRule() const { return fillRule_; }
  void setFillRule(std::string rule) { fillRule_ = std::move(rule); }
  // None (no stroke) unless set.
  const std::optional<UIColor>& strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<UIColor> color);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width);
  const std::string& lineCap() const { return lineCap_; }
  void setLineCap(std::string cap) { lineCap_ = std::move(cap); }
  const std::string& lineJoin() const { return lineJoin_; }
  void setLineJoin(std::string join) { lineJoin_ = std::move(join); }
  double miterLimit() const { return miterLimit_; }
  void setMiterLimit(double limit) { miterLimit_ = limit; }
  const std::vector<double>& lineDashPattern() const { return dashPattern_; }
  void setLineDashPattern(std::vector<double> pattern) { dashPattern_ = std::move(pattern); }
  double lineDashPhase() const { return dashPhase_; }
  void setLineDashPhase(double phase);
  // Fractions of the path's length, 0 and 1 unless set (clamped to 0..1).
  double strokeStart() const { return strokeStart_; }
  void setStrokeStart(double fraction);
  double strokeEnd() const { return strokeEnd_; }
  void setStrokeEnd(double fraction);

  std::optional<AnimationValue> valueForKeyPath(std::string_view keyPath) const override;
  bool setValueForKeyPath(std::string_view keyPath, const AnimationValue& value) override;

 protected:
  std::shared_ptr<CALayer> makeCopy() const override;

 private:
  std::optional<CGPath> path_;
  std::optional<UIColor> fillColor_ = UIColor::blackColor();
  std::string fillRule_ = kCAFillRuleNonZero;
  std::optional<UIColor> strokeColor_;
  double lineWidth_ = 1;
  std::string lineCap_ = kCALineCapButt;
  std::string lineJoin_ = kCALineJoinMiter;
  double miterLimit_ = 10;
  std::vector<double> dashPattern_;
  double dashPhase_ = 0;
  double strokeStart_ = 0;
  double strokeEnd_ = 1;
};

}  // namespace qimu
