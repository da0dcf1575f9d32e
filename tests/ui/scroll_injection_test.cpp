// Injected fingers on scroll views and tables: the scroll view's own pan and pinch drive it,
// a sideways drag on a list goes to the pager around it, content touches wait until the
// scroll view has let them go, and a table's rows are swiped to delete and tapped to select.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_pan_gesture_recognizer.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_table_view.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::UITest;

// Logs the delegate calls (a run of did-scroll once) and the offset at the end of the drag.
struct ScrollLog : UIScrollViewDelegate {
  std::vector<std::string> calls;
  CGPoint offsetWhenLetGo;
  UIViewPtr zooming;
  void add(const std::string& call) {
    if (calls.empty() || calls.back() != call) calls.push_back(call);
  }
  void scrollViewDidScroll(UIScrollView&) override { add("didScroll"); }
  void scrollViewWillBeginDragging(UIScrollView&) override { add("willBeginDragging"); }
  void scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint&) override {
    add("willEndDragging");
  }
  void scrollViewDidEndDragging(UIScrollView& s, bool decelerate) override {
    offsetWhenLetGo = s.contentOffset();
    add(decelerate ? "didEndDragging decelerating" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(UIScrollView&) override { add("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(UIScrollView&) override { add("didEndDecelerating"); }
  UIViewPtr viewForZoomingInScrollView(UIScrollView&) override { return zooming; }
  void scrollViewWillBeginZooming(UIScrollView&, UIView*) override { add("willBeginZooming"); }
  void scrollViewDidZoom(UIScrollView&) override { add("didZoom"); }
  void scrollViewDidEndZooming(UIScrollView&, UIView*, double scale) override {
    add("didEndZooming " + std::to_string(scale).substr(0, 4));
  }
};

class ScrollInjectionTest : public UITest {
 protected:
  ScrollInjectionTest() {
    screen = std::make_shared<UIViewController>();
    window = showWindow(screen);
  }
  std::shared_ptr<UIScrollView> addScrollView(CGRect frame, CGSize content, UIView* in = nullptr) {
    auto view = std::make_shared<UIScrollView>(frame);
    view->setContentSize(content);
    (in ? in : screen->view().get())->addSubview(view);
    return view;
  }
  UIViewControllerPtr screen;
  std::shared_ptr<UIWindow> window;
};

TEST_F(ScrollInjectionTest, AnInjectedDragScrollsWithTheCallsOfARealOne) {
  auto list = addScrollView(CGRectMake(0, 0, 320, 400), {320, 1000});
  auto log = std::make_shared<ScrollLog>();
  list->setDelegate(log);
  TouchInjector::drag({{160, 350}, {160, 150}}, 0.5);
  TouchInjector::runUntilIdle();
  clock.advance(10);  // the deceleration runs out
  EXPECT_EQ(log->offsetWhenLetGo, (CGPoint{0, 200})) << "the content follows the finger";
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "didScroll",
                                                  "willEndDragging", "didEndDragging decelerating",
                                                  "willBeginDecelerating", "didScroll",
                                                  "didEndDecelerating"}));
  EXPECT_GT(list->contentOffset().y, 200);

  // Scrolling off: the finger goes to the views around.
  log->calls.clear();
  list->setScrollEnabled(false);
  TouchInjector::drag({{160, 350}, {160, 150}}, 0.5);
  TouchInjector::runUntilIdle();
  EXPECT_TRUE(log->calls.empty());
}

TEST_F(ScrollInjectionTest, EachDragGoesToTheScrollViewThatMovesThatWay) {
  auto pager = addScrollView(CGRectMake(0, 0, 320, 400), {960, 400});
  pager->setPagingEnabled(true);
  auto list = addScrollView(CGRectMake(0, 0, 320, 400), {320, 2000}, pager.get());
  struct Row {
    const char* name;
    std::vector<CGPoint> path;
    CGPoint pagerOffset;
    bool listMoved;
  };
  // The list is on the first page: once the pager has turned, it is out of sight.
  const std::vector<Row> rows = {
      {"up", {{160, 350}, {160, 100}}, {0, 0}, true},
      {"sideways", {{300, 200}, {40, 200}}, {320, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CGPoint before = list->contentOffset();
    TouchInjector::drag(row.path, 0.3);
    TouchInjector::runUntilIdle();
    clock.advance(10);
    EXPECT_EQ(pager->contentOffset(), row.pagerOffset);
    EXPECT_EQ(list->contentOffset() != before, row.listMoved);
  }
}

TEST_F(ScrollInjectionTest, ContentHearsATouchOnlyOnceTheScrollViewLetsItGo) {
  auto list = addScrollView(CGRectMake(0, 0, 320, 400), {320, 1000});
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(100, 100, 120, 44));
  list->addSubview(button);
  std::vector<std::string> events;
  auto record = [&events](std::string what) {
    return TargetAction([&events, what](const ObjectPtr&) { events.push_back(what); });
  };
  button->addTarget(record("down"), UIControlEventTouchDown);
  button->addTarget(record("up inside"), UIControlEventTouchUpInside);
  button->addTarget(record("cancel"), UIControlEventTouchCancel);

  // A quick tap: the button hears it all as the finger lifts.
  TouchInjector::tap({160, 122});
  clock.advance(TouchInjector::kTapHold);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));

  // A press: touch down once the delay is over (the press starting after the usual gap).
  events.clear();
  TouchInjector::runUntilIdle();
  clock.advance(TouchInjector::kGestureGap);
  TouchInjector::longPress({160, 122}, 0.5);
  clock.advance(0.14);
  EXPECT_TRUE(events.empty());
  clock.advance(0.02);
  EXPECT_EQ(events, std::vector<std::string>{"down"});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));

  // A drag from the button scrolls, and the button hears nothing.
  events.clear();
  TouchInjector::drag({{160, 122}, {160, 22}}, 0.3);
  TouchInjector::runUntilIdle();
  EXPECT_TRUE(events.empty());
  EXPECT_GT(list->contentOffset().y, 0);

  // A slow drag after the button took the touch: the scroll view takes it back.
  events.clear();
  list->setContentOffset({0, 0});
  TouchInjector::drag({{160, 122}, {160, 122}, {160, 100}}, 1.0);
  TouchInjector::runUntilIdle();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "down");
  EXPECT_EQ(events.back(), "cancel");
}

TEST_F(ScrollInjectionTest, APinchZoomsTheZoomingView) {
  auto pictures = addScrollView(CGRectMake(0, 0, 320, 400), {320, 400});
  auto picture = std::make_shared<UIView>(CGRectMake(0, 0, 320, 400));
  pictures->addSubview(picture);
  auto log = std::make_shared<ScrollLog>();
  log->zooming = picture;
  pictures->setDelegate(log);
  pictures->setMaximumZoomScale(4);
  TouchInjector::pinch({160, 200}, 100, 200, 0.5);
  TouchInjector::runUntilIdle();
  clock.advance(1);
  EXPECT_DOUBLE_EQ(pictures->zoomScale(), 2.0);
  ASSERT_FALSE(log->calls.empty());
  EXPECT_EQ(log->calls.front(), "willBeginZooming");
  EXPECT_EQ(log->calls.back(), "didEndZooming 2.00");
  EXPECT_EQ(pictures->contentSize(), (CGSize{640, 800}));
}

// Rows that can be deleted; logs selection.
class DeletableRows : public UITableViewDataSource, public UITableViewDelegate {
 public:
  long tableViewNumberOfRowsInSection(UITableView&, long) override { return 20; }
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& table,
                                                    const NSIndexPath&) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    return cell ? cell : std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
  }
  bool respondsToCommitEditingStyle() const override { return true; }
  void tableViewCommitEditingStyle(UITableView&, UITableViewCellEditingStyle,
                                   const NSIndexPath&) override {}
  void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
    selected.push_back(ip.row());
  }
  std::vector<long> selected;
};

TEST_F(ScrollInjectionTest, TableRowsAreSwipedToDeleteAndTappedToSelect) {
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 400));
  auto rows = std::make_shared<DeletableRows>();
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);
  table->layoutIfNeeded();
  const double h = table->rowHeight();

  TouchInjector::swipe({300, 2.5 * h}, {100, 2.5 * h});
  TouchInjector::runUntilIdle();
  ASSERT_TRUE(table->indexPathForDeleteConfirmation());
  EXPECT_EQ(table->indexPathForDeleteConfirmation()->row(), 2);
  EXPECT_EQ(table->contentOffset(), (CGPoint{0, 0})) << "a sideways swipe does not scroll";

  table->endSwipeToDelete();
  TouchInjector::tap({160, 0.5 * h});
  TouchInjector::drag({{160, 4.5 * h}, {160, 1.5 * h}}, 0.3);  // scrolls, selects nothing
  TouchInjector::runUntilIdle();
  EXPECT_EQ(rows->selected, std::vector<long>{0});
}

TEST_F(ScrollInjectionTest, AWheelScrollMovesTheContentAsADragThatEndsAtRest) {
  auto list = addScrollView(CGRectMake(0, 0, 320, 400), {320, 1000});
  auto log = std::make_shared<ScrollLog>();
  list->setDelegate(log);

  // Moves queued one after another add up; nothing happens until the loop runs them.
  TouchInjector::scrollBy(list.get(), {0, 120});
  TouchInjector::scrollBy(list.get(), {0, 120});
  EXPECT_EQ(list->contentOffset(), (CGPoint{0, 0}));
  TouchInjector::runUntilIdle();
  EXPECT_EQ(list->contentOffset(), (CGPoint{0, 240}));
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "didScroll",
                                                  "willEndDragging", "didEndDragging",
                                                  "willBeginDragging", "didScroll",
                                                  "willEndDragging", "didEndDragging"}));
  EXPECT_FALSE(list->isDragging());
  EXPECT_FALSE(list->isDecelerating());

  // Past the end the content stops at the limit; a move to where it is tells nobody.
  log->calls.clear();
  TouchInjector::scrollTo(list.get(), {0, 5000});
  TouchInjector::scrollBy(list.get(), {0, 10});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(list->contentOffset(), (CGPoint{0, 600}));
  EXPECT_EQ(log->calls.size(), 4u);

  // Scrolling disabled: the wheel moves nothing.
  list->setScrollEnabled(false);
  TouchInjector::scrollTo(list.get(), {0, 0});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(list->contentOffset(), (CGPoint{0, 600}));
}

// A short list whose header inset is still there rests outside its range: a wheel scroll that
// asks for no move (back to the top it is at) must not drag it to the inset's edge, which the
// list reads as a pull that reloads it.
TEST_F(ScrollInjectionTest, AScrollThatAsksForNoMoveDragsNothing) {
  auto list = addScrollView(CGRectMake(0, 0, 320, 400), {320, 200});
  auto log = std::make_shared<ScrollLog>();
  list->setDelegate(log);
  list->setContentInset(UIEdgeInsets{60, 0, 0, 0});
  list->setContentOffset({0, 0});
  log->calls.clear();

  TouchInjector::scrollBy(list.get(), {0, 0});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(list->contentOffset(), (CGPoint{0, 0}));
  EXPECT_TRUE(log->calls.empty()) << log->calls.front();
}

}  // namespace
}  // namespace qimu
