#pragma once
// A drawing context: the platform's 2-D drawing calls over a bitmap of real pixels (Cairo),
// recording every call in order so that a drawing can be checked operation by operation.
//
// Coordinates are points with the origin at the top left and y growing downwards (the
// coordinates of a view's drawRect: and of an image context). The bitmap has `scale` pixels
// per point. A context starts with a clear bitmap (black when opaque), black fill and stroke,
// a line width of 1, no dash, anti-aliasing on and no shadow.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/drawing_operation.h"
#include "platform/ui/image_codec.h"

namespace qimu {

class CGContext {
 public:
  // A context over a new bitmap of `size` points at `scale` pixels per point (each side
  // rounded up to whole pixels, at least one pixel).
  CGContext(CGSize size, double scale, bool opaque = false);
  ~CGContext();
  CGContext(const CGContext&) = delete;
  CGContext& operator=(const CGContext&) = delete;

  CGSize size() const;
  double scale() const;
  bool isOpaque() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // ---- state ----
  void saveGState();
  void restoreGState();  // nothing without a saved state
  const GraphicsState& state() const;

  void setFillColor(const UIColor& color);
  void setStrokeColor(const UIColor& color);
  void setGrayFillColor(double gray, double alpha) { setFillColor(UIColor(gray, alpha)); }
  void setGrayStrokeColor(double gray, double alpha) { setStrokeColor(UIColor(gray, alpha)); }
  void setRGBFillColor(double r, double g, double b, double a) { setFillColor(UIColor(r, g, b, a)); }
  void setRGBStrokeColor(double r, double g, double b, double a) {
    setStrokeColor(UIColor(r, g, b, a));
  }
  void setLineWidth(double width);
  void setLineCap(CGLineCap cap);
  void setLineJoin(CGLineJoin join);
  void setMiterLimit(double limit);
  // Dash lengths alternate drawn and skipped; an empty list draws solid lines again.
  void setLineDash(double phase, std::vector<double> lengths);
  void setShouldAntialias(bool antialias);
  void setAlpha(double alpha);
  void setBlendMode(CGBlendMode mode);
  // A shadow under everything painted from now on; a colour without components (or a
  // clear one) removes it. The offset is in points and ignores the transform.
  void setShadowWithColor(CGSize offset, double blur, const UIColor& color);
  // The platform's default shadow colour: black at a third of full alpha.
  void setShadow(CGSize offset, double blur);

  void translateCTM(double tx, double ty);
  void scaleCTM(double sx, double sy);
  void rotateCTM(double angle);
  void concatCTM(const CGAffineTransform& transform);
  CGAffineTransform getCTM() const;

  // ---- the current path (points transformed by the current transform as they are added) ----
  void beginPath();
  void moveToPoint(double x, double y);
  void addLineToPoint(double x, double y);
  void addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
  void addQuadCurveToPoint(double cpx, double cpy, double x, double y);
  // The context's arc: `clockwise` 1 turns anticlockwise on the screen (the platform counts
  // directions in its unflipped coordinates).
  void addArc(double x, double y, double radius, double startAngle, double endAngle,
              int clockwise);
  void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
  void addRect(const CGRect& rect);
  void addRects(const std::vector<CGRect>& rects);
  void addEllipseInRect(const CGRect& rect);
  void addLines(const std::vector<CGPoint>& points);
  void addPath(const CGPath& path);
  void closePath();
  bool isPathEmpty() const;
  // The current path as it has been added (transform applied).
  const CGPath& currentPath() const;

  // ---- painting ----
  void fillPath();
  void eoFillPath();
  void strokePath();
  void drawPath(CGPathDrawingMode mode);
  void fillRect(const CGRect& rect);
  void fillRects(const std::vector<CGRect>& rects);
  void strokeRect(const CGRect& rect);
  void strokeRectWithWidth(const CGRect& rect, double width);
  void fillEllipseInRect(const CGRect& rect);
  void strokeEllipseInRect(const CGRect& rect);
  // Pairs of points, one line each.
  void strokeLineSegments(const std::vector<CGPoint>& points);
  // Makes the rectangle transparent (black in an opaque context).
  void clearRect(const CGRect& rect);

  // ---- transparency layers ----
  // What is painted until the matching end goes to a clear layer of its own (with alpha 1,
  // no shadow and the normal blend mode); the end paints the layer as one picture with the
  // alpha, shadow and blend mode in force at the begin, and restores the state of then.
  // Layers nest; an end without a begin does nothing.
  void beginTransparencyLayer();
  void endTransparencyLayer();

  // ---- clipping (the clip only shrinks; restoreGState brings the wider one back) ----
  void clip();
  void eoClip();
  void clipToRect(const CGRect& rect);
  void clipToRects(const std::vector<CGRect>& rects);
  CGRect getClipBoundingBox() const;

  // ---- gradients (fill the clipped area) ----
  void drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end,
                          unsigned options);
  void drawRadialGradient(const CGGradient& gradient, CGPoint startCenter, double startRadius,
                          CGPoint endCenter, double endRadius, unsigned options);

  // ---- images ----
  // The context's own image call: the picture's first row lands at the rectangle's bottom
  // (the platform's unflipped convention), so code that wants it upright flips the context
  // first. The picture's orientation and cap insets are not applied.
  void drawImage(const CGRect& rect, const UIImage& image);
  // A picture upright in the rectangle, with its orientation applied and, for a resizable
  // picture, its caps kept at their size while the rest stretches or tiles.
  void drawUIImage(const CGRect& rect, const UIImage& image, CGBlendMode mode = CGBlendMode::Normal,
                   double alpha = 1.0);

  // ---- text (in the fill colour; see text_layout.h for the measuring rules) ----
  // One line at a point (its top left); the size drawn.
  CGSize drawTextAtPoint(const std::string& text, CGPoint point, const UIFont& font);
  // One line at a point, at most `width` wide, cut by the mode; the size drawn.
  CGSize drawTextAtPointForWidth(const std::string& text, CGPoint point, double width,
                                 const UIFont& font, NSLineBreakMode mode);
  // Lines broken to the rectangle's width, as many as fit its height (at least one), the
  // last one cut by the mode, each placed by the alignment; the size drawn.
  CGSize drawTextInRect(const std::string& text, const CGRect& rect, const UIFont& font,
                        NSLineBreakMode mode, NSTextAlignment alignment);
  // One line turned by `angle` (radians) about its top left at the point.
  void drawTextAtPointRotated(const std::string& text, CGPoint point, const UIFont& font,
                              double angle);

  // ---- what was recorded ----
  const std::vector<DrawingOperation>& operations() const;
  // The operations of one kind, in order.
  std::vector<DrawingOperation> operationsOfKind(DrawingOperationKind kind) const;
  void clearOperations();

  // ---- the pixels ----
  // The bitmap (R, G, B, A, not premultiplied).
  Bitmap bitmap() const;
  // One pixel of the bitmap (R, G, B, A); transparent black outside it.
  std::array<uint8_t, 4> pixelAt(int x, int y) const;
  // The bitmap as an image of the context's scale (PNG bytes).
  std::optional<UIImage> makeImage() const;

  // For the library's own drawing helpers.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qimu
