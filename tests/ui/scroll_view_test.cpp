// The scroll view on the manual clock: what its delegate hears, in order, for a drag with
// deceleration, a pull past the top, paging, an animated scroll, the status bar's scroll to
// the top and a pinch zoom that bounces back to its limit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_window.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::UITest;

std::string num(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Logs every call; repeated did-scroll calls are counted in `scrolls` and logged once per
// run ("didScroll").
class RecordingScrollDelegate : public UIScrollViewDelegate {
 public:
  void scrollViewDidScroll(UIScrollView& s) override {
    offsets.push_back(s.contentOffset());
    if (log.empty() || log.back() != "didScroll") log.push_back("didScroll");
  }
  void scrollViewWillBeginDragging(UIScrollView&) override { log.push_back("willBeginDragging"); }
  void scrollViewWillEndDragging(UIScrollView&, CGPoint velocity, CGPoint& target) override {
    log.push_back("willEndDragging v=" + num(velocity.y) + " target=" + num(target.y));
    if (retarget) target = *retarget;
  }
  void scrollViewDidEndDragging(UIScrollView& s, bool decelerate) override {
    log.push_back(std::string("didEndDragging ") + (decelerate ? "decelerate" : "stop"));
    if (insetOnRelease) s.setContentInset(*insetOnRelease);
  }
  void scrollViewWillBeginDecelerating(UIScrollView&) override {
    log.push_back("willBeginDecelerating");
  }
  void scrollViewDidEndDecelerating(UIScrollView& s) override {
    log.push_back("didEndDecelerating y=" + num(s.contentOffset().y) + " x=" +
                  num(s.contentOffset().x));
  }
  void scrollViewDidEndScrollingAnimation(UIScrollView&) override {
    log.push_back("didEndScrollingAnimation");
  }
  UIViewPtr viewForZoomingInScrollView(UIScrollView&) override { return zoomView; }
  void scrollViewWillBeginZooming(UIScrollView&, UIView* view) override {
    log.push_back(std::string("willBeginZooming ") + (view == zoomView.get() ? "page" : "?"));
  }
  void scrollViewDidZoom(UIScrollView& s) override {
    const std::string entry = "didZoom";
    scales.push_back(s.zoomScale());
    if (log.empty() || log.back() != entry) log.push_back(entry);
  }
  void scrollViewDidEndZooming(UIScrollView&, UIView* view, double scale) override {
    log.push_back(std::string("didEndZooming ") + (view == zoomView.get() ? "page " : "? ") +
                  num(scale));
  }
  bool scrollViewShouldScrollToTop(UIScrollView&) override { return allowTop; }
  void scrollViewDidScrollToTop(UIScrollView& s) override {
    log.push_back("didScrollToTop y=" + num(s.contentOffset().y));
  }

  std::vector<std::string> log;
  std::vector<CGPoint> offsets;
  std::vector<double> scales;
  std::optional<CGPoint> retarget;
  std::optional<UIEdgeInsets> insetOnRelease;
  UIViewPtr zoomView;
  bool allowTop = true;
};

class ScrollViewTest : public UITest {
 protected:
  ScrollViewTest() {
    scroll->setContentSize({320, 2000});
    scroll->setDelegate(delegate);
  }
  // A drag from (160, 300) by `dy` in steps of 10 points, let go with a finger speed.
  void drag(double dy, double fingerSpeed) {
    scroll->dragBegan({160, 300});
    const int steps = static_cast<int>(std::fabs(dy) / 10);
    for (int i = 1; i <= steps; ++i) scroll->dragMoved({160, 300 + dy * i / steps});
    scroll->dragEnded({0, fingerSpeed});
  }

  std::shared_ptr<UIScrollView> scroll =
      std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<RecordingScrollDelegate> delegate =
      std::make_shared<RecordingScrollDelegate>();
};

TEST_F(ScrollViewTest, DragWithDecelerationTellsTheDelegateInThePlatformsOrder) {
  // Up by 200 points, let go at 1000 points per second: the content keeps going,
  // 1 pt/ms * 0.998 / 0.002 = 499 points further, and comes to rest on the clock.
  drag(-200, -1000);
  EXPECT_TRUE(scroll->isDecelerating());
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_FALSE(scroll->isTracking());
  EXPECT_TRUE(scroll->isVerticalScrollIndicatorVisible());
  EXPECT_EQ(delegate->log, (std::vector<std::string>{
                               "willBeginDragging", "didScroll", "willEndDragging v=1 target=699",
                               "didEndDragging decelerate", "willBeginDecelerating"}));
  EXPECT_EQ(delegate->offsets.size(), 20u);
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));

  clock.advance(1.0);
  EXPECT_GT(scroll->contentOffset().y, 500);  // most of the way, slowing down
  EXPECT_LT(scroll->contentOffset().y, 699);
  clock.advance(1.9);
  EXPECT_TRUE(scroll->isDecelerating());
  clock.advance(0.2);  // the longest deceleration is 3 s
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(delegate->log.back(), "didEndDecelerating y=699 x=0");
  EXPECT_EQ(delegate->log.size(), 7u);  // ... didScroll (the frames), didEndDecelerating
  for (size_t i = 1; i < delegate->offsets.size(); ++i) {
    EXPECT_GE(delegate->offsets[i].y, delegate->offsets[i - 1].y);
  }

  // A new touch stops a deceleration where it is, without its end call.
  drag(-100, -2000);
  const CGPoint stoppedAt = scroll->contentOffset();
  scroll->dragBegan({0, 0});
  EXPECT_FALSE(scroll->isDecelerating());
  scroll->dragEnded({0, 0});
  clock.advance(5);
  EXPECT_EQ(scroll->contentOffset(), stoppedAt);
  EXPECT_EQ(delegate->log.back(), "didEndDragging stop");
}

TEST_F(ScrollViewTest, ReleasedPastTheEndsTheContentBouncesBackToTheLimitsAsTheyAreThen) {
  struct Case {
    const char* name;
    double dy;
    std::optional<UIEdgeInsets> insetOnRelease;
    bool decelerates;
    double restY;
  };
  const Case cases[] = {
      {"within the limits, let go still", -100, std::nullopt, false, 100},
      {"pull 59, no header", 59, std::nullopt, true, 0},
      {"pull 70, header opens 60", 70, UIEdgeInsetsMake(60, 0, 0, 0), true, -60},
      {"pull 40, header opens 60", 40, UIEdgeInsetsMake(60, 0, 0, 0), true, -40},
      {"past the end by 30", -(2000 - 480 + 30), std::nullopt, true, 2000 - 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scroll->setContentInset(UIEdgeInsetsZero);
    scroll->setContentOffset({0, 0});
    delegate->log.clear();
    delegate->insetOnRelease = c.insetOnRelease;
    drag(c.dy, 0);
    EXPECT_EQ(scroll->contentOffset().y, -c.dy);
    // Whether it decelerates is known when the finger lifts, before the delegate moves the
    // limits.
    EXPECT_EQ(delegate->log[3], c.decelerates ? "didEndDragging decelerate" : "didEndDragging stop");
    clock.advance(UIScrollView::kBounceDuration + 0.02);
    EXPECT_EQ(scroll->contentOffset().y, c.restY);
    if (c.decelerates) {
      EXPECT_EQ(delegate->log.back(), "didEndDecelerating y=" + num(c.restY) + " x=0");
    } else {
      EXPECT_EQ(delegate->log.size(), 4u);
    }
  }

  // Without bouncing, the finger cannot pull the content past its limits.
  scroll->setContentInset(UIEdgeInsetsZero);
  scroll->setContentOffset({0, 0});
  scroll->setBounces(false);
  drag(50, 0);
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, PagingStopsOnAPageByDistanceAndSpeed) {
  scroll->setContentSize({3 * 320, 480});
  scroll->setPagingEnabled(true);
  struct Case {
    double dx, fingerSpeed, restX;
  };
  const Case cases[] = {
      {-100, 0, 0},       // not half-way, slow: back
      {-200, 0, 320},     // past half-way: on
      {-100, -300, 320},  // a flick: on
      {100, 300, 0},      // a flick back
      {60, 0, 0},         // against the first page: stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    scroll->setContentOffset({0, 0});
    scroll->dragBegan({160, 240});
    scroll->dragMoved({160 + c.dx, 240});
    scroll->dragEnded({c.fingerSpeed, 0});
    clock.advance(UIScrollView::kBounceDuration + 0.02);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{c.restX, 0}));
  }
  // The content fits vertically: a drag moves it only sideways.
  scroll->setContentOffset({0, 0});
  scroll->dragBegan({0, 0});
  scroll->dragMoved({-10, -50});
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{10, 0}));
  scroll->dragEnded({0, 0});
}

TEST_F(ScrollViewTest, AnimatedScrollsRunOnTheClockAndEndWithTheirOwnCall) {
  scroll->setContentOffset({0, 300}, true);
  EXPECT_TRUE(scroll->isScrollAnimating());
  EXPECT_EQ(scroll->contentOffset().y, 0);
  clock.advance(0.15);
  EXPECT_GT(scroll->contentOffset().y, 50);
  EXPECT_LT(scroll->contentOffset().y, 250);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"didScroll"}));
  clock.advance(0.15 + 1e-6);
  EXPECT_EQ(scroll->contentOffset().y, 300);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"didScroll", "didEndScrollingAnimation"}));
  EXPECT_EQ(delegate->offsets.size(), 18u);  // one per frame of 0.3 s

  // Already there: nothing. Not animated: one did-scroll at once.
  delegate->log.clear();
  scroll->setContentOffset({0, 300}, true);
  EXPECT_FALSE(scroll->isScrollAnimating());
  scroll->scrollRectToVisible(CGRectMake(0, 900, 320, 100), false);
  EXPECT_EQ(scroll->contentOffset().y, 1000 - 480);
  scroll->scrollRectToVisible(CGRectMake(0, 600, 320, 10), false);  // visible: stays
  EXPECT_EQ(scroll->contentOffset().y, 1000 - 480);
  scroll->scrollRectToVisible(CGRectMake(0, 1900, 320, 500), false);  // within the limits
  EXPECT_EQ(scroll->contentOffset().y, 2000 - 480);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"didScroll"}));

  // The status bar scrolls the one scroll-to-top view of the window, when its delegate agrees.
  auto window = std::make_shared<UIWindow>();
  window->addSubview(scroll);
  delegate->log.clear();
  delegate->allowTop = false;
  EXPECT_FALSE(UIScrollView::scrollToTopFromStatusBar(*window));
  delegate->allowTop = true;
  auto other = std::make_shared<UIScrollView>(CGRectMake(0, 0, 10, 10));
  window->addSubview(other);
  EXPECT_FALSE(UIScrollView::scrollToTopFromStatusBar(*window));  // two candidates
  other->setScrollsToTop(false);
  scroll->setContentInset(UIEdgeInsetsMake(64, 0, 0, 0));
  EXPECT_TRUE(UIScrollView::scrollToTopFromStatusBar(*window));
  clock.advance(0.31);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"didScroll", "didScrollToTop y=-64"}));
}

TEST_F(ScrollViewTest, PinchZoomsAboutTheFingersAndBouncesBackToTheLimit) {
  auto page = std::make_shared<UIImageView>(CGRectMake(0, 0, 320, 480));
  scroll->addSubview(page);
  scroll->setContentSize({320, 480});
  scroll->setMinimumZoomScale(1);
  scroll->setMaximumZoomScale(3);
  delegate->zoomView = page;

  // No view for zooming: the pinch does nothing.
  delegate->zoomView = nullptr;
  scroll->pinchBegan({160, 240});
  EXPECT_FALSE(scroll->isZooming());
  delegate->zoomView = page;

  // Twice as large about (100, 100): that point stays under the fingers.
  scroll->pinchBegan({100, 100});
  EXPECT_TRUE(scroll->isZooming());
  scroll->pinchChanged(2, {100, 100});
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(scroll->contentSize(), (CGSize{640, 960}));
  EXPECT_EQ(page->frame(), CGRectMake(0, 0, 640, 960));
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{100, 100}));
  // Past the maximum while the fingers hold it; back to 3 when they let go.
  scroll->pinchChanged(4, {200, 200});
  EXPECT_EQ(scroll->zoomScale(), 4);
  scroll->pinchEnded();
  EXPECT_TRUE(scroll->isZoomBouncing());
  clock.advance(UIScrollView::kBounceDuration + 0.02);
  EXPECT_EQ(scroll->zoomScale(), 3);
  EXPECT_EQ(scroll->contentSize(), (CGSize{960, 1440}));
  EXPECT_FALSE(scroll->isZooming());
  // Each change moves the content, then reports the zoom; the bounce's frames likewise.
  ASSERT_GT(delegate->log.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(delegate->log.begin(), delegate->log.begin() + 5),
            (std::vector<std::string>{"willBeginZooming page", "didScroll", "didZoom",
                                      "didScroll", "didZoom"}));
  EXPECT_EQ(delegate->log.back(), "didEndZooming page 3");
  EXPECT_EQ(delegate->scales.back(), 3);

  // A pinch within the limits ends at once; the programmatic zoom keeps the limits.
  delegate->log.clear();
  scroll->pinchBegan({0, 0});
  scroll->pinchChanged(0.5, {0, 0});
  scroll->pinchEnded();
  EXPECT_EQ(delegate->log.back(), "didEndZooming page 1.5");
  scroll->setZoomScale(0.2);
  EXPECT_EQ(scroll->zoomScale(), 1);
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
  scroll->zoomToRect(CGRectMake(80, 120, 160, 240), false);
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(scroll->contentOffset(), (CGPoint{160, 240}));
}

}  // namespace
}  // namespace qimu
