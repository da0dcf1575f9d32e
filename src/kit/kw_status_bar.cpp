/*
 * Shows a short tip in a window of its own above the status bar. showTips and showTipsWithImage
 * size the label, fill it and bring the window up; hideTips, called directly or by the one-shot
 * timer, slides the label back and then hides the window. Showing a tip stops a pending timer
 * first, so an older tip's delay cannot cut a newer one short. Separately, an orientation
 * notification leads to upNewOrientation, which turns and places the window.
 */
#include "kit/kw_status_bar.h"

#include <algorithm>
#include <cmath>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/ui/text_measuring.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_screen.h"

namespace qimu {

void KWStatusBarViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::clearColor());
}

UIStatusBarStyle KWStatusBarViewController::preferredStatusBarStyle() const {
  return Settings::defaultSetting()->night() ? UIStatusBarStyle::LightContent
                                             : UIStatusBarStyle::Default;
}

KWStatusBar::KWStatusBar() : UIWindow(UIApplication::sharedApplication()->statusBarFrame()) {
  if (Utility::IOSVersion70Late()) setRootViewController(std::make_shared<KWStatusBarViewController>());
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  // Ten above the status bar's own level, so that the window lies over it.
  setWindowLevel(UIWindowLevelStatusBar + 10);
  setBackgroundColor(UIColor::clearColor());

  tipsIcon_ = std::make_shared<UIImageView>(CGRectMake(0, 0, 20, 20));
  tipsIcon_->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
  tipsIcon_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
  addSubview(tipsIcon_);

  tipsLbl_ = std::make_shared<UILabel>(bounds());
  tipsLbl_->setTextAlignment(NSTextAlignment::Right);
  tipsLbl_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
  tipsLbl_->setTextColor(UIColor::whiteColor());
  tipsLbl_->setFont(UIFont::systemFontOfSize(12));
  tipsLbl_->setBackgroundColor(UIColor::colorWithRed(157 / 255.0, 200 / 255.0, 240 / 255.0, 1));
  tipsLbl_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
  addSubview(tipsLbl_);

  // The handler captures a bare this, so the destructor must remove the observer before the window
  // is gone.
  NotificationCenter::defaultCenter().addObserver(
      this, UIApplicationWillChangeStatusBarOrientationNotification, nullptr,
      [this](const Notification& notification) { updateOrientation(notification); });
  // The notification reports changes alone, so the starting orientation has to be applied here.
  updateOrientation();
}

KWStatusBar::~KWStatusBar() {
  NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
  stopTimer();
}

// On an iPad the width is the measured text plus 20, held to 20 less than the window's width: in a
// window 768 wide, a text measuring 200 gives 220 and one measuring 900 gives 748. Other devices
// ignore the text and get a full-width label: 320 in portrait, and in landscape 568 for a 640 by
// 1136 screen mode or 480 otherwise.
double KWStatusBar::labelWidthFor(const std::string& text, CGSize within) const {
  if (Utility::isiPad()) {
    const double measured = measureText(text, tipsLbl_->font(), within).width + 20;
    return std::min(measured, frame().size.width - 20);
  }
  if (!UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation())) {
    return 320;
  }
  std::optional<CGSize> mode = UIScreen::mainScreen()->currentModeSize();
  return mode && mode->width == 640 && mode->height == 1136 ? 568 : 480;
}

void KWStatusBar::showTips(const std::string& text) {
  stopTimer();
  // A window that is already up keeps its label frame, colours and icon; the new text goes into
  // the old width and is cut at the tail if it does not fit.
  if (!isHidden()) {
    tipsLbl_->setText(text);
    return;
  }
  // An earlier showTipsWithImage may have left an icon behind.
  tipsIcon_->setImage(std::nullopt);
  tipsIcon_->setHidden(true);
  const double width = labelWidthFor(text, CGSize{320, 30});
  tipsLbl_->setText(text);
  if (Utility::isiPad() && Utility::IOSVersion70Late()) {
    std::shared_ptr<Settings> settings = Settings::defaultSetting();
    tipsLbl_->setBackgroundColor(settings->backgroundColor());
    tipsLbl_->setTextColor(settings->frontColor());
  }
  const CGRect own = bounds();
  // Right-aligned in the window: with a width of 220 in a window of 768, the label starts at x
  // 548. It begins at y 0, from where the animation moves it.
  tipsLbl_->setFrame(CGRectMake(own.size.width - width, 0, width, own.size.height));
  UIView::animateWithDuration(0.5, [&] {
    CGRect frame = tipsLbl_->frame();
    frame.origin.y = 20;
    tipsLbl_->setFrame(frame);
  });
  setHidden(false);
}

void KWStatusBar::showTips(const std::string& text, double hideAfterDelay) {
  showTips(text);
  // This has to follow showTips, which stops the running timer. A second tip with a delay of 2
  // seconds, shown 1 second after the first, therefore starts to hide at second 3.
  startHideTimer(hideAfterDelay);
}

void KWStatusBar::showTipsWithImage(const std::optional<UIImage>& image,
                                    const std::string& message) {
  stopTimer();
  const CGRect own = bounds();
  const double width = labelWidthFor(message, own.size);
  tipsLbl_->setFrame(CGRectMake(own.size.width - width, 0, width, own.size.height));
  tipsLbl_->setText(message);
  // The icon is 20 points wide and centred 15 points left of the label, which leaves a gap of 5
  // between them.
  tipsIcon_->setCenter(CGPoint{own.size.width - width - 15, own.size.height / 2});
  tipsIcon_->setImage(image);
  tipsIcon_->setHidden(false);
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  tipsLbl_->setBackgroundColor(settings->backgroundColor());
  tipsLbl_->setTextColor(settings->frontColor());
  makeKeyAndVisible();
}

void KWStatusBar::hideTips() {
  // The completion runs after the slide, when the window may already be gone, so it holds a weak
  // reference and does nothing in that case.
  std::weak_ptr<UIView> weak = sharedView();
  UIView::animateWithDuration(
      0.35,
      [&] {
        CGRect frame = tipsLbl_->frame();
        frame.origin.y = 0;
        tipsLbl_->setFrame(frame);
      },
      [weak](bool) {
        if (auto self = std::static_pointer_cast<KWStatusBar>(weak.lock())) {
          self->stopTimer();
          self->setHidden(true);
        }
      });
}

void KWStatusBar::startHideTimer(double seconds) {
  // Keeps at most one hide pending. The timer's block holds the window weakly, so a waiting timer
  // does not keep it alive.
  stopTimer();
  std::weak_ptr<UIView> weak = sharedView();
  hideTimer_ = Timer::scheduled(seconds, false, [weak](Timer&) {
    if (auto self = std::static_pointer_cast<KWStatusBar>(weak.lock())) self->hideTips();
  });
}

void KWStatusBar::stopTimer() {
  if (!hideTimer_) return;
  hideTimer_->invalidate();
  hideTimer_.reset();
}

void KWStatusBar::updateOrientation() {
  upNewOrientation(UIApplication::sharedApplication()->statusBarOrientation());
}

void KWStatusBar::updateOrientation(const Notification& notification) {
  // The notice comes before the application's own orientation changes, so the new value is taken
  // from the notice. Without a number in it the window stays as it is.
  const Value& value = notification.userInfo[UIApplicationStatusBarOrientationUserInfoKey];
  if (!value.isNumber()) return;
  upNewOrientation(static_cast<UIInterfaceOrientation>(value.intValue()));
}

// Width and height are taken as those of the upright screen. The identity transform is set before
// the frame because a view's frame has no dependable meaning under a rotation; the turned cases
// set bounds and centre for the same reason. On a 320 by 480 screen, LandscapeRight gives bounds
// of 480 by 20 centred at (310, 240), a strip along the right edge. An orientation not listed
// changes nothing.
void KWStatusBar::upNewOrientation(UIInterfaceOrientation orientation) {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  const double w = screen.size.width;
  const double h = screen.size.height;
  switch (orientation) {
    case UIInterfaceOrientation::Portrait:
      setTransform(CGAffineTransformIdentity);
      setFrame(CGRectMake(0, 0, w, kThickness));
      break;
    case UIInterfaceOrientation::PortraitUpsideDown:
      setTransform(CGAffineTransformMakeRotation(M_PI));
      setBounds(CGRectMake(0, 0, w, kThickness));
      setCenter(CGPoint{w / 2, h - kThickness / 2});
      break;
    case UIInterfaceOrientation::LandscapeRight:
      setTransform(CGAffineTransformMakeRotation(M_PI / 2));
      setBounds(CGRectMake(0, 0, h, kThickness));
      setCenter(CGPoint{w - kThickness / 2, h / 2});
      break;
    case UIInterfaceOrientation::LandscapeLeft:
      setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
      setBounds(CGRectMake(0, 0, h, kThickness));
      setCenter(CGPoint{kThickness / 2, h / 2});
      break;
    default:
      break;
  }
}

}  // namespace qimu
