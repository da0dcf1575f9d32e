#pragma once
// A geometry value boxed as an object, so that it can travel in a Value (the keyboard
// notifications' frames, say): a rectangle, a point or a size.
#include <memory>
#include <optional>
#include <variant>

#include "platform/foundation/value.h"
#include "platform/ui/geometry.h"

namespace qimu {

class NSValue : public Object {
 public:
  static std::shared_ptr<NSValue> valueWithCGRect(const CGRect& rect);
  static std::shared_ptr<NSValue> valueWithCGPoint(CGPoint point);
  static std::shared_ptr<NSValue> valueWithCGSize(CGSize size);

  std::string className() const override { return "NSValue"; }
  bool isEqual(const Object& other) const override;
  // "NSRect: {{x, y}, {w, h}}", "NSPoint: {x, y}", "NSSize: {w, h}".
  std::string description() const override;

  // The boxed value; zero when it holds another kind.
  CGRect CGRectValue() const;
  CGPoint CGPointValue() const;
  CGSize CGSizeValue() const;

  // The rectangle a Value holds as an NSValue; none when it holds something else.
  static std::optional<CGRect> rectIn(const Value& value);

  explicit NSValue(std::variant<CGRect, CGPoint, CGSize> value) : value_(value) {}

 private:
  std::variant<CGRect, CGPoint, CGSize> value_;
};

}  // namespace qimu
