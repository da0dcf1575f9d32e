// The table view: cells only for the rows on screen and really reused while 1,000 rows scroll
// by; a swipe that deletes a row through the data source's commit; sections with titles,
// views and heights of the delegate's; selection by a finger; row and section updates.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_window.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::UITest;

// Counts its cells' reuse.
class CountingCell : public UITableViewCell {
 public:
  explicit CountingCell(std::string identifier)
      : UITableViewCell(UITableViewCellStyle::Subtitle, std::move(identifier)) {}
  void prepareForReuse() override {
    UITableViewCell::prepareForReuse();
    ++reuses;
  }
  int reuses = 0;
};

// Rows of texts per section; logs the calls that matter.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
 public:
  long numberOfSectionsInTableView(UITableView&) override {
    return static_cast<long>(sections.size());
  }
  long tableViewNumberOfRowsInSection(UITableView&, long section) override {
    return static_cast<long>(sections[static_cast<size_t>(section)].size());
  }
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& table,
                                                    const NSIndexPath& ip) override {
    auto cell = std::dynamic_pointer_cast<CountingCell>(table.dequeueReusableCellWithIdentifier("row"));
    if (!cell) {
      cell = std::make_shared<CountingCell>("row");
      ++created;
    }
    cell->textLabel()->setText(sections[static_cast<size_t>(ip.section())][static_cast<size_t>(ip.row())]);
    return cell;
  }
  std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, long s) override {
    auto it = headerTitles.find(s);
    return it == headerTitles.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool respondsToCommitEditingStyle() const override { return deletes; }
  void tableViewCommitEditingStyle(UITableView& table, UITableViewCellEditingStyle style,
                                   const NSIndexPath& ip) override {
    log.push_back("commit " + std::to_string(static_cast<int>(style)) + " " + ip.description());
    auto& rows = sections[static_cast<size_t>(ip.section())];
    rows.erase(rows.begin() + ip.row());
    table.deleteRowsAtIndexPaths({ip}, UITableViewRowAnimation::Fade);
  }

  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
    auto it = rowHeights.find(ip);
    return it == rowHeights.end() ? std::nullopt : std::optional<double>(it->second);
  }
  std::optional<double> tableViewHeightForHeaderInSection(UITableView&, long s) override {
    auto it = headerHeights.find(s);
    return it == headerHeights.end() ? std::nullopt : std::optional<double>(it->second);
  }
  UIViewPtr tableViewViewForHeaderInSection(UITableView&, long s) override {
    auto it = headerViews.find(s);
    return it == headerViews.end() ? nullptr : it->second;
  }
  std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView&,
                                                               const NSIndexPath& ip) override {
    log.push_back("willSelect " + ip.description());
    if (refuseRow == ip.row()) return std::nullopt;
    return ip;
  }
  void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
    log.push_back("didSelect " + ip.description());
  }
  std::optional<NSIndexPath> tableViewWillDeselectRowAtIndexPath(UITableView&,
                                                                 const NSIndexPath& ip) override {
    log.push_back("willDeselect " + ip.description());
    return ip;
  }
  void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
    log.push_back("didDeselect " + ip.description());
  }
  void tableViewWillBeginEditingRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
    log.push_back("willBeginEditing " + ip.description());
  }
  void tableViewDidEndEditingRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
    log.push_back("didEndEditing " + ip.description());
  }

  static std::vector<std::string> numbered(int count, const std::string& prefix = "row ") {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) rows.push_back(prefix + std::to_string(i));
    return rows;
  }

  std::vector<std::vector<std::string>> sections;
  std::map<long, std::string> headerTitles;
  std::map<NSIndexPath, double> rowHeights;
  std::map<long, double> headerHeights;
  std::map<long, UIViewPtr> headerViews;
  std::vector<std::string> log;
  int created = 0;
  bool deletes = true;
  long refuseRow = -1;
};

NSIndexPath path(long row, long section = 0) { return NSIndexPath::indexPathForRow(row, section); }

std::string text(const UITableViewCellPtr& cell) {
  return cell ? cell->textLabel()->text().value_or("") : "<none>";
}

class TableViewTest : public UITest {
 protected:
  void attach(UITableViewStyle style = UITableViewStyle::Plain) {
    table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480), style);
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    table->layoutIfNeeded();
  }

  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<UITableView> table;
};

TEST_F(TableViewTest, ScrollingAThousandRowsMakesCellsOnlyForTheRowsOnScreen) {
  rows->sections = {Rows::numbered(1000)};
  attach();
  EXPECT_EQ(table->contentSize(), (CGSize{320, 1000 * 44}));
  // 480 / 44: rows 0 to 10 on screen.
  EXPECT_EQ(table->visibleCells().size(), 11u);
  EXPECT_EQ(rows->created, 11);

  int reuses = 0;
  size_t mostOnScreen = 0;
  for (double y = 0; y <= table->maximumContentOffset().y; y += 7) {
    table->setContentOffset({0, y});
    const auto visible = table->indexPathsForVisibleRows();
    mostOnScreen = std::max(mostOnScreen, visible.size());
    // Exactly the rows the offset shows, each with its own text.
    ASSERT_EQ(visible.front().row(), static_cast<long>(y / 44));
    ASSERT_EQ(text(table->cellForRowAtIndexPath(visible.back())),
              "row " + std::to_string(visible.back().row()));
  }
  for (const auto& cell : table->visibleCells()) {
    reuses += std::static_pointer_cast<CountingCell>(cell)->reuses;
  }
  EXPECT_EQ(mostOnScreen, 12u);
  EXPECT_LE(rows->created, 12 + 1);  // what fits on screen, plus one
  EXPECT_GT(reuses, 0);
  EXPECT_EQ(text(table->cellForRowAtIndexPath(path(999))), "row 999");
  EXPECT_EQ(table->cellForRowAtIndexPath(path(0)), nullptr);  // off screen: no cell

  // A cell on screen knows its row, and a point its row.
  const auto last = table->cellForRowAtIndexPath(path(995));
  ASSERT_TRUE(last);
  EXPECT_EQ(table->indexPathForCell(last.get()), path(995));
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 995 * 44 + 43.5}), path(995));
  EXPECT_EQ(last->frame(), CGRectMake(0, 995 * 44, 320, 44));

  // Back to the top, animated, on the clock.
  table->scrollToRowAtIndexPath(path(0), UITableViewScrollPosition::Top, true);
  clock.advance(0.31);
  EXPECT_EQ(table->contentOffset().y, 0);
  EXPECT_EQ(text(table->visibleCells().front()), "row 0");
  EXPECT_LE(rows->created, 13);
}

TEST_F(TableViewTest, ASwipeShowsTheDeleteButtonAndItsTapCommitsTheDeletion) {
  rows->sections = {Rows::numbered(20)};
  attach();

  // A data source that cannot commit gets no delete button.
  rows->deletes = false;
  EXPECT_FALSE(table->swipeToDeleteRowAtIndexPath(path(2)));
  rows->deletes = true;

  ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(path(2)));
  const auto swiped = table->cellForRowAtIndexPath(path(2));
  ASSERT_TRUE(swiped->showingDeleteConfirmation());
  EXPECT_EQ(swiped->deleteConfirmationButton()->frame(),
            CGRectMake(320 - UITableViewCell::kDeleteButtonWidth, 0,
                       UITableViewCell::kDeleteButtonWidth, 44));
  EXPECT_EQ(swiped->contentView()->frame().origin.x, -UITableViewCell::kDeleteButtonWidth);

  swiped->deleteConfirmationButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(rows->log, (std::vector<std::string>{"willBeginEditing [0, 2]", "commit 1 [0, 2]",
                                                  "didEndEditing [0, 2]"}));
  // The rows below moved up and kept their cells; the deleted row's cell fades out.
  EXPECT_EQ(table->numberOfRowsInSection(0), 19);
  EXPECT_EQ(text(table->cellForRowAtIndexPath(path(2))), "row 3");
  EXPECT_EQ(table->cellForRowAtIndexPath(path(2))->frame().origin.y, 2 * 44);
  EXPECT_EQ(swiped->superview(), table.get());
  EXPECT_EQ(swiped->alpha(), 0);
  EXPECT_EQ(table->indexPathForCell(swiped.get()), std::nullopt);
  clock.advance(UITableView::kRowAnimationDuration);
  EXPECT_EQ(swiped->superview(), nullptr);

  // A tap elsewhere while a delete button shows only hides it.
  rows->log.clear();
  ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(path(5)));
  table->selectRowByUser(path(7));
  EXPECT_EQ(rows->log, (std::vector<std::string>{"willBeginEditing [0, 5]", "didEndEditing [0, 5]"}));
  EXPECT_FALSE(table->cellForRowAtIndexPath(path(5))->showingDeleteConfirmation());

  // New data: reloadData asks again and drops the selection.
  table->selectRowAtIndexPath(path(1), false, UITableViewScrollPosition::None);
  rows->sections = {Rows::numbered(3, "new ")};
  table->reloadData();
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  EXPECT_EQ(table->visibleCells().size(), 3u);
  EXPECT_EQ(text(table->visibleCells()[2]), "new 2");
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
  EXPECT_EQ(table->contentSize().height, 3 * 44);
}

TEST_F(TableViewTest, SectionsPlaceTheirHeadersRowsAndFootersByTheirHeights) {
  rows->sections = {Rows::numbered(3), Rows::numbered(2), {}, Rows::numbered(1)};
  rows->headerTitles = {{0, "A"}, {1, "B"}};
  rows->headerHeights = {{1, 30}};
  rows->rowHeights = {{path(1, 0), 80}, {path(0, 3), 10}};
  auto banner = std::make_shared<UIView>(CGRectMake(0, 0, 320, 5));
  rows->headerViews = {{3, banner}};

  struct Case {
    UITableViewStyle style;
    // Header rect tops and heights, row tops, in order.
    std::vector<std::pair<double, double>> headers;
    std::vector<double> rowTops;
    double height;
  };
  // Plain: a title header is 22, an untitled section has none, a view takes 22.
  // Grouped: a title header is at least 38, an untitled section keeps 10; footers 10.
  const Case cases[] = {
      {UITableViewStyle::Plain,
       {{0, 22}, {22 + 168, 30}, {22 + 168 + 30 + 88, 0}, {308, 22}},
       {22, 66, 146, 220, 264, 330},
       340},
      {UITableViewStyle::Grouped,
       {{0, 38}, {38 + 168 + 10, 30}, {216 + 30 + 88 + 10, 10}, {344 + 10 + 10, 10}},
       {38, 82, 162, 246, 290, 374},
       394},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    if (table) table->removeFromSuperview();
    attach(c.style);
    for (long s = 0; s < 4; ++s) {
      const CGRect header = table->rectForHeaderInSection(s);
      EXPECT_EQ(header.origin.y, c.headers[static_cast<size_t>(s)].first) << s;
      EXPECT_EQ(header.size.height, c.headers[static_cast<size_t>(s)].second) << s;
    }
    const std::vector<NSIndexPath> all = {path(0), path(1), path(2), path(0, 1), path(1, 1), path(0, 3)};
    for (size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(table->rectForRowAtIndexPath(all[i]).origin.y, c.rowTops[i]) << i;
      EXPECT_EQ(table->indexPathForRowAtPoint({5, c.rowTops[i] + 1}), all[i]);
    }
    EXPECT_EQ(table->contentSize().height, c.height);
    // A header is no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 1}), std::nullopt);
    EXPECT_EQ(table->numberOfRowsInSection(2), 0);
  }

  // The plain table's headers on screen: titles in header views, the delegate's own view.
  table->removeFromSuperview();
  attach(UITableViewStyle::Plain);
  auto first = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(table->headerViewForSection(0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->textLabel()->text(), "A");
  EXPECT_EQ(table->headerViewForSection(3), banner);
  EXPECT_EQ(banner->frame(), CGRectMake(0, 308, 320, 22));

  // Scrolled into its second row, section 0's header stays pinned to the top; further down
  // the end of its rows pushes it up.
  table->setFrame(CGRectMake(0, 0, 320, 100));
  table->setContentOffset({0, 70});
  EXPECT_EQ(table->headerViewForSection(0)->frame().origin.y, 70);
  table->setContentOffset({0, 180});
  EXPECT_EQ(table->headerViewForSection(0)->frame().origin.y, 22 + 168 - 22);
  // Scrolling to a row keeps it clear of its pinned header.
  table->scrollToRowAtIndexPath(path(1, 1), UITableViewScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 264 - 30);
}

TEST_F(TableViewTest, AFingerSelectsRowsAndAnimatedDeselectionFadesOnTheClock) {
  rows->sections = {Rows::numbered(10)};
  attach();
  window->makeKeyAndVisible();

  const auto cell1 = table->cellForRowAtIndexPath(path(1));
  testing::tapView(*cell1);
  EXPECT_TRUE(cell1->isSelected());
  EXPECT_FALSE(cell1->isHighlighted());
  EXPECT_EQ(table->indexPathForSelectedRow(), path(1));
  const auto background = cell1->selectedBackgroundView();
  EXPECT_EQ(background->superview(), cell1.get());

  const auto cell3 = table->cellForRowAtIndexPath(path(3));
  testing::tapView(*cell3);
  EXPECT_EQ(rows->log, (std::vector<std::string>{"willSelect [0, 1]", "didSelect [0, 1]",
                                                  "willSelect [0, 3]", "willDeselect [0, 1]",
                                                  "didDeselect [0, 1]", "didSelect [0, 3]"}));
  EXPECT_FALSE(cell1->isSelected());

  // The delegate may refuse; a finger that slides off the row selects nothing.
  rows->log.clear();
  rows->refuseRow = 4;
  testing::tapView(*table->cellForRowAtIndexPath(path(4)));
  testing::touchView(*table->cellForRowAtIndexPath(path(5)), {{10, 10}, {10, 100}});
  EXPECT_EQ(rows->log, (std::vector<std::string>{"willSelect [0, 4]"}));
  EXPECT_EQ(table->indexPathForSelectedRow(), path(3));

  // Deselected with animation: unselected at once, its background fades out on the clock.
  table->deselectRowAtIndexPath(path(3), true);
  EXPECT_FALSE(cell3->isSelected());
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
  const auto fading = cell3->selectedBackgroundView();
  EXPECT_EQ(fading->superview(), cell3.get());
  EXPECT_EQ(fading->layer()->animationKeys(), (std::vector<std::string>{"opacity"}));
  clock.advance(UITableViewCell::kSelectionFadeDuration - 0.01);
  EXPECT_EQ(fading->superview(), cell3.get());
  clock.advance(0.01);
  EXPECT_EQ(fading->superview(), nullptr);
  EXPECT_EQ(fading->alpha(), 1);
}

TEST_F(TableViewTest, UpdatesKeepTheOtherRowsCellsAndACountThatDisagreesReloads) {
  rows->sections = {Rows::numbered(5), Rows::numbered(2, "b ")};
  attach();
  const auto keep = table->cellForRowAtIndexPath(path(4));
  table->selectRowAtIndexPath(path(3), false, UITableViewScrollPosition::None);

  // Row 0 out, two rows in at the top, a new section in front, row 1 reloaded.
  rows->sections = {{"new section"}, {"x", "y", "row 1*", "row 2", "row 3", "row 4"}, Rows::numbered(2, "b ")};
  table->beginUpdates();
  table->deleteRowsAtIndexPaths({path(0, 0)}, UITableViewRowAnimation::None);
  table->insertRowsAtIndexPaths({path(0, 1), path(1, 1)}, UITableViewRowAnimation::None);
  table->reloadRowsAtIndexPaths({path(1, 0)}, UITableViewRowAnimation::None);
  table->insertSections({0}, UITableViewRowAnimation::None);
  table->endUpdates();
  EXPECT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(table->cellForRowAtIndexPath(path(5, 1)), keep);
  EXPECT_EQ(text(table->cellForRowAtIndexPath(path(2, 1))), "row 1*");
  EXPECT_EQ(table->indexPathForSelectedRow(), path(4, 1));
  EXPECT_TRUE(table->cellForRowAtIndexPath(path(4, 1))->isSelected());

  // An animated insertion fades the new row in.
  rows->sections[2].push_back("b 2");
  table->insertRowsAtIndexPaths({path(2, 2)}, UITableViewRowAnimation::Fade);
  const auto added = table->cellForRowAtIndexPath(path(2, 2));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->layer()->animationKeys(), (std::vector<std::string>{"opacity"}));

  // Counts that do not agree with the changes: logged, and everything is read again.
  rows->sections = {{"only"}};
  table->deleteRowsAtIndexPaths({path(0, 2)}, UITableViewRowAnimation::None);
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(text(table->visibleCells().front()), "only");
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

  // Section deletion.
  rows->sections = {{"a"}, {"b"}, {"c"}};
  table->reloadData();
  rows->sections = {{"a"}, {"c"}};
  table->deleteSections({1}, UITableViewRowAnimation::None);
  EXPECT_EQ(text(table->cellForRowAtIndexPath(path(0, 1))), "c");
  EXPECT_EQ(table->visibleCells().size(), 2u);
}

// A cell sized before its subviews are added (as an interface file builds one) keeps them
// where they were put, and a width change afterwards stretches a flexible one with the cell.
TEST_F(TableViewTest, TheContentViewFollowsItsCellsWidth) {
  auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "menu");
  cell->setFrame(CGRectMake(0, 0, 190, 36));
  EXPECT_EQ(cell->contentView()->frame().size.width, 190);
  auto label = std::make_shared<UILabel>(CGRectMake(12, 0, 170, 36));
  label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->contentView()->addSubview(label);
  cell->layoutIfNeeded();
  EXPECT_EQ(label->frame().size.width, 170) << "laid out against the width it was given";

  cell->setFrame(CGRectMake(0, 0, 375, 36));
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->contentView()->frame().size.width, 375);
  EXPECT_EQ(label->frame().size.width, 355);
}

}  // namespace
}  // namespace qimu
