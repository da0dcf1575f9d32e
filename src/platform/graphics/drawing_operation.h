#pragma once
// What a drawing context records: every call that changes its state or paints, in order, so
// that a drawing can be checked operation by operation. A painting operation carries the
// state it was painted with.
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/cg_gradient.h"
#include "platform/graphics/cg_path.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text_style.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_font.h"

namespace qimu {

enum class CGLineCap { Butt, Round, Square };
enum class CGLineJoin { Miter, Round, Bevel };

// The blend modes a context offers (the separable and non-separable modes of PDF and the
// Porter-Duff modes the platform names).
enum class CGBlendMode {
  Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight,
  HardLight, Difference, Exclusion, Hue, Saturation, Color, Luminosity, Clear, Copy,
  SourceIn, SourceOut, SourceAtop, DestinationOver, DestinationIn, DestinationOut,
  DestinationAtop, XOR, PlusLighter,
};

enum class CGPathDrawingMode { Fill, EOFill, Stroke, FillStroke, EOFillStroke };

struct CGShadow {
  CGSize offset;
  double blur = 0;
  UIColor color;  // no colour reference: no shadow
  bool operator==(const CGShadow&) const = default;
};

// The part of a context's state that painting uses.
struct GraphicsState {
  UIColor fillColor = UIColor::blackColor();
  UIColor strokeColor = UIColor::blackColor();
  double lineWidth = 1.0;
  CGLineCap lineCap = CGLineCap::Butt;
  CGLineJoin lineJoin = CGLineJoin::Miter;
  double miterLimit = 10.0;
  double dashPhase = 0;
  std::vector<double> dashLengths;  // empty: solid lines
  bool shouldAntialias = true;
  double alpha = 1.0;
  CGBlendMode blendMode = CGBlendMode::Normal;
  std::optional<CGShadow> shadow;
  // The transform applied by the drawing code (translate, scale, rotate, concat).
  CGAffineTransform ctm;
  bool operator==(const GraphicsState&) const = default;
};

enum class DrawingOperationKind {
  SaveGState,
  RestoreGState,
  SetFillColor,
  SetStrokeColor,
  SetLineWidth,
  SetLineCap,
  SetLineJoin,
  SetLineDash,
  SetShouldAntialias,
  SetAlpha,
  SetBlendMode,
  SetShadow,
  ConcatCTM,
  Clip,          // path: the clipping path (the state's transform already applied)
  FillPath,      // path, evenOdd
  StrokePath,    // path
  ClearRect,     // rect
  LinearGradient,  // gradient, start, end, options
  RadialGradient,  // gradient, start, startRadius, end, endRadius, options
  DrawImage,     // image, rect, flipped (the context call draws the picture upside down)
  DrawText,      // text, rect (origin only when drawn at a point), font, lineBreakMode, alignment
  BeginTransparencyLayer,
  EndTransparencyLayer,  // state: the alpha, shadow and blend mode the layer is painted with
};

struct DrawingOperation {
  DrawingOperationKind kind = DrawingOperationKind::SaveGState;
  // The state at the time of the operation, after it took effect.
  GraphicsState state;
  // Points of the path as the drawing code gave them, with the state's transform applied.
  CGPath path;
  bool evenOdd = false;
  CGRect rect;
  CGAffineTransform transform;  // ConcatCTM
  std::optional<CGGradient> gradient;
  CGPoint start;
  CGPoint end;
  double startRadius = 0;
  double endRadius = 0;
  unsigned gradientOptions = 0;
  std::optional<UIImage> image;
  bool flipped = false;
  std::string text;
  UIFont font;
  NSLineBreakMode lineBreakMode = NSLineBreakMode::ByWordWrapping;
  NSTextAlignment alignment = NSTextAlignment::Left;
  double textAngle = 0;  // text turned about its point (radians)
};

}  // namespace qimu
