#pragma once
// SearchViewController: the framework's stand-alone search screen. A search bar over a table
// of result items, one request at a time, page after page (a load-more row while the last
// page links a next one), with an optional channel strip as the navigation title. The request
// itself is a subclass's: startSearchMessage starts it for the text and answers whether it
// started; the base starts nothing and answers NO, so the screen never waits for a search
// that does not exist. SearchCategoryViewController is its subclass with the same cells.
//
// The cancel button doubles as a search button: while the bar holds text it reads "搜索".
// A search for the text already shown (ignoring case) starts nothing unless the scope
// changed or it is forced. The theme follows the settings' "night" and "brightness".
//
// Interface file "SearchViewController" (a search bar over a table). Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/parse/bbs_search_parser.h"
#include "kit/download_view_controller.h"
#include "kit/list_channel_strips.h"
#include "platform/ui/ui_search_bar.h"
#include "platform/ui/ui_table_view.h"

namespace qimu {

class UINavigationController;

class SearchViewController : public DownloadViewController,
                             public ListChannelStrips,
                             public UISearchBarDelegate,
                             public UITableViewDataSource,
                             public UITableViewDelegate {
 public:
  static constexpr char kInterfaceFile[] = "SearchViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr char kSearchTitle[] = "搜索";
  static constexpr char kCancelTitle[] = "取消";
  static constexpr double kSearchDelay = 0.3;
  static constexpr double kBrightnessDelay = 0.1;
  static constexpr double kRowHeight = 70;

  SearchViewController() = default;
  explicit SearchViewController(std::string nibName) : DownloadViewController(std::move(nibName)) {}
  ~SearchViewController() override;
  std::string className() const override { return "SearchViewController"; }

  // ---- Hooks ----
  // Starts the request for the text; whether it started. The base starts nothing: NO.
  virtual bool startSearchMessage(const std::string& text);
  virtual std::optional<std::string> searchBaseURL() { return std::nullopt; }
  virtual std::optional<std::vector<std::string>> scopeButtonTitles() { return std::nullopt; }
  virtual std::string parserClass() { return "BBSSearchParser"; }
  virtual std::string cellClass() { return "ItemCell"; }
  // Each page's results before they are added.
  virtual void configResult(std::vector<BBSItemPtr>& results) { (void)results; }
  // The parser's error text.
  virtual void SearchResultError(const OptString& error) { (void)error; }
  // A page that gave no parser.
  virtual void SearchResultParserError() {}
  virtual void refreshPresendItemCell(UITableViewCell& cell) { (void)cell; }
  virtual bool replaceCancelTitle() { return true; }
  virtual bool needAddImagBackButton() { return false; }
  bool isSetRequestAcceptEncodingSDCH() override { return true; }
  bool requestReadsPage() override { return true; }
  void didSelecteChannel(ChannelView& channelView, long index) override {
    (void)channelView;
    (void)index;
  }
  CGSize popPreferredContentSize() const override { return {320, 660}; }

  // ---- Searching ----
  // The screen's title, else "搜索".
  std::optional<std::string> navTitleViewText();
  void Back(const ObjectPtr& sender);
  std::string searchText();
  // With searchScopeIsChanged as the force flag.
  void startPerformSearch();
  void startForcePerformSearch() { startPerformSearch(true); }
  void startPerformSearch(bool force);
  // startPerformSearch after 0.3 s, cancelling one already asked for.
  void scheduleSearch();
  // The bar's button enabled again, loading ended, the overlay hidden.
  void stopPerformSearch();
  // The last page's address again.
  void refreshSearch();
  void parseNext();
  void loadMoreMessage(const ObjectPtr& sender);
  bool moreMessage() const;
  std::optional<URL> nextPageUrl() const;
  void hideKeyboard();
  void pushKeyboard();
  long selectedScopeButtonIndex();
  std::shared_ptr<BBSSearchParser> searchParserFromRequest(HttpRequest* request);
  void SearchResultRequest(HttpRequest& request);
  // A page's handling without the request checks.
  void customSearchData(HttpRequest& request);
  void didCancelSearch();

  // ---- Opening a result ----
  bool willPresendThreadWithItem(const BBSItemPtr& item);
  UIViewControllerPtr getThreadViewController();
  std::string ThreadViewControllerClass();
  UINavigationController* getNavigationController();

  // ---- Requests ----
  void requestFinished(HttpRequest& request) override;
  void requestFailed(HttpRequest& request) override;

  // ---- Appearance ----
  void updateBackground();
  void updateFromBrightness();
  void updateSearchBarScopes();
  virtual void configureSearchBar(UISearchBar& searchBar);
  virtual void configureSearchBarTextField(UITextField& field);
  virtual void configureSearchBarCancelButton(UIButton& button);
  void handleSearchBarCancelButton(UISearchBar& searchBar);
  void reConfigSearchBarSubUI();
  // Titles the bar's cancel button "搜索" while the bar holds text, else "取消".
  void retitleCancelButton();
  void SetSearchBarButton(bool enabled);
  void setSearchButton(UIButton& button);
  std::string cancelTitle();

  // ---- Search bar ----
  bool searchBarShouldBeginEditing(UISearchBar& searchBar) override;
  void searchBarTextDidBeginEditing(UISearchBar& searchBar) override;
  void searchBarTextDidEndEditing(UISearchBar& searchBar) override;
  void searchBar(UISearchBar& searchBar, const std::string& searchText) override;
  void searchBarSearchButtonClicked(UISearchBar& searchBar) override;
  void searchBarCancelButtonClicked(UISearchBar& searchBar) override;
  void searchBar(UISearchBar& searchBar, long selectedScope) override;
  void searchBarSelectedScopeButtonIndexDidChange(long selectedScope);
  using UISearchBarDelegate::searchBar;

  // ---- Table ----
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  virtual UITableViewCellPtr tableViewContentCellForRowAtIndexPath(UITableView& tableView,
                                                                   const NSIndexPath& indexPath);
  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                         const NSIndexPath& indexPath) override;
  std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView& tableView,
                                                               const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;
  void didSelectRowAtIndexPath(const NSIndexPath& indexPath, const BBSItemPtr& item);

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void did_viewWillAppear();
  void viewDidUnload() override;

  // ---- Channel strips ----
  UIView* channelStripsView() override { return view().get(); }
  UIView* channelStripsTableView() override { return mTableView_.get(); }
  std::weak_ptr<ListChannelStrips> channelStripsSelf() override;

  // ---- Fields ----
  const std::shared_ptr<UISearchBar>& mSearchBar() const { return mSearchBar_; }
  void setMSearchBar(std::shared_ptr<UISearchBar> bar) { mSearchBar_ = std::move(bar); }
  const std::shared_ptr<UITableView>& mTableView() const { return mTableView_; }
  void setMTableView(std::shared_ptr<UITableView> table) { mTableView_ = std::move(table); }
  const std::vector<BBSItemPtr>& filteredListContent() const { return filteredListContent_; }
  const std::optional<std::string>& mSearchMSG() const { return mSearchMSG_; }
  bool isLoading() const { return isLoading_; }
  bool loadingMore() const { return loadingMore_; }
  bool isNextPage() const { return isNextPage_; }
  const std::shared_ptr<BBSLink>& linkInfo() const { return linkInfo_; }
  const std::optional<std::string>& mCurrentPageURL() const { return mCurrentPageURL_; }
  bool searchScopeIsChanged() const { return searchScopeIsChanged_; }

 protected:
  std::shared_ptr<SearchViewController> searchViewSelf();
  // Outlets from the interface file (the first search bar and table of the view).
  void findOutlets();
  void releaseRequestLater(HttpRequest& request);

 private:
  std::shared_ptr<UISearchBar> mSearchBar_;
  std::shared_ptr<UITableView> mTableView_;
  std::vector<BBSItemPtr> filteredListContent_;
  std::optional<std::string> mSearchMSG_;
  bool isLoading_ = false;
  bool loadingMore_ = false;
  bool isNextPage_ = false;
  std::shared_ptr<BBSLink> linkInfo_;
  std::optional<std::string> mCurrentPageURL_;
  bool searchScopeIsChanged_ = false;
  bool searchTextIsChanged_ = false;
};

// The same screen with its own result cell (the same cell as the base).
class SearchCategoryViewController : public SearchViewController {
 public:
  using SearchViewController::SearchViewController;
  std::string className() const override { return "SearchCategoryViewController"; }
  UITableViewCellPtr tableViewContentCellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
};

}  // namespace qimu
