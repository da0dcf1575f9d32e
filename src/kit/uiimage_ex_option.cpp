/*
 * Redraws a picture so that its orientation is carried out in the pixels, shrinking it on the way.
 * The target size is worked out first from the stored sides, then a transform for the orientation
 * is chosen, and both are applied through the drawing context. Where no drawing can be made, the
 * caller gets the picture it passed in.
 */
#include "kit/uiimage_ex_option.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/ui_graphics.h"

namespace qimu {

UIImage scaledCopyOfSize(const UIImage& self, CGSize newSize) {
  const double w = self.width();
  const double h = self.height();
  // Written as negated comparisons so that a NaN side is turned away as well.
  if (!(w > 0) || !(h > 0) || !(newSize.width > 0) || !(newSize.height > 0)) return self;
  // A 4000 x 3000 picture with a maximum of 1000 x 1000 gives min(0.25, 0.333, 1) = 0.25, so the
  // target is 1000 x 750.
  const double factor = std::min({newSize.width / w, newSize.height / h, 1.0});
  CGSize target{std::round(w * factor), std::round(h * factor)};
  // A very thin picture can round to nothing: 3000 x 2 at factor 0.1 gives 300 x 0, and is
  // returned as it is.
  if (target.width < 1 || target.height < 1) return self;
  const double scale = target.width / w;

  constexpr double pi = std::numbers::pi;
  CGAffineTransform transform = CGAffineTransformIdentity;
  bool swap = false;
  switch (self.imageOrientation()) {
    case UIImageOrientation::Up:
      break;
    case UIImageOrientation::Down:
      // Rotation is about the origin and throws the picture out of view; the translation brings it
      // back. Here the corner (w, h) turns to (-w, -h) and is moved to (0, 0). The other cases
      // pair their offsets in the same way.
      transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(w, h), pi);
      break;
    case UIImageOrientation::Left:
      transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(0, w), 3 * pi / 2);
      swap = true;
      break;
    case UIImageOrientation::Right:
      transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(h, 0), pi / 2);
      swap = true;
      break;
    case UIImageOrientation::UpMirrored:
      transform = CGAffineTransformScale(CGAffineTransformMakeTranslation(w, 0), -1, 1);
      break;
    case UIImageOrientation::DownMirrored:
      transform = CGAffineTransformScale(CGAffineTransformMakeTranslation(0, h), 1, -1);
      break;
    case UIImageOrientation::LeftMirrored:
      transform = CGAffineTransformRotate(
          CGAffineTransformScale(CGAffineTransformMakeTranslation(h, w), -1, 1), 3 * pi / 2);
      swap = true;
      break;
    case UIImageOrientation::RightMirrored:
      transform = CGAffineTransformRotate(CGAffineTransformMakeScale(-1, 1), pi / 2);
      swap = true;
      break;
  }
  if (swap) std::swap(target.width, target.height);

  UIGraphicsBeginImageContextWithOptions(target, false, 1);
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return self;
  const bool sideways = self.imageOrientation() == UIImageOrientation::Left ||
                        self.imageOrientation() == UIImageOrientation::Right;
  if (sideways) {
    context->scaleCTM(-scale, scale);
    context->translateCTM(-h, 0);
  } else {
    // Flips the vertical axis while scaling: with h 3000 and scale 0.25, y 0 lands on 750 and y
    // 3000 on 0.
    context->scaleCTM(scale, -scale);
    context->translateCTM(0, -h);
  }
  // Added last, so it acts first on the picture's points: the turn is made in unscaled w and h,
  // before the flip and the scaling.
  context->concatCTM(transform);
  context->drawImage(CGRectMake(0, 0, w, h), self);
  std::optional<UIImage> upright = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return upright.value_or(self);
}

}  // namespace qimu
