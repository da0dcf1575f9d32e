/*
 * Shows one picture in a scroll view that is its own delegate, so drags and zooms come back here
 * and are passed on to the host. displayImage asks the host for the picture, sets the zoom to 1,
 * sizes the image view and content to the picture, then derives the zoom range from the bounds.
 * Taps go through two recognizers and a delayed perform that a double tap can cancel. Set the host
 * and index before calling displayImage, because without a host it shows the spinner.
 */
#include "platform/ui/zooming_image_page.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_tap_gesture_recognizer.h"

namespace qimu {

// The delegate pointer and the weak references in the gesture targets need a shared_ptr that
// already owns the page, so they cannot be set up in the constructor. A page made without this
// call has neither.
std::shared_ptr<ZoomingImagePage> ZoomingImagePage::create() {
  auto page = std::make_shared<ZoomingImagePage>();
  page->setDelegate(
      std::shared_ptr<UIScrollViewDelegate>(page, static_cast<UIScrollViewDelegate*>(page.get())));
  page->installGestures();
  return page;
}

ZoomingImagePage::ZoomingImagePage() : UIScrollView(CGRectZero) {
  setBackgroundColor(UIColor::blackColor());
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setDecelerationRate(UIScrollViewDecelerationRateFast);
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  imageView_ = std::make_shared<UIImageView>(CGRectZero);
  imageView_->setBackgroundColor(UIColor::blackColor());
  // Added first, so the spinner and the failure label lie in front of it.
  addSubview(imageView_);

  spinner_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
  spinner_->setAutoresizingMask(
      UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
      UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
  addSubview(spinner_);

  failure_ = std::make_shared<UILabel>(CGRectMake(0, 0, 44, 44));
  failure_->setText("×");
  failure_->setTextColor(UIColor(1.0, 0.6));
  failure_->setBackgroundColor(UIColor::clearColor());
  failure_->setTextAlignment(NSTextAlignment::Center);
  failure_->setHidden(true);
  addSubview(failure_);
}

// No selector is given, so whatever the page still has queued is withdrawn.
ZoomingImagePage::~ZoomingImagePage() { RunLoop::main().cancelPerforms(this); }

void ZoomingImagePage::installGestures() {
  // A second pair of recognizers would make each tap act twice.
  if (gesturesInstalled_) return;
  gesturesInstalled_ = true;
  std::weak_ptr<Object> weak = weak_from_this();
  auto single = std::make_shared<UITapGestureRecognizer>();
  single->addTarget(TargetAction(weak, "handleSingleTap:", [weak](const ObjectPtr&) {
    if (auto self = std::static_pointer_cast<ZoomingImagePage>(weak.lock())) {
      std::weak_ptr<Object> again = self;
      // The name must match the one doubleTap cancels. The block holds the page weakly, so a
      // waiting tap does not keep it alive.
      RunLoop::main().performAfter(kSingleTapDelay, self.get(), "singleTap", [again] {
        if (auto page = std::static_pointer_cast<ZoomingImagePage>(again.lock())) {
          page->singleTap();
        }
      });
    }
  }));
  auto twice = std::make_shared<UITapGestureRecognizer>();
  twice->setNumberOfTapsRequired(2);
  // The recognizer holds this block through its target, so a strong reference here would be a
  // cycle that never frees it.
  std::weak_ptr<UITapGestureRecognizer> weakTwice = twice;
  twice->addTarget(TargetAction(weak, "handleDoubleTap:", [weak, weakTwice](const ObjectPtr&) {
    auto self = std::static_pointer_cast<ZoomingImagePage>(weak.lock());
    auto recognizer = weakTwice.lock();
    // Taken in the image view's coordinates, which are the picture's own points whatever the zoom,
    // as zoomToRect needs.
    if (self && recognizer) self->doubleTap(recognizer->locationInView(self->imageView_.get()));
  }));
  single->requireGestureRecognizerToFail(twice);
  addGestureRecognizer(single);
  addGestureRecognizer(twice);
}

void ZoomingImagePage::singleTap() {
  // The host is held weakly and may be gone, in which case the tap does nothing.
  if (auto browser = host()) browser->toggleControls();
}

void ZoomingImagePage::doubleTap(CGPoint point) {
  // The second tap of a double tap is no single tap.
  RunLoop::main().cancelPerforms(this, "singleTap");
  if (!imageView_->image()) return;
  // Any zoom above the least goes back to the least; otherwise the page zooms to the most around
  // the tapped point.
  if (zoomScale() > minimumZoomScale()) {
    setZoomScale(minimumZoomScale(), true);
  } else {
    const CGSize size = bounds().size;
    const double scale = maximumZoomScale();
    // The rectangle is the page's size divided by the scale, centred on the tap. On a 320 by 480
    // page at scale 2 it is 160 by 240, so a tap at (200, 300) gives the origin (120, 180).
    zoomToRect(CGRectMake(point.x - size.width / scale / 2, point.y - size.height / scale / 2,
                          size.width / scale, size.height / scale),
               true);
  }
  if (auto browser = host()) browser->hideControlsAfterDelay();
}

bool ZoomingImagePage::isShowingSpinner() const { return spinner_->isAnimating(); }

bool ZoomingImagePage::isShowingFailure() const { return !failure_->isHidden(); }

void ZoomingImagePage::displayImage() {
  std::optional<UIImage> image;
  if (auto browser = host()) image = browser->imageAtIndex(index_);
  failure_->setHidden(true);
  // Must come before the frame and content size are set, or they would be applied on top of the
  // previous picture's zoom.
  setZoomScale(1);
  if (image) {
    spinner_->stopAnimating();
    imageView_->setImage(image);
    imageView_->setHidden(false);
    // The frame is the picture's full size; fitting it to the page is left to the zoom scale.
    imageView_->setFrame(CGRectMake(0, 0, image->size().width, image->size().height));
    setContentSize(image->size());
  } else {
    imageView_->setImage(std::nullopt);
    imageView_->setHidden(true);
    imageView_->setFrame(CGRectZero);
    setContentSize(CGSizeZero);
    spinner_->startAnimating();
  }
  setMaxMinZoomScalesForCurrentBounds();
  setNeedsLayout();
}

void ZoomingImagePage::displayImageFailure() {
  spinner_->stopAnimating();
  imageView_->setImage(std::nullopt);
  imageView_->setHidden(true);
  failure_->setHidden(false);
  setNeedsLayout();
}

void ZoomingImagePage::setMaxMinZoomScalesForCurrentBounds() {
  // Starting from 1 to 1 keeps the last picture's range from surviving the early returns below.
  setMinimumZoomScale(1);
  setMaximumZoomScale(1);
  setZoomScale(1);
  const std::optional<UIImage>& image = imageView_->image();
  if (!image) return;
  const CGSize picture = image->size();
  const CGSize page = bounds().size;
  // Guards the divisions below: a page that has no size yet keeps the range 1 to 1. Written as a
  // negated test, it turns away NaN as well.
  if (!(picture.width > 0) || !(picture.height > 0) || !(page.width > 0) || !(page.height > 0)) {
    return;
  }
  // A small picture is shown at its own size, a large one shrunk to fit.
  const double least =
      std::min({page.width / picture.width, page.height / picture.height, 1.0});
  // A 400 by 300 picture on a 320 by 480 page has a least of 0.8 and a most of 1.6. At 1000 by 500
  // the least is 0.32, and the most is raised from 0.64 to 1, so the picture can still be seen at
  // its own size.
  const double most = std::max(1.0, least * 2);
  setMinimumZoomScale(least);
  setMaximumZoomScale(most);
  setZoomScale(least);
  centreImage();
}

void ZoomingImagePage::centreImage() {
  const CGSize page = bounds().size;
  // On an axis where the content is smaller than the page, the picture sits in the page's middle:
  // content 240 high on a page 480 high is centred at 240. Where it is larger, the content's own
  // middle is used, which keeps the picture's edge at 0 and all of it within scrolling reach.
  const CGSize content = contentSize();
  imageView_->setCenter(CGPoint{std::max(page.width, content.width) / 2,
                                std::max(page.height, content.height) / 2});
}

void ZoomingImagePage::layoutSubviews() {
  UIScrollView::layoutSubviews();
  if (imageView_->image()) centreImage();
  const CGRect b = bounds();
  // The bounds' origin moves with scrolling, so this is the middle of the visible part, not of the
  // content.
  const CGPoint middle{CGRectGetMidX(b), CGRectGetMidY(b)};
  spinner_->setCenter(middle);
  failure_->setCenter(middle);
}

UIViewPtr ZoomingImagePage::viewForZoomingInScrollView(UIScrollView&) {
  // Null without a picture, so there is nothing to zoom while the spinner or the failure label
  // shows.
  return imageView_->image() ? imageView_ : nullptr;
}

// Pairs with scrollViewDidEndDragging, which starts the host's hiding delay again.
void ZoomingImagePage::scrollViewWillBeginDragging(UIScrollView&) {
  if (auto browser = host()) browser->cancelControlHiding();
}

void ZoomingImagePage::scrollViewDidEndDragging(UIScrollView&, bool) {
  if (auto browser = host()) browser->hideControlsAfterDelay();
}

void ZoomingImagePage::scrollViewWillBeginZooming(UIScrollView&, UIView*) {
  if (auto browser = host()) browser->cancelControlHiding();
}

void ZoomingImagePage::scrollViewDidEndZooming(UIScrollView&, UIView*, double) {
  if (auto browser = host()) browser->hideControlsAfterDelay();
}

}  // namespace qimu
