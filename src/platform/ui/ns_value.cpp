/*
 * Boxes a rectangle, point or size in one variant, and checks which kind is held before handing it
 * back. Reading the wrong kind gives zeros, while rectIn gives an empty optional instead.
 */
#include "platform/ui/ns_value.h"

namespace qimu {

std::shared_ptr<NSValue> NSValue::valueWithCGRect(const CGRect& rect) {
  return std::make_shared<NSValue>(rect);
}

std::shared_ptr<NSValue> NSValue::valueWithCGPoint(CGPoint point) {
  return std::make_shared<NSValue>(point);
}

std::shared_ptr<NSValue> NSValue::valueWithCGSize(CGSize size) {
  return std::make_shared<NSValue>(size);
}

bool NSValue::isEqual(const Object& other) const {
  const auto* v = dynamic_cast<const NSValue*>(&other);
  // Variants are equal only when they hold the same kind, so a zero point and a zero size differ.
  return v && v->value_ == value_;
}

std::string NSValue::description() const {
  if (const auto* r = std::get_if<CGRect>(&value_)) return "NSRect: " + NSStringFromCGRect(*r);
  if (const auto* p = std::get_if<CGPoint>(&value_)) return "NSPoint: " + NSStringFromCGPoint(*p);
  return "NSSize: " + NSStringFromCGSize(std::get<CGSize>(value_));
}

CGRect NSValue::CGRectValue() const {
  const auto* r = std::get_if<CGRect>(&value_);
  return r ? *r : CGRectZero;
}

CGPoint NSValue::CGPointValue() const {
  const auto* p = std::get_if<CGPoint>(&value_);
  return p ? *p : CGPoint{};
}

CGSize NSValue::CGSizeValue() const {
  const auto* s = std::get_if<CGSize>(&value_);
  return s ? *s : CGSize{};
}

std::optional<CGRect> NSValue::rectIn(const Value& value) {
  if (!value.isObject()) return std::nullopt;
  auto boxed = std::dynamic_pointer_cast<NSValue>(value.object());
  // Checked first because CGRectValue would turn a boxed point or size into a zero rectangle,
  // which looks like a real answer.
  if (!boxed || !std::holds_alternative<CGRect>(boxed->value_)) return std::nullopt;
  return boxed->CGRectValue();
}

}  // namespace qimu
