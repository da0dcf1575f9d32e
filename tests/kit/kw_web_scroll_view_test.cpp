// The web view's fast scroll slider: the thumb's geometry, its column, dragging and the
// held-touch jump, showing and fading with the page's scrolls, the setting's three choices,
// and the thumb's drawing by theme.
#include "kit/kw_web_scroll_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "kit/kw_web_view.h"
#include "platform/graphics/view_drawing.h"
#include "support/test_context.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// Feeds a bare 400-point track (visible height 460) and answers whether it shows.
bool feed(KWWebScrollView& track, double contentHeight, double offset, double width = 320) {
  track.setContentSize(CGSize{width, contentHeight});
  track.setContentOffset(CGPoint{0, offset});
  return track.calcNeedShowSlider();
}

TEST(KWWebScrollViewGeometryTest, TheThumbShowsTheVisibleShareOfThePage) {
  auto track = std::make_shared<KWWebScrollView>(CGRectMake(0, 0, 40, 400));
  EXPECT_EQ(track->originalHeight(), 460);
  EXPECT_EQ(track->slider()->frame(), CGRectMake(0, 0, 16, 60));

  struct Case {
    double content, offset;
    bool shown;
    double length, top;
  };
  const std::vector<Case> cases = {
      {10000, 0, true, 60, 5},      // 460 × 390 / 10000 = 17.94, raised to 60
      {10000, 9540, true, 60, 335},  // the end: 5 above the track's bottom
      {10000, 4770, true, 60, 170},
      {500, 0, true, 358.8, 5},
      {470, 0, true, 460.0 * 390 / 470, 5},  // still shorter than the track
  };
  for (const Case& c : cases) {
    EXPECT_EQ(feed(*track, c.content, c.offset), c.shown) << c.content << " at " << c.offset;
    EXPECT_DOUBLE_EQ(track->G(), 390);
    EXPECT_NEAR(track->slider()->frame().size.height, c.length, 1e-9) << c.content;
    EXPECT_NEAR(track->slider()->frame().origin.y, c.top, 1e-9) << c.content;
    EXPECT_EQ(track->slider()->drawSlider(), c.shown);
  }

  // A page no taller than the view, an empty page and one of no height show no thumb.
  for (double height : {460.0, 300.0, 0.0}) {
    EXPECT_FALSE(feed(*track, height, 0)) << height;
    EXPECT_FALSE(track->slider()->drawSlider());
    EXPECT_TRUE(std::isfinite(track->B()));
  }
  EXPECT_FALSE(feed(*track, 0, 0, 0));

  // Pulled above the top: no thumb, unless its length changed in the same update.
  ASSERT_TRUE(feed(*track, 10000, 0));
  EXPECT_FALSE(feed(*track, 10000, -20));
  EXPECT_TRUE(feed(*track, 500, -20));
  EXPECT_FALSE(feed(*track, 500, -20));

  // On a short track the thumb is at most the track's length.
  track->setFrame(CGRectMake(0, 0, 40, 50));
  EXPECT_TRUE(feed(*track, 10000, 0));
  EXPECT_DOUBLE_EQ(track->B(), 40);
  // A track too short for a thumb shows none.
  track->setFrame(CGRectMake(0, 0, 40, 8));
  EXPECT_FALSE(feed(*track, 10000, 0));
}

TEST(KWWebScrollViewGeometryTest, TheThumbSitsInItsColumn) {
  auto track = std::make_shared<KWWebScrollView>(CGRectMake(0, 0, 40, 400));
  track->setMSliderPositon(1);
  EXPECT_EQ(track->slider()->frame().origin.x, 24);
  track->setMSliderPositon(7);
  EXPECT_EQ(track->slider()->frame().origin.x, 12);
  track->setMSliderPositon(0);
  EXPECT_EQ(track->slider()->frame().origin.x, 0);
}

class Taps : public KWWebDelegate {
 public:
  void singleTapOnWeb(KWWebView&, CGPoint) override { ++taps; }
  int taps = 0;
};

class KWWebSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    web = KWWebView::initWithFrame(CGRectMake(0, 0, 320, 460));
    web->scrollView().setContentSize(CGSize{320, 10000});
    window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    window->addSubview(web);
  }
  void TearDown() override {
    window->setHidden(true);
    window.reset();
    web.reset();
  }
  KWWebScrollView& track() { return *web->webscrollView(); }
  double offset() { return web->scrollView().contentOffset().y; }
  // The page scrolled (as any scroll would tell the web view): the track shows.
  void reveal() { web->scrollViewDidScroll(web->scrollView()); }
  void run() {
    TouchInjector::runUntilIdle();
    context.clock()->advance(0.05);
  }

  TestContext context;
  ScopedDeviceProfile device{DeviceProfile{}};
  std::shared_ptr<KWWebView> web;
  std::shared_ptr<UIWindow> window;
};

TEST_F(KWWebSliderTest, DraggingTheThumbScrollsThePageWithinItsEnds) {
  reveal();
  ASSERT_EQ(track().superview(), web.get());
  // Track (0, 20, 40, 380): G = 370, D = 460, H = 10000, thumb 60 long at the top.
  ASSERT_EQ(track().frame(), CGRectMake(0, 20, 40, 380));
  ASSERT_EQ(track().slider()->frame(), CGRectMake(0, 5, 16, 60));

  TouchInjector::drag({{8, 55}, {8, 155}}, 0.5);
  run();
  EXPECT_NEAR(track().slider()->frame().origin.y, 105, 1e-6);
  EXPECT_NEAR(offset(), 100.0 * 9540 / 310, 1e-6);
  EXPECT_FALSE(track().touchDown());
  EXPECT_FALSE(track().ismoving());

  // Past the bottom: the thumb stops 5 above the track's end, the page at its end.
  reveal();
  TouchInjector::drag({{8, 155}, {8, 650}}, 0.5);
  run();
  EXPECT_NEAR(track().slider()->frame().origin.y, 315, 1e-6);
  EXPECT_NEAR(offset(), 9540, 1e-6);
  // Past the top: at the start.
  reveal();
  TouchInjector::drag({{8, 365}, {8, 0}}, 0.5);
  run();
  EXPECT_NEAR(track().slider()->frame().origin.y, 5, 1e-6);
  EXPECT_NEAR(offset(), 0, 1e-6);

  // A finger coming down more than 20 points below the thumb does not take it.
  reveal();
  TouchInjector::drag({{8, 20 + 65 + 21}, {8, 300}}, 0.5);
  run();
  EXPECT_NEAR(offset(), 0, 1e-6);
  // ...one within 20 points does.
  reveal();
  TouchInjector::drag({{8, 20 + 65 + 19}, {8, 204}}, 0.5);
  run();
  EXPECT_NEAR(track().slider()->frame().origin.y, 105, 1e-6);
}

TEST_F(KWWebSliderTest, AFingerHeldStillMovesTheThumbWhereItIsLifted) {
  reveal();
  // A quick tap on the track does nothing.
  TouchInjector::tap({8, 220});
  run();
  EXPECT_NEAR(offset(), 0, 1e-6);
  // Held longer than half a second: the thumb's centre comes to the finger (track y 200).
  reveal();
  TouchInjector::longPress({8, 220}, 0.8);
  run();
  EXPECT_NEAR(track().slider()->center().y, 200, 1e-6);
  EXPECT_NEAR(offset(), (170.0 - 5) * 9540 / 310, 1e-6);

  // A page shorter than the view has no thumb to jump.
  web->scrollView().setContentOffset(CGPoint{0, 0});
  web->scrollView().setContentSize(CGSize{320, 300});
  reveal();
  TouchInjector::longPress({8, 300}, 0.8);
  run();
  EXPECT_NEAR(offset(), 0, 1e-6);
}

TEST_F(KWWebSliderTest, TheTrackShowsWhileThePageScrollsAndFadesASecondAfter) {
  EXPECT_FALSE(track().superview());
  web->scrollView().setContentOffset(CGPoint{0, 500});
  ASSERT_EQ(track().superview(), web.get());
  EXPECT_EQ(track().alpha(), 1);
  context.clock()->advance(0.9);
  web->scrollView().setContentOffset(CGPoint{0, 600});
  context.clock()->advance(0.9);
  EXPECT_EQ(track().superview(), web.get());
  EXPECT_EQ(track().alpha(), 1);
  context.clock()->advance(0.2);  // a second after the last scroll: the fade begins
  EXPECT_EQ(track().alpha(), 0);
  EXPECT_EQ(track().superview(), web.get());
  context.clock()->advance(0.6);
  EXPECT_FALSE(track().superview());
  // A later scroll brings it back.
  web->scrollView().setContentOffset(CGPoint{0, 700});
  EXPECT_EQ(track().superview(), web.get());
  EXPECT_EQ(track().alpha(), 1);

  // A page that fits never shows it.
  context.clock()->advance(2);
  web->scrollView().setContentSize(CGSize{320, 400});
  web->scrollView().setContentOffset(CGPoint{0, 0});
  EXPECT_FALSE(track().superview());
}

TEST_F(KWWebSliderTest, TheSettingPlacesTheTrackOrGivesThePlatformIndicator) {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  auto taps = std::make_shared<Taps>();
  web->setKwWebDelegate(taps);

  settings->setWebSliderLeft(1);
  web->updateScrollBar();
  EXPECT_EQ(track().frame(), CGRectMake(280, 20, 40, 380));
  EXPECT_EQ(track().slider()->frame().origin.x, 24);
  EXPECT_TRUE(track().autoresizingMask() & UIViewAutoresizingFlexibleLeftMargin);
  // The track follows the web view's size.
  web->setFrame(CGRectMake(0, 0, 400, 600));
  web->layoutIfNeeded();
  EXPECT_EQ(track().frame(), CGRectMake(360, 20, 40, 520));
  EXPECT_EQ(track().originalHeight(), 600);

  settings->setWebSliderLeft(2);
  web->updateScrollBar();
  EXPECT_FALSE(web->webscrollView());
  EXPECT_TRUE(web->scrollView().showsVerticalScrollIndicator());
  web->scrollView().setContentOffset(CGPoint{0, 300});  // nothing to show, nothing breaks
  // Taps at the page's edge go to the page.
  web->webviewSingleTap(CGPoint{20, 200});
  EXPECT_EQ(taps->taps, 1);

  settings->setWebSliderLeft(0);
  web->updateScrollBar();
  ASSERT_TRUE(web->webscrollView());
  EXPECT_EQ(track().frame(), CGRectMake(0, 20, 40, 520));
  EXPECT_FALSE(web->scrollView().showsVerticalScrollIndicator());
  web->webviewSingleTap(CGPoint{20, 200});
  EXPECT_EQ(taps->taps, 1);

  // New margins take effect with updateScrollBar.
  web->setMSliderMeginTop(68);
  web->setMSliderMeginBottom(10);
  web->updateScrollBar();
  EXPECT_EQ(track().frame(), CGRectMake(0, 68, 40, 522));
}

TEST_F(KWWebSliderTest, TheThumbIsDrawnInTheThemesGrey) {
  auto fills = [&] {
    KWSlider& thumb = *track().slider();
    thumb.displayIfNeeded();
    auto drawing = lastDrawing(thumb);
    std::vector<UIColor> colours;
    if (!drawing) return colours;
    for (const auto& op : drawing->operationsOfKind(DrawingOperationKind::FillPath)) {
      colours.push_back(op.state.fillColor);
    }
    return colours;
  };
  reveal();
  const UIColor day = UIColor::colorWithWhite(0.1, 0.5), night = UIColor::colorWithWhite(0.8, 0.5);
  EXPECT_EQ(fills(), (std::vector<UIColor>{day, day, day}));  // two arrows and the bar
  Settings::defaultSetting()->setNight(true);
  web->updateDisplaySlider();
  EXPECT_EQ(fills(), (std::vector<UIColor>{night, night, night}));

  // A thumb that is not to be shown draws nothing.
  web->scrollView().setContentOffset(CGPoint{0, 0});
  web->scrollView().setContentSize(CGSize{320, 300});
  reveal();
  EXPECT_TRUE(fills().empty());
}

}  // namespace
}  // namespace qimu
