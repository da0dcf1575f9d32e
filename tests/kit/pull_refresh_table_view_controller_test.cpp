// The list base: pulling to refresh on the clock, the loading cycle, the last-refresh text,
// the theme, the pull bottom view's flags, the channel strips laid out on a real list and the
// load-more row.
#include "kit/pull_refresh_table_view_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/animation_value.h"
#include "platform/ui/ca_basic_animation.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_tree_dump.h"

namespace qimu {
namespace {

// SetUp registers the interface file under this name and ListScreen hands the same name to its
// base, so the view that loads is the one built there, table included.
constexpr const char* kScreenFile = "PullListScreen";

// A list of 30 rows from its interface file, recording what the base calls.
class ListScreen : public PullRefreshTableViewController {
 public:
  ListScreen() : PullRefreshTableViewController(kScreenFile) {}

  long tableViewNumberOfRowsInSection(UITableView&, long) override { return 30; }
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
    return std::make_shared<UITableViewCell>();
  }
  // Counts the call first. With closeByItself set, the base version then runs and ends the loading
  // 2 s after the release; without it the loading lasts until a test calls stopLoading.
  void refresh() override {
    ++refreshes;
    if (closeByItself) PullRefreshTableViewController::refresh();
  }
  // Answers from bottomViewHeight at the time of the call, so a test can go from no bottom view to
  // having one just by setting a positive height.
  bool havePullBottomView() override { return bottomViewHeight > 0; }
  UIViewPtr loadPullBottomView() override {
    return std::make_shared<UIView>(CGRectMake(0, 0, 320, bottomViewHeight));
  }
  // Read when loadSection runs, so a test that changes the sections of a shown screen must call
  // loadSection again.
  Array getSectionArray() override { return sections; }
  void viewControllerTransformMakeRotation(double degrees) override {
    rotations.push_back(degrees);
  }
  // Samples the offset, time, label and ring before handing the release to the base. The order
  // matters: the base may start loading there, which replaces the label text and hides the ring,
  // so sampling afterwards would record the loading state instead of the pull.
  void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override {
    releasedAt = scrollView.contentOffset().y;
    releaseTime = Date::now().timeIntervalSince1970();
    labelAtRelease = refreshLabel()->text();
    auto ring =
        std::dynamic_pointer_cast<CABasicAnimation>(shapeLayer()->animationForKey("animation"));
    // Cleared first, so that a release without a ring animation or end value leaves it empty
    // instead of repeating the progress of an earlier pull.
    progressAtRelease.reset();
    if (ring && ring->toValue()) progressAtRelease = std::get<double>(*ring->toValue());
    PullRefreshTableViewController::scrollViewDidEndDragging(scrollView, decelerate);
  }

  int refreshes = 0;
  bool closeByItself = true;
  double bottomViewHeight = 0;
  Array sections;
  std::vector<double> rotations;
  double releasedAt = 0;
  double releaseTime = 0;
  std::optional<std::string> labelAtRelease;
  std::optional<double> progressAtRelease;
};

// The screen exists after SetUp but its view is not loaded until show() or a call to view(). A
// test can therefore set up sections before the table is laid out.
class PullRefreshTableViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installViewDrawing();
    // The builder returns one top-level view covering the screen, with a plain table as its child.
    // The controller has to pick up that table as its own and does not get a second one.
    InterfaceFiles::shared().registerFile(kScreenFile, [] {
      const CGRect screenBounds = UIScreen::mainScreen()->bounds();
      auto root = std::make_shared<UIView>(screenBounds);
      root->addSubview(std::make_shared<UITableView>(screenBounds));
      return std::vector<ObjectPtr>{root};
    });
    screen = std::make_shared<ListScreen>();
  }

  // Puts the screen in a visible window, then lets work due after 0 s run, so the strip is already
  // laid out or left out on return. The size is read last, and the expected frames in the tests
  // are built from it.
  void show() {
    window = std::make_shared<UIWindow>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    clock.advance(0);  // loadSection after 0 s
    size = screen->view()->bounds().size;
  }

  UITableView& table() { return *screen->tableView(); }

  // One finger on the table moving `distance` points down (negative: up) in 0.4 s.
  void pull(double distance) {
    // The table's coordinates move with its content, so the offset is added to keep the finger 200
    // points below the table's top edge. With an offset of 50 the content point is 250, which
    // still converts to 200 below that edge.
    const CGPoint start =
        table().convertPointToView(CGPoint{160, 200 + table().contentOffset().y}, nullptr);
    TouchInjector::drag({start, CGPoint{start.x, start.y + distance}}, 0.4);
    clock.advance(0.6);
  }

  // The home and the clock are declared first and so are destroyed last, after the screen and
  // window whose delayed work runs on that clock.
  ScopedTestHome home;
  ScopedManualClock clock;
  std::shared_ptr<ListScreen> screen;
  std::shared_ptr<UIWindow> window;
  CGSize size;
};

TEST_F(PullRefreshTableViewControllerTest, TheOutletTheHeaderAndTheirDefaults) {
  show();
  ASSERT_TRUE(screen->tableView());
  EXPECT_EQ(table().superview(), screen->view().get()) << "the interface file's table";
  // The cast turns the screen into the protocol type before comparing, because a base class part
  // of an object with several bases may have another address than the object itself.
  EXPECT_EQ(table().dataSource().get(), static_cast<UITableViewDataSource*>(screen.get()));
  EXPECT_EQ(table().delegate().get(), static_cast<UITableViewDelegate*>(screen.get()));
  ASSERT_TRUE(table().backgroundView());
  EXPECT_EQ(table().backgroundView()->backgroundColor(), UIColor::clearColor());

  const UIViewPtr& header = screen->refreshHeaderView();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->superview(), &table());
  // A 60-point header at y -60 ends exactly where the first row begins, so it stays out of sight
  // until the list is pulled down.
  EXPECT_EQ(header->frame(), CGRectMake(0, -60, size.width, 60));
  EXPECT_EQ(screen->refreshLabel()->frame(), CGRectMake(0, 8, size.width, 30));
  EXPECT_EQ(screen->refreshDateLable()->frame(), CGRectMake(0, 30, size.width, 30));
  EXPECT_EQ(screen->refreshSpinner()->frame(), CGRectMake(60, 20, 20, 20));
  EXPECT_EQ(screen->shapeLayer()->frame(), CGRectMake(70, 30, 30, 30));
  EXPECT_EQ(screen->shapeLayer()->strokeEnd(), 0);
  EXPECT_EQ(screen->refreshLabel()->font(), UIFont::boldSystemFontOfSize(13));
  EXPECT_EQ(screen->textPull(), "下拉刷新");
  EXPECT_EQ(screen->textRelease(), "释放立即刷新");
  EXPECT_EQ(screen->textLoading(), "正在刷新...");
  EXPECT_FALSE(screen->isLoading());
  EXPECT_FALSE(screen->lastRefresh());

  // A second layout keeps the one header.
  screen->addPullToRefreshHeader();
  EXPECT_EQ(screen->refreshHeaderView(), header);
  EXPECT_EQ(table().subviews().back(), header) << "in front of the rows";
}

// Runs several pulls on one screen, so each must leave the list closed and at offset 0 before the
// next begins.
TEST_F(PullRefreshTableViewControllerTest, ReleasingAPullStartsARefreshOnlyFromTheHeadersHeight) {
  show();
  struct Case {
    double pull;
    bool refreshes;
    const char* label;
    double progress;
  };
  // The two limits differ at exactly 60: a refresh starts from 60 on, but the label changes only
  // beyond it, so a pull of 60 refreshes while still showing the pull text. The ring fills by pull
  // / 60 and stops at 1: 30 gives 0.5, and 90 gives 1 instead of 1.5.
  const Case cases[] = {
      {59, false, "下拉刷新", 59.0 / 60},
      {60, true, "下拉刷新", 1},
      {90, true, "释放立即刷新", 1},
      {30, false, "下拉刷新", 0.5},
  };
  screen->closeByItself = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pull);
    // The counter runs on across the cases, so the difference is checked and not the total.
    const int before = screen->refreshes;
    pull(c.pull);
    // Pulling down makes the offset negative by the full distance the finger moved, with no
    // damping.
    EXPECT_DOUBLE_EQ(screen->releasedAt, -c.pull);
    EXPECT_EQ(screen->labelAtRelease, c.label);
    ASSERT_TRUE(screen->progressAtRelease);
    EXPECT_NEAR(*screen->progressAtRelease, c.progress, 1e-9);
    EXPECT_EQ(screen->refreshes - before, c.refreshes ? 1 : 0);
    EXPECT_EQ(screen->isLoading(), c.refreshes);
    EXPECT_FALSE(screen->isDragging());
    if (c.refreshes) {
      EXPECT_TRUE(screen->userReflushEvent()) << "the user's own refresh";
      EXPECT_EQ(screen->refreshLabel()->text(), "正在刷新...");
      EXPECT_TRUE(screen->refreshSpinner()->isAnimating());
      EXPECT_TRUE(screen->shapeLayer()->isHidden());
      // The base refresh closes the header 2 s after the release.
      clock.advance(screen->releaseTime + 2.0 - 0.01 - clock.now());
      EXPECT_EQ(table().contentInset().top, 60) << "the header held open";
      EXPECT_NEAR(table().contentOffset().y, -60, 1);
      EXPECT_TRUE(screen->isLoading());
      clock.advance(0.02);
      // The loading state and the user flag drop as soon as closing starts, whereas the label,
      // spinner and ring wait for the closing animation to end. Code that reads the label to learn
      // whether loading is on would be wrong for those 0.3 s.
      EXPECT_FALSE(screen->isLoading());
      EXPECT_FALSE(screen->userReflushEvent());
      EXPECT_EQ(screen->refreshLabel()->text(), "正在刷新...") << "until the close is done";
      clock.advance(0.3);
      EXPECT_EQ(screen->refreshLabel()->text(), "下拉刷新");
      EXPECT_FALSE(screen->refreshSpinner()->isAnimating());
      EXPECT_FALSE(screen->shapeLayer()->isHidden());
    }
    // Long enough for either kind of case to settle: a short pull springs back and a refreshed
    // list finishes closing, so the next pull starts from 0.
    clock.advance(3);
    EXPECT_EQ(table().contentInset(), UIEdgeInsetsZero);
    EXPECT_DOUBLE_EQ(table().contentOffset().y, 0) << "back at the top";
  }

  // Pushing the list up resets the bottom view's flags and leaves the label alone.
  screen->refreshLabel()->setText("x");
  screen->setShowPullBottomView(true);
  pull(-80);
  EXPECT_GT(screen->releasedAt, 2);
  EXPECT_EQ(screen->labelAtRelease, "x");
  EXPECT_FALSE(screen->showPullBottomView());
  EXPECT_FALSE(screen->pullBottomViewVisable());
  // The two refreshes come from the pulls of 60 and 90; the upward push adds none.
  EXPECT_EQ(screen->refreshes, 2);
}

TEST_F(PullRefreshTableViewControllerTest, TheLoadingCycleFollowsTheFingerAndIgnoresASecondStart) {
  show();
  // The override now merely counts, so nothing ends the loading by itself and the scrolling steps
  // below can be checked while it lasts.
  screen->closeByItself = false;
  screen->startLoading();
  screen->startLoading();
  EXPECT_EQ(screen->refreshes, 1) << "a second start does nothing";
  // One running animation, the 0.3 s opening of the header, also shows that the second start did
  // not animate again.
  EXPECT_EQ(UIView::runningAnimations().size(), 1u);
  EXPECT_DOUBLE_EQ(UIView::runningAnimations()[0].duration, 0.3);
  clock.advance(0.3);
  EXPECT_EQ(table().contentInset().top, 60);

  // Scrolled up past the top, the list lets go of the header; pulled down again, the header
  // follows the finger up to its height.
  table().setContentOffset(CGPoint{0, 10});
  EXPECT_EQ(table().contentInset(), UIEdgeInsetsZero);
  table().setContentOffset(CGPoint{0, -25});
  EXPECT_EQ(table().contentInset().top, 25);
  table().setContentOffset(CGPoint{0, -60});
  EXPECT_EQ(table().contentInset().top, 60);
  table().setContentOffset(CGPoint{0, -75});
  EXPECT_EQ(table().contentInset().top, 60) << "no further than the header";

  // Far beyond the 2 s after which the base refresh would have closed the header, so the loading
  // is still on because the override did not call it.
  clock.advance(30);
  EXPECT_TRUE(screen->isLoading()) << "a subclass's refresh stops the loading itself";
  screen->stopLoading();
  clock.advance(0.3);
  EXPECT_FALSE(screen->isLoading());
  EXPECT_EQ(table().contentInset(), UIEdgeInsetsZero);
}

TEST_F(PullRefreshTableViewControllerTest, TheLastRefreshTextCountsTheLargestUnitAgo) {
  show();
  // No refresh has been recorded yet, and that reads as just now instead of leaving the label
  // empty.
  screen->updateRefreshText();
  EXPECT_EQ(screen->refreshDateLable()->text(), "上次刷新时间:刚刚");
  screen->updateLastRefresh();
  struct Case {
    double after;
    const char* text;
  };
  // The largest unit that fits is used and rounded down: 90 minutes read as 1 hour, 3 days and an
  // hour as 3 days, 40 days as 1 month. Below a minute the text is just now, as 30 s shows.
  const Case cases[] = {
      {30, "上次刷新时间:刚刚"},
      {5 * 60, "上次刷新时间: 5分钟前"},
      {90 * 60, "上次刷新时间: 1小时前"},
      {3 * 86400 + 3600, "上次刷新时间: 3天前"},
      {40 * 86400, "上次刷新时间: 1个月前"},
  };
  const double start = clock.now();
  for (const Case& c : cases) {
    // The times count from updateLastRefresh, but the clock moves by steps, so the time already
    // passed is taken off. From 30 s to 5 minutes it advances by 270 s.
    clock.advance(start + c.after - clock.now());
    screen->updateRefreshText();
    EXPECT_EQ(screen->refreshDateLable()->text(), c.text) << c.after;
  }
}

TEST_F(PullRefreshTableViewControllerTest, TheThemeRecoloursAtOnceAndBrightnessOnceAfterABurst) {
  show();
  auto settings = Settings::defaultSetting();
  // The colours are checked without moving the clock: a theme change must recolour the screen
  // during the call itself.
  settings->setNight(true);
  EXPECT_EQ(table().backgroundColor(), settings->backgroundColor2());
  EXPECT_EQ(screen->view()->backgroundColor(), settings->backgroundColor2());
  EXPECT_EQ(screen->refreshLabel()->textColor(), settings->frontColor());
  EXPECT_TRUE(screen->lightStatusBar());

  const UIColor before = screen->refreshDateLable()->textColor();
  // The levels are set at 0, 0.05 and 0.10 s and the clock stops at 0.15 s, with the old colour
  // still in place. The next step reaches 0.11 s after the last change, when the new colour must
  // be there. Each change thus restarts the wait; a 0.1 s wait from the first one would already
  // have ended.
  for (int64_t level : {20, 40, 60}) {
    settings->setBrightness(level);
    clock.advance(0.05);
  }
  // Makes sure the brightness really moved the text colour, since otherwise the next check would
  // hold without any delay.
  ASSERT_NE(settings->frontColor(), before) << "the brightness changes the text colour";
  EXPECT_EQ(screen->refreshDateLable()->textColor(), before) << "not within the burst";
  clock.advance(0.06);
  EXPECT_EQ(screen->refreshDateLable()->textColor(), settings->frontColor());

  // Gone with the screen.
  screen.reset();
  window.reset();
  settings->setNight(false);
  settings->setBrightness(10);
  clock.advance(1);
}

TEST_F(PullRefreshTableViewControllerTest, AFailedLoadShowsTheErrorTip) {
  show();
  screen->loadErrorPage();
  auto tip = NLBaseAlert::currentTip();
  ASSERT_TRUE(tip);
  // Searching the dumped tree finds the message wherever it sits in the tip, so the test does not
  // depend on how the tip is built.
  EXPECT_NE(dumpViewTree(*tip).find("刷新失败，请检查网络或下拉再次刷新。"), std::string::npos);
}

TEST_F(PullRefreshTableViewControllerTest, TheBottomViewFlagsReLayTheHeaderUnderTheSameLock) {
  show();
  // Without a bottom view, raising a flag lays the header out, which lowers it again.
  screen->setPullBottomViewVisable(true);
  EXPECT_FALSE(screen->pullBottomViewVisable());
  EXPECT_EQ(screen->refreshHeaderView()->frame().size.height, 60);

  // From here havePullBottomView answers true. The header grows from 60 to 60 + 30 = 90 and starts
  // at -90, and the bottom view sits at y 60, below the part with the label and spinner.
  screen->bottomViewHeight = 30;
  screen->setPullBottomViewVisable(true);
  const UIViewPtr& bottom = screen->pullBottomView();
  ASSERT_TRUE(bottom);
  EXPECT_TRUE(screen->pullBottomViewVisable());
  EXPECT_EQ(screen->pullBackgroundViewHeight(), 90);
  EXPECT_EQ(screen->refreshHeaderView()->frame(), CGRectMake(0, -90, size.width, 90));
  EXPECT_EQ(bottom->superview(), screen->refreshHeaderView().get());
  EXPECT_EQ(bottom->frame(), CGRectMake(0, 60, 320, 30));
  EXPECT_FALSE(bottom->isHidden());

  // A replacement takes the old one's place.
  auto other = std::make_shared<UIView>(CGRectMake(0, 0, 100, 20));
  // The new view keeps its own size of 100 by 20 and just moves to y 60 inside the header.
  screen->setPullBottomView(other);
  EXPECT_EQ(other->frame(), CGRectMake(0, 60, 100, 20));
  EXPECT_EQ(other->superview(), screen->refreshHeaderView().get());
}

// The channel strips on a list: made 0 s after the view loads, then shown, hidden, refilled,
// emptied and re-laid after rotation.
TEST_F(PullRefreshTableViewControllerTest, TheSectionStripLaysOutTheListsTable) {
  // Set before show(), because the strip is built from the sections during it.
  screen->sections = Array{"全部", "精华", "图片"};
  show();
  auto strip = screen->sectionScrollView();
  ASSERT_TRUE(strip);
  // The strip is 40 high and 5 in from either side. Hiding it shifts it up by its own height, and
  // the table gives up those 40 points only while the strip is shown.
  const CGRect shown = CGRectMake(5, 0, size.width - 10, 40);
  const CGRect hidden = CGRectMake(5, -40, size.width - 10, 40);
  const CGRect below = CGRectMake(0, 40, size.width, size.height - 40);
  const CGRect full = CGRectMake(0, 0, size.width, size.height);
  EXPECT_EQ(strip->frame(), shown);
  EXPECT_EQ(table().frame(), below);

  // Flips the strip between shown and hidden. The frames hold their final values right after the
  // call, while the 0.3 s animation still runs; the clock step lets it end before the next change.
  screen->revertSection(nullptr);
  EXPECT_EQ(strip->frame(), hidden);
  EXPECT_EQ(table().frame(), full);
  clock.advance(0.3);

  screen->sections = Array{"全部", "精华"};
  // A refill with at least two names reuses the strip, which is why the pointer taken at the start
  // still shows the new frames further down.
  screen->loadSection();
  EXPECT_FALSE(screen->sectionShow()) << "a refill keeps the strip hidden";
  EXPECT_EQ(table().frame(), full);

  screen->revertSection(nullptr);
  EXPECT_EQ(strip->frame(), shown);
  EXPECT_EQ(table().frame(), below);
  clock.advance(0.3);

  // Observed from creation: a burst of rotations (the window turns the screen's view) re-lays
  // once, 0.35 s after the last.
  auto app = UIApplication::sharedApplication();
  // The orientation is set before the notification goes out, so each turn is recorded with its own
  // angle, 90 and then -90. After the loop the clock is 0.4 s past the first turn but 0.2 s past
  // the second. A strip still in its old frame shows that the second turn restarted the 0.35 s
  // wait.
  for (auto turn :
       {UIInterfaceOrientation::LandscapeLeft, UIInterfaceOrientation::LandscapeRight}) {
    app->setStatusBarOrientation(turn);
    NotificationCenter::defaultCenter().post(UIDeviceOrientationDidChangeNotification);
    clock.advance(0.2);
  }
  EXPECT_EQ(screen->rotations, (std::vector<double>{90, -90}));
  const CGSize turned = screen->view()->bounds().size;
  ASSERT_NE(turned.width, size.width);
  EXPECT_EQ(strip->frame(), shown);
  // Brings the time since the last turn to 0.36 s, just past the wait, and the strip and table
  // take the turned view's size.
  clock.advance(0.16);
  EXPECT_EQ(strip->frame(), CGRectMake(5, 0, turned.width - 10, 40));
  EXPECT_EQ(table().frame(), CGRectMake(0, 40, turned.width, turned.height - 40));

  // An empty array removes the strip altogether, unlike hiding, which keeps it above the view.
  screen->sections = Array{};
  screen->loadSection();
  EXPECT_FALSE(screen->sectionScrollView());
  EXPECT_EQ(table().frame(), CGRectMake(0, 0, turned.width, turned.height))
      << "the table takes the whole view";

  // Destroyed, the screen hears no more rotations.
  screen.reset();
  window.reset();
  NotificationCenter::defaultCenter().post(UIDeviceOrientationDidChangeNotification);
  clock.advance(1);
}

TEST_F(PullRefreshTableViewControllerTest, OneSectionMakesNoStrip) {
  // A single name counts like none: no strip is made and the table keeps the full view from the
  // start.
  screen->sections = Array{"全部"};
  show();
  EXPECT_FALSE(screen->sectionScrollView());
  EXPECT_EQ(table().frame(), CGRectMake(0, 0, size.width, size.height));
}

TEST_F(PullRefreshTableViewControllerTest, AnUnloadedViewLoadsAgainWithTheSameHeader) {
  EXPECT_TRUE(screen->isAddDeviceOrientationObservers()) << "from creation";
  // Loads the view without a window, which is the condition for the memory warning below to drop
  // it.
  screen->view();
  // A copy of the pointer keeps the header alive across the unload, so the later comparison is
  // with the header from before it.
  const UIViewPtr header = screen->refreshHeaderView();
  ASSERT_TRUE(header);

  screen->didReceiveMemoryWarning();  // not in a window: the view goes
  EXPECT_FALSE(screen->isViewLoaded());
  EXPECT_FALSE(screen->tableView());
  // The orientation observers go with the view and return with the next load, so unloading and
  // loading must stay paired or a rotation would be missed or heard twice.
  EXPECT_FALSE(screen->isAddDeviceOrientationObservers());

  screen->view();
  ASSERT_TRUE(screen->tableView());
  EXPECT_EQ(screen->refreshHeaderView(), header);
  EXPECT_EQ(header->superview(), screen->tableView().get()) << "moved into the new table";
  EXPECT_TRUE(screen->isAddDeviceOrientationObservers());
}

TEST_F(PullRefreshTableViewControllerTest, TheLoadMoreRowColoursByTheTheme) {
  auto cell = Utility::loadNib<MoreCell>("MoreCell");
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->textLabel());
  ASSERT_TRUE(cell->activeView());
  EXPECT_EQ(cell->backgroundColor(), UIColor::clearColor());
  auto settings = Settings::defaultSetting();

  // The colours are chosen at the call from the theme in force: by day a mid grey text with the
  // grey spinner, by night a darker 50/255 text with the white spinner. Stopping gives the text
  // the theme's front colour again.
  cell->startLoad();
  EXPECT_EQ(cell->textLabel()->textColor(), UIColor::colorWithWhite(0.5, 1));
  EXPECT_EQ(cell->activeView()->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::Gray);
  EXPECT_TRUE(cell->activeView()->isAnimating());
  cell->stopLoad();
  EXPECT_EQ(cell->textLabel()->textColor(), settings->frontColor());
  EXPECT_FALSE(cell->activeView()->isAnimating());

  settings->setNight(true);
  cell->startLoad();
  EXPECT_EQ(cell->textLabel()->textColor(), UIColor::colorWithWhite(50.0 / 255, 1));
  EXPECT_EQ(cell->activeView()->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::White);
  // This call, not the theme change, replaces the clear background the cell was loaded with.
  cell->updateBackground();
  EXPECT_EQ(cell->textLabel()->textColor(), settings->frontGrayColor());
  EXPECT_EQ(cell->backgroundColor(), settings->backgroundColor2());
}

}  // namespace
}  // namespace qimu
