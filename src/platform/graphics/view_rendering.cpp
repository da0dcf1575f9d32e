/*
 * Paints a view or a plain layer, with everything below it, by recursion into one context. Both
 * walks share the same steps: open a transparency layer if needed, fill the background, clip, draw
 * the content and children, drop the clip, stroke the border, close the transparency layer. Each
 * level leaves the context's state as it found it, so siblings do not affect each other. A view's
 * walk also covers its plain layers, which go below its subviews.
 */
#include "platform/graphics/view_rendering.h"

#include <algorithm>

#include "platform/graphics/ui_graphics.h"
#include "platform/graphics/view_content_drawing.h"
#include "platform/graphics/view_drawing.h"

namespace qimu {
namespace {

CGPath roundedBounds(const CGRect& rect, double radius) {
  CGPath path;
  if (radius > 0) {
    path.addRoundedRect(rect, UIRectCornerAllCorners, CGSize{radius, radius});
  } else {
    path.addRect(rect);
  }
  return path;
}

// Opens a transparency layer when the layer's alpha or shadow must apply to it as a whole;
// answers whether it did.
bool beginCompositing(const CALayer& layer, CGContext& context) {
  // A shadow counts only with a usable colour and some opacity; otherwise an opaque layer is
  // painted directly, without the cost of a transparency layer.
  const bool shadow = layer.shadowOpacity() > 0 && layer.shadowColor() &&
                      layer.shadowColor()->hasColorReference();
  if (layer.opacity() >= 1 && !shadow) return false;
  // Multiplied into the alpha already set: 0.5 in the context and 0.5 on the layer give 0.25.
  context.setAlpha(context.state().alpha * layer.opacity());
  if (shadow) {
    const UIColor& color = *layer.shadowColor();
    // The shadow's strength is the product of both alphas: a colour alpha of 0.8 with an opacity
    // of 0.5 paints at 0.4.
    context.setShadowWithColor(layer.shadowOffset(), layer.shadowRadius(),
                               color.colorWithAlphaComponent(color.alpha() * layer.shadowOpacity()));
  }
  // Alpha and shadow have to be set before this call, because they apply to the finished group
  // when it is closed. The caller must end the group whenever this function answers true.
  context.beginTransparencyLayer();
  return true;
}

void fillBackground(const CALayer& layer, CGContext& context) {
  const auto& color = layer.backgroundColor();
  if (!color || !color->hasColorReference()) return;
  context.setFillColor(*color);
  context.beginPath();
  context.addPath(roundedBounds(layer.bounds(), layer.cornerRadius()));
  context.fillPath();
}

void clipToBounds(const CALayer& layer, CGContext& context) {
  if (!layer.masksToBounds()) return;
  context.beginPath();
  context.addPath(roundedBounds(layer.bounds(), layer.cornerRadius()));
  context.clip();
}

// The border lies inside the bounds, its outer edge following the corner radius.
void strokeBorder(const CALayer& layer, CGContext& context) {
  const double width = layer.borderWidth();
  const auto& color = layer.borderColor();
  if (width <= 0 || !color || !color->hasColorReference()) return;
  // A stroke is centred on its path, so the path moves in by half the width. A border of 4 on a
  // 100 by 50 box follows a 96 by 46 path starting at (2, 2) and covers the outermost 4 points; a
  // corner radius of 10 becomes 8 on that path.
  const CGRect inner = CGRectInset(layer.bounds(), width / 2, width / 2);
  // A border wider than the box leaves no path to follow, so nothing is stroked.
  if (inner.size.width < 0 || inner.size.height < 0) return;
  context.setStrokeColor(*color);
  context.setLineWidth(width);
  context.beginPath();
  context.addPath(roundedBounds(inner, std::max(0.0, layer.cornerRadius() - width / 2)));
  context.strokePath();
}

// Moves the context from a parent's bounds coordinates into a child's: to the child's
// position, through its transform (about its centre), back by half its size, and by its
// bounds' origin.
void enterChild(CGContext& context, CGPoint position, const CGAffineTransform& transform,
                const CGRect& bounds) {
  // The transforms act on a point in reverse order of these calls, which is what makes the child
  // turn about its centre. Without a transform, a 20 by 10 child at position (50, 40) with a zero
  // bounds origin has its top left corner at (40, 35).
  context.translateCTM(position.x, position.y);
  if (!CGAffineTransformIsIdentity(transform)) context.concatCTM(transform);
  context.translateCTM(-bounds.size.width / 2 - bounds.origin.x,
                       -bounds.size.height / 2 - bounds.origin.y);
}

// Declared ahead because drawLayer and drawSublayers call each other.
void drawLayer(const CALayer& layer, CGContext& context);

void drawSublayers(const CALayer& layer, CGContext& context) {
  for (const auto& sublayer : layer.sublayers()) {
    if (!sublayer) continue;
    context.saveGState();
    enterChild(context, sublayer->position(), sublayer->affineTransform(), sublayer->bounds());
    drawLayer(*sublayer, context);
    context.restoreGState();
  }
}

void drawLayer(const CALayer& layer, CGContext& context) {
  // Returning here skips the whole subtree, so a visible child of a hidden layer is not drawn
  // either.
  if (layer.isHidden() || layer.opacity() <= 0) return;
  context.saveGState();
  const bool composite = beginCompositing(layer, context);
  fillBackground(layer, context);
  // This inner state holds the clip alone. It is restored before strokeBorder, so the border is
  // not cut by the clip, while the transparency layer still contains both.
  context.saveGState();
  clipToBounds(layer, context);
  drawSublayers(layer, context);
  context.restoreGState();
  strokeBorder(layer, context);
  if (composite) context.endTransparencyLayer();
  context.restoreGState();
}

void drawView(UIView& view, CGContext& context) {
  const CALayer& layer = *view.layer();
  if (layer.isHidden() || layer.opacity() <= 0) return;
  context.saveGState();
  const bool composite = beginCompositing(layer, context);
  fillBackground(layer, context);
  context.saveGState();
  clipToBounds(layer, context);
  // The platform's drawing of the view's content, then the view's own drawing with the
  // context current, its state kept from them.
  drawViewContent(view, context);
  context.saveGState();
  withCurrentContext(&context, [&] { view.drawRect(view.bounds()); });
  context.restoreGState();
  drawSublayers(layer, context);
  // A copy of the list, so the loop stays valid even if a subview's drawRect: adds or removes
  // views.
  const auto subviews = view.subviews();
  for (const UIViewPtr& subview : subviews) {
    context.saveGState();
    enterChild(context, subview->center(), subview->transform(), subview->bounds());
    drawView(*subview, context);
    context.restoreGState();
  }
  context.restoreGState();
  strokeBorder(layer, context);
  if (composite) context.endTransparencyLayer();
  context.restoreGState();
}

}  // namespace

// The root's own centre and transform are not applied; enterChild does that for descendants only.
// The root's alpha, shadow, clip and border do count.
void renderInContext(UIView& view, CGContext& context) {
  installViewDrawing();
  const CGRect bounds = view.bounds();
  context.saveGState();
  context.translateCTM(-bounds.origin.x, -bounds.origin.y);
  drawView(view, context);
  context.restoreGState();
}

void renderLayerInContext(const CALayer& layer, CGContext& context) {
  const CGRect bounds = layer.bounds();
  context.saveGState();
  context.translateCTM(-bounds.origin.x, -bounds.origin.y);
  drawLayer(layer, context);
  context.restoreGState();
}

}  // namespace qimu
