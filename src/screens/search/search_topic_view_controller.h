#pragma once
// SearchTopicViewController: a topic list with the forum's search in its table header. The
// search bar's scopes are SPScope objects (kept in the Caches file "scopes" with their last
// text and results); the search display's results table lists the current scope's results,
// page after page, with a load-more row while the scope has a next page.
//
// When searches start: the keyboard's search key searches the current scope again even for
// the text it shows (forced); a scope change searches after 0.3 s when the bar holds text
// (nothing when that scope already shows results for the text), or, with an empty bar, puts
// that scope's last text into the bar and shows its stored results without a request. Typing
// starts nothing. Everything of the topic list stays as it is; the table callbacks serve the
// results table and pass every call for the screen's own table to the topic list.
//
// Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_search_bar.h"
#include "platform/ui/ui_search_display_controller.h"
#include "screens/lists/topic_view_controller.h"
#include "screens/search/sp_scope.h"

namespace qimu {

class SearchTopicViewController : public TopicViewController,
                                  public UISearchBarDelegate,
                                  public UISearchDisplayDelegate {
 public:
  static constexpr char kPlaceholder[] = "站内搜索";
  static constexpr char kSearchFailed[] = "搜索失败";
  // The one row of the results when the engine answered a search with no result.
  static constexpr char kNothingFound[] = "没有找到相关帖子";
  static constexpr char kCancelTitle[] = "取消";
  static constexpr double kSearchDelay = 0.3;
  static constexpr double kAddSearchBarDelay = 0.1;
  static constexpr double kResultRowHeight = 70;

  SearchTopicViewController() = default;
  explicit SearchTopicViewController(std::string nibName)
      : TopicViewController(std::move(nibName)) {}
  ~SearchTopicViewController() override;
  std::string className() const override { return "SearchTopicViewController"; }

  // ---- Scopes ----
  virtual std::string scopesKey() { return "scopes"; }
  // Reads the scopes file; a readable, non-empty list becomes the scopes.
  virtual void loadCacheScopes();
  // Writes the scopes (with their texts and results) to the scopes file.
  void saveCacheScopes();
  const std::vector<SPScopePtr>& scopes() const { return scopes_; }
  // The old scopes are cleared; each new one is tied to this screen.
  void setScopes(std::vector<SPScopePtr> scopes);
  // The scope at the bar's selected index (a negative index counts as 0); null without a
  // search display, without scopes or past the end.
  SPScopePtr currentScope();
  int currentScopeIndex() const { return currentScopeIndex_; }
  // Nothing with exactly one scope; else the titles of the scopes that have one.
  std::optional<std::vector<std::string>> scopeButtonTitles();

  // ---- Hooks ----
  virtual std::string searchParserClass() { return "BBSSearchParser"; }
  virtual std::string searchCellClass() { return itemCellClass(); }
  virtual std::shared_ptr<HttpRequest> searchRequest(const URL& url) {
    (void)url;
    return nullptr;
  }
  virtual void customConfigSearchRequest(HttpRequest& request, Dictionary& requestHead) {
    customConfig(request, requestHead);
  }
  std::shared_ptr<HttpRequest> searchConfig(SPScope& scope, HttpRequest* request, const URL& url,
                                            Dictionary* requestHead);
  void searchState(SPScope& scope, HttpRequest* request, int state,
                   const std::optional<SPScope::ResultList>& result, float progress,
                   const std::optional<Error>& error);

  // ---- Searching ----
  // The bar's text without line breaks and tabs, trimmed.
  std::string searchText();
  // YES when a search of the current scope runs or started for the text.
  bool startSearchMessage(const std::string& text, bool force);
  void performSearch(bool force);
  void startForcePerformSearch();
  void startPerformSearch() { performSearch(false); }
  // startPerformSearch after 0.3 s, cancelling one already asked for.
  void delayPerformSearch();
  void stopPerformSearch();
  // NO without a next page, YES while a request runs, else the next page's start.
  bool getSearchNextPage();

  // ---- Results ----
  const SPScope::ResultList* searchResults();
  long resultDataSourceNumberOfRows();
  BBSItemPtr resultObjectAtIndex(long index);
  bool resultHaveNextPage();
  // Whether the current scope's last search was answered, without an error, with no result
  // (its results then show one row that says so).
  bool resultFoundNothing();
  void searchResoultReloadData();

  void hideKeyboard();
  void pushKeyboard();

  // ---- Appearance ----
  virtual void configureSearchBar(UISearchBar& searchBar);
  virtual void configureSearchBarTextField(UITextField& field);
  virtual void configureSearchBarCancelButton(UIButton& button);
  virtual void configureSearchBarScopeButtons(UISearchBar& searchBar) { (void)searchBar; }
  void setSearchBarBackgroundColor(const UIColor& color);
  void setSearchBarBackgroundImage(const std::optional<UIImage>& image);
  void reConfigSearchBarSubUI();
  void updateBackground() override;
  std::optional<UIColor> statusBarBackgroundColor() const override;

  // ---- Search bar ----
  bool searchBarShouldBeginEditing(UISearchBar& searchBar) override;
  void searchBarSearchButtonClicked(UISearchBar& searchBar) override;
  void searchBarCancelButtonClicked(UISearchBar& searchBar) override { (void)searchBar; }
  using UISearchBarDelegate::searchBar;

  // ---- Search display ----
  void searchDisplayControllerWillBeginSearch(UISearchDisplayController& controller) override;
  void searchDisplayControllerDidBeginSearch(UISearchDisplayController& controller) override;
  void searchDisplayControllerWillEndSearch(UISearchDisplayController& controller) override;
  void searchDisplayControllerDidEndSearch(UISearchDisplayController& controller) override;
  void searchDisplayControllerDidShowSearchResultsTableView(UISearchDisplayController& controller,
                                                            UITableView& tableView) override;
  void searchDisplayControllerWillUnloadSearchResultsTableView(
      UISearchDisplayController& controller, UITableView& tableView) override;
  bool searchDisplayControllerShouldReloadTableForSearchString(
      UISearchDisplayController& controller, const std::string& searchString) override;
  bool searchDisplayControllerShouldReloadTableForSearchScope(UISearchDisplayController& controller,
                                                              long searchOption) override;

  // ---- Tables ----
  long numberOfSectionsInTableView(UITableView& tableView) override;
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                         const NSIndexPath& indexPath) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(UITableView& tableView,
                                                          long section) override;
  UIViewPtr tableViewViewForHeaderInSection(UITableView& tableView, long section) override;

  // ---- Life cycle ----
  void loadView() override;
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;
  // Puts the bar into the table header with its scopes.
  void addSerchBar();

  // ---- Fields ----
  const std::shared_ptr<UISearchBar>& mSearchBar() const { return mSearchBar_; }
  const std::shared_ptr<UISearchDisplayController>& mSearchDisplayController() const {
    return mSearchDisplayController_;
  }
  bool addSearchResultViewHeight() const { return addSearchResultViewHeight_; }
  bool bsetResultTable() const { return bsetResultTable_; }
  const CGRect& resultTableViewFrame() const { return resultTableViewFrame_; }

 protected:
  std::shared_ptr<SearchTopicViewController> searchSelf();
  // Whether the table is the search display's results table.
  bool isResultsTable(const UITableView& tableView) const;

 private:
  std::vector<SPScopePtr> scopes_;
  // The scope whose last search found nothing.
  std::weak_ptr<SPScope> foundNothing_;
  int currentScopeIndex_ = 0;
  std::shared_ptr<UISearchBar> mSearchBar_;
  std::shared_ptr<UISearchDisplayController> mSearchDisplayController_;
  bool addSearchResultViewHeight_ = false;
  bool bsetResultTable_ = false;
  CGRect resultTableViewFrame_{};
};

}  // namespace qimu
