/*
 * Compares wrapped pictures by value rather than by object identity, and takes a picture back out
 * of a Value.
 */
#include "platform/ui/ui_image_object.h"

namespace qimu {

bool UIImageObject::isEqual(const Object& other) const {
  const auto* o = dynamic_cast<const UIImageObject*>(&other);
  return o && o->image_ == image_;
}

std::optional<UIImage> UIImageObject::imageIn(const Value& value) {
  auto object = value.objectAs<UIImageObject>();
  if (!object) return std::nullopt;
  return object->image();
}

}  // namespace qimu
