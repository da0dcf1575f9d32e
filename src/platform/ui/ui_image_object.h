#pragma once
// A picture as an object, so that it can travel in a Value (a notification's object, an entry
// of a user-info dictionary), as the platform's pictures do. Its class name is "UIImage".
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/ui_image.h"

namespace qimu {

class UIImageObject : public Object {
 public:
  explicit UIImageObject(UIImage image) : image_(std::move(image)) {}
  static std::shared_ptr<UIImageObject> withImage(UIImage image) {
    return std::make_shared<UIImageObject>(std::move(image));
  }

  std::string className() const override { return "UIImage"; }
  bool isEqual(const Object& other) const override;

  const UIImage& image() const { return image_; }

  // The picture a Value holds as an object; none when it holds anything else.
  static std::optional<UIImage> imageIn(const Value& value);

 private:
  UIImage image_;
};

}  // namespace qimu
