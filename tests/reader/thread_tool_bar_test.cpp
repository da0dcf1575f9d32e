/*
 * Exercises ThreadToolBar as a view inside a key window, with real presses, synthetic taps and a
 * test clock. Each test opens a panel through one fixture helper whose block records every option
 * the panel reports, then reads back the strip's offset, the titles, images, marker and hints, or
 * the recorded drawing. The shared Settings object links the parts: the block flips its night
 * value on the day/night option, and the panel takes theme and font from it. Values a test wants
 * the panel to open with must therefore be set before the helper runs, and animated results are
 * read after advancing the clock.
 */
#include "reader/thread_tool_bar.h"

#include <gtest/gtest.h>

#include "common/app/utility.h"
#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/view_drawing.h"
#include "support/test_context.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

class ThreadToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before any view is made, because the grid test later reads the panel's recorded
    // drawing back through lastDrawing.
    installViewDrawing();
    root = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }

  // A fresh panel set up in the reader's order, resting at (0, 300), its options recorded;
  // the day/night button toggles the setting as the reader does.
  std::shared_ptr<ThreadToolBar> openPanel(bool favor = false, bool onlyAuthor = false) {
    auto panel = Utility::loadNib<ThreadToolBar>("ThreadToolBar");
    panel->updateButtonColor();
    // The font type is an offset from the first font option: type 2 gives kOptionFontSmall + 2,
    // which puts the marker under f3.
    panel->updateFont(ThreadToolBar::kOptionFontSmall + Settings::defaultSetting()->fontType());
    panel->updateStatus(favor, onlyAuthor);
    // The block holds a bare pointer to the fixture, so a panel must not report options after its
    // test has ended.
    panel->setBlock([this](long option) {
      options.push_back(option);
      if (option == ThreadToolBar::kOptionModel) {
        auto settings = Settings::defaultSetting();
        settings->setNight(!settings->night());
      }
    });
    // In window terms the panel covers y from 300 up to 450, which decides which taps count as
    // outside.
    panel->setFrame(CGRectMake(0, 300, 320, 150));
    root->view()->addSubview(panel);
    return panel;
  }

  // A button without an image gives an empty string, so a missing image fails the comparison
  // instead of dereferencing null.
  static std::string imageName(const UIButton& button) {
    auto image = button.imageForState(UIControlStateNormal);
    return image ? image->name() : "";
  }

  // Declared first, so it is built before the window and controller and destroyed after them.
  TestContext context;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::vector<long> options;
};

TEST_F(ThreadToolBarTest, EveryButtonPassesItsTagAndTheDayNightButtonScrollsTheStrip) {
  auto panel = openPanel();
  // In a view 320 points wide the largest offset is 830 - 320 = 510, the value expected when a
  // panel opens at night.
  EXPECT_EQ(panel->fontContainer()->contentSize(), (CGSize{830, 50}));
  EXPECT_EQ(panel->fontContainer()->contentOffset().x, 320) << "by day the middle part shows";
  const std::vector<std::shared_ptr<UIButton>> buttons = {
      panel->btnReply(), panel->btnAuthor(), panel->btnFavor(), panel->btnWeb(),
      panel->btnMail(),  panel->btnWeibo(),  panel->f1(),       panel->f2(),
      panel->f3(),       panel->btnModel(),  panel->btnB1(),    panel->btnB2(),
      panel->btnB3(),    panel->btnB4()};
  // The buttons are listed in tag order, so the recorded options must read 0 to 13. Pressing
  // btnModel, tenth in the list, also turns night on, and the last four presses happen in that
  // state.
  for (const auto& button : buttons) button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  std::vector<long> expected;
  for (long tag = 0; tag <= 13; ++tag) expected.push_back(tag);
  EXPECT_EQ(options, expected);

  context.clock()->advance(1);
  EXPECT_EQ(panel->fontContainer()->contentOffset().x, 505) << "at night the slider's part";
  // The second press returns the setting to day, yet the strip goes to 0 and not to the 320 of a
  // panel opened by day.
  panel->btnModel()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  context.clock()->advance(1);
  EXPECT_EQ(panel->fontContainer()->contentOffset().x, 0) << "by day the fonts";
}

TEST_F(ThreadToolBarTest, APanelOpenedAtNightShowsTheSliderPartAndTheSwatchesWearTheirColours) {
  auto settings = Settings::defaultSetting();
  // Has to precede openPanel, since the opening offset and the title depend on the setting at that
  // time.
  settings->setNight(true);
  auto panel = openPanel();
  EXPECT_EQ(panel->fontContainer()->contentOffset().x, 510);
  EXPECT_EQ(panel->btnModel()->titleForState(UIControlStateNormal), "白天模式");
  const std::vector<std::shared_ptr<UIButton>> swatches = {panel->btnB1(), panel->btnB2(),
                                                           panel->btnB3()};
  // Swatches 0, 1 and 2 match colour entries 1, 2 and 3; entry 0 and the fourth swatch's colour
  // are not compared here.
  for (size_t i = 0; i < swatches.size(); ++i) {
    EXPECT_EQ(swatches[i]->backgroundColor(), settings->threadBKColors().at(i + 1)) << i;
  }
  for (const auto& swatch : {panel->btnB1(), panel->btnB2(), panel->btnB3(), panel->btnB4()}) {
    EXPECT_EQ(swatch->layer()->borderWidth(), 0.5);
  }
}

TEST_F(ThreadToolBarTest, OnlyTheFirstTouchOutsideThePanelIsReported) {
  auto panel = openPanel();
  // Both taps lie above y = 300, at different points, and still yield a single kOptionOutside.
  TouchInjector::tap(CGPoint{100, 100});
  TouchInjector::runUntilIdle();
  TouchInjector::tap(CGPoint{100, 120});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(options, std::vector<long>{ThreadToolBar::kOptionOutside});
  // The flag stays set after the outside report, but it does not silence the buttons: the tap
  // below still adds its option.
  EXPECT_TRUE(panel->fireBlock());

  TouchInjector::tap(CGPoint{50, 325});  // the reply button, inside
  TouchInjector::runUntilIdle();
  EXPECT_EQ(options, (std::vector<long>{ThreadToolBar::kOptionOutside, ThreadToolBar::kOptionReply}));
}

TEST_F(ThreadToolBarTest, TheFontMarkerMovesSidewaysOnlyAndOnlyForFontOptions) {
  Settings::defaultSetting()->setFontType(2);
  auto panel = openPanel();
  // Kept from before the move, so comparing the whole centre afterwards also catches a vertical
  // shift.
  const double y = panel->fontIndicator()->center().y;
  EXPECT_EQ(panel->fontIndicator()->center().x, panel->f3()->center().x);
  panel->updateFont(ThreadToolBar::kOptionFontMiddle);
  context.clock()->advance(1);
  EXPECT_EQ(panel->fontIndicator()->center(), (CGPoint{panel->f2()->center().x, y}));
  // These two options sit just before and just after the three fonts in the button order, so they
  // test both ends of the range that may move the marker.
  panel->updateFont(ThreadToolBar::kOptionWeibo);
  panel->updateFont(ThreadToolBar::kOptionModel);
  context.clock()->advance(1);
  EXPECT_EQ(panel->fontIndicator()->center(), (CGPoint{panel->f2()->center().x, y}));
}

TEST_F(ThreadToolBarTest, TitlesImagesAndColoursFollowTheStateAndTheTheme) {
  auto panel = openPanel(true, true);
  auto settings = Settings::defaultSetting();
  EXPECT_EQ(panel->btnFavor()->titleForState(UIControlStateNormal), "取消收藏");
  EXPECT_EQ(panel->btnAuthor()->titleForState(UIControlStateNormal), "全部文章");
  EXPECT_EQ(panel->btnModel()->titleForState(UIControlStateNormal), "夜晚模式");
  EXPECT_EQ(imageName(*panel->btnFavor()), "menu_btn_favor_s.png");
  EXPECT_EQ(imageName(*panel->btnAuthor()), "menu_btn_view_s.png");
  EXPECT_EQ(imageName(*panel->btnModel()), "menu_btn_night.png");
  EXPECT_EQ(panel->backgroundColor(), settings->backgroundColor2());

  panel->btnModel()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  // Pressing the button changes the setting through the block; this call then applies the new
  // theme to titles, images and colours before they are read.
  panel->updateButtonColor();
  EXPECT_EQ(panel->btnModel()->titleForState(UIControlStateNormal), "白天模式");
  EXPECT_EQ(imageName(*panel->btnModel()), "menu_btn_day_nt.png");
  // A button that is both selected and in night theme carries both suffixes, with "_nt" before
  // "_s".
  EXPECT_EQ(imageName(*panel->btnFavor()), "menu_btn_favor_nt_s.png");
  EXPECT_EQ(imageName(*panel->f1()), "menu_btn_f1_nt.png");
  EXPECT_EQ(panel->backgroundColor(), kw_colorWithString("181818FF"));
  EXPECT_EQ(panel->btnReply()->titleColorForState(UIControlStateNormal), settings->frontColor());

  // Night is still on, so clearing the states must drop "_s" and keep "_nt".
  panel->updateStatus(false, false);
  EXPECT_EQ(panel->btnFavor()->titleForState(UIControlStateNormal), "收藏帖子");
  EXPECT_EQ(panel->btnAuthor()->titleForState(UIControlStateNormal), "只看楼主");
  EXPECT_EQ(imageName(*panel->btnAuthor()), "menu_btn_view_nt.png");
}

TEST_F(ThreadToolBarTest, TheScrollHintsShowByTheStripsOffset) {
  auto panel = openPanel();
  struct Case {
    double offset;
    double alpha1, alpha2;
    CGPoint centre1, centre2;
  };
  // Start, middle and end of the strip. The centres move with the offset: at 320 the hints stand
  // at 632 - 320 = 312 and 328 - 320 = 8 from the visible left edge. Empty centres belong to
  // hidden hints and are not compared.
  const Case cases[] = {
      {0, 1, 0, {311, 25}, {}},
      {320, 1, 1, {632, 25}, {328, 25}},
      {510, 0, 1, {}, {520, 25}},
  };
  for (const Case& c : cases) {
    panel->fontContainer()->setContentOffset(CGPoint{c.offset, 0});
    panel->updateIndicator();
    context.clock()->advance(1.0);
    EXPECT_EQ(panel->scroolIndicator1()->alpha(), c.alpha1) << c.offset;
    EXPECT_EQ(panel->scroolIndicator2()->alpha(), c.alpha2) << c.offset;
    if (c.alpha1 > 0) {
      EXPECT_EQ(panel->scroolIndicator1()->center(), c.centre1) << c.offset;
    }
    if (c.alpha2 > 0) {
      EXPECT_EQ(panel->scroolIndicator2()->center(), c.centre2) << c.offset;
    }
  }
}

TEST_F(ThreadToolBarTest, TheSliderSetsTheScreenBrightnessAndStoresNothing) {
  UIScreen::mainScreen()->setBrightness(0.3);
  auto panel = openPanel();
  EXPECT_DOUBLE_EQ(panel->brightnessSlider()->value(), 0.3);
  const auto before = Settings::defaultSetting()->brightness();
  panel->brightnessSlider()->setValue(0.8);
  // Setting a slider's value in code sends no event, so the change has to be sent by hand.
  panel->brightnessSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
  EXPECT_DOUBLE_EQ(UIScreen::mainScreen()->brightness(), 0.8);
  EXPECT_EQ(Settings::defaultSetting()->brightness(), before);
  EXPECT_TRUE(options.empty());
}

TEST_F(ThreadToolBarTest, TheGridIsSevenHairlinesInTheBorderColour) {
  auto panel = openPanel();
  panel->setNeedsDisplay();
  panel->displayIfNeeded();
  auto drawing = lastDrawing(*panel);
  ASSERT_TRUE(drawing);
  const auto strokes = drawing->operationsOfKind(DrawingOperationKind::StrokePath);
  // Stops the test before strokes[0] is read if nothing was stroked, and requires all the lines to
  // share one path.
  ASSERT_EQ(strokes.size(), 1u);
  const DrawingOperation& grid = strokes[0];
  EXPECT_FALSE(grid.state.shouldAntialias);
  EXPECT_EQ(grid.state.lineWidth, 0.5);
  EXPECT_EQ(grid.state.strokeColor, Settings::defaultSetting()->borderColor());
  std::vector<std::pair<CGPoint, CGPoint>> segments;
  const auto& elements = grid.path.elements();
  // Each segment takes two path elements, its start and its end, so the loop steps by two; the
  // bound keeps i + 1 inside the list.
  for (size_t i = 0; i + 1 < elements.size(); i += 2) {
    segments.emplace_back(elements[i].points[0], elements[i + 1].points[0]);
  }
  // The lines at 107 and 214 stop at y = 100, which leaves the lowest 50-point row undivided. The
  // right edge is drawn at 319, inside the 320-point width.
  const std::vector<std::pair<CGPoint, CGPoint>> expected = {
      {{0, 0.2}, {0, 150}},   {{0, 0.2}, {320, 0.2}}, {{0, 50}, {320, 50}},
      {{0, 100}, {320, 100}}, {{107, 0}, {107, 100}}, {{214, 0}, {214, 100}},
      {{319, 0}, {319, 150}},
  };
  EXPECT_EQ(segments, expected);
}

}  // namespace
}  // namespace qimu
