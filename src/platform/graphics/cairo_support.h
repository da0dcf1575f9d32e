#pragma once
// Internal to the graphics library: Cairo surfaces from bitmaps and back, colours as Cairo
// sources, and the state behind a CGContext. Not for use outside src/platform/graphics.
#include <cairo.h>

#include <functional>
#include <optional>

#include "platform/graphics/cg_context.h"

namespace qimu {

// A new image surface (ARGB32, premultiplied) holding the bitmap; null for an empty bitmap.
cairo_surface_t* surfaceFromBitmap(const Bitmap& bitmap);
// The surface's pixels, not premultiplied.
Bitmap bitmapFromSurface(cairo_surface_t* surface);
// The decoded picture as a surface, in its stored orientation; null when it cannot be decoded.
cairo_surface_t* surfaceFromImage(const UIImage& image);
// Sets the colour (with its alpha times `alpha`) as the source. A pattern colour paints its
// application picture, tiled; a colour without components paints nothing (clear).
void setSourceColor(cairo_t* cr, const UIColor& color, double alpha);
cairo_operator_t cairoOperator(CGBlendMode mode);

struct CGContext::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  CGSize size;
  double scale = 1;
  bool opaque = false;
  GraphicsState state;
  std::vector<GraphicsState> saved;
  // The states of the open transparency layers, outermost first, with the saved-state depth
  // at their begin.
  std::vector<std::pair<GraphicsState, size_t>> layers;
  CGPath path;
  std::vector<DrawingOperation> operations;

  DrawingOperation& record(DrawingOperationKind kind);
  // Cairo's matrix: the pixels per point times the drawing code's transform.
  void useUserMatrix();
  void useBaseMatrix();
  // Builds `p` (already transformed) as Cairo's path.
  void setCairoPath(const CGPath& p);
  // Paints with the state's shadow, alpha and blend mode: `draw` paints the shape with the
  // source it sets itself, or, when given a colour, with that colour (the shadow pass).
  void paint(const std::function<void(cairo_t*, const UIColor* shadowColor)>& draw);
  // The colour's source with the state's alpha, or the shadow colour in the shadow pass.
  void setSource(cairo_t* target, const UIColor& color, const UIColor* shadowColor) const;
  void applyStrokeStyle(cairo_t* target) const;
  void applyAntialias(cairo_t* target) const;
};

}  // namespace qimu
