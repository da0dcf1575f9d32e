#pragma once
// ChannelScrollView: a horizontal scroll view holding one ChannelView that fills it, so that a
// row of titles wider than the screen can be scrolled. It draws a day or night gradient
// behind a clear background and an optional bottom line. Its user sets the content size to
// (the channel view's totalWidth, the strip's height) after each update. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "kit/channel_view.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_scroll_view.h"

namespace qimu {

class ChannelScrollView : public UIScrollView {
 public:
  // The overflow marks' width.
  static constexpr double kOverflowMarkWidth = 40;

  ChannelScrollView() : ChannelScrollView(CGRectZero) {}
  // The strip with its channel view (initChannelView).
  explicit ChannelScrollView(const CGRect& frame);
  ~ChannelScrollView() override;
  std::string className() const override { return "ChannelScrollView"; }

  // A strip of class T, its configChannelView hook run once it is made.
  template <class T = ChannelScrollView>
  static std::shared_ptr<T> create(const CGRect& frame) {
    auto strip = std::make_shared<T>(frame);
    strip->configChannelView();
    return strip;
  }
  // For subclasses that style the channel view; nothing in the base.
  virtual void configChannelView() {}

  const std::shared_ptr<ChannelView>& channelView() const { return channelView_; }
  void setChannelView(std::shared_ptr<ChannelView> view) { channelView_ = std::move(view); }

  // Re-measures the channel view and asks for a redraw of the strip.
  void update();
  // The platform's, then update.
  void setFrame(const CGRect& frame) override;
  // The platform's, then the channel view's refreshRect.
  void setNeedsDisplay();

  bool showIndicator() const { return showIndicator_; }
  void setShowIndicator(bool show) { showIndicator_ = show; }
  bool showBottomLine() const { return showBottomLine_; }
  // Redraws when the flag changes.
  void setShowBottomLine(bool show);
  bool showGradient() const { return showGradient_; }
  void setShowGradient(bool show) { showGradient_ = show; }
  bool bottomSingleLine() const { return bottomSingleLine_; }
  void setBottomSingleLine(bool single) { bottomSingleLine_ = single; }

  // The overflow marks and their pictures (none unless set).
  const std::shared_ptr<UIImageView>& overFlowLeft() const { return overFlowLeft_; }
  void setOverFlowLeft(std::shared_ptr<UIImageView> view) { overFlowLeft_ = std::move(view); }
  const std::shared_ptr<UIImageView>& overFlowRight() const { return overFlowRight_; }
  void setOverFlowRight(std::shared_ptr<UIImageView> view) { overFlowRight_ = std::move(view); }
  const std::optional<UIImage>& leftIndicator() const { return leftIndicator_; }
  void setLeftIndicator(std::optional<UIImage> image) { leftIndicator_ = std::move(image); }
  const std::optional<UIImage>& rightIndicator() const { return rightIndicator_; }
  void setRightIndicator(std::optional<UIImage> image) { rightIndicator_ = std::move(image); }
  // Shows a mark at each side where more content lies beyond the strip's edge.
  void updateOverflow();

  // White 35/255 at night, 160/255 by day, alpha 0.4.
  static UIColor lineColor();

  void drawRect(const CGRect& rect) override;

 private:
  void initChannelView();

  bool showIndicator_ = false;
  bool showBottomLine_ = false;
  bool showGradient_ = false;
  bool bottomSingleLine_ = false;
  std::shared_ptr<UIImageView> overFlowLeft_;
  std::shared_ptr<UIImageView> overFlowRight_;
  std::shared_ptr<ChannelView> channelView_;
  std::optional<UIImage> leftIndicator_;
  std::optional<UIImage> rightIndicator_;
};

}  // namespace qimu
