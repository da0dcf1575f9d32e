/*
 * Makes the picture by capturing a one-point, non-opaque bitmap context in which nothing was
 * drawn.
 */
#include "kit/empty_image.h"

#include "platform/graphics/ui_graphics.h"

namespace qimu {

UIImage emptyImage() {
  UIGraphicsBeginImageContextWithOptions(CGSize{1, 1}, false, 1.0);
  std::optional<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return *image;
}

}  // namespace qimu
