#pragma once
// KWWebScrollView: the track of the web view's fast scroll slider, a 40-point wide
// transparent strip at one edge of the page holding the thumb (KWSlider). The web view feeds
// it the page scroller's content size and offset; from them it computes the thumb's length
// and place (calcNeedShowSlider):
//
//   G = track height - 10 (the thumb runs from 5 below the top to 5 above the bottom),
//   D = the visible height (originalHeight), H = the content height, O = the offset y,
//   B = the thumb's length: D × G / H, at least 60 and at most G,
//   P = the thumb's top: (G - B) × O / (H - D) + 5.
//
// The thumb shows only while the page is longer than the view, and not while the page is
// pulled above its top, unless its length has just changed.
//
// A finger that comes down on the thumb (or within 20 points above or below it) drags it,
// and the page follows; a finger held still on the track for more than half a second moves
// the thumb to where it is lifted. Main thread.
#include <memory>
#include <string>

#include "kit/kw_slider.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_view.h"

namespace qimu {

// The track's hit-event delegate. It has no operations of its own.
class KWWebScrollViewHitEvent {
 public:
  virtual ~KWWebScrollViewHitEvent() = default;
};

class KWWebScrollView : public UIView {
 public:
  // `initWithFrame:`: a non-opaque track whose thumb has the frame (0, 0, 16, 60) and a clear
  // background.
  explicit KWWebScrollView(const CGRect& frame = CGRectZero);
  ~KWWebScrollView() override;
  std::string className() const override { return "KWWebScrollView"; }

  const std::shared_ptr<KWSlider>& slider() const { return slider_; }

  // ---- What the web view feeds ----
  CGSize contentSize() const { return contentSize_; }
  void setContentSize(CGSize size) { contentSize_ = size; }
  CGPoint contentOffset() const { return contentOffset_; }
  void setContentOffset(CGPoint offset) { contentOffset_ = offset; }
  // The height of the visible page (the web view's height); 460 until set.
  double originalHeight() const { return originalHeight_; }
  void setOriginalHeight(double height) { originalHeight_ = height; }
  // The page scroller the thumb drives (retained).
  const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
  void setScrollView(std::shared_ptr<UIScrollView> scrollView) {
    scrollView_ = std::move(scrollView);
  }
  std::shared_ptr<KWWebScrollViewHitEvent> mDelegate() const { return mDelegate_.lock(); }
  void setMDelegate(std::weak_ptr<KWWebScrollViewHitEvent> delegate) {
    mDelegate_ = std::move(delegate);
  }

  // The thumb's column: 0 at the track's left edge, 1 at its right edge, anything else
  // centred. Nothing happens when the value is unchanged.
  long mSliderPositon() const { return mSliderPositon_; }
  void setMSliderPositon(long position);

  // Recomputes the geometry from the fed values, places the thumb and tells it whether to
  // draw; answers whether the slider is to be shown.
  bool calcNeedShowSlider();
  void beginUpdateSlider() { (void)calcNeedShowSlider(); }
  // Redraws the thumb when the slider is to be shown (a theme change recolours it).
  void updateDisplaySlider();

  // ---- The geometry of the last calculation ----
  bool needShowSlider() const { return needShowSlider_; }
  double G() const { return G_; }
  double D() const { return D_; }
  double H() const { return H_; }
  double O() const { return O_; }
  double B() const { return B_; }
  double P() const { return P_; }
  bool touchDown() const { return touchDown_; }
  bool ismoving() const { return ismoving_; }

  // ---- The finger ----
  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;

  static constexpr double kThumbWidth = 16;
  static constexpr double kMinimumThumbLength = 60;
  // The thumb stays this far from either end of the track.
  static constexpr double kEndGap = 5;
  // How far above and below the thumb a finger still takes it.
  static constexpr double kGrabMargin = 20;
  // A finger held longer than this, and lifted within kJumpTolerance of where it last was,
  // moves the thumb to it.
  static constexpr double kJumpHoldTime = 0.5;
  static constexpr double kJumpTolerance = 5;

 private:
  // The thumb's centre y brought within the track's ends.
  double clampedCentreY(double y) const;
  // Scrolls the page to match the thumb's place.
  void scrollPageToThumb();
  double eventTime(const UIEvent* event) const;

  std::shared_ptr<KWSlider> slider_;
  double firstYPostion_ = 0;
  CGSize contentSize_;
  CGPoint contentOffset_;
  double originalHeight_ = 460;
  bool needShowSlider_ = false;
  bool touchDown_ = false;
  double G_ = 0;
  double D_ = 0;
  double H_ = 0;
  double O_ = 0;
  double B_ = 0;
  double P_ = 0;
  std::shared_ptr<UIScrollView> scrollView_;
  bool ismoving_ = false;
  long mSliderPositon_ = 0;
  double touchStartTimestamp_ = 0;
  std::weak_ptr<KWWebScrollViewHitEvent> mDelegate_;
};

}  // namespace qimu
