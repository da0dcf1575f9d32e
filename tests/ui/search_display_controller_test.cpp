// The search display controller over a table screen: activated by the bar's editing, the
// results table shown for text and reloaded as the delegate allows, a scope change, and the
// cancel button ending the search; the delegate's calls in order on the clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui_search_display_controller.h"
#include "platform/ui/ui_table_view_controller.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::UITest;

const std::vector<std::string> kWords = {"apple", "banana", "blueberry", "cherry"};

// The screen: every word in its own table, the bar as the table's header, the words that
// begin with the bar's text in the results table.
class WordsController : public UITableViewController, public UISearchDisplayDelegate {
 public:
  std::string className() const override { return "WordsController"; }

  void viewDidLoad() override {
    bar = std::make_shared<UISearchBar>();
    bar->setScopeButtonTitles({"all", "b"});
    tableView()->setTableHeaderView(bar);
    search = std::make_shared<UISearchDisplayController>(bar, this);
    auto self = std::static_pointer_cast<WordsController>(shared_from_this());
    search->setDelegate(std::static_pointer_cast<UISearchDisplayDelegate>(self));
    search->setSearchResultsDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    search->setSearchResultsDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  }

  std::vector<std::string> wordsFor(UITableView& table) const {
    if (search->isActive() && &table == search->searchResultsTableView().get()) return results;
    return kWords;
  }
  long tableViewNumberOfRowsInSection(UITableView& table, long) override {
    return static_cast<long>(wordsFor(table).size());
  }
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& table,
                                                    const NSIndexPath& ip) override {
    auto cell = table.dequeueReusableCellWithIdentifier("word");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "word");
    cell->textLabel()->setText(wordsFor(table)[static_cast<size_t>(ip.row())]);
    return cell;
  }

  void searchDisplayControllerWillBeginSearch(UISearchDisplayController&) override {
    log.push_back("willBegin");
  }
  void searchDisplayControllerDidBeginSearch(UISearchDisplayController&) override {
    log.push_back("didBegin");
  }
  void searchDisplayControllerWillEndSearch(UISearchDisplayController&) override {
    log.push_back("willEnd");
  }
  void searchDisplayControllerDidEndSearch(UISearchDisplayController&) override {
    log.push_back("didEnd");
  }
  void searchDisplayControllerDidLoadSearchResultsTableView(UISearchDisplayController&,
                                                            UITableView&) override {
    log.push_back("didLoadTable");
  }
  void searchDisplayControllerDidShowSearchResultsTableView(UISearchDisplayController&,
                                                            UITableView&) override {
    log.push_back("didShowTable");
  }
  void searchDisplayControllerDidHideSearchResultsTableView(UISearchDisplayController&,
                                                            UITableView&) override {
    log.push_back("didHideTable");
  }
  bool searchDisplayControllerShouldReloadTableForSearchString(UISearchDisplayController&,
                                                               const std::string& text) override {
    log.push_back("shouldReload \"" + text + "\"");
    results.clear();
    for (const auto& w : kWords) {
      if (w.rfind(text, 0) == 0) results.push_back(w);
    }
    return !holdResults;
  }
  bool searchDisplayControllerShouldReloadTableForSearchScope(UISearchDisplayController&,
                                                              long scope) override {
    log.push_back("shouldReloadScope " + std::to_string(scope));
    return true;
  }

  std::shared_ptr<UISearchBar> bar;
  std::shared_ptr<UISearchDisplayController> search;
  std::vector<std::string> results;
  std::vector<std::string> log;
  bool holdResults = false;
};

std::vector<std::string> texts(UITableView& table) {
  std::vector<std::string> out;
  for (const auto& cell : table.visibleCells()) out.push_back(cell->textLabel()->text().value_or(""));
  return out;
}

class SearchDisplayControllerTest : public UITest {};

TEST_F(SearchDisplayControllerTest, EditingTheBarShowsResultsAndCancelEndsTheSearch) {
  auto screen = std::make_shared<WordsController>();
  auto window = showWindow(screen);
  auto table = screen->tableView();
  ASSERT_EQ(texts(*table).size(), 4u);
  auto& bar = *screen->bar;
  auto& search = *screen->search;

  // Editing begins: the search is active, the contents below the bar are dimmed.
  ASSERT_TRUE(bar.becomeFirstResponder());
  EXPECT_TRUE(search.isActive());
  EXPECT_TRUE(bar.showsCancelButton());
  ASSERT_TRUE(search.dimmingView());
  UIView* over = search.dimmingView()->superview();
  ASSERT_EQ(over, table->superview());  // not in the table: it does not scroll away
  EXPECT_EQ(search.dimmingView()->frame().origin.y,
            CGRectGetMaxY(bar.convertRectToView(bar.bounds(), over)));
  EXPECT_FALSE(search.isShowingSearchResultsTableView());
  EXPECT_EQ(screen->log, (std::vector<std::string>{"willBegin"}));
  clock.advance(UISearchDisplayController::kAnimationDuration);
  EXPECT_EQ(screen->log.back(), "didBegin");

  // Typing shows the results table with the results for the text, below the bar.
  screen->log.clear();
  bar.searchField()->insertText("b");
  EXPECT_EQ(screen->log, (std::vector<std::string>{"shouldReload \"b\"", "didLoadTable",
                                                    "didShowTable"}));
  auto results = search.searchResultsTableView();
  EXPECT_TRUE(search.isShowingSearchResultsTableView());
  EXPECT_EQ(search.dimmingView(), nullptr);
  EXPECT_EQ(results->superview(), over);
  EXPECT_EQ(results->frame().origin.y, CGRectGetMaxY(bar.convertRectToView(bar.bounds(), over)));
  EXPECT_EQ(texts(*results), (std::vector<std::string>{"banana", "blueberry"}));
  bar.searchField()->insertText("l");
  EXPECT_EQ(texts(*results), (std::vector<std::string>{"blueberry"}));

  // A delegate that answers no keeps the table as it is.
  screen->holdResults = true;
  bar.searchField()->deleteBackward();
  EXPECT_EQ(texts(*results), (std::vector<std::string>{"blueberry"}));
  screen->holdResults = false;

  // A scope change asks the delegate and reloads.
  screen->log.clear();
  bar.setShowsScopeBar(true);
  bar.layoutIfNeeded();
  bar.scopeBar()->setSelectedSegmentIndex(1);
  bar.scopeBar()->sendActionsForControlEvents(UIControlEventValueChanged);
  EXPECT_EQ(screen->log, (std::vector<std::string>{"shouldReloadScope 1"}));
  EXPECT_EQ(texts(*results), (std::vector<std::string>{"banana", "blueberry"}));

  // The cancel button ends it: text cleared, keyboard gone, the results table taken away.
  screen->log.clear();
  bar.cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_FALSE(search.isActive());
  EXPECT_EQ(bar.text(), "");
  EXPECT_FALSE(bar.isFirstResponder());
  EXPECT_FALSE(bar.showsCancelButton());
  EXPECT_EQ(results->superview(), nullptr);
  EXPECT_EQ(screen->log, (std::vector<std::string>{"willEnd", "didHideTable"}));
  clock.advance(UISearchDisplayController::kAnimationDuration);
  EXPECT_EQ(screen->log.back(), "didEnd");

  // Started again and ended by a tap on the dimming.
  screen->log.clear();
  search.setActive(true, false);
  EXPECT_TRUE(bar.isFirstResponder());
  ASSERT_TRUE(search.dimmingView());
  testing::tapView(*search.dimmingView());
  EXPECT_FALSE(search.isActive());
  clock.advance(UISearchDisplayController::kAnimationDuration);
  EXPECT_EQ(screen->log, (std::vector<std::string>{"willBegin", "didBegin", "willEnd", "didEnd"}));
}

}  // namespace
}  // namespace qimu
