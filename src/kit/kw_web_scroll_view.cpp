/*
 * Converts between two scales: the page's scroll offset and the thumb's place on a shorter track.
 * The owner feeds sizes and an offset through plain setters that compute nothing;
 * calcNeedShowSlider then derives the geometry, frames the thumb and stores the results. The touch
 * handlers run the other way, moving the thumb and turning its top back into an offset for the
 * page scroller. They rely on the stored geometry, so a calculation must follow new values before
 * a drag can match them.
 */
#include "kit/kw_web_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/ui/ui_color.h"

namespace qimu {

KWWebScrollView::KWWebScrollView(const CGRect& frame) : UIView(frame) {
  setOpaque(false);
  slider_ = std::make_shared<KWSlider>(CGRectMake(0, 0, kThumbWidth, kMinimumThumbLength));
  slider_->setBackgroundColor(UIColor::clearColor());
  addSubview(slider_);
}

KWWebScrollView::~KWWebScrollView() { mDelegate_.reset(); }

void KWWebScrollView::setMSliderPositon(long position) {
  // The column is worked out just when the value changes, from the widths at that moment, so the
  // track needs its width first. On a 40-point track with a 16-point thumb the room is 24, and a
  // centred thumb sits at x = 12.
  if (position == mSliderPositon_) return;
  mSliderPositon_ = position;
  CGRect f = slider_->frame();
  const double room = std::fabs(bounds().size.width - f.size.width);
  f.origin.x = position == 0 ? 0 : position == 1 ? room : room / 2;
  slider_->setFrame(f);
}

bool KWWebScrollView::calcNeedShowSlider() {
  if (contentSize_.width == 0 && contentSize_.height == 0) {
    needShowSlider_ = false;
  } else {
    // For a track 480 high, a visible height of 560, content of 2240 and an offset of 840: G =
    // 470, B = 117.5 and P = 352.5 × 840 / 1680 + 5 = 181.25.
    G_ = bounds().size.height - 2 * kEndGap;
    D_ = originalHeight_;
    H_ = contentSize_.height;
    O_ = contentOffset_.y;
    // An empty page has no share to show; the length is bounded below all the same.
    B_ = H_ > 0 ? std::max(D_ * G_ / H_, kMinimumThumbLength) : kMinimumThumbLength;
    // The upper bound comes last, so on a short track it wins over the 60-point minimum. The thumb
    // then fills G and has no travel, which scrollPageToThumb checks before dividing by G - B.
    B_ = std::min(B_, G_);
    // A track too short to hold a thumb shows none.
    if (H_ > D_ && G_ > 0) {
      P_ = (G_ - B_) * O_ / (H_ - D_) + kEndGap;
      needShowSlider_ = O_ >= 0;
      const CGRect old = slider_->frame();
      slider_->setFrame(CGRectMake(old.origin.x, P_, kThumbWidth, B_));
      if (old.size.height != B_) needShowSlider_ = true;
    } else {
      needShowSlider_ = false;
    }
  }
  slider_->setDrawSlider(needShowSlider_);
  return needShowSlider_;
}

void KWWebScrollView::updateDisplaySlider() {
  if (calcNeedShowSlider()) slider_->setNeedsDisplay();
}

double KWWebScrollView::clampedCentreY(double y) const {
  const double half = (B_ + 2 * kEndGap) / 2;
  // The end gap is counted into the half length: with B = 60 on a 480-point track the centre stays
  // between 35 and 445, so the top runs from 5 to 415.
  y = std::max(y, half);
  y = std::min(y, bounds().size.height - half);
  return y;
}

void KWWebScrollView::scrollPageToThumb() {
  if (!(B_ < G_) || !(H_ > D_) || !scrollView_) return;
  const double top = slider_->frame().origin.y;
  // The inverse of the formula for P: in the example above, a top of 181.25 gives 176.25 × 1680 /
  // 352.5 = 840.
  double offset = (top - kEndGap) * (H_ - D_) / (G_ - B_);
  offset = std::clamp(offset, 0.0, H_ - D_);
  scrollView_->setContentOffset(CGPoint{0, offset});
}

double KWWebScrollView::eventTime(const UIEvent* event) const {
  return event ? event->timestamp() : Clock::current().now();
}

void KWWebScrollView::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  touchDown_ = false;
  if (needShowSlider_ && !touches.empty()) {
    const CGPoint p = touches.front()->locationInView(this);
    firstYPostion_ = p.y;
    const CGRect thumb = slider_->frame();
    const CGRect grab = CGRectMake(thumb.origin.x, thumb.origin.y - kGrabMargin,
                                   bounds().size.width, thumb.size.height + 2 * kGrabMargin);
    touchDown_ = CGRectContainsPoint(grab, p);
  }
  touchStartTimestamp_ = eventTime(event);
}

void KWWebScrollView::touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)event;
  if (!needShowSlider_ || !touchDown_ || touches.empty()) return;
  const double y = touches.front()->locationInView(this).y;
  const double d = y - firstYPostion_;
  // Stored even when the thumb is pinned at an end, so the next step is measured from here and the
  // thumb turns back as soon as the finger does.
  firstYPostion_ = y;
  const CGPoint centre = slider_->center();
  const double moved = clampedCentreY(centre.y + d);
  if (moved != centre.y) {
    ismoving_ = true;
    slider_->setCenter(CGPoint{centre.x, moved});
  }
  scrollPageToThumb();
}

void KWWebScrollView::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  const double now = eventTime(event);
  // A finger held still: the thumb jumps to it. Only with a thumb shown on a page that is
  // longer than the view (otherwise there is nowhere to scroll to).
  if (!touches.empty() && needShowSlider_ && H_ > D_ && now - touchStartTimestamp_ > kJumpHoldTime &&
      !ismoving_) {
    const double y = touches.front()->locationInView(this).y;
    // Without a grab touchesMoved leaves the start y alone, so a finger that came down off the
    // thumb and slid more than 5 points causes no jump.
    if (std::fabs(y - firstYPostion_) <= kJumpTolerance) {
      const CGPoint centre = slider_->center();
      slider_->setCenter(CGPoint{centre.x, clampedCentreY(y)});
      scrollPageToThumb();
    }
  }
  touchDown_ = false;
  ismoving_ = false;
  touchStartTimestamp_ = now;
}

void KWWebScrollView::touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)touches;
  (void)event;
  touchDown_ = false;
  ismoving_ = false;
}

}  // namespace qimu
