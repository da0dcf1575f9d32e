/*
 * Paints a table row as one slice of a framed box and times the redraws that keep it current. The
 * setters and the highlight change only mark the row for display; customDraw later reads the
 * stored style and type, the highlight state and the settings, and paints fill, corner mark and
 * frame in that order, each over the last. The delayed redraw is filed on the main run loop under
 * one shared name, by which the destructor cancels it.
 */
#include "kit/style_group_cell.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

namespace {
constexpr const char* kDelayedRedraw = "setNeedsDisplay";
}  // namespace

StyleGroupCell::~StyleGroupCell() { RunLoop::main().cancelPerforms(this, kDelayedRedraw); }

void StyleGroupCell::setGroupStyle(long style) {
  groupStyle_ = style;
  setNeedsDisplay();
  refresh();
}

void StyleGroupCell::setGroupType(long type) {
  groupType_ = type;
  setNeedsDisplay();
  refresh();
}

void StyleGroupCell::setHighlighted(bool highlighted, bool animated) {
  KWTableViewCell::setHighlighted(highlighted, animated);
  if (highlighted) {
    setNeedsDisplay();
    return;
  }
  // The base already counts as unhighlighted here; only the old pixels keep the colour, so any
  // other redraw within the delay ends it early. The weak pointer keeps the queued call from
  // prolonging the cell's life.
  std::weak_ptr<Object> weak = weak_from_this();
  RunLoop::main().performAfter(kUnhighlightDelay, this, kDelayedRedraw, [weak] {
    if (auto self = std::static_pointer_cast<StyleGroupCell>(weak.lock())) self->setNeedsDisplay();
  });
}

double StyleGroupCell::xOffset() const { return Utility::IOSVersion70Late() ? 8 : 0.5; }

void StyleGroupCell::customDraw(CGContext* context, const CGRect& rect) {
  if (!context) return;
  const Settings& settings = *Settings::defaultSetting();
  const double w = rect.size.width;
  const double h = rect.size.height;
  const double x = xOffset();
  context->setShouldAntialias(false);
  context->setFillColor(settings.backgroundColor2());
  context->fillRect(CGRectMake(0, 0, w, h));
  context->setFillColor(isHighlighted() ? settings.hightLightColor() : settings.backgroundColor2());
  // With x 8 and a width of 320 this covers 8 to 312, leaving the side strips in the background
  // colour.
  context->fillRect(CGRectMake(x, 0.5, w - 2 * x, h));
  context->setStrokeColor(settings.borderColor());
  context->setLineWidth(0.5);
  if (groupStyle_ == 1) {
    context->saveGState();
    context->setFillColor(UIColor(1, 0, 0, 1));
    context->beginPath();
    context->moveToPoint(x, 0.5);
    context->addLineToPoint(x + kCornerMark, 0.5);
    context->addLineToPoint(x, 0.5 + kCornerMark);
    context->closePath();
    context->fillPath();
    context->restoreGState();
  }
  if (groupType_ != 0 && groupType_ != 1) return;
  // The points are read in pairs, one segment to a pair, which is why each corner appears twice.
  std::vector<CGPoint> edges{CGPoint{x, h},         CGPoint{x, 0.5},      // left
                             CGPoint{x, 0.5},       CGPoint{w - x, 0.5},  // top
                             CGPoint{w - x, 0.5},   CGPoint{w - x, h}};   // right
  if (groupType_ == 1) edges.insert(edges.end(), {CGPoint{w - x, h}, CGPoint{x, h}});  // bottom
  context->strokeLineSegments(edges);
}

}  // namespace qimu
