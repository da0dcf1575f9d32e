/*
 * Wraps a ChannelView in a scrolling strip and paints the strip's own decorations. The constructor
 * makes the channel view; update, setFrame and setNeedsDisplay then have it measure its row again,
 * while updateOverflow places the two edge marks and drawRect paints the gradient and the bottom
 * line. Nothing here calls updateOverflow, so the strip's user runs it after a scroll or a change
 * of content size.
 */
#include "kit/channel_scroll_view.h"

#include "engine/app/settings.h"
#include "platform/graphics/cg_gradient.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {

ChannelScrollView::ChannelScrollView(const CGRect& frame) : UIScrollView(frame) {
  initChannelView();
}

ChannelScrollView::~ChannelScrollView() = default;

void ChannelScrollView::initChannelView() {
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setAutoresizesSubviews(true);
  channelView_ = std::make_shared<ChannelView>(bounds());
  channelView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleHeight);
  addSubview(channelView_);
  showIndicator_ = true;
  showGradient_ = true;
}

// The redraw request goes straight to UIView, because this class's own setNeedsDisplay would
// measure the channel view a second time.
void ChannelScrollView::update() {
  if (channelView_) channelView_->refreshRect();
  UIView::setNeedsDisplay();
}

void ChannelScrollView::setFrame(const CGRect& frame) {
  // Must come first, so that update measures against the new frame.
  UIScrollView::setFrame(frame);
  update();
}

void ChannelScrollView::setNeedsDisplay() {
  UIView::setNeedsDisplay();
  if (channelView_) channelView_->refreshRect();
}

void ChannelScrollView::setShowBottomLine(bool show) {
  if (show == showBottomLine_) return;
  showBottomLine_ = show;
  UIView::setNeedsDisplay();
}

// The marks are subviews of the scrolled content, so their x must include the offset to stay still
// on screen. With content 500 wide in a strip of 320, offset 100 puts the left mark at 100 and the
// right one at 100 + 320 - 40 = 380; from offset 180 on the right one is hidden.
void ChannelScrollView::updateOverflow() {
  const double offset = contentOffset().x;
  const double contentWidth = contentSize().width;
  const CGSize size = frame().size;
  if (offset < contentWidth - size.width) {
    if (!overFlowRight_) {
      // Takes the picture set at this moment; a later setRightIndicator does not reach the mark.
      overFlowRight_ = std::make_shared<UIImageView>(rightIndicator_);
      addSubview(overFlowRight_);
    }
    overFlowRight_->setFrame(
        CGRectMake(offset + size.width - kOverflowMarkWidth, 0, kOverflowMarkWidth, size.height - 2));
    overFlowRight_->setHidden(false);
  } else if (overFlowRight_) {
    overFlowRight_->setHidden(true);
  }
  if (offset > 0) {
    if (!overFlowLeft_) {
      overFlowLeft_ = std::make_shared<UIImageView>(leftIndicator_);
      addSubview(overFlowLeft_);
    }
    overFlowLeft_->setFrame(CGRectMake(offset, 0, kOverflowMarkWidth, size.height - 2));
    overFlowLeft_->setHidden(false);
  } else if (overFlowLeft_) {
    overFlowLeft_->setHidden(true);
  }
}

UIColor ChannelScrollView::lineColor() {
  const double white = Settings::defaultSetting()->night() ? 35 / 255.0 : 160 / 255.0;
  return UIColor::colorWithWhite(white, 0.4);
}

void ChannelScrollView::drawRect(const CGRect& rect) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  const double height = bounds().size.height;
  const std::optional<UIColor>& background = backgroundColor();
  if (background && *background == UIColor::clearColor() && showGradient_) {
    const bool night = Settings::defaultSetting()->night();
    const double top = night ? 30 / 255.0 : 235 / 255.0;
    const double bottom = night ? 10 / 255.0 : 237 / 255.0;
    const CGGradient gradient = CGGradient::withColors(
        {UIColor(top, top, top, 1), UIColor(bottom, bottom, bottom, 1)});
    context->drawLinearGradient(gradient, CGPoint{0, 0}, CGPoint{0, height}, 0);
  }
  if (!showBottomLine_) return;
  const Settings& settings = *Settings::defaultSetting();
  const double width = rect.size.width;
  // Keeps the antialiasing switch and stroke settings from leaking into later drawing.
  context->saveGState();
  context->setShouldAntialias(false);
  if (bottomSingleLine_) {
    context->setLineWidth(0.6);
    context->setStrokeColor(settings.borderColor());
    context->strokeLineSegments({CGPoint{0, height}, CGPoint{width, height}});
  } else {
    context->setStrokeColor(settings.line3D1());
    context->strokeLineSegments({CGPoint{0, height - 1}, CGPoint{width, height - 1}});
    context->setStrokeColor(settings.line3D2());
    context->strokeLineSegments({CGPoint{0, height}, CGPoint{width, height}});
  }
  context->restoreGState();
}

}  // namespace qimu
