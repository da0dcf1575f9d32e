#pragma once
// UIImage(tddf): pictures of the screen and of views, and pictures made from pictures (a part
// of an image cut out by a pixel rectangle, an image washed with white in the hue blend mode,
// an image saved as PNG).
#include <optional>
#include <string>

#include "platform/ui/ui_image.h"
#include "platform/ui/ui_view.h"

namespace qimu {

// A picture of the whole main screen: a context of the screen's bounds (not opaque; at scale 2
// from system 3.2 on, at scale 1 before) into which every shown window on the main screen (or
// on no screen) is drawn, lowest first, each turned by its own transform about its centre.
std::optional<UIImage> screenshot();

// A picture of the view and what lies on it: a context of the view's bounds size, at scale 2
// where the screen is double scale (else scale 1). Nothing for a view without area.
std::optional<UIImage> imageWithView(UIView& view);

// A picture of the view drawn fully opaque (its alpha is 1 while it is drawn and is given
// back afterwards) into a context of its frame's size at scale 1. Nothing for a view without
// area.
std::optional<UIImage> imagFromCurrentView(UIView& view);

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
