/*
 * Puts a progress overlay over the screen and switches the network-activity indicator on and off
 * for it. The overlay is built on first show, refitted on viewWillAppear and dropped on hide, so
 * the next show builds a new one. A flag remembers whether this screen holds the indicator, and
 * the destructor uses it to let go.
 */
#include "kit/kw_progress_view_controller.h"

#include "platform/ui/ui_application.h"

namespace qimu {

KWProgressViewController::~KWProgressViewController() {
  if (mShowView_) mShowView_->removeFromSuperview();
  mShowView_.reset();
  // A screen that goes away does not keep the indicator on for ever.
  if (isNetworkStatus_) {
    UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false, this);
  }
}

// Uses viewIfLoaded so that asking for the rectangle does not itself load the view.
CGRect KWProgressViewController::MBFrame() {
  UIViewPtr view = viewIfLoaded();
  return view ? view->bounds() : CGRectZero;
}

// Before the view is loaded the overlay starts with a zero rectangle; the updateMBActive in
// viewWillAppear then gives it its size.
void KWProgressViewController::showMBActive() {
  if (!mShowView_) mShowView_ = std::make_shared<ProgressOverlayView>(MBFrame());
  if (!mShowView_->superview()) view()->addSubview(mShowView_);
  mShowView_->show(true);
}

void KWProgressViewController::updateMBActive() {
  if (mShowView_) mShowView_->setFrame(MBFrame());
}

void KWProgressViewController::hideMBActive() {
  if (!mShowView_) return;
  std::shared_ptr<ProgressOverlayView> overlay = std::move(mShowView_);
  mShowView_.reset();
  overlay->hide(true);
  overlay->removeFromSuperview();
}

void KWProgressViewController::viewWillAppear(bool animated) {
  BaseModalViewController::viewWillAppear(animated);
  updateMBActive();
}

void KWProgressViewController::showApplicationNetworkStatus() {
  isNetworkStatus_ = true;
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(true, this);
}

void KWProgressViewController::hideApplicationNetworkStatus() {
  if (!isNetworkStatus_) return;
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false, this);
  isNetworkStatus_ = false;
}

}  // namespace qimu
