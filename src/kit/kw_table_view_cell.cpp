/*
 * Gives a list row its themed backgrounds and a dashed separator. The separator is not drawn by
 * the cell itself: a Line view at the bottom of the content view passes its drawRect to the cell's
 * customDraw, which asks startPoint and endPoint where to draw. Cell and line view therefore point
 * at each other, and a redraw of the cell has to reach the line view too.
 */
#include "kit/kw_table_view_cell.h"

#include "engine/app/settings.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {

Line::Line(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  setOpaque(false);
}

Line::~Line() { cell_ = nullptr; }

void Line::drawRect(const CGRect& rect) {
  if (cell_) cell_->customDraw(UIGraphicsGetCurrentContext(), rect);
}

KWTableViewCell::KWTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  initCommon();
}

KWTableViewCell::KWTableViewCell(const CGRect& frame)
    : UITableViewCell(UITableViewCellStyle::Default, "") {
  setFrame(frame);
  initCommon();
}

KWTableViewCell::~KWTableViewCell() {
  // Another holder, such as the content view, can keep the line view alive past this point; with
  // its pointer cleared it draws nothing instead of calling a destroyed cell.
  if (line_) line_->setCell(nullptr);
  line_.reset();
}

void KWTableViewCell::initCommon() {
  const UIViewPtr& content = contentView();
  // A repeated run leaves the colours and the existing line view untouched.
  if (line_) {
    if (!line_->superview()) content->insertSubviewAtIndex(line_, 0);
    return;
  }
  setBackgroundColor(UIColor::clearColor());
  content->setBackgroundColor(UIColor::clearColor());
  line_ = std::make_shared<Line>(content->bounds());
  line_->setCell(this);
  line_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  setBackgroundView(std::make_shared<UIView>(CGRectZero));
  content->insertSubviewAtIndex(line_, 0);
}

CGPoint KWTableViewCell::startPoint() const { return CGPoint{8, bounds().size.height}; }

// A cell of 320 by 44 gets a separator from (8, 44) to (312, 44).
CGPoint KWTableViewCell::endPoint() const {
  const CGSize size = bounds().size;
  return CGPoint{size.width - 8, size.height};
}

void KWTableViewCell::customDraw(CGContext* context, const CGRect& /*rect*/) {
  if (!context) return;
  const UIColor& separator = Settings::defaultSetting()->seperateColor();
  context->setFillColor(separator);
  context->setStrokeColor(separator);
  // Keeps the thin line from being blurred over neighbouring pixels; the dash is 2 points drawn, 2
  // left out.
  context->setShouldAntialias(false);
  context->setLineDash(0, {2, 2});
  const CGPoint start = startPoint();
  const CGPoint end = endPoint();
  context->strokeLineSegments({start, end});
}

void KWTableViewCell::updateBackground() {
  const Settings& settings = *Settings::defaultSetting();
  contentView()->setBackgroundColor(settings.backgroundColor2());
  setBackgroundColor(settings.backgroundColor2());
  selectedBackgroundView()->setBackgroundColor(settings.hightLightColor());
  // The separator's colour is read while drawing, so a theme change shows there after a redraw.
  if (line_) line_->setNeedsDisplay();
}

void KWTableViewCell::setNeedsDisplay() {
  UIView::setNeedsDisplay();
  if (line_) line_->setNeedsDisplay();
}

}  // namespace qimu
