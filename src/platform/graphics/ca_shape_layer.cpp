/*
 * Stores a shape layer's animatable values and reports each real change. The setters share one
 * route: store the value if it differs, then pass the key path with the old and new values to
 * propertyDidChange. Key-path reads return the same fields, and key-path writes go back through
 * the setters, so both ways of changing a value behave alike. Keys not handled here go on to
 * CALayer.
 */
#include "platform/graphics/ca_shape_layer.h"

#include <algorithm>

namespace qimu {
namespace {

// Tells the caller whether anything changed, so setting an equal value reports nothing. The field
// is overwritten here, which is why each setter copies the old value first.
template <class T>
bool setIfChanged(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

}  // namespace

void CAShapeLayer::setFillColor(std::optional<UIColor> color) {
  auto old = fillColor_;
  if (setIfChanged(fillColor_, std::move(color))) propertyDidChange("fillColor", old, fillColor_);
}

void CAShapeLayer::setStrokeColor(std::optional<UIColor> color) {
  auto old = strokeColor_;
  if (setIfChanged(strokeColor_, std::move(color))) {
    propertyDidChange("strokeColor", old, strokeColor_);
  }
}

void CAShapeLayer::setLineWidth(double width) {
  const double old = lineWidth_;
  if (setIfChanged(lineWidth_, width)) propertyDidChange("lineWidth", old, lineWidth_);
}

void CAShapeLayer::setLineDashPhase(double phase) {
  const double old = dashPhase_;
  if (setIfChanged(dashPhase_, phase)) propertyDidChange("lineDashPhase", old, dashPhase_);
}

void CAShapeLayer::setStrokeStart(double fraction) {
  const double old = strokeStart_;
  // The clamp comes before the comparison: with the field at 0, a fraction of -0.5 becomes 0 and
  // counts as no change.
  if (setIfChanged(strokeStart_, std::clamp(fraction, 0.0, 1.0))) {
    propertyDidChange("strokeStart", old, strokeStart_);
  }
}

void CAShapeLayer::setStrokeEnd(double fraction) {
  const double old = strokeEnd_;
  if (setIfChanged(strokeEnd_, std::clamp(fraction, 0.0, 1.0))) {
    propertyDidChange("strokeEnd", old, strokeEnd_);
  }
}

std::optional<AnimationValue> CAShapeLayer::valueForKeyPath(std::string_view keyPath) const {
  if (keyPath == "strokeStart") return strokeStart_;
  if (keyPath == "strokeEnd") return strokeEnd_;
  if (keyPath == "lineWidth") return lineWidth_;
  if (keyPath == "lineDashPhase") return dashPhase_;
  // A colour of none still comes back as a value, one that holds an empty optional; that differs
  // from an empty result.
  if (keyPath == "fillColor") return fillColor_;
  if (keyPath == "strokeColor") return strokeColor_;
  return CALayer::valueForKeyPath(keyPath);
}

// Both the type and the key must match: a number for "fillColor" falls through to CALayer. True
// means the key was handled, even if the value stayed the same.
bool CAShapeLayer::setValueForKeyPath(std::string_view keyPath, const AnimationValue& value) {
  if (const auto* d = std::get_if<double>(&value)) {
    if (keyPath == "strokeStart") {
      setStrokeStart(*d);
      return true;
    }
    if (keyPath == "strokeEnd") {
      setStrokeEnd(*d);
      return true;
    }
    if (keyPath == "lineWidth") {
      setLineWidth(*d);
      return true;
    }
    if (keyPath == "lineDashPhase") {
      setLineDashPhase(*d);
      return true;
    }
  }
  if (const auto* c = std::get_if<std::optional<UIColor>>(&value)) {
    if (keyPath == "fillColor") {
      setFillColor(*c);
      return true;
    }
    if (keyPath == "strokeColor") {
      setStrokeColor(*c);
      return true;
    }
  }
  return CALayer::setValueForKeyPath(keyPath, value);
}

std::shared_ptr<CALayer> CAShapeLayer::makeCopy() const {
  auto copy = std::make_shared<CAShapeLayer>();
  copyLayerValuesTo(*copy);
  // The fields are copied directly, so the copy reports no property changes. A field added to the
  // class must be added here too, or copies keep its default.
  copy->path_ = path_;
  copy->fillColor_ = fillColor_;
  copy->fillRule_ = fillRule_;
  copy->strokeColor_ = strokeColor_;
  copy->lineWidth_ = lineWidth_;
  copy->lineCap_ = lineCap_;
  copy->lineJoin_ = lineJoin_;
  copy->miterLimit_ = miterLimit_;
  copy->dashPattern_ = dashPattern_;
  copy->dashPhase_ = dashPhase_;
  copy->strokeStart_ = strokeStart_;
  copy->strokeEnd_ = strokeEnd_;
  return copy;
}

}  // namespace qimu
