/*
 * Makes images by rendering windows or views into an image context and by editing decoded pixels.
 * Rendering begins a context, draws, takes the picture and then ends the context, in that order.
 * Pixel work decodes the image to an RGBA bitmap, copies or changes its bytes and passes the
 * result to pngImage; a failed decode or encode gives nullopt. The colour helpers work on
 * fractions from 0 to 1 and combine in hueBlend.
 */
#include "common/drawing/uiimage_tddf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/foundation/file_manager.h"
#include "common/app/utility.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/graphics/view_rendering.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

using RGB = std::array<double, 3>;

std::optional<UIImage> pngImage(const Bitmap& bitmap) {
  std::optional<Data> png = encodePNG(bitmap);
  if (!png) return std::nullopt;
  return UIImage::fromData(std::move(*png));
}

// The non-separable hue blend: the hue of the source with the saturation and luminosity of
// the backdrop.
double lum(const RGB& c) {
  return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

// Pulls channels outside 0 to 1 towards the luminosity, which itself stays the same. l, n and x
// are taken before the loop changes c, and the difference tests prevent division by zero. For
// (1.2, 0.5, 0.5) l is 0.71 and the factor 0.29 / 0.49, giving about (1, 0.586, 0.586).
RGB clipColor(RGB c) {
  const double l = lum(c);
  const double n = std::min({c[0], c[1], c[2]});
  const double x = std::max({c[0], c[1], c[2]});
  for (double& v : c) {
    if (n < 0 && l - n > 0) v = l + (v - l) * l / (l - n);
    if (x > 1 && x - l > 0) v = l + (v - l) * (1 - l) / (x - l);
  }
  return c;
}

// The weights in lum add up to 1, so adding d to each channel moves the luminosity by d; clipColor
// then brings the channels back into range.
RGB setLum(RGB c, double l) {
  const double d = l - lum(c);
  for (double& v : c) v += d;
  return clipColor(c);
}

double sat(const RGB& c) {
  return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

RGB setSat(const RGB& c, double s) {
  const double n = std::min({c[0], c[1], c[2]});
  const double x = std::max({c[0], c[1], c[2]});
  RGB out{};
  // The smallest channel becomes 0, the largest s, and the middle one keeps its relative place:
  // (0.2, 0.5, 0.8) with s 0.3 gives (0, 0.15, 0.3). A grey has no spread to divide by and becomes
  // all 0.
  for (size_t i = 0; i < 3; ++i) out[i] = x > n ? (c[i] - n) * s / (x - n) : 0.0;
  return out;
}

RGB hueBlend(const RGB& backdrop, const RGB& source) {
  return setLum(setSat(source, sat(backdrop)), lum(backdrop));
}

// Rounds to the nearest byte, so 0.5 gives 128.
uint8_t toByte(double v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Renders the view into a new image context of `size` points and answers its picture.
std::optional<UIImage> pictureOf(UIView& view, CGSize size, double scale) {
  UIGraphicsBeginImageContextWithOptions(size, false, scale);
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return std::nullopt;
  renderInContext(view, *context);
  // Must come before the context is ended, because the picture is read from the current context.
  std::optional<UIImage> picture = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return picture;
}

}  // namespace

std::optional<UIImage> screenshot() {
  const std::shared_ptr<UIScreen> screen = UIScreen::mainScreen();
  const CGSize size = screen->bounds().size;
  UIGraphicsBeginImageContextWithOptions(size, false, Utility::IOSVersion32Late() ? 2.0 : 1.0);
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return std::nullopt;
  for (const std::shared_ptr<UIWindow>& window : UIApplication::sharedApplication()->windows()) {
    const std::shared_ptr<UIScreen> on = window->screen();
    if (on && on != screen) continue;
    // Saved and restored for each window, so one window's placement does not carry over to the
    // next.
    context->saveGState();
    const CGPoint center = window->center();
    const CGSize bounds = window->bounds().size;
    // A point passes through these steps last to first: the middle of the bounds moves to the
    // origin, the transform acts about it, and the result moves to the window's centre. In another
    // order a rotation would swing the window about the context's corner.
    context->translateCTM(center.x, center.y);
    context->concatCTM(window->transform());
    // The anchor point is the middle of the bounds.
    context->translateCTM(-bounds.width * 0.5, -bounds.height * 0.5);
    renderInContext(*window, *context);
    context->restoreGState();
  }
  std::optional<UIImage> picture = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return picture;
}

std::optional<UIImage> imageWithView(UIView& view) {
  const CGSize size = view.bounds().size;
  return pictureOf(view, size, Utility::isScreenDoubleScale() ? 2.0 : 1.0);
}

std::optional<UIImage> imagFromCurrentView(UIView& view) {
  const double alpha = view.alpha();
  view.setAlpha(1.0);
  std::optional<UIImage> picture = pictureOf(view, view.frame().size, 1.0);
  // Reached whether or not a picture was made, since pictureOf reports failure through its result.
  view.setAlpha(alpha);
  return picture;
}

bool savePNGToPath(const UIImage& image, const std::string& path, bool atomically) {
  std::optional<Data> png = pngRepresentation(image);
  if (!png) return false;
  if (atomically) return writeFileAtomically(path, *png).has_value();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png->data(), 1, png->size(), file) == png->size();
  // fclose stands first so that the file is closed even after a short write. Its result counts as
  // well, because buffered bytes may reach the disk only on closing.
  return std::fclose(file) == 0 && written;
}

std::optional<UIImage> getImagePartRect(const UIImage& image, const PixelRect& rect) {
  std::optional<Bitmap> bitmap = decodeImage(image);
  if (!bitmap) return std::nullopt;
  const int left = std::max(rect.x, 0);
  const int top = std::max(rect.y, 0);
  // The right edge is counted from the original x, not from the clamped left: x -10 and width 50
  // on an image 100 wide keep columns 0 to 39. Adding as long avoids int overflow where long is
  // wider.
  const auto right = static_cast<int>(
      std::min<long>(static_cast<long>(rect.x) + rect.width, bitmap->width));
  const auto bottom = static_cast<int>(
      std::min<long>(static_cast<long>(rect.y) + rect.height, bitmap->height));
  if (rect.width <= 0 || rect.height <= 0 || right <= left || bottom <= top) return std::nullopt;
  Bitmap part;
  part.width = right - left;
  part.height = bottom - top;
  part.rgba.reserve(static_cast<size_t>(part.width) * part.height * 4);
  for (int row = top; row < bottom; ++row) {
    // Rows lie end to end with four bytes per pixel: row 2, left 3 in an image 10 wide starts at
    // byte (2 * 10 + 3) * 4 = 92.
    const auto start = bitmap->rgba.begin() + (static_cast<long>(row) * bitmap->width + left) * 4;
    part.rgba.insert(part.rgba.end(), start, start + part.width * 4);
  }
  return pngImage(part);
}

std::optional<UIImage> imageBlendWhiteColor(const UIImage& image, double alpha) {
  std::optional<Bitmap> bitmap = decodeImage(image);
  if (!bitmap) return std::nullopt;
  alpha = std::clamp(alpha, 0.0, 1.0);
  static constexpr RGB kWhite{1.0, 1.0, 1.0};
  for (size_t i = 0; i + 3 < bitmap->rgba.size(); i += 4) {
    uint8_t* px = &bitmap->rgba[i];
    const double sourceAlpha = px[3] / 255.0;
    // The white fill covers the image's shape: its coverage follows the image's own alpha.
    const double backdropAlpha = alpha * sourceAlpha;
    // With alpha 0.5 and a pixel alpha of 0.5, the backdrop has 0.25 and the result 0.5 + 0.25 *
    // 0.5 = 0.625.
    const double outAlpha = sourceAlpha + backdropAlpha * (1 - sourceAlpha);
    // Leaves fully transparent pixels as they are and keeps the division by outAlpha below away
    // from zero.
    if (outAlpha <= 0) continue;
    const RGB source{px[0] / 255.0, px[1] / 255.0, px[2] / 255.0};
    // White has saturation 0 and luminosity 1, so the blend comes out white, up to rounding,
    // whatever the source colour. Opaque red at alpha 0.5 therefore keeps red at 1 while green and
    // blue rise to about 0.5.
    const RGB blended = hueBlend(kWhite, source);
    for (size_t c = 0; c < 3; ++c) {
      // Source over the backdrop, the source's colour mixed with the blend where both cover.
      const double mixed = (1 - backdropAlpha) * source[c] + backdropAlpha * blended[c];
      const double premultiplied =
          sourceAlpha * mixed + (1 - sourceAlpha) * backdropAlpha * kWhite[c];
      // The sum is weighted by coverage; dividing by outAlpha turns it back into a plain colour,
      // the form in which the source bytes were read.
      px[c] = toByte(premultiplied / outAlpha);
    }
    px[3] = toByte(outAlpha);
  }
  return pngImage(*bitmap);
}

}  // namespace qimu
