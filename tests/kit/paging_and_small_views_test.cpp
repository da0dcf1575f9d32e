// The dot page control, the recycling paging view, the tool-bar background, the scroll view
// that passes taps on, and the upright scaled copy of a picture.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "kit/kw_custom_scroll_view.h"
#include "kit/nl_page_control.h"
#include "kit/tool_bar_view.h"
#include "kit/touch_scroll_view.h"
#include "kit/uiimage_ex_option.h"
#include "platform/foundation/app_home.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_view_controller.h"
#include "ui/ui_test_support.h"

namespace qimu {
namespace {

class PagingAndSmallViewsTest : public ::testing::Test {
 protected:
  // The window is made key and visible here because the touch tests inject points in the window
  // and need the views under root to be found there.
  void SetUp() override {
    installViewDrawing();
    root = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }

  ScopedTestHome home;
  ScopedManualClock clock;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
};

TEST_F(PagingAndSmallViewsTest, DotsAreCentredOnAnEightPointPitch) {
  auto control = std::make_shared<NLPageControl>(CGRectMake(0, 0, 100, 20));
  control->setNumberOfPages(3);
  // Each page takes 8 points, so three pages are 24 wide and start at (100 - 24) / 2 = 38; the row
  // is 8 high and starts at (20 - 8) / 2 = 6. Dot i is a 6 point square at x = 38 + 8 * i.
  EXPECT_EQ(control->rectForNumberOfPages(0), CGRectMake(38, 6, 6, 6));
  EXPECT_EQ(control->rectForNumberOfPages(1), CGRectMake(46, 6, 6, 6));
  EXPECT_EQ(control->rectForNumberOfPages(2), CGRectMake(54, 6, 6, 6));
  // Valid indexes run from 0 to 2 here; one past the end and a negative index both give the zero
  // rectangle.
  EXPECT_EQ(control->rectForNumberOfPages(3), CGRectZero);
  EXPECT_EQ(control->rectForNumberOfPages(-1), CGRectZero);
  EXPECT_EQ(control->RectForPointList(), CGRectMake(38, 6, 24, 8));

  auto drawnDots = [&] {
    // Marked dirty first, because displayIfNeeded would otherwise skip the drawing and the
    // previous one would be read. Each dot is one filled path, whose bounding box gives its place.
    control->setNeedsDisplay();
    control->displayIfNeeded();
    std::vector<std::pair<CGRect, UIColor>> dots;
    if (auto drawing = lastDrawing(*control)) {
      for (const auto& op : drawing->operationsOfKind(DrawingOperationKind::FillPath)) {
        dots.emplace_back(op.path.boundingBox(), op.state.fillColor);
      }
    }
    return dots;
  };
  control->setCurrentPage(1);
  // Both dots share one green and differ only in opacity: 1 for the current page, 0.2 for the
  // others.
  const UIColor current(1 / 255.0, 190 / 255.0, 78 / 255.0, 1);
  const UIColor other(1 / 255.0, 190 / 255.0, 78 / 255.0, 0.2);
  auto dots = drawnDots();
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[0], std::make_pair(CGRectMake(38, 6, 6, 6), other));
  EXPECT_EQ(dots[1].second, current);
  EXPECT_EQ(dots[2].second, other);

  control->setNumberOfPages(0);
  EXPECT_TRUE(drawnDots().empty());
  control->setNumberOfPages(1);
  control->setHidesForSinglePage(true);
  EXPECT_EQ(drawnDots().size(), 1u) << "one page draws its dot whatever hidesForSinglePage says";

  // A control built without a frame starts with no pages and no dot colour of its own.
  NLPageControl fromFile;
  EXPECT_EQ(fromFile.numberOfPages(), 0);
  EXPECT_FALSE(fromFile.roundColor().has_value());
}

TEST_F(PagingAndSmallViewsTest, ATapMovesOnePageTowardsItsSide) {
  auto control = std::make_shared<NLPageControl>(CGRectMake(0, 100, 100, 20));
  control->setNumberOfPages(3);
  // The last page's dot covers x from 54 to 60, so the taps below are judged against that span
  // until the page changes.
  control->setCurrentPage(2);
  root->view()->addSubview(control);
  int changes = 0;
  control->addTarget(TargetAction([&](const ObjectPtr&) { ++changes; }),
                     UIControlEventValueChanged);
  struct Case {
    const char* what;
    double x;
    long page;
  };
  // The cases run in order on one control, each starting from the page the last one left. A tap at
  // 80 would go to page 3 but stays at the last page, 57 hits the dot and moves nothing, 20 goes
  // back to page 1, and 90 returns to page 2.
  const Case cases[] = {
      {"right of the last page's dot", 80, 2},
      {"on the current dot", 57, 2},
      {"left of it", 20, 1},
      {"right of it", 90, 2},
  };
  int sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TouchInjector::tap(CGPoint{c.x, 110});
    TouchInjector::runUntilIdle();
    EXPECT_EQ(control->currentPage(), c.page);
    // The first two taps leave the page as it was and still send the event, so a listener must not
    // take it as proof of a new page.
    EXPECT_EQ(changes, ++sent) << "every tap ending inside sends value changed";
  }
}

// A data source of `count` pages that counts what it is asked.
class PageSource : public KWScrollViewDelegate {
 public:
  std::optional<unsigned long> pageCountsAtKWScrollView(KWCustomScrollView&) override {
    return count;
  }
  // Counts pages built from scratch. Comparing it with the pages shown tells how many were reused.
  std::shared_ptr<KWScrollPageView> pageViewForKWScrollView(KWCustomScrollView&) override {
    ++made;
    return std::make_shared<KWScrollPageView>();
  }
  void KWScrollViewWillShowPage(KWCustomScrollView&, KWScrollPageView& page,
                                unsigned long index) override {
    // Records each filling, reused pages included, so a refresh can be told from a move.
    filled.push_back(index);
    (void)page;
  }
  void KWScrollViewDidShowPageForIndex(KWCustomScrollView&, unsigned long index) override {
    shown.push_back(index);
  }
  unsigned long count = 5;
  int made = 0;
  std::vector<unsigned long> filled;
  std::vector<unsigned long> shown;
};

std::vector<long> pagesInSight(const KWCustomScrollView& view) {
  std::vector<long> indexes;
  for (const auto& page : view.visiblePages()) indexes.push_back(page->index());
  // Sorted so that the tests check which pages are in sight and not the order in which the view
  // keeps them.
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

TEST_F(PagingAndSmallViewsTest, PagesLeavingTheSightAreReusedForThoseEnteringIt) {
  auto view = std::make_shared<KWCustomScrollView>(CGRectMake(0, 0, 320, 200));
  EXPECT_TRUE(view->isPagingEnabled());
  auto source = std::make_shared<PageSource>();
  view->setMDelegate(source);
  view->reloadData();
  EXPECT_EQ(view->mPageCounts(), 5);
  // Five pages of 320 points give a content width of 1600.
  EXPECT_EQ(view->contentSize(), (CGSize{1600, 200}));
  EXPECT_EQ(pagesInSight(*view), (std::vector<long>{0}));

  // Page 0 has to be recycled before page 2 is asked for; in the other order the view would have
  // found no spare page and made a second one.
  view->setContentOffset(CGPoint{640, 0});
  EXPECT_EQ(pagesInSight(*view), (std::vector<long>{2}));
  EXPECT_EQ(view->currentPageIndex(), 2);
  EXPECT_EQ(view->pageDisplayedAtIndex(2)->frame(), CGRectMake(640, 0, 320, 200));
  EXPECT_EQ(source->made, 1) << "page 0 went to the recycled pages and came back as page 2";

  // The view now spans 800 to 1120, which cuts pages 2 (640 to 960) and 3 (960 to 1280). Its
  // centre is at 960, and 960 / 320 = 3, so a centre on the border belongs to the right-hand page.
  view->setContentOffset(CGPoint{800, 0});
  EXPECT_EQ(pagesInSight(*view), (std::vector<long>{2, 3}));
  EXPECT_EQ(view->currentPageIndex(), 3) << "the centre is in page 3";
  EXPECT_EQ(source->made, 2);

  // Pages 2 and 3 both leave the sight: one comes back as page 4 and the other waits without an
  // index or a superview. The number made stays at 2.
  view->setContentOffset(CGPoint{1280, 0});
  EXPECT_EQ(pagesInSight(*view), (std::vector<long>{4}));
  EXPECT_EQ(source->made, 2);
  ASSERT_EQ(view->recycledPages().size(), 1u);
  EXPECT_EQ(view->recycledPages()[0]->index(), KWScrollPageView::kNoIndex);
  EXPECT_EQ(view->recycledPages()[0]->superview(), nullptr);
  // Page 0 is missing from the list: the first reload filled it without reporting it as shown, and
  // the reports came with the scrolling.
  EXPECT_EQ(source->shown, (std::vector<unsigned long>{2, 3, 4}));

  // Every scroll movement tells the current page, also without a change of page.
  view->setContentOffset(CGPoint{1270, 0});
  EXPECT_EQ(source->shown.back(), 4u);
  EXPECT_EQ(source->shown.size(), 4u);

  // The same count again refreshes the pages in sight without moving them.
  source->filled.clear();
  view->reloadData();
  EXPECT_EQ(source->filled, (std::vector<unsigned long>{3, 4}));
  EXPECT_EQ(view->pageDisplayedAtIndex(4)->frame(), CGRectMake(1280, 0, 320, 200));
}

TEST_F(PagingAndSmallViewsTest, WithoutADataSourceThereAreNoPages) {
  auto view = std::make_shared<KWCustomScrollView>(CGRectMake(0, 0, 320, 200));
  view->reloadData();
  EXPECT_EQ(view->mPageCounts(), 0);
  // With no pages the content is as large as the view, and the current page is answered as 0 even
  // after a scroll.
  EXPECT_EQ(view->contentSize(), (CGSize{320, 200}));
  EXPECT_TRUE(view->visiblePages().empty());
  view->setContentOffset(CGPoint{100, 0});
  EXPECT_EQ(view->currentPageIndex(), 0);

  auto source = std::make_shared<PageSource>();
  view->setMDelegate(source);
  // A page index is an offset divided by the width, which has no meaning at width 0, so this case
  // needs an answer of its own: page 0 alone, although the source offers five.
  view->setBounds(CGRectMake(0, 0, 0, 200));
  view->reloadData();
  EXPECT_EQ(pagesInSight(*view), (std::vector<long>{0})) << "a view without width answers page 0";
}

TEST_F(PagingAndSmallViewsTest, TheToolBarFillsWithTheThemeAndDrawsATopHairline) {
  auto bar = std::make_shared<ToolBarView>(CGRectMake(0, 0, 320, 44));
  // The theme is switched before the drawing is forced, and the expected colours are read from the
  // same settings, so both sides of the comparison are those of the night theme.
  Settings::defaultSetting()->setNight(true);
  bar->setNeedsDisplay();
  bar->displayIfNeeded();
  auto drawing = lastDrawing(*bar);
  ASSERT_TRUE(drawing);
  const auto fills = drawing->operationsOfKind(DrawingOperationKind::FillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].state.fillColor, Settings::defaultSetting()->backgroundColor());
  const auto strokes = drawing->operationsOfKind(DrawingOperationKind::StrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].state.strokeColor, Settings::defaultSetting()->navLine());
  // The line runs the full width at y = 0.5; a horizontal line has a bounding box without height.
  EXPECT_EQ(strokes[0].path.boundingBox(), CGRectMake(0, 0.5, 320, 0));
  EXPECT_DOUBLE_EQ(strokes[0].state.lineWidth, 0.5);
  EXPECT_FALSE(strokes[0].state.shouldAntialias);
}

// Counts the touches that reach it from the scroll view inside it.
class TouchCountingView : public UIView {
 public:
  using UIView::UIView;
  // The overrides do not call the base class, so touches are counted here and go no further up the
  // view chain.
  void touchesBegan(const std::vector<UITouchPtr>&, UIEvent*) override { ++began; }
  void touchesEnded(const std::vector<UITouchPtr>&, UIEvent*) override { ++ended; }
  int began = 0;
  int ended = 0;
};

TEST_F(PagingAndSmallViewsTest, ATapOnTheScrollViewReachesTheViewAroundItButADragDoesNot) {
  auto row = std::make_shared<TouchCountingView>(CGRectMake(0, 100, 320, 80));
  // The scroll view covers the whole row, so a tap in the row always hits it first and the row
  // counts a touch only if the scroll view hands it on.
  auto pictures = std::make_shared<TouchScrollView>(CGRectMake(0, 0, 320, 80));
  // The content is three times as wide as the view; without that extra width the drag below would
  // have nothing to scroll.
  pictures->setContentSize(CGSize{960, 80});
  row->addSubview(pictures);
  root->view()->addSubview(row);

  TouchInjector::tap(CGPoint{100, 140});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(row->began, 1);
  EXPECT_EQ(row->ended, 1);

  TouchInjector::drag({CGPoint{300, 140}, CGPoint{100, 140}}, 0.3);
  TouchInjector::runUntilIdle();
  EXPECT_GT(pictures->contentOffset().x, 0) << "the drag scrolls";
  // Only the end of the touch is checked. The count stays at 1, from the tap before, so dragging
  // through the pictures does not act as a tap on the row.
  EXPECT_EQ(row->ended, 1) << "a drag does not reach the row";
}

// A picture of `size` pixels: the left half red, the right half blue.
UIImage halves(CGSize size) {
  // Scale 1 makes points and pixels the same, so the picture has exactly the requested pixel size.
  // Each begin needs its end, or later drawing would land in a context left open.
  UIGraphicsBeginImageContextWithOptions(size, false, 1);
  CGContext* context = UIGraphicsGetCurrentContext();
  context->setFillColor(UIColor(1, 0, 0, 1));
  context->fillRect(CGRectMake(0, 0, size.width / 2, size.height));
  context->setFillColor(UIColor(0, 0, 1, 1));
  context->fillRect(CGRectMake(size.width / 2, 0, size.width / 2, size.height));
  std::optional<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return *image;
}

// The colour of a pixel of a picture ('r', 'b' or '?').
char pixelOf(const UIImage& image, int x, int y) {
  UIGraphicsBeginImageContextWithOptions(CGSize{static_cast<double>(image.width()),
                                                static_cast<double>(image.height())},
                                         false, 1);
  CGContext* context = UIGraphicsGetCurrentContext();
  drawInRect(image, CGRectMake(0, 0, image.width(), image.height()));
  // Read before the context is ended, since the pointer belongs to it. Component 0 is red and 2 is
  // blue; the wide thresholds allow for small changes from scaling, and a blended pixel gives '?'.
  auto pixel = context->pixelAt(x, y);
  UIGraphicsEndImageContext();
  if (pixel[0] > 200 && pixel[2] < 50) return 'r';
  if (pixel[2] > 200 && pixel[0] < 50) return 'b';
  return '?';
}

TEST_F(PagingAndSmallViewsTest, AScaledCopyFitsBothBoundsAndStandsUpright) {
  struct Case {
    CGSize image;
    CGSize box;
    CGSize result;
  };
  // The smaller of the two ratios decides: 400 x 300 in 200 x 200 gives 0.5 and so 200 x 150. In
  // 1000 x 100 the height gives 1/3, and the width of 133.3 comes out as 133 whole pixels.
  const Case cases[] = {
      {{400, 300}, {200, 200}, {200, 150}},
      {{300, 400}, {200, 200}, {150, 200}},
      {{100, 80}, {200, 200}, {100, 80}},   // never enlarged
      {{400, 300}, {1000, 100}, {133, 100}},  // the height bound holds too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.image.width) + " x " + std::to_string(c.image.height));
    UIImage copy = scaledCopyOfSize(halves(c.image), c.box);
    EXPECT_EQ((CGSize{static_cast<double>(copy.width()), static_cast<double>(copy.height())}),
              c.result);
    EXPECT_EQ(copy.imageOrientation(), UIImageOrientation::Up);
  }

  // The copy is 20 x 10, so x = 2 and x = 17 lie well inside the two halves, away from the blended
  // border at 10.
  UIImage upright = scaledCopyOfSize(halves({40, 20}), {20, 20});
  EXPECT_EQ(pixelOf(upright, 2, 5), 'r');
  EXPECT_EQ(pixelOf(upright, 17, 5), 'b');

  // Stored sideways: shown turned a quarter anticlockwise, the stored left half at the bottom.
  UIImage left = halves({400, 300}).withScale(1, UIImageOrientation::Left);
  UIImage turned = scaledCopyOfSize(left, {200, 200});
  EXPECT_EQ(turned.width(), 150);
  EXPECT_EQ(turned.height(), 200);
  EXPECT_EQ(pixelOf(turned, 75, 10), 'b');
  EXPECT_EQ(pixelOf(turned, 75, 190), 'r');

  // This picture already fits its box, so nothing is shrunk, yet the turn still has to be drawn
  // into the copy.
  UIImage down = scaledCopyOfSize(halves({40, 20}).withScale(1, UIImageOrientation::Down), {40, 40});
  EXPECT_EQ(pixelOf(down, 2, 10), 'b') << "turned half round, the red half comes right";

  const UIImage empty = UIImage::emptyImage();
  EXPECT_EQ(scaledCopyOfSize(empty, {100, 100}), empty) << "a picture without pixels stays";
  UIImage same = halves({40, 20});
  // A box without size leaves no ratio to scale by, so the picture comes back as it was.
  EXPECT_EQ(scaledCopyOfSize(same, {0, 0}), same);
}

}  // namespace
}  // namespace qimu
