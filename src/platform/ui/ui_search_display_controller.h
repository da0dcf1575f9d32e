#pragma once
// A search display controller: searching with a search bar over a screen (its contents
// controller), with the results in a table of its own.
//
// It becomes active when the bar begins editing (or by setActive): the bar shows its cancel
// button and the contents below the bar are dimmed (a tap on the dimming ends the search).
// While the bar holds text the results table is shown over the contents, below the bar; each
// change of the text or scope reloads it unless the delegate answers no. The cancel button
// (or setActive(false)) ends the search: the text is cleared, the keyboard goes, the results
// table and the dimming are taken away.
//
// The delegate hears will/did begin and will/did end around each change of the active
// state (the did-calls after kAnimationDuration on the clock when animated), the results
// table's load and its showing and hiding. The results table's data source and delegate are
// the searchResults ones. Main thread.
#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/ui/ui_search_bar.h"
#include "platform/ui/ui_table_view.h"

namespace qimu {

class UISearchDisplayController;
class UIViewController;

// Held weakly. Every call is optional.
class UISearchDisplayDelegate {
 public:
  virtual ~UISearchDisplayDelegate() = default;
  virtual void searchDisplayControllerWillBeginSearch(UISearchDisplayController& controller) {
    (void)controller;
  }
  virtual void searchDisplayControllerDidBeginSearch(UISearchDisplayController& controller) {
    (void)controller;
  }
  virtual void searchDisplayControllerWillEndSearch(UISearchDisplayController& controller) {
    (void)controller;
  }
  virtual void searchDisplayControllerDidEndSearch(UISearchDisplayController& controller) {
    (void)controller;
  }
  // `searchDisplayController:didLoadSearchResultsTableView:` and the others of the table.
  virtual void searchDisplayControllerDidLoadSearchResultsTableView(
      UISearchDisplayController& controller, UITableView& tableView) {
    (void)controller;
    (void)tableView;
  }
  virtual void searchDisplayControllerWillUnloadSearchResultsTableView(
      UISearchDisplayController& controller, UITableView& tableView) {
    (void)controller;
    (void)tableView;
  }
  virtual void searchDisplayControllerWillShowSearchResultsTableView(
      UISearchDisplayController& controller, UITableView& tableView) {
    (void)controller;
    (void)tableView;
  }
  virtual void searchDisplayControllerDidShowSearchResultsTableView(
      UISearchDisplayController& controller, UITableView& tableView) {
    (void)controller;
    (void)tableView;
  }
  virtual void searchDisplayControllerWillHideSearchResultsTableView(
      UISearchDisplayController& controller, UITableView& tableView) {
    (void)controller;
    (void)tableView;
  }
  virtual void searchDisplayControllerDidHideSearchResultsTableView(
      UISearchDisplayController& controller, UITableView& tableView) {
    (void)controller;
    (void)tableView;
  }
  // `searchDisplayController:shouldReloadTableForSearchString:`.
  virtual bool searchDisplayControllerShouldReloadTableForSearchString(
      UISearchDisplayController& controller, const std::string& searchString) {
    (void)controller;
    (void)searchString;
    return true;
  }
  // `searchDisplayController:shouldReloadTableForSearchScope:`.
  virtual bool searchDisplayControllerShouldReloadTableForSearchScope(
      UISearchDisplayController& controller, long searchOption) {
    (void)controller;
    (void)searchOption;
    return true;
  }
};

class UISearchDisplayController : public Object {
 public:
  static constexpr double kAnimationDuration = 0.25;
  // The dimming over the contents while the bar is empty.
  static constexpr double kDimmingAlpha = 0.4;

  // `initWithSearchBar:contentsController:`. The contents controller owns this controller
  // (it is not retained).
  UISearchDisplayController(std::shared_ptr<UISearchBar> searchBar,
                            UIViewController* contentsController);
  ~UISearchDisplayController() override;
  UISearchDisplayController(const UISearchDisplayController&) = delete;
  UISearchDisplayController& operator=(const UISearchDisplayController&) = delete;

  std::string className() const override { return "UISearchDisplayController"; }

  const std::shared_ptr<UISearchBar>& searchBar() const { return searchBar_; }
  UIViewController* searchContentsController() const { return contents_; }

  std::shared_ptr<UISearchDisplayDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UISearchDisplayDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<UITableViewDataSource> searchResultsDataSource() const {
    return resultsDataSource_.lock();
  }
  void setSearchResultsDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
  std::shared_ptr<UITableViewDelegate> searchResultsDelegate() const {
    return resultsDelegate_.lock();
  }
  void setSearchResultsDelegate(std::weak_ptr<UITableViewDelegate> delegate);

  bool displaysSearchBarInNavigationBar() const { return inNavigationBar_; }
  void setDisplaysSearchBarInNavigationBar(bool displays) { inNavigationBar_ = displays; }

  bool isActive() const { return active_; }
  void setActive(bool active, bool animated);

  // The results table, made on first use (the delegate hears it loaded).
  const std::shared_ptr<UITableView>& searchResultsTableView();
  // Whether the results table is on screen now.
  bool isShowingSearchResultsTableView() const { return showingResults_; }
  // The view dimming the contents while active with an empty bar; null otherwise.
  const UIViewPtr& dimmingView() const { return dimming_; }
  // Lets the results table go when it is not on screen (a memory warning); the delegate
  // hears it first. It is made again on next use.
  void unloadSearchResultsTableView();

 private:
  class BarListener;
  class DimmingView;

  void barTextDidChange(const std::string& text);
  void barScopeDidChange(long scope);
  void showResults();
  void hideResults();
  void showDimming();
  void hideDimming();
  // Where the results table and the dimming go (the contents view, or its superview when
  // the contents view is a scroll view, so that they do not scroll with it), and their
  // frame there: the contents' area below the bar.
  UIView* overlayContainer() const;
  CGRect overlayFrame() const;

  std::shared_ptr<UISearchBar> searchBar_;
  UIViewController* contents_;
  std::shared_ptr<BarListener> listener_;
  std::weak_ptr<UISearchDisplayDelegate> delegate_;
  std::weak_ptr<UITableViewDataSource> resultsDataSource_;
  std::weak_ptr<UITableViewDelegate> resultsDelegate_;
  std::shared_ptr<UITableView> resultsTable_;
  UIViewPtr dimming_;
  bool inNavigationBar_ = false;
  bool active_ = false;
  bool showingResults_ = false;
};

}  // namespace qimu
