#pragma once
// UIImage(tddf): pictures made from pictures. A part of an image cut out by a pixel
// rectangle, an image washed with white in the hue blend mode, and an image saved as PNG.
// (Pictures of the screen and of views need the view hierarchy, which the headless platform
// does not draw.)
#include <optional>
#include <string>

#include "platform/net/ui_image.h"

namespace qimu {

// A rectangle in pixels of an image (origin top left).
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The image as PNG, written to the path (under a temporary name and renamed when
// `atomically`); whether the write worked. False when the image has no PNG form.
bool savePNGToPath(const UIImage& image, const std::string& path, bool atomically);

// A new PNG image of the part of the image inside the rectangle (cut to the image's bounds);
// nullopt when the image has no bitmap or the part is empty.
std::optional<UIImage> getImagePartRect(const UIImage& image, const PixelRect& rect);

// A new PNG image of the same size: the image's shape filled with white at `alpha` (0 to 1),
// then the image drawn over it in the hue blend mode. Transparent pixels stay transparent.
// nullopt when the image has no bitmap.
std::optional<UIImage> imageBlendWhiteColor(const UIImage& image, double alpha);

}  // namespace qimu
