/*
 * Draws paths, gradients, shadows and transparency layers into a Cairo image surface and keeps a
 * list of the operations with the state each one had. Path points are transformed as they are
 * added, so painting lays them out with the pixel scale alone and then switches to the full
 * transform for line widths and patterns. Most painting goes through Impl::paint, which runs a
 * drawing callback once for the shadow if there is one and once for the shape. The graphics state
 * lives in Impl and is mirrored by Cairo's own save stack, which holds the clip, so the two must
 * be pushed and popped together.
 */
#include "platform/graphics/cg_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/cairo_support.h"
#include "platform/graphics/text_layout_cairo.h"

namespace qimu {

namespace {

cairo_matrix_t toCairo(const CGAffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

// Three passes of a box blur approach a Gaussian; `radius` in pixels.
void blurSurface(cairo_surface_t* surface, int radius) {
  // With a radius of 0 the box is a single pixel and the picture would not change.
  if (radius < 1) return;
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint32_t> line(size_t(std::max(w, h)));
  // Blurs every row or every column in one direction. Two one-dimensional passes give the same
  // kind of result as a square box at much less cost.
  const auto pass = [&](bool horizontal) {
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    for (int l = 0; l < lines; ++l) {
      const auto at = [&](int i) -> uint32_t* {
        return horizontal ? reinterpret_cast<uint32_t*>(data + size_t(l) * stride) + i
                          : reinterpret_cast<uint32_t*>(data + size_t(i) * stride) + l;
      };
      // The line is copied first because the results are written in place; otherwise later pixels
      // would average values that are already blurred.
      for (int i = 0; i < length; ++i) line[i] = *at(i);
      for (int i = 0; i < length; ++i) {
        uint32_t sum[4] = {0, 0, 0, 0};
        const int from = std::max(0, i - radius), to = std::min(length - 1, i + radius);
        for (int j = from; j <= to; ++j) {
          for (int c = 0; c < 4; ++c) sum[c] += (line[j] >> (c * 8)) & 0xff;
        }
        // The divisor stays the full box width at the borders, so whatever lies outside the
        // surface counts as transparent. With radius 1, an edge pixel of 90 beside another 90
        // becomes 180 / 3 = 60. The four bytes can be averaged separately because they are
        // premultiplied.
        const uint32_t n = uint32_t(2 * radius + 1);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) out |= (sum[c] / n) << (c * 8);
        *at(i) = out;
      }
    }
  };
  for (int i = 0; i < 3; ++i) {
    pass(true);
    pass(false);
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

// ---- Impl ----

DrawingOperation& CGContext::Impl::record(DrawingOperationKind kind) {
  // Copies the whole state as it is now, so the setters change the state before they record. The
  // returned reference points into a growing vector: fill in the details before the next record
  // call, which may move the elements.
  DrawingOperation& op = operations.emplace_back();
  op.kind = kind;
  op.state = state;
  return op;
}

// For points that already carry the drawing code's transform: only the step from points to pixels
// is left.
void CGContext::Impl::useBaseMatrix() {
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, scale, scale);
  cairo_set_matrix(cr, &m);
}

void CGContext::Impl::useUserMatrix() {
  cairo_matrix_t user = toCairo(state.ctm);
  cairo_matrix_t base;
  cairo_matrix_init_scale(&base, scale, scale);
  cairo_matrix_t m;
  // Cairo applies the first matrix first, so the drawing code's transform comes before the pixel
  // scale. With a translation of 10 and scale 2, x = 5 becomes 15 points and then pixel 30.
  cairo_matrix_multiply(&m, &user, &base);
  cairo_set_matrix(cr, &m);
}

// Cairo turns each point into device space as it is added, using the matrix of that moment. The
// base matrix must therefore be set before this call, and changing the matrix afterwards does not
// move the path.
void CGContext::Impl::setCairoPath(const CGPath& p) {
  cairo_new_path(cr);
  for (const CGPathElement& e : p.elements()) {
    const auto& pt = e.points;
    switch (e.type) {
      case CGPathElementType::MoveToPoint:
        cairo_move_to(cr, pt[0].x, pt[0].y);
        break;
      case CGPathElementType::AddLineToPoint:
        cairo_line_to(cr, pt[0].x, pt[0].y);
        break;
      case CGPathElementType::AddQuadCurveToPoint: {
        // Cairo has only cubic curves, so the quadratic is raised by one degree: each cubic
        // control point lies two thirds of the way from an end point to the quadratic's control
        // point. For x values 0, 30 and 60 the cubic's control points are at 20 and 40.
        double x0 = 0, y0 = 0;
        cairo_get_current_point(cr, &x0, &y0);
        cairo_curve_to(cr, x0 + 2.0 / 3 * (pt[0].x - x0), y0 + 2.0 / 3 * (pt[0].y - y0),
                       pt[1].x + 2.0 / 3 * (pt[0].x - pt[1].x),
                       pt[1].y + 2.0 / 3 * (pt[0].y - pt[1].y), pt[1].x, pt[1].y);
        break;
      }
      case CGPathElementType::AddCurveToPoint:
        cairo_curve_to(cr, pt[0].x, pt[0].y, pt[1].x, pt[1].y, pt[2].x, pt[2].y);
        break;
      case CGPathElementType::CloseSubpath:
        cairo_close_path(cr);
        break;
    }
  }
}

// The state's alpha applies in both passes, so a half transparent shape also casts a fainter
// shadow.
void CGContext::Impl::setSource(cairo_t* target, const UIColor& color,
                                const UIColor* shadowColor) const {
  setSourceColor(target, shadowColor ? *shadowColor : color, state.alpha);
}

void CGContext::Impl::applyAntialias(cairo_t* target) const {
  cairo_set_antialias(target, state.shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT
                                                    : CAIRO_ANTIALIAS_NONE);
}

// Expects the target to have the user matrix already, because the line width and dash lengths are
// in the drawing code's units.
void CGContext::Impl::applyStrokeStyle(cairo_t* target) const {
  double width = state.lineWidth;
  if (!state.shouldAntialias) {
    // Without anti-aliasing a line never vanishes: at least one pixel wide, as the platform
    // draws hairlines.
    double dx = width, dy = 0;
    // Measures the width in pixels along the x direction. A width of 0.25 at scale 2 is half a
    // pixel, so it is divided by 0.5 and becomes 0.5, which is one pixel. A width of 0 is left at
    // 0.
    cairo_user_to_device_distance(target, &dx, &dy);
    const double pixels = std::hypot(dx, dy);
    if (pixels > 0 && pixels < 1) width = width / pixels;
  }
  cairo_set_line_width(target, width);
  cairo_set_line_cap(target, state.lineCap == CGLineCap::Round    ? CAIRO_LINE_CAP_ROUND
                             : state.lineCap == CGLineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                                  : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(target, state.lineJoin == CGLineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                              : state.lineJoin == CGLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                    : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(target, state.miterLimit);
  // Cairo treats a dash list made only of zeros as an error, and an error stops all further
  // drawing on the context. Such a list, like an empty one, means a solid line here.
  bool anyDash = false;
  for (double d : state.dashLengths) anyDash = anyDash || d > 0;
  if (anyDash) {
    cairo_set_dash(target, state.dashLengths.data(), static_cast<int>(state.dashLengths.size()),
                   state.dashPhase);
  } else {
    cairo_set_dash(target, nullptr, 0, 0);
  }
}

// The callback runs twice when there is a shadow, so it must draw from the same data each time and
// leave nothing behind except on its target. Operator, matrix, clip and source changes it makes on
// the main context are undone by the outer save and restore.
void CGContext::Impl::paint(const std::function<void(cairo_t*, const UIColor*)>& draw) {
  cairo_save(cr);
  cairo_set_operator(cr, cairoOperator(state.blendMode));
  applyAntialias(cr);
  // Clear is left out because painting the shadow's surface with that operator would erase the
  // whole clip area.
  if (state.shadow && state.shadow->color.alpha() > 0 && state.blendMode != CGBlendMode::Clear) {
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    // The shadow gets a surface of the full pixel size and the same matrix, so its shape falls on
    // the same pixels as the real one. It has no clip of its own; the clip takes effect when the
    // result is painted back.
    cairo_surface_t* shadowSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* sc = cairo_create(shadowSurface);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_set_matrix(sc, &m);
    applyAntialias(sc);
    // The shadow takes the shape's coverage in the shadow colour.
    UIColor shadowColor = state.shadow->color;
    draw(sc, &shadowColor);
    cairo_destroy(sc);
    // The blur is given in points and half of it is used as the box radius: a blur of 6 at scale 2
    // gives 6 * 2 / 2 = 6 pixels.
    blurSurface(shadowSurface, static_cast<int>(std::lround(state.shadow->blur * scale / 2)));
    cairo_save(cr);
    // Under the identity matrix the offset is counted in device pixels, so rotating or scaling the
    // drawing does not turn or stretch it. An offset height of 3 at scale 2 moves the shadow 6
    // pixels down.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, shadowSurface, state.shadow->offset.width * scale,
                             state.shadow->offset.height * scale);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(shadowSurface);
  }
  // The shape comes after its shadow so that it lies on top.
  draw(cr, nullptr);
  cairo_restore(cr);
}

// ---- construction ----

CGContext::CGContext(CGSize size, double scale, bool opaque) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.size = CGSize{std::max(0.0, size.width), std::max(0.0, size.height)};
  d.scale = scale > 0 ? scale : 1;
  d.opaque = opaque;
  // Part pixels round up, so 10.5 points at scale 1 take 11 pixels. The small subtraction absorbs
  // floating-point noise: a product of 100.0000000001 gives 100 pixels, not 101. An empty size
  // still gets a surface of one pixel, which keeps Cairo's calls valid.
  const int w = std::max(1, static_cast<int>(std::ceil(d.size.width * d.scale - 1e-9)));
  const int h = std::max(1, static_cast<int>(std::ceil(d.size.height * d.scale - 1e-9)));
  d.surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
  d.cr = cairo_create(d.surface);
  d.useBaseMatrix();
}

CGContext::~CGContext() {
  cairo_destroy(impl_->cr);
  cairo_surface_destroy(impl_->surface);
}

CGSize CGContext::size() const { return impl_->size; }
double CGContext::scale() const { return impl_->scale; }
bool CGContext::isOpaque() const { return impl_->opaque; }
int CGContext::pixelWidth() const { return cairo_image_surface_get_width(impl_->surface); }
int CGContext::pixelHeight() const { return cairo_image_surface_get_height(impl_->surface); }

// ---- state ----

void CGContext::saveGState() {
  // Two stacks are pushed: ours holds the colours, transform and other settings, and Cairo's holds
  // the clip. The path under construction belongs to neither and is not affected by save or
  // restore.
  impl_->saved.push_back(impl_->state);
  cairo_save(impl_->cr);
  impl_->record(DrawingOperationKind::SaveGState);
}

void CGContext::restoreGState() {
  // A restore without a save is ignored and not recorded; Cairo would take it as an error.
  if (impl_->saved.empty()) return;
  impl_->state = impl_->saved.back();
  impl_->saved.pop_back();
  cairo_restore(impl_->cr);
  impl_->record(DrawingOperationKind::RestoreGState);
}

const GraphicsState& CGContext::state() const { return impl_->state; }

void CGContext::setFillColor(const UIColor& color) {
  impl_->state.fillColor = color;
  impl_->record(DrawingOperationKind::SetFillColor);
}

void CGContext::setStrokeColor(const UIColor& color) {
  impl_->state.strokeColor = color;
  impl_->record(DrawingOperationKind::SetStrokeColor);
}

void CGContext::setLineWidth(double width) {
  impl_->state.lineWidth = width;
  impl_->record(DrawingOperationKind::SetLineWidth);
}

void CGContext::setLineCap(CGLineCap cap) {
  impl_->state.lineCap = cap;
  impl_->record(DrawingOperationKind::SetLineCap);
}

void CGContext::setLineJoin(CGLineJoin join) {
  impl_->state.lineJoin = join;
  impl_->record(DrawingOperationKind::SetLineJoin);
}

// Changes the state without an entry of its own in the list; the value shows up in the state
// copied by later operations.
void CGContext::setMiterLimit(double limit) { impl_->state.miterLimit = limit; }

void CGContext::setLineDash(double phase, std::vector<double> lengths) {
  // Cairo rejects negative dash lengths, so they become 0 before they are stored.
  for (double& l : lengths) l = std::max(0.0, l);
  impl_->state.dashPhase = phase;
  impl_->state.dashLengths = std::move(lengths);
  impl_->record(DrawingOperationKind::SetLineDash);
}

void CGContext::setShouldAntialias(bool antialias) {
  impl_->state.shouldAntialias = antialias;
  impl_->record(DrawingOperationKind::SetShouldAntialias);
}

void CGContext::setAlpha(double alpha) {
  impl_->state.alpha = std::clamp(alpha, 0.0, 1.0);
  impl_->record(DrawingOperationKind::SetAlpha);
}

void CGContext::setBlendMode(CGBlendMode mode) {
  impl_->state.blendMode = mode;
  impl_->record(DrawingOperationKind::SetBlendMode);
}

void CGContext::setShadowWithColor(CGSize offset, double blur, const UIColor& color) {
  // A colour that is missing or fully transparent switches the shadow off.
  if (!color.hasColorReference() || color.alpha() <= 0) {
    impl_->state.shadow.reset();
  } else {
    impl_->state.shadow = CGShadow{offset, std::max(0.0, blur), color};
  }
  impl_->record(DrawingOperationKind::SetShadow);
}

void CGContext::setShadow(CGSize offset, double blur) {
  setShadowWithColor(offset, blur, UIColor(0.0, 1.0 / 3.0));
}

void CGContext::concatCTM(const CGAffineTransform& transform) {
  // The new transform applies before the existing one. After scaling by 2, a translation of 10
  // moves the origin to 20. Points already in the current path stay where they are, and Cairo's
  // matrix is set only when something is drawn or clipped.
  impl_->state.ctm = CGAffineTransformConcat(transform, impl_->state.ctm);
  impl_->record(DrawingOperationKind::ConcatCTM).transform = transform;
}

void CGContext::translateCTM(double tx, double ty) {
  concatCTM(CGAffineTransformMakeTranslation(tx, ty));
}
void CGContext::scaleCTM(double sx, double sy) { concatCTM(CGAffineTransformMakeScale(sx, sy)); }
void CGContext::rotateCTM(double angle) { concatCTM(CGAffineTransformMakeRotation(angle)); }
CGAffineTransform CGContext::getCTM() const { return impl_->state.ctm; }

// ---- path ----

namespace {
// Fixes a point's place at the moment it is added. A path can thus be built under several
// transforms, and currentPath returns points in the context's own coordinates, not those of the
// drawing code.
CGPoint userPoint(const GraphicsState& s, double x, double y) {
  return CGPointApplyAffineTransform(CGPoint{x, y}, s.ctm);
}
}  // namespace

void CGContext::beginPath() { impl_->path = CGPath(); }

void CGContext::moveToPoint(double x, double y) {
  impl_->path.moveToPoint(userPoint(impl_->state, x, y));
}

void CGContext::addLineToPoint(double x, double y) {
  impl_->path.addLineToPoint(userPoint(impl_->state, x, y));
}

void CGContext::addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x,
                                double y) {
  const GraphicsState& s = impl_->state;
  impl_->path.addCurveToPoint(userPoint(s, cp1x, cp1y), userPoint(s, cp2x, cp2y),
                              userPoint(s, x, y));
}

void CGContext::addQuadCurveToPoint(double cpx, double cpy, double x, double y) {
  const GraphicsState& s = impl_->state;
  impl_->path.addQuadCurveToPoint(userPoint(s, cpx, cpy), userPoint(s, x, y));
}

void CGContext::addPath(const CGPath& path) {
  impl_->path.addPath(path.transformed(impl_->state.ctm));
}

namespace {

// Appends a figure built on its own (its first element a move) to the current path: the
// move becomes a line when the path has a current point, as the platform joins arcs.
void appendJoined(CGPath& path, const CGPath& figure) {
  for (const CGPathElement& e : figure.elements()) {
    switch (e.type) {
      case CGPathElementType::MoveToPoint:
        if (path.hasCurrentPoint()) {
          // No line is added when the figure starts exactly at the current point, since a line of
          // zero length would add a needless join.
          if (path.currentPoint() != e.points[0]) path.addLineToPoint(e.points[0]);
        } else {
          path.moveToPoint(e.points[0]);
        }
        break;
      case CGPathElementType::AddLineToPoint:
        path.addLineToPoint(e.points[0]);
        break;
      case CGPathElementType::AddQuadCurveToPoint:
        path.addQuadCurveToPoint(e.points[0], e.points[1]);
        break;
      case CGPathElementType::AddCurveToPoint:
        path.addCurveToPoint(e.points[0], e.points[1], e.points[2]);
        break;
      case CGPathElementType::CloseSubpath:
        path.closeSubpath();
        break;
    }
  }
}

std::optional<CGAffineTransform> inverted(const CGAffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  // Fails for a transform that flattens the plane, such as a scale of 0 in one direction.
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  // Cairo's fields are read back in the order in which cairo_matrix_init took them, so a, b, c and
  // d match xx, yx, xy and yy.
  return CGAffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

}  // namespace

void CGContext::addArc(double x, double y, double radius, double startAngle, double endAngle,
                       int clockwise) {
  CGPath arc;
  // The flag is passed on inverted: the last argument is true when clockwise is 0. The arc is
  // built in the drawing code's coordinates and transformed afterwards, so uneven scaling turns it
  // into part of an ellipse.
  arc.addArc(CGPoint{x, y}, radius, startAngle, endAngle, clockwise == 0);
  appendJoined(impl_->path, arc.transformed(impl_->state.ctm));
}

void CGContext::addArcToPoint(double x1, double y1, double x2, double y2, double radius) {
  // The tangents are found in the drawing code's coordinates, from the current point.
  std::optional<CGAffineTransform> inverse = inverted(impl_->state.ctm);
  // Without an inverse the current point cannot be expressed in the drawing code's coordinates, so
  // the path is left as it was.
  if (!inverse) return;
  CGPath local;
  // The stored current point is already transformed and has to be taken back first. With no
  // current point the figure starts at the corner x1, y1. appendJoined then turns the opening move
  // into a line or drops it.
  local.moveToPoint(impl_->path.hasCurrentPoint()
                        ? CGPointApplyAffineTransform(impl_->path.currentPoint(), *inverse)
                        : CGPoint{x1, y1});
  local.addArcToPoint(CGPoint{x1, y1}, CGPoint{x2, y2}, radius);
  appendJoined(impl_->path, local.transformed(impl_->state.ctm));
}

void CGContext::addRect(const CGRect& rect) {
  CGPath p;
  p.addRect(rect);
  addPath(p);
}

void CGContext::addRects(const std::vector<CGRect>& rects) {
  for (const CGRect& r : rects) addRect(r);
}

void CGContext::addEllipseInRect(const CGRect& rect) {
  CGPath p;
  p.addEllipseInRect(rect);
  addPath(p);
}

// The first point starts a new subpath, so the lines do not connect to whatever the path held
// before. An empty list adds nothing.
void CGContext::addLines(const std::vector<CGPoint>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) {
      moveToPoint(points[i].x, points[i].y);
    } else {
      addLineToPoint(points[i].x, points[i].y);
    }
  }
}

void CGContext::closePath() { impl_->path.closeSubpath(); }
bool CGContext::isPathEmpty() const { return impl_->path.isEmpty(); }
const CGPath& CGContext::currentPath() const { return impl_->path; }

// ---- painting ----

void CGContext::drawPath(CGPathDrawingMode mode) {
  Impl& d = *impl_;
  // Painting uses up the current path: it is moved out and replaced by an empty one, so a second
  // call draws nothing until a new path is built. An empty path is not recorded either.
  CGPath path = std::move(d.path);
  d.path = CGPath();
  if (path.isEmpty()) return;
  const bool fill = mode != CGPathDrawingMode::Stroke;
  const bool stroke = mode == CGPathDrawingMode::Stroke || mode == CGPathDrawingMode::FillStroke ||
                      mode == CGPathDrawingMode::EOFillStroke;
  const bool evenOdd =
      mode == CGPathDrawingMode::EOFill || mode == CGPathDrawingMode::EOFillStroke;
  // Fill and stroke are recorded as two operations but painted in one call below, so together they
  // cast a single shadow.
  if (fill) {
    DrawingOperation& op = d.record(DrawingOperationKind::FillPath);
    op.path = path;
    op.evenOdd = evenOdd;
  }
  if (stroke) d.record(DrawingOperationKind::StrokePath).path = path;
  d.paint([&](cairo_t* target, const UIColor* shadowColor) {
    // The matrix and path helpers work on the context held in Impl, so it is pointed at the target
    // for a moment. In the shadow pass the target is a different context.
    cairo_t* saved = d.cr;
    d.cr = target;
    d.useBaseMatrix();
    d.setCairoPath(path);
    // The path is laid out by now, so the full transform affects only what follows: pen width,
    // dashes and pattern tiles. An uneven scale therefore gives lines of uneven thickness.
    d.useUserMatrix();
    d.cr = saved;
    if (fill) {
      cairo_set_fill_rule(target, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      d.setSource(target, d.state.fillColor, shadowColor);
      if (stroke) {
        // Keeps Cairo's path for the stroke that follows; a plain fill would discard it. The
        // stroke goes on top of the fill.
        cairo_fill_preserve(target);
      } else {
        cairo_fill(target);
      }
    }
    if (stroke) {
      d.applyStrokeStyle(target);
      d.setSource(target, d.state.strokeColor, shadowColor);
      cairo_stroke(target);
    }
  });
}

void CGContext::fillPath() { drawPath(CGPathDrawingMode::Fill); }
void CGContext::eoFillPath() { drawPath(CGPathDrawingMode::EOFill); }
void CGContext::strokePath() { drawPath(CGPathDrawingMode::Stroke); }

void CGContext::fillRect(const CGRect& rect) {
  // drawPath empties the current path, so the caller's unfinished path is put aside and given back
  // at the end. The other rectangle, ellipse and segment helpers do the same. The rectangle
  // appears in the list as an ordinary FillPath.
  CGPath saved = std::move(impl_->path);
  impl_->path = CGPath();
  addRect(rect);
  fillPath();
  impl_->path = std::move(saved);
}

void CGContext::fillRects(const std::vector<CGRect>& rects) {
  for (const CGRect& r : rects) fillRect(r);
}

void CGContext::strokeRect(const CGRect& rect) {
  CGPath saved = std::move(impl_->path);
  impl_->path = CGPath();
  addRect(rect);
  strokePath();
  impl_->path = std::move(saved);
}

void CGContext::strokeRectWithWidth(const CGRect& rect, double width) {
  const double previous = impl_->state.lineWidth;
  // The width is set directly, without a SetLineWidth entry. The recorded stroke still shows it,
  // because its state is copied while the width is in force.
  impl_->state.lineWidth = width;
  strokeRect(rect);
  impl_->state.lineWidth = previous;
}

void CGContext::fillEllipseInRect(const CGRect& rect) {
  CGPath saved = std::move(impl_->path);
  impl_->path = CGPath();
  addEllipseInRect(rect);
  fillPath();
  impl_->path = std::move(saved);
}

void CGContext::strokeEllipseInRect(const CGRect& rect) {
  CGPath saved = std::move(impl_->path);
  impl_->path = CGPath();
  addEllipseInRect(rect);
  strokePath();
  impl_->path = std::move(saved);
}

void CGContext::strokeLineSegments(const std::vector<CGPoint>& points) {
  CGPath saved = std::move(impl_->path);
  impl_->path = CGPath();
  // Points are taken in pairs, each its own subpath. With five points, two segments are drawn and
  // the last point is ignored.
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    moveToPoint(points[i].x, points[i].y);
    addLineToPoint(points[i + 1].x, points[i + 1].y);
  }
  strokePath();
  impl_->path = std::move(saved);
}

// Works outside Impl::paint, so the state's alpha, blend mode and shadow have no influence; the
// transform and the clip do.
void CGContext::clearRect(const CGRect& rect) {
  Impl& d = *impl_;
  d.record(DrawingOperationKind::ClearRect).rect = rect;
  cairo_save(d.cr);
  d.useUserMatrix();
  cairo_rectangle(d.cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  // An opaque surface has no alpha to clear, so the area turns black, the same as the zeroed
  // pixels a new surface starts with.
  if (d.opaque) {
    cairo_set_source_rgb(d.cr, 0, 0, 0);
    cairo_set_operator(d.cr, CAIRO_OPERATOR_SOURCE);
  } else {
    cairo_set_operator(d.cr, CAIRO_OPERATOR_CLEAR);
  }
  cairo_fill(d.cr);
  cairo_restore(d.cr);
}

// ---- transparency layers ----

void CGContext::beginTransparencyLayer() {
  Impl& d = *impl_;
  d.record(DrawingOperationKind::BeginTransparencyLayer);
  // The saved-state depth is kept so that the end of the layer can unwind exactly the saves made
  // inside it.
  d.layers.emplace_back(d.state, d.saved.size());
  cairo_save(d.cr);
  // The group is made and taken back under the identity matrix, so its picture lines up
  // with the device pixels whatever the drawing code's transform is.
  cairo_identity_matrix(d.cr);
  // From here Cairo draws into a separate group, starting empty, instead of the surface.
  cairo_push_group(d.cr);
  // Inside the layer, drawing starts with plain settings, and the outer alpha, shadow and blend
  // mode are applied once to the finished group. Two overlapping shapes in a layer at alpha 0.5
  // thus show no darker area where they meet.
  d.state.alpha = 1;
  d.state.shadow.reset();
  d.state.blendMode = CGBlendMode::Normal;
}

void CGContext::endTransparencyLayer() {
  Impl& d = *impl_;
  if (d.layers.empty()) return;
  // States saved inside the layer and never restored end with it.
  while (d.saved.size() > d.layers.back().second) {
    d.saved.pop_back();
    cairo_restore(d.cr);
  }
  // The outer state must be back before paint runs, because paint takes the layer's shadow and
  // blend mode from it and the callback its alpha. The group is popped only after the inner saves
  // are unwound, as Cairo requires them to be balanced.
  d.state = d.layers.back().first;
  d.layers.pop_back();
  cairo_pattern_t* group = cairo_pop_group(d.cr);
  d.record(DrawingOperationKind::EndTransparencyLayer);
  d.paint([&](cairo_t* target, const UIColor* shadowColor) {
    cairo_identity_matrix(target);
    if (shadowColor) {
      setSourceColor(target, *shadowColor, d.state.alpha);
      // The group serves as a stencil: its alpha decides where the shadow colour goes, and its own
      // colours do not matter.
      cairo_mask(target, group);
    } else {
      cairo_set_source(target, group);
      cairo_paint_with_alpha(target, d.state.alpha);
    }
  });
  cairo_pattern_destroy(group);
  // Matches the save made when the layer began and brings back the transform and clip of that
  // time.
  cairo_restore(d.cr);
}

// ---- clipping ----

void CGContext::clip() {
  Impl& d = *impl_;
  CGPath path = std::move(d.path);
  d.path = CGPath();
  d.record(DrawingOperationKind::Clip).path = path;
  // The points already carry the transform, so only the pixel scale is set. It can stay in place
  // afterwards because each drawing method sets the matrix it needs.
  d.useBaseMatrix();
  d.setCairoPath(path);
  cairo_set_fill_rule(d.cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(d.cr, d.state.shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(d.cr);
}

void CGContext::eoClip() {
  Impl& d = *impl_;
  CGPath path = std::move(d.path);
  d.path = CGPath();
  DrawingOperation& op = d.record(DrawingOperationKind::Clip);
  op.path = path;
  op.evenOdd = true;
  d.useBaseMatrix();
  d.setCairoPath(path);
  cairo_set_fill_rule(d.cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(d.cr);
  // There is no save and restore around this method, so the fill rule is put back by hand;
  // otherwise it would carry over to later operations that do not set one.
  cairo_set_fill_rule(d.cr, CAIRO_FILL_RULE_WINDING);
}

void CGContext::clipToRect(const CGRect& rect) { clipToRects({rect}); }

void CGContext::clipToRects(const std::vector<CGRect>& rects) {
  CGPath saved = std::move(impl_->path);
  impl_->path = CGPath();
  // All rectangles go into one path, so the clip becomes their union; clipping to them one after
  // another would leave only the common area. An empty list clips everything away. The caller's
  // path is kept.
  addRects(rects);
  clip();
  impl_->path = std::move(saved);
}

CGRect CGContext::getClipBoundingBox() const {
  Impl& d = *impl_;
  // Cairo reports the extents in the coordinates of its current matrix, so the user matrix is set
  // to get the drawing code's units. In an unclipped context 100 points wide, after scaling by 2,
  // the width is 50. Under a rotation this is the box around the clip, which may be larger than
  // the clip itself.
  d.useUserMatrix();
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(d.cr, &x1, &y1, &x2, &y2);
  return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

// ---- gradients ----

namespace {

void addStops(cairo_pattern_t* pattern, const CGGradient& gradient, double alpha) {
  const size_t n = gradient.colors.size();
  // Locations count only when there is one for each colour. Otherwise the colours are spread
  // evenly: three land at 0, 0.5 and 1. A single colour goes to 0, which avoids dividing zero by
  // zero.
  const bool given = gradient.locations.size() == n;
  for (size_t i = 0; i < n; ++i) {
    const double at = given ? gradient.locations[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
    const UIColor& c = gradient.colors[i];
    // The state's alpha goes into every stop because gradients do not pass through setSource.
    cairo_pattern_add_color_stop_rgba(pattern, std::clamp(at, 0.0, 1.0), c.red(), c.green(),
                                      c.blue(), c.alpha() * alpha);
  }
}

// Cairo pads both ends or neither; a gradient drawn on one side only is clipped to the
// half-plane (or the circles) the options allow.
void clipLinearExtent(cairo_t* cr, CGPoint start, CGPoint end, unsigned options) {
  const double dx = end.x - start.x, dy = end.y - start.y;
  const double len = std::hypot(dx, dy);
  // With both points in the same place there is no direction to clip along, so the clip stays as
  // it is.
  if (len == 0) return;
  // A distance in the drawing code's units that stands in for infinity.
  const double big = 1e6;
  const double ux = dx / len, uy = dy / len;
  const double before = (options & kCGGradientDrawsBeforeStartLocation) ? big : 0;
  const double after = (options & kCGGradientDrawsAfterEndLocation) ? big : 0;
  const CGPoint a{start.x - ux * before, start.y - uy * before};
  const CGPoint b{end.x + ux * after, end.y + uy * after};
  // A vector at right angles to the gradient, used to widen the strip to both sides. For a
  // gradient from (0, 0) to (100, 0) without options, the strip covers x from 0 to 100 and y from
  // -1000000 to 1000000. Drawing after the end moves its right edge to 1000100.
  const double px = -uy * big, py = ux * big;
  cairo_move_to(cr, a.x + px, a.y + py);
  cairo_line_to(cr, b.x + px, b.y + py);
  cairo_line_to(cr, b.x - px, b.y - py);
  cairo_line_to(cr, a.x - px, a.y - py);
  cairo_close_path(cr);
  cairo_clip(cr);
}

}  // namespace

void CGContext::drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end,
                                   unsigned options) {
  Impl& d = *impl_;
  DrawingOperation& op = d.record(DrawingOperationKind::LinearGradient);
  op.gradient = gradient;
  op.start = start;
  op.end = end;
  op.gradientOptions = options;
  // A gradient without colours is recorded but paints nothing.
  if (gradient.colors.empty()) return;
  d.paint([&](cairo_t* target, const UIColor* shadowColor) {
    // Returning here leaves the shadow's surface empty, so what paint puts down for it is
    // transparent.
    if (shadowColor) return;  // a gradient casts no shadow
    cairo_matrix_t m = toCairo(d.state.ctm), base;
    cairo_matrix_init_scale(&base, d.scale, d.scale);
    cairo_matrix_t user;
    cairo_matrix_multiply(&user, &m, &base);
    cairo_set_matrix(target, &user);
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(pattern, gradient, d.state.alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // This clip lasts only for this drawing, since paint restores the context afterwards.
    clipLinearExtent(target, start, end, options);
    cairo_set_source(target, pattern);
    cairo_paint(target);
    cairo_pattern_destroy(pattern);
  });
}

void CGContext::drawRadialGradient(const CGGradient& gradient, CGPoint startCenter,
                                   double startRadius, CGPoint endCenter, double endRadius,
                                   unsigned options) {
  Impl& d = *impl_;
  DrawingOperation& op = d.record(DrawingOperationKind::RadialGradient);
  op.gradient = gradient;
  op.start = startCenter;
  op.end = endCenter;
  op.startRadius = startRadius;
  op.endRadius = endRadius;
  op.gradientOptions = options;
  if (gradient.colors.empty()) return;
  d.paint([&](cairo_t* target, const UIColor* shadowColor) {
    if (shadowColor) return;
    cairo_matrix_t m = toCairo(d.state.ctm), base;
    cairo_matrix_init_scale(&base, d.scale, d.scale);
    cairo_matrix_t user;
    cairo_matrix_multiply(&user, &m, &base);
    cairo_set_matrix(target, &user);
    cairo_pattern_t* pattern = cairo_pattern_create_radial(
        startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius);
    addStops(pattern, gradient, d.state.alpha);
    const bool before = options & kCGGradientDrawsBeforeStartLocation;
    const bool after = options & kCGGradientDrawsAfterEndLocation;
    // Padding works on both sides at once, so it is turned on when either side is wanted and the
    // clips below cut off the other.
    cairo_pattern_set_extend(pattern, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    if (!after) {
      // Nothing beyond the end circle.
      cairo_arc(target, endCenter.x, endCenter.y, endRadius, 0, 2 * std::numbers::pi);
      cairo_clip(target);
    }
    if (!before && startRadius > 0) {
      // Nothing inside the start circle.
      cairo_rectangle(target, -1e6, -1e6, 2e6, 2e6);
      cairo_arc_negative(target, startCenter.x, startCenter.y, startRadius, 2 * std::numbers::pi, 0);
      // With the even-odd rule, the circle lies inside the large rectangle and counts as a hole,
      // leaving everything around it. This clip adds to the end circle's clip when both are set.
      cairo_set_fill_rule(target, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_clip(target);
    }
    cairo_set_source(target, pattern);
    cairo_paint(target);
    cairo_pattern_destroy(pattern);
  });
}

// ---- what was recorded, and the pixels ----

const std::vector<DrawingOperation>& CGContext::operations() const { return impl_->operations; }

// Returns copies in the order they were recorded, so the result stays valid after clearOperations;
// the list from operations() is the live one.
std::vector<DrawingOperation> CGContext::operationsOfKind(DrawingOperationKind kind) const {
  std::vector<DrawingOperation> out;
  for (const DrawingOperation& op : impl_->operations) {
    if (op.kind == kind) out.push_back(op);
  }
  return out;
}

// Empties only the list; the pixels, the state and any open layers stay as they are.
void CGContext::clearOperations() { impl_->operations.clear(); }

// While a transparency layer is open its drawing is still in Cairo's group, so neither this nor
// pixelAt shows it until the layer ends.
Bitmap CGContext::bitmap() const { return bitmapFromSurface(impl_->surface); }

// Coordinates are pixels, not points. Positions outside the surface read as transparent black.
std::array<uint8_t, 4> CGContext::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {0, 0, 0, 0};
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  const int stride = cairo_image_surface_get_stride(impl_->surface);
  const uint32_t px = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x];
  const uint32_t a = impl_->opaque ? 255 : px >> 24;
  // Undoes the premultiplication in the same way as bitmapFromSurface: a stored 64 at alpha 128
  // gives (16320 + 64) / 128 = 128.
  const auto un = [a](uint32_t c) {
    return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return {un((px >> 16) & 0xff), un((px >> 8) & 0xff), un(px & 0xff), static_cast<uint8_t>(a)};
}

std::optional<UIImage> CGContext::makeImage() const {
  std::optional<Data> png = encodePNG(bitmap());
  if (!png) return std::nullopt;
  // The scale goes along with the pixels so that the size in points is kept: 200 pixels at scale 2
  // stand for 100 points. When the encoding fails there is no image.
  return UIImage::fromData(std::move(*png), impl_->scale);
}

}  // namespace qimu
