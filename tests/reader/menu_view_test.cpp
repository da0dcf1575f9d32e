/*
 * Checks how two page pickers report the chosen page, and how the balloon of one is drawn. The
 * menu reports through a block that the fixture appends to one list, so a test sees the order and
 * number of reports from its field, its rows and touches outside it. The balloon's shape is read
 * back from the recorded drawing, which is why drawing is installed before a view is made. The
 * chooser reports to a delegate instead and counts pages from zero, where the menu counts from
 * one.
 */
#include "reader/menu_view.h"

#include <gtest/gtest.h>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/view_drawing.h"
#include "support/test_context.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"
#include "reader/choose_page_view_controller.h"

namespace qimu {
namespace {

class MenuViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installViewDrawing();
    root = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }

  // A menu of `pages` rows at (20, 100), reports recorded.
  std::shared_ptr<MenuView> openMenu(long pages) {
    // The frame covers x from 20 to 220 and y from 100 to 300 in the root view, and the tap points
    // in the tests are worked out from it.
    auto menu = Utility::loadNib<MenuView>("MenuView");
    menu->setFrame(CGRectMake(20, 100, 200, 200));
    menu->setTotalRow(pages);
    menu->setMenuBlock([this](long page) { reports.push_back(page); });
    root->view()->addSubview(menu);
    return menu;
  }

  // Runs the injected touch to its end, so its report is already in the list when the call
  // returns.
  void tap(CGPoint point) {
    TouchInjector::tap(point);
    TouchInjector::runUntilIdle();
  }

  // Declared first and so destroyed last, after the window and the controller.
  TestContext context;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::vector<long> reports;
};

TEST_F(MenuViewTest, OnlyAPageNumberInRangeIsReportedAndOnlyOnce) {
  auto menu = openMenu(5);
  // With five pages the field accepts 1 to 5. Text that is no number, an empty field and numbers
  // outside the range report nothing and leave fireBlock false, so a valid entry can still follow.
  for (const char* typed : {"0", "-3", "abc", "", "6", "12"}) {
    menu->pageField()->setText(typed);
    menu->btnOk()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  }
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(menu->fireBlock());
  menu->pageField()->setText("5");
  menu->btnOk()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  // The 5 has set fireBlock, so this 2 is ignored although it is in range.
  menu->pageField()->setText("2");
  menu->btnOk()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(reports, std::vector<long>{5});
  EXPECT_TRUE(menu->fireBlock());
}

TEST_F(MenuViewTest, RowsReadTheirPageAndReportItOnEveryTapAfterTheFieldHasReported) {
  auto menu = openMenu(3);
  menu->tableView()->layoutIfNeeded();
  EXPECT_EQ(menu->tableView()->numberOfRowsInSection(0), 3);
  auto second = std::dynamic_pointer_cast<MenuCell>(
      menu->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->menu()->text(), "直接阅读第2页");
  EXPECT_EQ(second->reuseIdentifier(), "MenuCell");

  menu->pageField()->setText("3");
  menu->btnOk()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  // Rows are 36 high and begin 5 below the menu's top, so y = 123 is the middle of the first row
  // and y = 159 that of the second. Taps on rows ignore the field's earlier report and may repeat.
  tap(CGPoint{20 + 100, 100 + 5 + 18});       // row 1
  tap(CGPoint{20 + 100, 100 + 5 + 36 + 18});  // row 2
  tap(CGPoint{20 + 100, 100 + 5 + 18});
  EXPECT_EQ(reports, (std::vector<long>{3, 1, 2, 1}));
}

TEST_F(MenuViewTest, ATouchOutsideReportsMinusOneOnce) {
  auto menu = openMenu(3);
  // Both points lie right of the menu's edge at x = 220 and above its top at y = 100. The first
  // reports -1, the second nothing.
  tap(CGPoint{300, 50});
  tap(CGPoint{300, 60});
  EXPECT_EQ(reports, std::vector<long>{-1});
}

// The points the balloon's outline goes through in straight lines, and its rounded corners.
struct Outline {
  std::vector<CGPoint> lines;
  size_t curves = 0;
};

// Forces a redraw and reads the outline from the clip path. Without a drawing, or with a number of
// clips other than one, the result is empty.
Outline drawnOutline(MenuView& menu) {
  menu.setNeedsDisplay();
  menu.displayIfNeeded();
  Outline outline;
  auto drawing = lastDrawing(menu);
  if (!drawing) return outline;
  const auto clips = drawing->operationsOfKind(DrawingOperationKind::Clip);
  if (clips.size() != 1) return outline;
  for (const CGPathElement& e : clips[0].path.elements()) {
    if (e.type == CGPathElementType::AddLineToPoint) outline.lines.push_back(e.points[0]);
    if (e.type == CGPathElementType::AddCurveToPoint) ++outline.curves;
  }
  const auto fills = drawing->operationsOfKind(DrawingOperationKind::FillPath);
  // A first fill in another colour empties the points, so a wrong background shows up as a missing
  // line in the tests.
  if (fills.empty() || fills[0].state.fillColor != Settings::defaultSetting()->backgroundColor2()) {
    outline.lines.clear();
  }
  return outline;
}

bool hasLineTo(const Outline& outline, CGPoint point) {
  return std::find(outline.lines.begin(), outline.lines.end(), point) != outline.lines.end();
}

TEST_F(MenuViewTest, TheArrowFeetAreClampedToTheMenuAndItsCornersSquaredNearTheEdges) {
  auto menu = openMenu(3);
  struct Case {
    long touchX;
    CGPoint rightFoot, leftFoot;
    size_t corners;
  };
  // The feet stand 8 to each side of the touch. At 195 the right one would be at 203 and is held
  // at 200; at 4 the left one would be at -4 and is held at 0.
  const Case cases[] = {
      {60, {68, 190}, {52, 190}, 4},
      {195, {200, 190}, {187, 190}, 3},
      {4, {12, 190}, {0, 190}, 3},
  };
  for (const Case& c : cases) {
    menu->setTouchX(c.touchX);
    const Outline outline = drawnOutline(*menu);
    EXPECT_TRUE(hasLineTo(outline, c.rightFoot)) << c.touchX;
    EXPECT_TRUE(hasLineTo(outline, CGPoint{static_cast<double>(c.touchX), 200})) << c.touchX;
    EXPECT_TRUE(hasLineTo(outline, c.leftFoot)) << c.touchX;
    EXPECT_GE(outline.curves, c.corners) << c.touchX;
  }
  menu->setTouchX(60);
  // A touch at 60 keeps the corners round, so its number of curves is the measure for the two
  // touches near an edge.
  const size_t rounded = drawnOutline(*menu).curves;
  menu->setTouchX(195);
  EXPECT_LT(drawnOutline(*menu).curves, rounded) << "the bottom-right corner is square";
  menu->setTouchX(4);
  EXPECT_LT(drawnOutline(*menu).curves, rounded) << "the bottom-left corner is square";
}

class RecordingLinkDelegate : public SelectLinkDelegate {
 public:
  void didLinkSelected(long index) override { indexes.push_back(index); }
  std::vector<long> indexes;
};

// Claims that any page can be reached, which makes the chooser offer one row for each of totalPage
// pages.
class ChooserPageLink : public BBSLink {
 public:
  bool canGetAnyPage() const override { return true; }
};

TEST_F(MenuViewTest, ThePageChooserPassesAZeroBasedIndexOrMinusOne) {
  auto chooser = std::make_shared<ChoosePageViewController>();
  auto links = std::make_shared<ChooserPageLink>();
  links->totalPage = 4;
  chooser->setLinks(links);
  auto delegate = std::make_shared<RecordingLinkDelegate>();
  chooser->setLinkDelegate(delegate);
  chooser->view();
  EXPECT_EQ(chooser->contentSizeForViewInPopover(), (CGSize{200, 300}));
  EXPECT_EQ(chooser->pageTable()->numberOfRowsInSection(0), 4);
  EXPECT_EQ(chooser->rowText(3), "直接阅读4页");
  // With four pages, 3 becomes index 2, while 0, 9 and x give -1. Unlike the menu's field, this
  // one reports on each press.
  for (const char* typed : {"0", "3", "9", "x"}) {
    chooser->pageField()->setText(typed);
    chooser->btnPage()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  }
  EXPECT_EQ(delegate->indexes, (std::vector<long>{-1, 2, -1, -1}));

  auto stored = std::make_shared<BBSLink>();
  stored->totalPage = 9;
  auto entry = std::make_shared<BBSBase>();
  entry->otherDes = "末";
  // A plain link takes its rows from the stored page links: one row despite a totalPage of 9, with
  // the entry's otherDes in place of a number.
  stored->allPageLinks = std::vector<std::shared_ptr<BBSBase>>{entry};
  chooser->setLinks(stored);
  chooser->pageTable()->reloadData();
  EXPECT_EQ(chooser->pageTable()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(chooser->rowText(0), "直接阅读末页");
}

}  // namespace
}  // namespace qimu
