/*
 * Drives the basic controls with simulated touches and direct setter calls, then checks the
 * events, values, sizes and text dumps that result. The fixture shows one screen in a window;
 * tests add controls to it, hook their events to one shared list, play touches and compare the
 * drained list with the expected names. The list is in order of delivery and does not say which
 * control sent an entry, so it has to be drained between steps. The sizing and dump tests use
 * detached views, because they send no touches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "platform/foundation/notification_center.h"
#include "platform/ui/text_measuring.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_page_control.h"
#include "platform/ui/ui_picker_view.h"
#include "platform/ui/ui_progress_view.h"
#include "platform/ui/ui_segmented_control.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_switch.h"
#include "platform/ui/view_tree_dump.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::tapView;
using testing::testImage;
using testing::touchView;
using testing::UITest;

// A screen whose view holds the controls under test, in a shown key window.
class ControlsTest : public UITest {
 protected:
  ControlsTest() {
    screen = std::make_shared<UIViewController>();
    window = showWindow(screen);
  }
  // Returns the same pointer with its concrete type, so creating and inserting a control fit in
  // one expression. Nothing takes the view out again, so controls added in a loop pile up on the
  // same screen.
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> view) {
    screen->view()->addSubview(view);
    return view;
  }
  // Records every control event of `control` by name.
  void record(UIControl& control) {
    // Each event is registered on its own, so a single touch phase that raises two events leaves
    // two entries. "exit!" is the editing event and "exit" the drag leaving the control.
    static const std::pair<UIControlEvents, const char*> kNames[] = {
        {UIControlEventTouchDown, "down"},         {UIControlEventTouchDownRepeat, "repeat"},
        {UIControlEventTouchDragInside, "dragIn"}, {UIControlEventTouchDragOutside, "dragOut"},
        {UIControlEventTouchDragEnter, "enter"},   {UIControlEventTouchDragExit, "exit"},
        {UIControlEventTouchUpInside, "upIn"},     {UIControlEventTouchUpOutside, "upOut"},
        {UIControlEventTouchCancel, "cancel"},     {UIControlEventValueChanged, "value"},
        {UIControlEventEditingDidBegin, "begin"},  {UIControlEventEditingChanged, "changed"},
        {UIControlEventEditingDidEnd, "end"},      {UIControlEventEditingDidEndOnExit, "exit!"},
    };
    for (const auto& [event, name] : kNames) {
      // The handler owns a copy of the name but holds only a raw `this`, so the control must not
      // send events once the fixture is gone.
      std::string n = name;
      control.addTarget(TargetAction([this, n](const ObjectPtr&) { events.push_back(n); }), event);
    }
  }
  // Hands over what was collected and leaves an empty list, so the next comparison starts from
  // nothing.
  std::vector<std::string> take() { return std::exchange(events, {}); }

  UIViewControllerPtr screen;
  std::shared_ptr<UIWindow> window;
  std::vector<std::string> events;
};

TEST_F(ControlsTest, TouchesBecomeControlEvents) {
  struct Case {
    const char* name;
    // The first point is the press, later ones are moves, and the finger lifts at the last; a lone
    // point is a plain tap with no drag events.
    std::vector<CGPoint> points;
    // True ends the sequence with a cancellation in place of the lift.
    bool cancel;
    std::vector<std::string> events;
  };
  // The control is 60 wide, so x = 120 is 60 points past its edge and still inside, while x = 300
  // is 240 past it and outside. When the finger crosses that limit, the drag event comes before
  // the matching exit or enter.
  const Case cases[] = {
      {"tap", {{10, 10}}, false, {"down", "upIn"}},
      {"drag inside", {{10, 10}, {20, 20}}, false, {"down", "dragIn", "upIn"}},
      // Near the control (within 70 points) still counts as inside.
      {"release nearby", {{10, 10}, {120, 10}}, false, {"down", "dragIn", "upIn"}},
      {"drag away and back",
       {{10, 10}, {300, 10}, {20, 10}},
       false,
       {"down", "dragOut", "exit", "dragIn", "enter", "upIn"}},
      {"release away", {{10, 10}, {300, 300}}, false, {"down", "dragOut", "exit", "upOut"}},
      {"cancelled", {{10, 10}}, true, {"down", "cancel"}},
  };
  for (const auto& c : cases) {
    auto control = add(std::make_shared<UIControl>(CGRectMake(0, 0, 60, 40)));
    record(*control);
    touchView(*control, c.points, c.cancel);
    EXPECT_EQ(take(), c.events) << c.name;
    // Every way of ending, whether a lift inside, a lift outside or a cancellation, has to clear
    // both flags.
    EXPECT_FALSE(control->isHighlighted()) << c.name;
    EXPECT_FALSE(control->isTracking()) << c.name;
  }
}

TEST_F(ControlsTest, DisabledControlIgnoresTouchesAndTargetsRunInOrder) {
  auto button = add(UIButton::buttonWithType(UIButtonType::Custom));
  button->setFrame(CGRectMake(0, 0, 50, 30));
  std::vector<std::string> order;
  auto target = std::make_shared<UIView>();
  target->addActionHandler("first:", [&](const ObjectPtr& sender) {
    EXPECT_EQ(sender.get(), button.get());
    order.push_back("first");
  });
  target->addActionHandler("second:", [&](const ObjectPtr&) { order.push_back("second"); });
  button->addTarget(target, "first:", UIControlEventTouchUpInside);
  // A handler without a named target takes its place in the same list as the named ones, so it
  // runs between them.
  button->addTarget(TargetAction([&](const ObjectPtr&) { order.push_back("handler"); }),
                    UIControlEventTouchUpInside);
  button->addTarget(target, "second:", UIControlEventTouchUpInside | UIControlEventTouchDown);
  tapView(*button);
  // The press runs only "second:", the one action registered for touch down. The lift then runs
  // all three in the order they were added.
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first", "handler", "second"}));

  // The plain handler is missing here, because only actions registered with this target are
  // listed.
  EXPECT_EQ(button->actionsForTarget(target.get(), UIControlEventTouchUpInside),
            (std::vector<std::string>{"first:", "second:"}));
  // Removal works per event: "second:" was added for two events at once and keeps its touch down
  // registration when the other one goes.
  button->removeTarget(target.get(), "second:", UIControlEventTouchUpInside);
  EXPECT_EQ(button->actionsForTarget(target.get(), UIControlEventTouchDown),
            (std::vector<std::string>{"second:"}));
  // The entries of the first tap must go, or the emptiness check below would fail whatever the
  // disabled button does.
  order.clear();
  button->setEnabled(false);
  tapView(*button);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(button->state(), UIControlStateDisabled);
}

TEST_F(ControlsTest, ButtonValuesFollowTheStateAndFallBackToNormal) {
  auto button = add(UIButton::buttonWithType(UIButtonType::Custom));
  // Each property is set for a different pair of states, so the rows below can tell a state's own
  // value from the fallback to normal.
  button->setTitle("普通", UIControlStateNormal);
  button->setTitle("按下", UIControlStateHighlighted);
  button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
  button->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
  button->setImage(testImage(20, 20, "nav_btn_back.png"), UIControlStateNormal);
  // There is no normal background, so outside the selected state the fallback finds nothing and
  // the current background is null.
  button->setBackgroundImage(testImage(60, 30, "bk_s.png"), UIControlStateSelected);

  struct Case {
    bool highlighted, selected, enabled;
    const char* title;
    UIColor color;
    const char* background;  // "" for none
  };
  // Row two has its own title but no colour for highlighted, so it shows "按下" in the normal black.
  // Row three is the reverse: selected supplies colour and background, and the title falls back.
  // Nothing is set for disabled, so row four is all fallback.
  const Case cases[] = {
      {false, false, true, "普通", UIColor::blackColor(), ""},
      {true, false, true, "按下", UIColor::blackColor(), ""},
      {false, true, true, "普通", UIColor::whiteColor(), "bk_s.png"},
      {false, false, false, "普通", UIColor::blackColor(), ""},
  };
  for (const auto& c : cases) {
    // All three flags are written for every row, so no row depends on the one before.
    button->setHighlighted(c.highlighted);
    button->setSelected(c.selected);
    button->setEnabled(c.enabled);
    EXPECT_EQ(button->currentTitle(), c.title);
    // The label must show what the button reports as current; checking both catches a state change
    // that never reaches the label.
    EXPECT_EQ(button->titleLabel()->text(), c.title);
    EXPECT_EQ(button->currentTitleColor(), c.color);
    EXPECT_EQ(button->titleLabel()->textColor(), c.color);
    EXPECT_EQ(button->currentImage()->name(), "nav_btn_back.png");
    auto background = button->currentBackgroundImage();
    EXPECT_EQ(background ? background->name() : "", c.background);
  }
  // Setting no value removes the highlighted entry, so the lookup falls through to the normal
  // title again.
  button->setTitle(std::nullopt, UIControlStateHighlighted);
  button->setHighlighted(true);
  EXPECT_EQ(button->currentTitle(), "普通");
}

TEST_F(ControlsTest, SizesComeFromTheMeasuringHook) {
  // Every character 10 points wide, lines 20 points high.
  setTextMeasurer({[](const std::string& text, const UIFont&, CGSize constraint, NSLineBreakMode) {
                     // size() counts bytes, so ten points a character holds for the ASCII texts
                     // measured here.
                     double w = 10.0 * static_cast<double>(text.size());
                     double lines = 1;
                     // A zero width or height means no limit. In a width of 25, "abcdef" (60 wide)
                     // takes ceil(60 / 25) = 3 lines and reports the full 25.
                     if (constraint.width > 0 && w > constraint.width) {
                       lines = std::ceil(w / constraint.width);
                       w = constraint.width;
                     }
                     // A height limit keeps whole lines only: 45 points would leave floor(45 / 20)
                     // = 2.
                     if (constraint.height > 0) lines = std::min(lines, std::floor(constraint.height / 20));
                     return CGSize{w, 20 * lines};
                   },
                   [](const UIFont&) { return 20.0; }});
  auto label = std::make_shared<UILabel>();
  label->setText("abcdef");
  label->sizeToFit();
  EXPECT_EQ(label->frame().size, (CGSize{60, 20}));
  // Zero lines lifts the limit, so all 3 lines count and the height is 60; a limit of 2 cuts it to
  // 40.
  label->setNumberOfLines(0);
  EXPECT_EQ(label->sizeThatFits({25, 0}), (CGSize{25, 60}));
  label->setNumberOfLines(2);
  EXPECT_EQ(label->sizeThatFits({25, 0}), (CGSize{25, 40}));

  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setTitle("ok", UIControlStateNormal);
  button->setImage(testImage(16, 24), UIControlStateNormal);
  button->setContentEdgeInsets({2, 3, 2, 3});
  button->sizeToFit();
  // Image and title sit side by side, so widths add up (16 + 20) and the taller height, 24, wins;
  // the insets add 3 + 3 and 2 + 2.
  EXPECT_EQ(button->frame().size, (CGSize{16 + 20 + 6, 24 + 4}));
  button->layoutIfNeeded();
  // The image starts at the insets. The title follows at 3 + 16 = 19 and is centred against the
  // taller image: 2 + (24 - 20) / 2 = 4.
  EXPECT_EQ(button->imageView()->frame(), CGRectMake(3, 2, 16, 24));
  EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(19, 4, 20, 20));
  // The measurer lives outside the fixture's own members, so it is cleared before the estimate is
  // checked. At size 10 that gives 5 + 5 + 10 = 20.
  setTextMeasurer({});
  // Without a measurer the estimate comes back: Latin half the size, others a whole size.
  EXPECT_EQ(measureText("ab中", UIFont::systemFontOfSize(10)), (CGSize{20, 12}));
}

TEST_F(ControlsTest, SwitchSliderSegmentsAndPagesChangeByTouch) {
  // The switch ignores the requested 200 by 200 and keeps its fixed size.
  auto sw = add(std::make_shared<UISwitch>(CGRectMake(0, 0, 200, 200)));
  EXPECT_EQ(sw->frame().size, UISwitch::kSize);
  record(*sw);
  tapView(*sw);
  EXPECT_TRUE(sw->isOn());
  EXPECT_EQ(take(), (std::vector<std::string>{"down", "value", "upIn"}));
  // Changing the value from code sends no event; only a touch does.
  sw->setOn(false);
  EXPECT_TRUE(take().empty());

  auto slider = add(std::make_shared<UISlider>(CGRectMake(0, 100, 200, 23)));
  slider->setMaximumValue(10);
  record(*slider);
  // Value changes are sent before the drag event of the same move. The press at x = 0 leaves the
  // value at 0 and sends none, and x = 300 is past the end, so the value stops at 10.
  touchView(*slider, {{0, 10}, {100, 10}, {300, 10}});
  EXPECT_EQ(slider->value(), 10);
  EXPECT_EQ(take(), (std::vector<std::string>{"down", "value", "dragIn", "value", "dragOut",
                                              "exit", "upOut"}));
  // Not continuous means one value event, sent just before the lift. The value follows the
  // finger's position: 60 / 200 * 10 = 3.
  slider->setContinuous(false);
  touchView(*slider, {{50, 10}, {60, 10}});
  EXPECT_EQ(slider->value(), 3);
  EXPECT_EQ(take(), (std::vector<std::string>{"down", "dragIn", "value", "upIn"}));
  // A minimum above the maximum pushes the maximum up to 20, and the value of 3 is then pulled
  // into the new range.
  slider->setMinimumValue(20);
  EXPECT_EQ(slider->maximumValue(), 20);
  EXPECT_EQ(slider->value(), 20);

  auto segments = add(std::make_shared<UISegmentedControl>(std::vector<std::string>{"一", "二", "三"}));
  // Three segments share 90 points, so each is 30 wide and x = 45 hits index 1.
  segments->setFrame(CGRectMake(0, 200, 90, 29));
  record(*segments);
  tapView(*segments, CGPoint{45, 10});
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);
  tapView(*segments, CGPoint{45, 10});  // the selected segment again: no change
  EXPECT_EQ(take(), (std::vector<std::string>{"down", "value", "upIn", "down", "upIn"}));
  // Inserting before the selected segment moves the selection along with it, from 1 to 2; removing
  // the selected segment itself leaves no selection.
  segments->insertSegmentWithTitle("零", 0);
  EXPECT_EQ(segments->selectedSegmentIndex(), 2);
  segments->removeSegmentAtIndex(2);
  EXPECT_EQ(segments->selectedSegmentIndex(), UISegmentedControlNoSegment);

  auto pages = add(std::make_shared<UIPageControl>(CGRectMake(0, 250, 100, 37)));
  pages->setNumberOfPages(3);
  record(*pages);
  // A tap on the right side steps one page forward, so two taps reach page 2 and the third sends
  // no value event.
  tapView(*pages, CGPoint{90, 10});
  tapView(*pages, CGPoint{90, 10});
  tapView(*pages, CGPoint{90, 10});  // no page after the last
  EXPECT_EQ(pages->currentPage(), 2);
  EXPECT_EQ(take(), (std::vector<std::string>{"down", "value", "upIn", "down", "value", "upIn",
                                              "down", "upIn"}));
  // Cutting the count to 1 pulls the current page back from 2 to the last one left, 0.
  pages->setNumberOfPages(1);
  EXPECT_EQ(pages->currentPage(), 0);
  pages->setHidesForSinglePage(true);
  EXPECT_FALSE(pages->showsDots());
}

TEST_F(ControlsTest, ImageViewCyclesItsAnimationOnTheClock) {
  auto view = add(std::make_shared<UIImageView>(testImage(10, 10, "still.png")));
  EXPECT_EQ(view->frame(), CGRectMake(0, 0, 10, 10));
  view->setAnimationImages({testImage(10, 10, "a.png"), testImage(10, 10, "b.png")});
  // Two images share one second, so each shows for 0.5 s. Two rounds end after 2 s, when the still
  // image returns.
  view->setAnimationDuration(1.0);
  view->setAnimationRepeatCount(2);
  view->startAnimating();
  // The first frame is read before the clock moves, so starting must show it at once.
  std::vector<std::string> shown{view->displayedImage()->name()};
  for (int i = 0; i < 4; ++i) {
    clock.advance(0.5);
    shown.push_back(view->displayedImage()->name());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"a.png", "b.png", "a.png", "b.png", "still.png"}));
  EXPECT_FALSE(view->isAnimating());
}

TEST_F(ControlsTest, IndicatorProgressAndPicker) {
  auto spinner = add(std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray));
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  // This takes effect on a spinner that is already stopped: it reappears without being started.
  spinner->setHidesWhenStopped(false);
  EXPECT_FALSE(spinner->isHidden());
  spinner->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle::WhiteLarge);
  EXPECT_EQ(spinner->bounds().size, (CGSize{37, 37}));

  UIProgressView progress;
  // Progress is clamped to 1. The default bar is 150 wide, so a quarter fills 37.5.
  progress.setProgress(1.5);
  EXPECT_EQ(progress.progress(), 1.0);
  progress.setProgress(0.25);
  EXPECT_EQ(progress.filledRect().size.width, 150 * 0.25);

  struct Source : UIPickerViewDataSource, UIPickerViewDelegate {
    long numberOfComponentsInPickerView(UIPickerView&) override { return 2; }
    // Component 1 has no rows, which gives the tests below an empty column.
    long numberOfRowsInComponent(UIPickerView&, long c) override { return c == 0 ? 3 : 0; }
    std::optional<std::string> titleForRow(UIPickerView&, long row, long) override {
      return "row" + std::to_string(row);
    }
    void didSelectRow(UIPickerView&, long row, long component) override {
      picked.emplace_back(row, component);
    }
    std::vector<std::pair<long, long>> picked;
  };
  auto source = std::make_shared<Source>();
  auto picker = add(std::make_shared<UIPickerView>());
  picker->setDataSource(source);
  picker->setDelegate(source);
  EXPECT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(picker->selectedRowInComponent(1), -1);
  // selectRow is the call from code and tells the delegate nothing. pickRow acts for the user: it
  // reports the row, or returns false without a report where the component has no such row.
  picker->selectRow(2, 0);
  EXPECT_TRUE(source->picked.empty());
  EXPECT_TRUE(picker->pickRow(1, 0));
  EXPECT_FALSE(picker->pickRow(0, 1));
  EXPECT_EQ(source->picked, (std::vector<std::pair<long, long>>{{1, 0}}));
  EXPECT_EQ(picker->titleForRow(1, 0), "row1");
}

TEST_F(ControlsTest, DumpShowsTextsImagesAndStates) {
  auto root = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 50, 20));
  label->setText("标题");
  root->addSubview(label);
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(0, 20, 40, 40));
  button->setImage(testImage(20, 20, "back.png"), UIControlStateNormal);
  button->setSelected(true);
  button->setEnabled(false);
  root->addSubview(button);
  // Given no size, the switch still prints its fixed 51 by 31.
  auto sw = std::make_shared<UISwitch>(CGRectMake(0, 60, 0, 0));
  root->addSubview(sw);
  root->layoutIfNeeded();
  // The image view gets its frame in layout, so this must come before the dump: a 20 by 20 image
  // centred in 40 by 40 starts at (10, 10).
  button->layoutIfNeeded();
  EXPECT_EQ(dumpViewTree(*root),
            "UIView frame={{0, 0}, {100, 100}}\n"
            "  UILabel frame={{0, 0}, {50, 20}} noninteractive text=\"标题\"\n"
            "  UIButton frame={{0, 20}, {40, 40}} image=\"back.png\" selected disabled\n"
            "    UIImageView frame={{10, 10}, {20, 20}} noninteractive image=\"back.png\"\n"
            "  UISwitch frame={{0, 60}, {51, 31}} off\n");
}

}  // namespace
}  // namespace qimu
