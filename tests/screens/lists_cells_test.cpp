// The list rows: a thread's texts and its read state, two threads side by side, a board with
// its favourite mark, the picture carousel's pages and pictures, and the notched strip.
#include <gtest/gtest.h>

#include "engine/app/settings.h"
#include "engine/store/history.h"
#include "lists_test_support.h"
#include "platform/graphics/ca_shape_layer.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/touch_injector.h"
#include "screens/lists/double_item_cell.h"
#include "screens/lists/item_cell.h"
#include "screens/lists/pic_item_cell.h"
#include "screens/lists/segment_view.h"
#include "screens/lists/topic_cell.h"
#include "common/app/utility.h"

namespace qimu::lists_test {
namespace {

class ListCellsTest : public ListScreenTest {
 protected:
  // Every item gets the same title, author and address; a test that needs two different threads
  // has to change urlString itself.
  static BBSItemPtr thread(OptString otherDes, OptString postDate, OptString updateDate,
                           uint64_t replies) {
    auto item = BBSItem::create();
    item->title = "标题";
    item->author = "作者";
    item->urlString = threadURL("标题");
    item->otherDes = std::move(otherDes);
    item->postDateString = std::move(postDate);
    item->updateDateString = std::move(updateDate);
    item->setMReplyNumber(replies);
    return item;
  }
};

// The date label takes the description, else the post date, else the update date. The reply label
// takes the count when it is known, and 0 counts as known; otherwise it takes a date that the
// other label leaves unshown, or stays empty.
TEST_F(ListCellsTest, AThreadRowShowsItsDateAndReplyCountByTheRules) {
  constexpr uint64_t unknown = kBBSItemUnknownReplyNumber;
  struct Case {
    OptString otherDes, postDate, updateDate;
    uint64_t replies;
    OptString date, reply;
  } cases[] = {
      {"描述", "12-01", "12-02", 5, "描述", "5回复"},
      {std::nullopt, "12-01", "12-02", 0, "12-01", "0回复"},
      // No count: a date the date label does not show already.
      {std::nullopt, "12-01", "12-02", unknown, "12-01", "12-02"},
      {"描述", "12-01", std::nullopt, unknown, "描述", "12-01"},
      {std::nullopt, std::nullopt, "12-02", unknown, "12-02", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, unknown, std::nullopt, std::nullopt},
  };
  // Each case gets a cell of its own, so a failure cannot come from the case before it.
  for (const Case& c : cases) {
    auto cell = Utility::loadNib<ItemCell>("ItemCell");
    ASSERT_TRUE(cell);
    // What the cell showed for the row it drew before.
    cell->dateLabel()->setText(std::string("之前"));
    // Both labels start with a stale text, so the cases that expect nullopt prove that setItem
    // clears a label and does not merely skip it.
    cell->replyLabel()->setText(std::string("之前"));
    cell->setItem(thread(c.otherDes, c.postDate, c.updateDate, c.replies));
    EXPECT_EQ(cell->dateLabel()->text(), c.date);
    EXPECT_EQ(cell->replyLabel()->text(), c.reply);
    EXPECT_EQ(cell->titleLabel()->text(), "标题");
    EXPECT_EQ(cell->writterLabel()->text(), "作者");
  }
  // A reused row: a favourite without dates after a history row with them shows no date.
  auto cell = Utility::loadNib<ItemCell>("ItemCell");
  cell->setItem(thread(std::nullopt, "12-01", "12-02", unknown));
  ASSERT_EQ(cell->dateLabel()->text(), "12-01");
  cell->setItem(thread(std::nullopt, std::nullopt, std::nullopt, unknown));
  EXPECT_EQ(cell->dateLabel()->text(), std::nullopt);
  EXPECT_EQ(cell->replyLabel()->text(), std::nullopt);
  // This item fills all four labels, so the null item that follows has something to clear in each
  // of them.
  cell->setItem(thread("描述", std::nullopt, std::nullopt, 1));
  cell->setItem(nullptr);
  for (const auto& label : {cell->titleLabel(), cell->writterLabel(), cell->dateLabel(), cell->replyLabel()}) {
    EXPECT_EQ(label->text(), std::nullopt);
  }
}

TEST_F(ListCellsTest, AThreadInTheHistoryHasARegularTitleAndAnotherABoldOne) {
  auto read = thread(std::nullopt, "12-01", std::nullopt, 1);
  // The thread has to be in the history before setItem, because the title's font is checked right
  // after the cell takes the item.
  History::defaultHistory()->addHistory(read);
  auto cell = Utility::loadNib<ItemCell>("ItemCell");
  cell->setItem(read);
  EXPECT_FALSE(cell->titleLabel()->font().bold);
  auto unread = thread(std::nullopt, "12-01", std::nullopt, 1);
  // Without an address of its own this thread would share the one that was just added to the
  // history.
  unread->urlString = threadURL("未读");
  cell->setItem(unread);
  EXPECT_TRUE(cell->titleLabel()->font().bold);
  // The cell is switched to the read font directly: the thread is not added to the history here
  // and setItem is not called again.
  cell->setReaded();
  EXPECT_EQ(cell->titleLabel()->font(), Settings::defaultSetting()->readedTextFont());
}

// Keeps the tapped items in order, so a test can check both which thread was reported and that a
// tap reported nothing.
class TapRecorder : public DoubleItemCellDelegate {
 public:
  void onDoubleItemClick(const BBSItemPtr& item, DoubleItemCell&) override { tapped.push_back(item); }
  std::vector<BBSItemPtr> tapped;
};

TEST_F(ListCellsTest, ATwoColumnRowWithOneThreadLeavesItsRightHalfEmptyAndDeaf) {
  auto cell = Utility::loadNib<DoubleItemCell>("DoubleItemCell");
  ASSERT_TRUE(cell);
  auto recorder = std::make_shared<TapRecorder>();
  cell->setDoubleItemDelegate(recorder);
  auto left = thread(std::nullopt, std::nullopt, std::nullopt, 7);
  cell->setLeftItem(left);
  cell->setRightItem(nullptr);
  // This cell puts a space between count and word, unlike ItemCell's "5回复".
  EXPECT_EQ(cell->leftInfo()->text(), "7 回复");
  // An empty half holds an empty string here, whereas ItemCell's labels become nullopt.
  EXPECT_EQ(cell->rightTitle()->text(), "");

  auto window = std::make_shared<UIWindow>();
  window->makeKeyAndVisible();
  // The row covers x 0 to 320 and y 100 to 170 of the window and splits at x 160. So the tap at
  // (240, 130) falls in the right half and the one at (80, 130) in the left.
  cell->setFrame(CGRectMake(0, 100, 320, 70));
  window->addSubview(cell);
  TouchInjector::tap(window.get(), CGPointMake(240, 130));
  settle();
  // Checked before the left tap, so that a wrongly reported right tap could not be mistaken for
  // it.
  EXPECT_TRUE(recorder->tapped.empty());
  TouchInjector::tap(window.get(), CGPointMake(80, 130));
  settle();
  ASSERT_EQ(recorder->tapped.size(), 1u);
  EXPECT_EQ(recorder->tapped[0], left);
  EXPECT_TRUE(cell->b1()->isHidden());

  // A right thread whose description and date are missing shows its count, unless it is 0;
  // a reused row shows nothing of the thread it held before, in either case.
  auto right = thread(std::nullopt, std::nullopt, std::nullopt, 0);
  // The old text is planted so that the empty result for a count of 0 shows that the label was
  // cleared.
  cell->rightInfo()->setText(std::string("之前"));
  cell->setRightItem(right);
  EXPECT_EQ(cell->rightInfo()->text(), "");
  cell->setRightItem(thread(std::nullopt, std::nullopt, std::nullopt, 3));
  EXPECT_EQ(cell->rightInfo()->text(), "3 回复");
  // The thread before this had a count on show, "3 回复", so the null item must wipe a real text.
  cell->setRightItem(nullptr);
  EXPECT_EQ(cell->rightTitle()->text(), "");
  EXPECT_EQ(cell->rightInfo()->text(), "");
  cell->removeFromSuperview();
}

TEST_F(ListCellsTest, ATwoColumnRowDrawsItsMiddleLine) {
  auto cell = Utility::loadNib<DoubleItemCell>("DoubleItemCell");
  // An odd width makes the rounding visible: half of 321 is 160.5, and the line is expected at the
  // whole point 160.
  cell->setFrame(CGRectMake(0, 0, 321, 70));
  cell->setNeedsDisplay();
  // The line is a view of its own; it is sized and drawn by hand because the cell is in no window
  // that would lay it out.
  cell->line()->setFrame(cell->bounds());
  cell->line()->displayIfNeeded();
  auto drawing = lastDrawing(*cell->line());
  ASSERT_TRUE(drawing);
  auto strokes = drawing->operationsOfKind(DrawingOperationKind::StrokePath);
  ASSERT_FALSE(strokes.empty());
  const auto& elements = strokes.back().path.elements();
  ASSERT_GE(elements.size(), 2u);
  // The last two path elements are the line's two ends. It runs from y 2 to y 66 in a row 70 high,
  // leaving 2 points free above and 4 below.
  EXPECT_EQ(elements[elements.size() - 2].points[0], CGPointMake(160, 2));
  EXPECT_EQ(elements.back().points[0], CGPointMake(160, 66));
}

TEST_F(ListCellsTest, ABoardRowShowsItsMarkInTheThemeAndTheBankRowIndentsItsLine) {
  // The first flag chooses between the favor and unfavor picture, the second adds the "_nt"
  // ending; all four combinations are covered.
  EXPECT_EQ(TopicCell::markImageName(true, false), "topic_btn_favor.png");
  EXPECT_EQ(TopicCell::markImageName(false, false), "topic_btn_unfavor.png");
  EXPECT_EQ(TopicCell::markImageName(true, true), "topic_btn_favor_nt.png");
  EXPECT_EQ(TopicCell::markImageName(false, true), "topic_btn_unfavor_nt.png");

  auto cell = Utility::loadNib<BankCell>("BankCell");
  ASSERT_TRUE(cell);
  auto board = BBSTopic::initWithValue(std::string("版"), std::string("http://x/"), std::string("3"), true);
  board->desc = "说明";
  cell->setItem(board);
  EXPECT_EQ(cell->titleLabel()->text(), "版");
  EXPECT_EQ(cell->topicDes()->text(), "说明");
  ASSERT_TRUE(cell->indicatorView()->image());
  cell->setFrame(CGRectMake(0, 0, 320, 44));
  // The line lies on the row's lower edge, y 44, starts 42 points in and stops 20 short of the
  // right edge, at 300.
  EXPECT_EQ(cell->startPoint(), CGPointMake(42, 44));
  EXPECT_EQ(cell->endPoint(), CGPointMake(300, 44));
  board->favor = false;
  cell->updatIndicator(true);
  // Looked at without settling, while the animation is still attached to the layer.
  EXPECT_FALSE(cell->indicatorView()->layer()->animationKeys().empty());
}

TEST_F(ListCellsTest, TheCarouselTilesItsPagesAndHoldsAtMostThreePictures) {
  auto cell = Utility::loadNib<PicItemCell>("PicItemCell");
  ASSERT_TRUE(cell);
  cell->initCell();
  PicItemCell::PicItems items;
  // Each item starts with an image, so a missing one later on means that the carousel released it.
  for (int i = 0; i < 6; ++i) {
    auto item = BBSPicItem::create();
    item->title = "图" + std::to_string(i);
    item->setPhotoImage(UIImage::emptyImage());
    items.push_back(item);
  }
  cell->setBbsItemArray(items);
  cell->updateCell();
  UIScrollView& scroll = *cell->pagingScrollView();
  EXPECT_EQ(scroll.contentSize().width, 6 * 320.0);
  // The caption counts from 1, while page indexes count from 0.
  EXPECT_EQ(cell->titleLabel()->text(), "［1/6］图0");

  ASSERT_EQ(cell->visiblePages().size(), 1u);
  // Held on to so that, after the jump, the page object can be compared by identity.
  const std::shared_ptr<PicPanel> firstPage = cell->visiblePages()[0];
  scroll.setContentOffset(CGPointMake(3 * 320, 0));
  // Called directly, so the check does not depend on who the scroll view's delegate is. The offset
  // 960 divided by the page width 320 gives page 3.
  cell->scrollViewDidScroll(scroll);
  EXPECT_EQ(cell->currentPageIndex(), 3);
  EXPECT_EQ(cell->pageControl()->currentPage(), 3);
  EXPECT_EQ(cell->titleLabel()->text(), "［4/6］图3");
  for (int i = 0; i < 6; ++i) {
    // The current page and its neighbours keep their images, here 2, 3 and 4; those of 0, 1 and 5
    // are released.
    EXPECT_EQ(items[static_cast<size_t>(i)]->image().has_value(), i >= 2 && i <= 4) << i;
  }
  ASSERT_EQ(cell->visiblePages().size(), 1u);
  EXPECT_EQ(cell->visiblePages()[0]->index(), 3);
  EXPECT_EQ(cell->visiblePages()[0], firstPage) << "the page out of view is used again";

  // An offset beyond the last page keeps the last page.
  scroll.setContentOffset(CGPointMake(7 * 320, 0));
  cell->scrollViewDidScroll(scroll);
  // 2240 / 320 would be page 7; with six pictures the index is held at 5.
  EXPECT_EQ(cell->currentPageIndex(), 5);
}

TEST_F(ListCellsTest, ACarouselOfOnePictureNeverReleasesIt) {
  auto cell = Utility::loadNib<PicItemCell>("PicItemCell");
  cell->initCell();
  auto item = BBSPicItem::create();
  item->setPhotoImage(UIImage::emptyImage());
  cell->setBbsItemArray({item});
  cell->updateCell();
  cell->scrollViewDidScroll(*cell->pagingScrollView());
  // Viewing the page again after a scroll runs the release step once more; a lone picture has no
  // neighbours and must still keep its image.
  cell->didStartViewingPageAtIndex(0);
  EXPECT_TRUE(item->image());
  ASSERT_EQ(cell->visiblePages().size(), 1u);
  EXPECT_TRUE(cell->visiblePages()[0]->popped());
}

TEST_F(ListCellsTest, TheStripsNotchSitsUnderTheFocusedItem) {
  auto strip = std::make_shared<SegmentView>(CGRectMake(0, 0, 300, 40));
  strip->focusOn(100);
  // Focusing a second time must replace the first shape; if it added another, the count below
  // would be 2.
  strip->focusOn(150);
  int shapes = 0;
  std::shared_ptr<CAShapeLayer> shape;
  for (const auto& sublayer : strip->layer()->sublayers()) {
    if (auto found = std::dynamic_pointer_cast<CAShapeLayer>(sublayer)) {
      ++shapes;
      shape = found;
    }
  }
  ASSERT_EQ(shapes, 1);
  // The shape has to be the first sublayer, so that it is drawn beneath the others and does not
  // cover them.
  EXPECT_EQ(strip->layer()->sublayers().front(), shape);
  std::vector<CGPoint> points;
  for (const CGPathElement& element : shape->path()->elements()) {
    // A closing element carries no point of its own, so points[0] is not read for it.
    if (element.type != CGPathElementType::CloseSubpath) points.push_back(element.points[0]);
  }
  // The outline goes down the left side, along the bottom and up the right. For focus 150 the
  // notch reaches 6 points to each side, 144 to 156, and its tip is 5 above the bottom edge, at
  // 35.
  EXPECT_EQ(points, (std::vector<CGPoint>{{0, 0}, {0, 40}, {144, 40}, {150, 35}, {156, 40}, {300, 40}, {300, 0}}));
  EXPECT_EQ(shape->fillRule(), kCAFillRuleEvenOdd);
}

}  // namespace
}  // namespace qimu::lists_test
