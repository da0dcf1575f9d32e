/*
 * Moves pixels between plain bitmaps and Cairo surfaces and turns colours and blend modes into
 * Cairo's terms. Bitmaps hold separate RGBA bytes that are not premultiplied, while Cairo holds
 * 32-bit words with colour already multiplied by alpha, so each direction converts every pixel.
 * Pattern colours use the same route: the named image is decoded, becomes a surface and then a
 * repeating source. Surfaces returned here belong to the caller, who must destroy them.
 */
#include "platform/graphics/cairo_support.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/ui_image_drawing.h"

namespace qimu {

cairo_surface_t* surfaceFromBitmap(const Bitmap& bitmap) {
  // The size check protects the pixel loop, which reads four bytes for each pixel without further
  // tests. A 2 by 3 bitmap must hold exactly 24 bytes.
  if (bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.rgba.size() != size_t(bitmap.width) * bitmap.height * 4)
    return nullptr;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
  // Cairo returns an error surface rather than null when creation fails, and that object must be
  // destroyed as well.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo may pad its rows, so the stride is asked for and not worked out from the width.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < bitmap.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    const uint8_t* src = &bitmap.rgba[size_t(y) * bitmap.width * 4];
    for (int x = 0; x < bitmap.width; ++x) {
      const uint32_t a = src[x * 4 + 3];
      // Premultiplies with rounding: a colour byte of 200 at alpha 128 gives (25600 + 127) / 255 =
      // 100.
      const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pre(src[x * 4]) << 16) | (pre(src[x * 4 + 1]) << 8) |
               pre(src[x * 4 + 2]);
    }
  }
  // Cairo must be told that the pixels were written behind its back, or it may go on using what it
  // had cached.
  cairo_surface_mark_dirty(surface);
  return surface;
}

Bitmap bitmapFromSurface(cairo_surface_t* surface) {
  // Completes any pending drawing before the pixel memory is read directly.
  cairo_surface_flush(surface);
  Bitmap bitmap;
  bitmap.width = cairo_image_surface_get_width(surface);
  bitmap.height = cairo_image_surface_get_height(surface);
  const bool hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  bitmap.rgba.resize(size_t(bitmap.width) * bitmap.height * 4);
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    uint8_t* dst = &bitmap.rgba[size_t(y) * bitmap.width * 4];
    for (int x = 0; x < bitmap.width; ++x) {
      const uint32_t px = row[x];
      // Without an alpha channel the top byte of a pixel has no meaning, so such a surface is read
      // as fully opaque.
      const uint32_t a = hasAlpha ? px >> 24 : 255;
      // Undoes the premultiplication. A stored 100 at alpha 128 gives (25500 + 64) / 128 = 199, so
      // a byte that began as 200 can come back one lower. Alpha 0 yields 0 and avoids dividing by
      // zero, and the cap covers a colour byte larger than its alpha.
      const auto un = [a](uint32_t c) {
        return a == 0 ? 0u : std::min<uint32_t>(255, (c * 255 + a / 2) / a);
      };
      dst[x * 4] = static_cast<uint8_t>(un((px >> 16) & 0xff));
      dst[x * 4 + 1] = static_cast<uint8_t>(un((px >> 8) & 0xff));
      dst[x * 4 + 2] = static_cast<uint8_t>(un(px & 0xff));
      dst[x * 4 + 3] = static_cast<uint8_t>(a);
    }
  }
  return bitmap;
}

cairo_surface_t* surfaceFromImage(const UIImage& image) {
  std::optional<Bitmap> bitmap = decodeImage(image);
  if (!bitmap) return nullptr;
  return surfaceFromBitmap(*bitmap);
}

void setSourceColor(cairo_t* cr, const UIColor& color, double alpha) {
  switch (color.colorSpace()) {
    case ColorSpace::Gray:
    case ColorSpace::RGB:
      cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * alpha);
      return;
    case ColorSpace::Pattern: {
      std::optional<UIImage> image = imageNamed(color.patternImageName().value_or(""));
      cairo_surface_t* surface = image ? surfaceFromImage(*image) : nullptr;
      // A picture that is missing or cannot be decoded leaves the switch and ends at the clear
      // source below.
      if (!surface) break;
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      // The pattern tiles in points, from the origin of the drawing code's coordinates.
      cairo_matrix_t m;
      // A pattern matrix maps drawing coordinates to picture pixels, the reverse of what one might
      // expect. At image scale 2, one point covers two pixels, so a 100 pixel wide picture repeats
      // every 50 points.
      cairo_matrix_init_scale(&m, image->scale(), image->scale());
      cairo_pattern_set_matrix(pattern, &m);
      if (alpha * color.alpha() < 1) {
        // A translucent pattern: group it with the alpha so the source stays one pattern.
        cairo_push_group(cr);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha * color.alpha());
        cairo_pattern_destroy(pattern);
        pattern = cairo_pop_group(cr);
      }
      cairo_set_source(cr, pattern);
      // Cairo keeps its own references, the context to the pattern and the pattern to its surface,
      // so both of ours can be dropped once the source is set.
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(surface);
      return;
    }
    case ColorSpace::None:
    case ColorSpace::Other:
      break;
  }
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
}

cairo_operator_t cairoOperator(CGBlendMode mode) {
  switch (mode) {
    case CGBlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case CGBlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case CGBlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case CGBlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case CGBlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case CGBlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case CGBlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case CGBlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case CGBlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case CGBlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case CGBlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case CGBlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case CGBlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case CGBlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case CGBlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case CGBlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case CGBlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case CGBlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case CGBlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case CGBlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
    case CGBlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case CGBlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case CGBlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case CGBlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case CGBlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case CGBlendMode::XOR: return CAIRO_OPERATOR_XOR;
    case CGBlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
  }
  // Reached only by a value outside the enumerators listed above; it paints as Normal.
  return CAIRO_OPERATOR_OVER;
}

}  // namespace qimu
