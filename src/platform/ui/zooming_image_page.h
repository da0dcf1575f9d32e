#pragma once
// The zooming image page of a picture browser: one picture that fits its page and can be
// zoomed (pinch or double tap) and panned. The page asks its host for the picture of its
// index and shows it, or a spinner while the host has none yet, or a failure. A single tap
// (once it is clear that no second tap follows) asks the host to toggle its controls; a drag
// or a zoom keeps the host's controls from hiding while it lasts. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ui_image.h"
#include "platform/ui/ui_scroll_view.h"

namespace qimu {

class UIActivityIndicatorView;
class UIImageView;
class UILabel;

// What a page needs from the browser that shows it. Held weakly.
class ZoomingImagePageHost {
 public:
  virtual ~ZoomingImagePageHost() = default;
  // The loaded picture of that index, or none while it loads.
  virtual std::optional<UIImage> imageAtIndex(unsigned long index) = 0;
  virtual void toggleControls() {}
  virtual void cancelControlHiding() {}
  virtual void hideControlsAfterDelay() {}
};

class ZoomingImagePage : public UIScrollView, public UIScrollViewDelegate {
 public:
  // Seconds a single tap waits before it counts as one.
  static constexpr double kSingleTapDelay = 0.2;
  // The index of a page kept for reuse.
  static constexpr unsigned long kNoIndex = 2147483647;

  // A page with no picture yet (its own scroll delegate, so it lives in a shared_ptr).
  static std::shared_ptr<ZoomingImagePage> create();
  ZoomingImagePage();
  ~ZoomingImagePage() override;
  std::string className() const override { return "ZoomingImagePage"; }

  std::shared_ptr<ZoomingImagePageHost> host() const { return host_.lock(); }
  void setHost(std::weak_ptr<ZoomingImagePageHost> host) { host_ = std::move(host); }
  unsigned long index() const { return index_; }
  void setIndex(unsigned long index) { index_ = index; }

  // Shows the host's picture for the index (zoomed to fit), or the spinner while it has none.
  void displayImage();
  // The picture could not be had: no spinner, no picture, the failure notice.
  void displayImageFailure();
  // Fits the picture into the page: the least zoom shows it whole, the most is twice that
  // (at least 1); the zoom returns to the least.
  void setMaxMinZoomScalesForCurrentBounds();

  const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
  bool isShowingSpinner() const;
  bool isShowingFailure() const;

  void layoutSubviews() override;
  UIViewPtr viewForZoomingInScrollView(UIScrollView& scrollView) override;
  void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
  void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override;
  void scrollViewWillBeginZooming(UIScrollView& scrollView, UIView* view) override;
  void scrollViewDidEndZooming(UIScrollView& scrollView, UIView* view, double scale) override;

 private:
  void installGestures();
  void singleTap();
  void doubleTap(CGPoint point);
  void centreImage();

  std::weak_ptr<ZoomingImagePageHost> host_;
  unsigned long index_ = kNoIndex;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UIActivityIndicatorView> spinner_;
  std::shared_ptr<UILabel> failure_;
  bool gesturesInstalled_ = false;
};

}  // namespace qimu
