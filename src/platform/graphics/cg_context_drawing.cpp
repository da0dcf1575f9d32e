// The context's picture and text drawing.
#include <algorithm>
#include <cmath>

#include "platform/graphics/cairo_support.h"
#include "platform/graphics/text_layout_cairo.h"

namespace qimu {

namespace {

// The transform that draws a picture stored w x h pixels upright into the unit square of its
// oriented size: maps the stored picture's (0..w, 0..h) to the oriented picture's space.
cairo_matrix_t orientationMatrix(UIImageOrientation o, double w, double h) {
  // Cairo takes the six numbers as xx, yx, xy, yy, x0, y0, giving x' = xx*x + xy*y + x0 and y' =
  // yx*x + yy*y + y0. The offsets bring the turned or mirrored picture back so that it starts at
  // (0, 0).
  cairo_matrix_t m;
  switch (o) {
    case UIImageOrientation::Up: cairo_matrix_init_identity(&m); break;
    case UIImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
    // For a stored picture 4 wide and 2 high, x' = y and y' = 4 - x: the stored top right (4, 0)
    // lands at (0, 0) and the result is 2 wide and 4 high.
    case UIImageOrientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;
    case UIImageOrientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
    case UIImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
    case UIImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
    case UIImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case UIImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
  }
  return m;
}

// Paints `source` (pixels sw x sh) into the rectangle of the current user space, scaled.
void paintSurface(cairo_t* cr, cairo_surface_t* source, double sx, double sy, double sw,
                  double sh, double dx, double dy, double dw, double dh, double alpha,
                  const UIColor* shadowColor, bool tile) {
  // Empty parts are normal here, since a zero cap gives a part without width or height; returning
  // early also keeps the divisions by dw and dh below from meeting zero.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // The save and its restore at the end keep this part's clip and source from reaching the next
  // part painted on the same context.
  cairo_save(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  // The part alone, so that smoothing never mixes in pixels of its neighbours.
  cairo_surface_t* part = cairo_surface_create_for_rectangle(source, sx, sy, sw, sh);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
  cairo_matrix_t m;
  // User (dx..dx+dw) to the part's pixels (0..sw); a tiled part repeats at its own size.
  const double scaleX = tile ? 1 : sw / dw;
  const double scaleY = tile ? 1 : sh / dh;
  // A pattern matrix runs from user space to pattern pixels, and the translation added last acts
  // first. A part 20 pixels wide drawn 10 wide at dx = 5 has scaleX 2, so user x = 15 becomes (15
  // - 5) * 2 = 20.
  cairo_matrix_init_scale(&m, scaleX, scaleY);
  cairo_matrix_translate(&m, -dx, -dy);
  cairo_pattern_set_matrix(pattern, &m);
  // Padding repeats the edge pixels for samples just outside the part, so a stretched part does
  // not fade to transparent at its border.
  cairo_pattern_set_extend(pattern, tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  if (shadowColor) {
    // In the shadow pass the picture serves only as a stencil: its alpha channel lets the shadow
    // colour through, and `alpha` plays no part.
    setSourceColor(cr, *shadowColor, 1.0);
    cairo_mask(cr, pattern);
  } else {
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
  }
  // Cairo counts references, so the context and the pattern hold what they still need; these calls
  // give up only our own references.
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(part);
  cairo_restore(cr);
}

}  // namespace

// The call is recorded before the picture is decoded, so a picture that gives no surface still
// appears among the operations although nothing is painted.
void CGContext::drawImage(const CGRect& rect, const UIImage& image) {
  Impl& d = *impl_;
  DrawingOperation& op = d.record(DrawingOperationKind::DrawImage);
  op.image = image;
  op.rect = rect;
  op.flipped = true;
  cairo_surface_t* surface = surfaceFromImage(image);
  if (!surface) return;
  const double w = cairo_image_surface_get_width(surface);
  const double h = cairo_image_surface_get_height(surface);
  d.paint([&](cairo_t* target, const UIColor* shadowColor) {
    // useUserMatrix takes no context and works through d.cr, so the target is swapped in for that
    // one call and the old context put back at once. The other callbacks here do the same.
    cairo_t* saved = d.cr;
    d.cr = target;
    d.useUserMatrix();
    d.cr = saved;
    // The first row at the rectangle's bottom: flip about the rectangle's middle.
    const CGRect r = CGRectStandardize(rect);
    // Together the two calls map y to 2 * top + height - y. With top 10 and height 20, y = 10 goes
    // to 30 and y = 30 to 10, so the rectangle covers the same area upside down.
    cairo_translate(target, 0, 2 * r.origin.y + r.size.height);
    cairo_scale(target, 1, -1);
    paintSurface(target, surface, 0, 0, w, h, r.origin.x, r.origin.y, r.size.width,
                 r.size.height, d.state.alpha, shadowColor, false);
  });
  // The callback uses the surface through a captured reference, so it may be released only after
  // paint has returned.
  cairo_surface_destroy(surface);
}

// Works in three steps: turn the decoded picture into an upright surface, put the blend mode and
// alpha into the context's state for the length of one paint call, then draw the surface whole or
// in nine parts.
void CGContext::drawUIImage(const CGRect& rect, const UIImage& image, CGBlendMode mode,
                            double alpha) {
  Impl& d = *impl_;
  DrawingOperation& op = d.record(DrawingOperationKind::DrawImage);
  op.image = image;
  op.rect = rect;
  op.flipped = false;
  op.state.blendMode = mode;
  op.state.alpha = d.state.alpha * alpha;
  cairo_surface_t* surface = surfaceFromImage(image);
  if (!surface) return;
  const double pw = cairo_image_surface_get_width(surface);
  const double ph = cairo_image_surface_get_height(surface);
  // These four orientations include a quarter turn, so the upright surface swaps the stored width
  // and height.
  const bool turned = image.imageOrientation() == UIImageOrientation::Left ||
                      image.imageOrientation() == UIImageOrientation::Right ||
                      image.imageOrientation() == UIImageOrientation::LeftMirrored ||
                      image.imageOrientation() == UIImageOrientation::RightMirrored;
  // The upright picture: a surface of the oriented pixel size.
  cairo_surface_t* upright = surface;
  if (image.imageOrientation() != UIImageOrientation::Up) {
    const int uw = static_cast<int>(turned ? ph : pw);
    const int uh = static_cast<int>(turned ? pw : ph);
    upright = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, uw, uh);
    cairo_t* u = cairo_create(upright);
    cairo_matrix_t m = orientationMatrix(image.imageOrientation(), pw, ph);
    // The matrix has to be set before the source, because Cairo fixes a source's position by the
    // matrix in force when it is set.
    cairo_set_matrix(u, &m);
    cairo_set_source_surface(u, surface, 0, 0);
    cairo_paint(u);
    cairo_destroy(u);
    // From here `upright` is the one surface still owned, whether it is the decoded one or the
    // turned copy, so a single destroy at the end is enough.
    cairo_surface_destroy(surface);
  }
  const double uw = cairo_image_surface_get_width(upright);
  const double uh = cairo_image_surface_get_height(upright);
  const double s = image.scale();
  // The callback reads its alpha from d.state, so the state is changed for this call and the copy
  // put back after it.
  const GraphicsState previous = d.state;
  d.state.blendMode = mode;
  d.state.alpha = d.state.alpha * std::clamp(alpha, 0.0, 1.0);
  d.paint([&](cairo_t* target, const UIColor* shadowColor) {
    cairo_t* saved = d.cr;
    d.cr = target;
    d.useUserMatrix();
    d.cr = saved;
    const CGRect r = CGRectStandardize(rect);
    const UIEdgeInsets caps = image.capInsets();
    if (!image.isResizable()) {
      paintSurface(target, upright, 0, 0, uw, uh, r.origin.x, r.origin.y, r.size.width,
                   r.size.height, d.state.alpha, shadowColor, false);
      // This leaves only the callback; the state reset and the surface release after paint still
      // run.
      return;
    }
    // Nine parts: corners at their size, edges stretched (or tiled) one way, middle both.
    const double left = std::min(caps.left, r.size.width), right = std::min(caps.right, r.size.width - left);
    // The top cap is served first and the bottom gets what is left: with height 30 and caps of 20
    // each, top stays 20 and bottom becomes 10, so the cut lines never cross. The source cuts keep
    // the full caps, so such a corner is squeezed, not cropped.
    const double top = std::min(caps.top, r.size.height), bottom = std::min(caps.bottom, r.size.height - top);
    // Source cuts are in pixels and caps in points, hence the factor s. A 40 pixel wide picture at
    // scale 2 with caps of 5 is cut at 0, 10, 30 and 40.
    const double xs[4] = {0, caps.left * s, uw - caps.right * s, uw};
    const double ys[4] = {0, caps.top * s, uh - caps.bottom * s, uh};
    const double xd[4] = {r.origin.x, r.origin.x + left, r.origin.x + r.size.width - right,
                          r.origin.x + r.size.width};
    const double yd[4] = {r.origin.y, r.origin.y + top, r.origin.y + r.size.height - bottom,
                          r.origin.y + r.size.height};
    const bool tile = image.resizingMode() == UIImageResizingMode::Tile;
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        const double sw = xs[col + 1] - xs[col], sh = ys[row + 1] - ys[row];
        const double dw = xd[col + 1] - xd[col], dh = yd[row + 1] - yd[row];
        // True for the four edges and the centre; the corners are never tiled.
        const bool middle = row == 1 || col == 1;
        if (tile && middle) {
          // A tiled part repeats at the picture's own point size.
          cairo_save(target);
          // A repeating pattern has no end of its own, so this clip is what confines it to the
          // part.
          cairo_rectangle(target, xd[col], yd[row], dw, dh);
          cairo_clip(target);
          cairo_surface_t* part = cairo_surface_create_for_rectangle(upright, xs[col], ys[row], sw, sh);
          cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
          cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
          cairo_matrix_t m;
          // Scaling by s alone, whatever the target size, keeps tiles at their natural size: a
          // part 20 pixels wide at scale 2 repeats every 10 points, counted from the part's top
          // left.
          cairo_matrix_init_scale(&m, s, s);
          cairo_matrix_translate(&m, -xd[col], -yd[row]);
          cairo_pattern_set_matrix(pattern, &m);
          if (shadowColor) {
            setSourceColor(target, *shadowColor, 1.0);
            cairo_mask(target, pattern);
          } else {
            cairo_set_source(target, pattern);
            cairo_paint_with_alpha(target, d.state.alpha);
          }
          cairo_pattern_destroy(pattern);
          cairo_surface_destroy(part);
          cairo_restore(target);
        } else {
          paintSurface(target, upright, xs[col], ys[row], sw, sh, xd[col], yd[row], dw, dh,
                       d.state.alpha, shadowColor, false);
        }
      }
    }
  });
  d.state = previous;
  cairo_surface_destroy(upright);
}

// ---- text ----

CGSize CGContext::drawTextAtPoint(const std::string& text, CGPoint point, const UIFont& font) {
  // The recorded rectangle therefore holds the point with a zero size.
  return drawTextAtPointForWidth(text, point, 0, font, NSLineBreakMode::ByClipping);
}

CGSize CGContext::drawTextAtPointForWidth(const std::string& text, CGPoint point, double width,
                                          const UIFont& font, NSLineBreakMode mode) {
  Impl& d = *impl_;
  DrawingOperation& op = d.record(DrawingOperationKind::DrawText);
  op.text = text;
  // Records the width asked for, not the size drawn, which is known only after layout.
  op.rect = CGRect{point, CGSize{width, 0}};
  op.font = font;
  op.lineBreakMode = mode;
  CGSize drawn;
  d.paint([&](cairo_t* target, const UIColor* shadowColor) {
    cairo_t* saved = d.cr;
    d.cr = target;
    d.useUserMatrix();
    d.cr = saved;
    d.setSource(target, d.state.fillColor, shadowColor);
    drawn = drawTextLayout(target, text, font, point, width, 0, mode, NSTextAlignment::Left, true);
  });
  return drawn;
}

CGSize CGContext::drawTextInRect(const std::string& text, const CGRect& rect, const UIFont& font,
                                 NSLineBreakMode mode, NSTextAlignment alignment) {
  Impl& d = *impl_;
  DrawingOperation& op = d.record(DrawingOperationKind::DrawText);
  op.text = text;
  op.rect = rect;
  op.font = font;
  op.lineBreakMode = mode;
  op.alignment = alignment;
  CGSize drawn;
  // The rectangle is not standardized here, unlike in the image calls, so a negative width or
  // height draws nothing. The operation has already been recorded.
  if (rect.size.width <= 0 || rect.size.height <= 0) return drawn;
  d.paint([&](cairo_t* target, const UIColor* shadowColor) {
    cairo_t* saved = d.cr;
    d.cr = target;
    d.useUserMatrix();
    d.cr = saved;
    d.setSource(target, d.state.fillColor, shadowColor);
    drawn = drawTextLayout(target, text, font, rect.origin, rect.size.width, rect.size.height,
                           mode, alignment, false);
  });
  return drawn;
}

void CGContext::drawTextAtPointRotated(const std::string& text, CGPoint point,
                                       const UIFont& font, double angle) {
  Impl& d = *impl_;
  DrawingOperation& op = d.record(DrawingOperationKind::DrawText);
  op.text = text;
  op.rect = CGRect{point, CGSize{}};
  op.font = font;
  op.textAngle = angle;
  d.paint([&](cairo_t* target, const UIColor* shadowColor) {
    cairo_t* saved = d.cr;
    d.cr = target;
    d.useUserMatrix();
    d.cr = saved;
    // Moving the origin to the point before turning makes the point the pivot, and the text is
    // then laid out at (0, 0). With an angle of pi / 2, a spot 10 along the line ends up 10 below
    // the point.
    cairo_translate(target, point.x, point.y);
    cairo_rotate(target, angle);
    d.setSource(target, d.state.fillColor, shadowColor);
    drawTextLayout(target, text, font, CGPoint{}, 0, 0, NSLineBreakMode::ByClipping,
                   NSTextAlignment::Left, true);
  });
}

}  // namespace qimu
