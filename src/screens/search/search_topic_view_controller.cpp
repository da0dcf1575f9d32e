/*
 * Adds a search to the topic list, with a search bar as the table's header and a second table for
 * the results. The same table methods serve both tables: isResultsTable() sends a call either to
 * the current scope's results or to the base class. A search runs in the scope selected in the
 * bar, and its progress comes back through searchState(), which reloads the results table. Scopes
 * are read from a cache file once the bar and the display controller exist, and saved when a
 * search ends or the screen disappears.
 */
#include "screens/search/search_topic_view_controller.h"

#include <algorithm>

#include "common/app/utility.h"
#include "common/drawing/uicolor_ex.h"
#include "common/text/nsstring_filter.h"
#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "screens/lists/item_cell.h"

namespace qimu {
namespace {

constexpr char kScopeNormalColor[] = "585858FF";
constexpr char kScopeSelectedColor[] = "A54A00FF";
constexpr double kScopeTitleSize = 17;
// Added below the results table when it is laid out for the screen.
constexpr double kResultHeightExtra = 20;

// The scope buttons' title attributes (the platform's text-attribute keys).
Dictionary scopeTitleAttributes(bool selected) {
  Dictionary attributes;
  // This gives "boldSystemFont 17" or "systemFont 17". The cast to int matters, since
  // std::to_string on the double would write 17.000000.
  attributes.set("UITextAttributeFont", Value(std::string(selected ? "boldSystemFont " : "systemFont ") +
                                               std::to_string(static_cast<int>(kScopeTitleSize))));
  // The colour is parsed and written out again as an HTML value; if that yields nothing, the
  // attribute is an empty string.
  attributes.set("UITextAttributeTextColor",
                 Value(htmlHexString(kw_colorWithString(selected ? kScopeSelectedColor : kScopeNormalColor))
                           .value_or("")));
  attributes.set("UITextAttributeTextShadowColor", Value("clear"));
  attributes.set("UITextAttributeTextShadowOffset", Value("{0, 0}"));
  return attributes;
}

// The results' one row when a search found nothing: the words in the theme's colours.
UITableViewCellPtr nothingFoundCell(UITableView& table) {
  constexpr char kIdentifier[] = "NothingFoundCell";
  UITableViewCellPtr cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) {
    cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kIdentifier);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->textLabel()->setText(SearchTopicViewController::kNothingFound);
    cell->textLabel()->setTextAlignment(NSTextAlignment::Center);
  }
  // The words are set only when the cell is made, but the colours are set at each use, so a reused
  // cell follows a change of theme.
  auto settings = Settings::defaultSetting();
  cell->setBackgroundColor(settings->backgroundColor2());
  cell->textLabel()->setTextColor(settings->frontColor());
  return cell;
}

}  // namespace

SearchTopicViewController::~SearchTopicViewController() {
  // Delayed calls are registered under this object's address, so they are cancelled before the
  // address becomes invalid. The bar and the display controller are shared objects that could
  // outlive the screen, so they are also detached from it.
  RunLoop::main().cancelPerforms(this);
  if (mSearchDisplayController_) {
    mSearchDisplayController_->setDelegate(std::weak_ptr<UISearchDisplayDelegate>());
    mSearchDisplayController_->setSearchResultsDelegate(std::weak_ptr<UITableViewDelegate>());
    mSearchDisplayController_->setSearchResultsDataSource(std::weak_ptr<UITableViewDataSource>());
  }
  if (mSearchBar_) mSearchBar_->setDelegate(std::weak_ptr<UISearchBarDelegate>());
  // Scopes are shared too, so their searches are cleared explicitly and not left to end with the
  // list.
  for (const SPScopePtr& scope : scopes_) {
    if (scope) scope->clearSearch();
  }
}

// This works only while a shared_ptr owns the screen, so it must not be called from the
// constructor or the destructor, where shared_from_this() throws.
std::shared_ptr<SearchTopicViewController> SearchTopicViewController::searchSelf() {
  return std::static_pointer_cast<SearchTopicViewController>(shared_from_this());
}

// Tables are compared by address, and one that is not the list's own counts as the results table.
// Until both the display controller and the own table exist the answer is false, and calls go to
// the base class.
bool SearchTopicViewController::isResultsTable(const UITableView& table) const {
  const std::shared_ptr<UITableView>& own = tableView();
  return mSearchDisplayController_ && own && &table != own.get();
}

// ---- Scopes ----

void SearchTopicViewController::loadCacheScopes() {
  // Each step that fails simply returns, so a missing file, unreadable contents or an empty list
  // leaves the present scopes as they were.
  std::optional<std::string> path = Utility::appCacheFile(scopesKey());
  if (!path || !FileManager::defaultManager().fileExistsAtPath(*path)) return;
  Result<Data> bytes = FileManager::defaultManager().contentsAtPath(*path);
  if (!bytes) return;
  Result<Value> root = unarchiveObjectWithData(*bytes);
  if (!root) return;
  auto stored = recordListFrom<SPScope>(*root);
  if (!stored || stored->empty()) return;
  // Going through setScopes gives the restored scopes their callbacks, which they need before they
  // can search for this screen.
  setScopes(std::move(*stored));
}

void SearchTopicViewController::saveCacheScopes() {
  // An empty list is not written, so it cannot replace scopes that were saved earlier.
  if (scopes_.empty()) return;
  std::optional<std::string> path = Utility::appCacheFile(scopesKey());
  Result<Data> bytes = archivedDataWithRootObject(recordListValue(scopes_));
  // The path, the archived bytes and the write are tested together, and a failure is only logged.
  // The atomic write means that an interrupted save leaves the former file whole.
  if (!path || !bytes || !FileManager::defaultManager().writeFileAtomically(*path, *bytes)) {
    qlog("saveCacheScopes failed!");
  }
}

void SearchTopicViewController::setScopes(std::vector<SPScopePtr> scopes) {
  // The lists are compared by pointer. Setting the same scope objects in the same order does
  // nothing, so a search in progress goes on.
  if (scopes == scopes_) return;
  // The outgoing scopes are cleared while scopes_ still holds them, so their searches do not go on
  // for a list that has been replaced.
  for (const SPScopePtr& scope : scopes_) {
    if (scope) scope->clearSearch();
  }
  scopes_ = std::move(scopes);
  // The screen owns the scopes and the scopes keep these callbacks, so each callback holds the
  // screen weakly. Once the screen has gone they answer with no class or no request, or do
  // nothing.
  std::weak_ptr<SearchTopicViewController> weak = searchSelf();
  for (const SPScopePtr& scope : scopes_) {
    if (!scope) continue;
    scope->setParserClassBlock([weak](SPScope&) -> std::optional<std::string> {
      if (auto screen = weak.lock()) return screen->searchParserClass();
      return std::nullopt;
    });
    scope->setConfigBlock([weak](SPScope& s, HttpRequest* request, const URL& url,
                                 Dictionary* head) -> std::shared_ptr<HttpRequest> {
      if (auto screen = weak.lock()) return screen->searchConfig(s, request, url, head);
      return nullptr;
    });
    scope->setRequestStateBlock([weak](SPScope& s, HttpRequest* request, int state,
                                       const std::optional<SPScope::ResultList>& result,
                                       float progress, const std::optional<Error>& error) {
      if (auto screen = weak.lock()) screen->searchState(s, request, state, result, progress, error);
    });
  }
  if (isViewLoaded()) searchResoultReloadData();
}

SPScopePtr SearchTopicViewController::currentScope() {
  if (!mSearchDisplayController_ || !mSearchBar_ || scopes_.empty()) return nullptr;
  // The bar's selection is what counts here, and a negative index is read as the first scope. With
  // three scopes, indexes 0 to 2 find one and 3 gives null.
  const long index = std::max(0L, mSearchBar_->selectedScopeButtonIndex());
  if (static_cast<size_t>(index) >= scopes_.size()) return nullptr;
  return scopes_[static_cast<size_t>(index)];
}

std::optional<std::vector<std::string>> SearchTopicViewController::scopeButtonTitles() {
  // A single scope leaves nothing to choose, so there are no titles at all. An empty list of
  // scopes gives an empty list of titles instead, and addSerchBar treats both alike.
  if (scopes_.size() == 1) return std::nullopt;
  std::vector<std::string> titles;
  for (const SPScopePtr& scope : scopes_) {
    if (scope && scope->scope()) titles.push_back(*scope->scope());
  }
  return titles;
}

// ---- Hooks ----

std::shared_ptr<HttpRequest> SearchTopicViewController::searchConfig(SPScope&, HttpRequest* request,
                                                                     const URL& url,
                                                                     Dictionary* requestHead) {
  // This hook has two uses. Without a request it makes one for the address; with a request it
  // adjusts that one in place and returns null, as there is nothing new to hand back.
  if (!request) return searchRequest(url);
  // The customising hook takes a reference, so a caller without a header dictionary gets a
  // temporary one, and whatever is written there is dropped.
  Dictionary unused;
  customConfigSearchRequest(*request, requestHead ? *requestHead : unused);
  return nullptr;
}

void SearchTopicViewController::searchState(SPScope& scope, HttpRequest*, int state,
                                            const std::optional<SPScope::ResultList>&, float,
                                            const std::optional<Error>& error) {
  // Every state of a scope's search tells anew whether it found nothing.
  if (foundNothing_.lock().get() == &scope) foundNothing_.reset();
  // Only a search that finished without an error and without results counts as having found
  // nothing. The loop looks up the shared pointer because the callback brings a plain reference,
  // while foundNothing_ has to watch the scope's lifetime.
  if (state == SPScope::kStateFinished && !error && scope.results().empty()) {
    for (const SPScopePtr& mine : scopes_) {
      if (mine.get() == &scope) foundNothing_ = mine;
    }
  }
  if (state == SPScope::kStateFailed) {
    // The error's own description is shown when there is one, else the fixed text.
    showStatusBarMessage(Value(error ? error->localizedDescription() : std::string(kSearchFailed)));
    hideMBActive();
  } else if (state == SPScope::kStateFinished) {
    // The reload comes after foundNothing_ has been settled above, because the row count depends
    // on it.
    searchResoultReloadData();
    hideMBActive();
  }
}

// ---- Searching ----

std::string SearchTopicViewController::searchText() {
  // The text passes through the filter at each read, so comparisons with the text a scope has
  // stored use the same form. Before the bar exists the answer is empty.
  return mSearchBar_ ? filterControlString(mSearchBar_->text()) : std::string();
}

// The result tells performSearch whether a search is under way. If the same text is already
// downloading, that is true without a new start; if another text is downloading, it is stopped
// first and the new one begins.
bool SearchTopicViewController::startSearchMessage(const std::string& text, bool force) {
  SPScopePtr scope = currentScope();
  if (text.empty() || !scope) return false;
  if (scope->isDownloading()) {
    if (scope->searchText() == text) return true;
    scope->stopSearch();
  } else if (!force && scope->searchText() == text && !scope->results().empty()) {
    // Results for this very text are already there, so nothing starts unless the caller forces it.
    // An earlier search of the same text that has no results does run again.
    return false;
  }
  return scope->startSearch(text);
}

void SearchTopicViewController::performSearch(bool force) {
  // The keyboard goes away only when a search is under way. Otherwise it stays as it is, and any
  // activity indicator left from before is taken down.
  if (startSearchMessage(searchText(), force)) {
    hideKeyboard();
    showMBActive();
  } else {
    hideMBActive();
  }
}

void SearchTopicViewController::startForcePerformSearch() {
  // A delayed search still waiting is dropped, so it cannot run a second time after the forced
  // one.
  RunLoop::main().cancelPerforms(this, "startPerformSearch");
  performSearch(true);
}

void SearchTopicViewController::delayPerformSearch() {
  // Each call cancels the waiting one and starts the delay afresh, so several quick changes lead
  // to one search, kSearchDelay after the last. The name must be the same in both calls, or the
  // cancel would miss it.
  RunLoop::main().cancelPerforms(this, "startPerformSearch");
  std::weak_ptr<SearchTopicViewController> weak = searchSelf();
  RunLoop::main().performAfter(kSearchDelay, this, "startPerformSearch", [weak] {
    if (auto screen = weak.lock()) screen->startPerformSearch();
  });
}

void SearchTopicViewController::stopPerformSearch() {
  SPScopePtr scope = currentScope();
  // Only a running download is stopped, but the indicator is hidden in either case.
  if (scope && scope->isDownloading()) scope->stopSearch();
  hideMBActive();
}

bool SearchTopicViewController::getSearchNextPage() {
  SPScopePtr scope = currentScope();
  if (!scope || !scope->haveNextPage()) return false;
  // A download already under way counts as success, so a second tap does not ask for another page.
  if (scope->isDownloading()) return true;
  return scope->searchNextPage();
}

// ---- Results ----

const SPScope::ResultList* SearchTopicViewController::searchResults() {
  // The pointer leads into the scope's own list, not to a copy. It holds only while scopes_ keeps
  // that scope, so callers use it at once and do not store it.
  SPScopePtr scope = currentScope();
  return scope ? &scope->results() : nullptr;
}

long SearchTopicViewController::resultDataSourceNumberOfRows() {
  const SPScope::ResultList* results = searchResults();
  return results ? static_cast<long>(results->size()) : 0;
}

BBSItemPtr SearchTopicViewController::resultObjectAtIndex(long index) {
  const SPScope::ResultList* results = searchResults();
  // An index past the results gives null, which is what happens for the load-more row.
  if (!results || index < 0 || static_cast<size_t>(index) >= results->size()) return nullptr;
  return (*results)[static_cast<size_t>(index)];
}

bool SearchTopicViewController::resultHaveNextPage() {
  SPScopePtr scope = currentScope();
  return scope && scope->haveNextPage();
}

bool SearchTopicViewController::resultFoundNothing() {
  SPScopePtr scope = currentScope();
  // An expired weak pointer locks to null and cannot equal a scope, so a scope that has gone does
  // not count. The last two tests hide the message once results arrive or a new search begins in
  // the same scope.
  return scope && scope == foundNothing_.lock() && scope->results().empty() && !scope->isDownloading();
}

void SearchTopicViewController::searchResoultReloadData() {
  if (mSearchDisplayController_) mSearchDisplayController_->searchResultsTableView()->reloadData();
}

void SearchTopicViewController::hideKeyboard() {
  if (mSearchBar_ && mSearchBar_->isFirstResponder()) mSearchBar_->resignFirstResponder();
}

void SearchTopicViewController::pushKeyboard() {
  if (mSearchBar_ && !mSearchBar_->isFirstResponder()) mSearchBar_->becomeFirstResponder();
}

// ---- Appearance ----

void SearchTopicViewController::configureSearchBar(UISearchBar& searchBar) {
  searchBar.setBackgroundColor(Settings::defaultSetting()->backgroundColor2());
  searchBar.setScopeBarButtonTitleTextAttributes(scopeTitleAttributes(false), UIControlStateNormal);
  searchBar.setScopeBarButtonTitleTextAttributes(scopeTitleAttributes(true), UIControlStateSelected);
}

void SearchTopicViewController::configureSearchBarTextField(UITextField& field) {
  auto settings = Settings::defaultSetting();
  field.setBackgroundColor(settings->backgroundColor());
  field.setTextColor(settings->frontColor());
  field.setKeyboardAppearance(static_cast<UIKeyboardAppearance>(settings->keyboardAppearance()));
}

void SearchTopicViewController::configureSearchBarCancelButton(UIButton& button) {
  const UIColor text = Settings::defaultSetting()->frontColor();
  // Each state is set by itself, because a title, image or colour already stored for the
  // highlighted or selected state would win over the normal one.
  for (UIControlState state : {UIControlStateNormal, UIControlStateHighlighted, UIControlStateSelected}) {
    button.setTitle(std::string(kCancelTitle), state);
    button.setBackgroundImage(std::nullopt, state);
    button.setImage(std::nullopt, state);
    button.setTitleShadowColor(UIColor::clearColor(), state);
    button.setTitleColor(text, state);
  }
}

void SearchTopicViewController::setSearchBarBackgroundColor(const UIColor& color) {
  if (mSearchBar_) mSearchBar_->setBackgroundColor(color);
}

void SearchTopicViewController::setSearchBarBackgroundImage(const std::optional<UIImage>& image) {
  if (mSearchBar_) mSearchBar_->setBackgroundImage(image);
}

void SearchTopicViewController::reConfigSearchBarSubUI() {
  // The cancel button can be styled only while the bar shows it, so this runs after it appears and
  // again when the theme changes.
  if (mSearchBar_ && mSearchBar_->showsCancelButton() && mSearchBar_->cancelButton()) {
    configureSearchBarCancelButton(*mSearchBar_->cancelButton());
  }
}

void SearchTopicViewController::updateBackground() {
  // The base class goes first, because the results table below copies its colour from the list's
  // own table, which should already have the new theme.
  TopicViewController::updateBackground();
  if (mSearchBar_) {
    configureSearchBarScopeButtons(*mSearchBar_);
    configureSearchBar(*mSearchBar_);
    if (mSearchBar_->searchField()) configureSearchBarTextField(*mSearchBar_->searchField());
  }
  reConfigSearchBarSubUI();
  if (mSearchDisplayController_ && tableView()) {
    mSearchDisplayController_->searchResultsTableView()->setBackgroundColor(tableView()->backgroundColor());
  }
}

std::optional<UIColor> SearchTopicViewController::statusBarBackgroundColor() const {
  return Settings::defaultSetting()->backgroundColor();
}

// ---- Search bar ----

bool SearchTopicViewController::searchBarShouldBeginEditing(UISearchBar& searchBar) {
  // A search cannot begin while the list itself is loading.
  if (isLoading()) return false;
  // The cancel button has to be shown before it can be styled by the next call.
  searchBar.setShowsCancelButton(true, true);
  reConfigSearchBarSubUI();
  return true;
}

void SearchTopicViewController::searchBarSearchButtonClicked(UISearchBar&) {
  // The search key forces the search, so the same text is searched again even when its results are
  // on display.
  startForcePerformSearch();
}

// ---- Search display ----

void SearchTopicViewController::searchDisplayControllerWillBeginSearch(UISearchDisplayController& controller) {
  autoFullLayoutTableView(true);
  UINavigationController* navigation = nullptr;
  if (UITabBarController* tabs = tabBarController()) {
    navigation = tabs->navigationController();
    setTabBarHidden(true);
  }
  // The navigation controller around the tabs is preferred to the screen's own one. The end of the
  // search chooses in the same way, so the bar hidden here is the one that comes back.
  if (!navigation) navigation = navigationController();
  if (navigation) navigation->setNavigationBarHidden(true, true);
  updateStatuesBar(true);
  if (mSearchBar_) {
    configureSearchBarScopeButtons(*mSearchBar_);
    // The scope bar shows while searching (the platform's search display shows it then).
    if (!mSearchBar_->scopeButtonTitles().empty()) {
      mSearchBar_->setShowsScopeBar(true);
      // The scope buttons add height to the bar, so it is measured again once they are shown.
      mSearchBar_->sizeToFit();
    }
  }
  const std::shared_ptr<UITableView>& results = controller.searchResultsTableView();
  // A results table without a background view has not been prepared yet. It gets one, and the flag
  // is cleared so that searchDisplayControllerDidBeginSearch extends the table once.
  if (!results->backgroundView()) {
    results->setBackgroundView(std::make_shared<UIView>(results->bounds()));
    addSearchResultViewHeight_ = false;
  }
  // The results table takes the colours and row height of the list, so that the two look alike
  // when one covers the other.
  if (const std::shared_ptr<UITableView>& own = tableView()) {
    if (own->backgroundView()) results->backgroundView()->setBackgroundColor(own->backgroundView()->backgroundColor());
    results->setBackgroundColor(own->backgroundColor());
    results->setRowHeight(own->rowHeight());
  }
  results->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
}

void SearchTopicViewController::searchDisplayControllerDidBeginSearch(UISearchDisplayController& controller) {
  updateStatuesBar(true);
  // The table is extended once for each time it is prepared; without the flag each new search
  // would work out and apply the extension again.
  if (addSearchResultViewHeight_) return;
  const std::shared_ptr<UITableView>& own = tableView();
  const std::shared_ptr<UITableView>& results = controller.searchResultsTableView();
  // Frames cannot be compared until the results table is in a view. The flag is still false here,
  // so the next search tries again.
  if (!own || !results->superview()) return;
  addSearchResultViewHeight_ = true;
  // The two tables may have different parents, so the list's bounds are first converted to the
  // coordinates in which the results table's frame is given.
  const CGRect ownFrame = results->superview()->convertRectFromView(own->bounds(), own.get());
  // If the list ends at 480 and the results at 440, the gap is 480 - 440 + 20 = 60. A gap of zero
  // or less leaves the table as it is.
  const double gap = CGRectGetMaxY(ownFrame) - CGRectGetMaxY(results->frame()) + kResultHeightExtra;
  if (gap > 0) {
    resetView(results, 0, gap);
    // The background view gets the same change, so that it goes on covering the table.
    if (results->backgroundView()) resetView(results->backgroundView(), 0, gap);
  }
  resultTableViewFrame_ = results->frame();
}

void SearchTopicViewController::searchDisplayControllerWillEndSearch(UISearchDisplayController&) {
  // This undoes what the start of the search did: the layout, the tab bar and the navigation bar,
  // and then the scope buttons.
  autoFullLayoutTableView(false);
  UINavigationController* navigation = nullptr;
  if (UITabBarController* tabs = tabBarController()) {
    navigation = tabs->navigationController();
    setTabBarHidden(false);
  }
  if (!navigation) navigation = navigationController();
  if (navigation) navigation->setNavigationBarHidden(false, true);
  // The bar is measured again only if the scope buttons were showing, so that it gives back the
  // height they took.
  if (mSearchBar_ && mSearchBar_->showsScopeBar()) {
    mSearchBar_->setShowsScopeBar(false);
    mSearchBar_->sizeToFit();
  }
}

void SearchTopicViewController::searchDisplayControllerDidEndSearch(UISearchDisplayController&) {
  // The scopes are saved while their latest searches are still in them.
  saveCacheScopes();
  updateStatuesBar(true);
}

void SearchTopicViewController::searchDisplayControllerDidShowSearchResultsTableView(
    UISearchDisplayController&, UITableView& table) {
  qlog("theTableView: " + table.description());
}

void SearchTopicViewController::searchDisplayControllerWillUnloadSearchResultsTableView(
    UISearchDisplayController&, UITableView&) {
  bsetResultTable_ = false;
}

bool SearchTopicViewController::searchDisplayControllerShouldReloadTableForSearchString(
    UISearchDisplayController&, const std::string&) {
  SPScopePtr scope = currentScope();
  // While the scope is downloading, typing does not reload the table; searchState does that when
  // the search finishes.
  return !(scope && scope->isDownloading());
}

bool SearchTopicViewController::searchDisplayControllerShouldReloadTableForSearchScope(
    UISearchDisplayController&, long searchOption) {
  // The choice is remembered so that addSerchBar can put it back if the bar is set up again.
  currentScopeIndex_ = static_cast<int>(searchOption);
  // Text already in the bar is searched in the new scope after the delay, unless that scope is
  // downloading. With an empty bar the scope's last text is put back, and the keyboard comes up
  // only if there is none.
  if (!searchText().empty()) {
    SPScopePtr scope = currentScope();
    if (scope && scope->isDownloading()) {
      pushKeyboard();
    } else {
      delayPerformSearch();
    }
  } else {
    SPScopePtr scope = currentScope();
    if (mSearchBar_ && scope) mSearchBar_->setText(scope->searchText().value_or(""));
    if (searchText().empty()) pushKeyboard();
  }
  // The table is reloaded at once, so it shows what the newly chosen scope already holds while a
  // delayed search is still waiting.
  return true;
}

// ---- Tables ----

long SearchTopicViewController::numberOfSectionsInTableView(UITableView& table) {
  if (isResultsTable(table)) return 1;
  return TopicViewController::numberOfSectionsInTableView(table);
}

long SearchTopicViewController::tableViewNumberOfRowsInSection(UITableView& table, long section) {
  if (isResultsTable(table)) {
    // The message that nothing was found takes one row. Otherwise 20 results with a next page make
    // 21 rows, the last one being the load-more row.
    if (resultFoundNothing()) return 1;
    return resultDataSourceNumberOfRows() + (resultHaveNextPage() ? 1 : 0);
  }
  return TopicViewController::tableViewNumberOfRowsInSection(table, section);
}

std::optional<double> SearchTopicViewController::tableViewHeightForRowAtIndexPath(
    UITableView& table, const NSIndexPath& indexPath) {
  if (isResultsTable(table)) return kResultRowHeight;
  return TopicViewController::tableViewHeightForRowAtIndexPath(table, indexPath);
}

std::optional<double> SearchTopicViewController::tableViewHeightForHeaderInSection(UITableView& table,
                                                                                   long section) {
  if (isResultsTable(table)) return 0.0;
  return TopicViewController::tableViewHeightForHeaderInSection(table, section);
}

UIViewPtr SearchTopicViewController::tableViewViewForHeaderInSection(UITableView& table, long section) {
  if (isResultsTable(table)) return nullptr;
  return TopicViewController::tableViewViewForHeaderInSection(table, section);
}

UITableViewCellPtr SearchTopicViewController::tableViewCellForRowAtIndexPath(
    UITableView& table, const NSIndexPath& indexPath) {
  if (!isResultsTable(table)) return TopicViewController::tableViewCellForRowAtIndexPath(table, indexPath);
  // This test must come first. With no results row 0 is already past the end, and the next test
  // would take it for the load-more row.
  if (resultFoundNothing()) return nothingFoundCell(table);
  const long row = indexPath.row();
  if (row >= resultDataSourceNumberOfRows()) {
    std::shared_ptr<MoreCell> more = defaultMoreCell(table);
    SPScopePtr scope = currentScope();
    // defaultMoreCell sets the indicator from the list's own loading flag, so it is set again here
    // from the scope. Only the download of a further page counts, not that of a new search.
    if (scope && scope->isNextPage() && scope->isDownloading()) {
      more->startLoad();
    } else {
      more->stopLoad();
    }
    return more;
  }
  const std::string cellClass = searchCellClass();
  UITableViewCellPtr cell = table.dequeueReusableCellWithIdentifier(cellClass);
  if (!cell) {
    cell = std::dynamic_pointer_cast<UITableViewCell>(Utility::loadNib(cellClass));
    if (!cell) {
      qlog("No cell of class " + cellClass + "; the results show in an ItemCell");
      cell = std::dynamic_pointer_cast<UITableViewCell>(Utility::loadNib("ItemCell"));
      // When neither interface file yields a cell, the table still gets a blank one.
      if (!cell) return std::make_shared<UITableViewCell>();
    }
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Blue);
    auto selected = std::make_shared<UIView>(cell->bounds());
    selected->setClipsToBounds(true);
    cell->setSelectedBackgroundView(selected);
  }
  if (auto* item = dynamic_cast<ItemCell*>(cell.get())) {
    // The results have no picture row, so the table row gives the stripe directly: row 0 is true
    // and row 1 false.
    item->setRevert(row % 2 == 0);
    configureCell(*cell);
    item->setItem(resultObjectAtIndex(row));
    // The theming step of the list's own cell method is not reached for results, so the colours
    // are applied here, after the item is set.
    item->updateBackground();
  } else {
    configureCell(*cell);
  }
  return cell;
}

void SearchTopicViewController::tableViewDidSelectRowAtIndexPath(UITableView& table,
                                                                 const NSIndexPath& indexPath) {
  if (!isResultsTable(table)) {
    TopicViewController::tableViewDidSelectRowAtIndexPath(table, indexPath);
    return;
  }
  table.deselectRowAtIndexPath(indexPath, true);
  // The row with the message has nothing to open.
  if (resultFoundNothing()) return;
  // The row decides (a row off screen has no cell): past the results is the load-more row.
  UITableViewCellPtr cell = table.cellForRowAtIndexPath(indexPath);
  const long row = indexPath.row();
  // Both tests are needed: a row past the results without a next page must not start a download,
  // and it ends in the log line below.
  if (row >= resultDataSourceNumberOfRows() && resultHaveNextPage()) {
    if (auto more = std::dynamic_pointer_cast<MoreCell>(cell)) more->startLoad();
    std::weak_ptr<SearchTopicViewController> weak = searchSelf();
    // The request waits for the next turn of the run loop, so the indicator can be drawn first. It
    // is registered under this object, which lets the destructor cancel it.
    RunLoop::main().performAfter(0, this, "getSearchNextPage", [weak] {
      if (auto screen = weak.lock()) screen->getSearchNextPage();
    });
  } else if (BBSItemPtr item = resultObjectAtIndex(row)) {
    willPresendThreadWithItem(item);
    // The item is opened even if its cell has gone off screen, so the cell is checked only before
    // it is marked.
    if (cell) refreshPresendItemCell(*cell);
  } else {
    qlog("should not come here!!!!");
  }
}

// ---- Life cycle ----

void SearchTopicViewController::loadView() {
  // The base class builds its view before the search parts are added to it.
  TopicViewController::loadView();
  mSearchBar_ = std::make_shared<UISearchBar>(CGRectMake(0, 0, 320, UISearchBar::kBarHeight));
  mSearchBar_->setDelegate(std::weak_ptr<UISearchBarDelegate>(searchSelf()));
  mSearchBar_->setPlaceholder(std::string(kPlaceholder));
  mSearchBar_->setBackgroundImage(UIImage::emptyImage());
  mSearchBar_->setScopeBarBackgroundImage(UIImage::emptyImage());
  mSearchBar_->setBarStyle(UIBarStyle::Default);
  mSearchDisplayController_ = std::make_shared<UISearchDisplayController>(mSearchBar_, this);
  // The delegates are set weakly, so the display controller does not keep the screen that owns it
  // alive.
  mSearchDisplayController_->setDelegate(std::weak_ptr<UISearchDisplayDelegate>(searchSelf()));
  mSearchDisplayController_->setSearchResultsDelegate(std::weak_ptr<UITableViewDelegate>(searchSelf()));
  mSearchDisplayController_->setSearchResultsDataSource(std::weak_ptr<UITableViewDataSource>(searchSelf()));
  mSearchDisplayController_->setDisplaysSearchBarInNavigationBar(false);
  // This comes last, because currentScope() finds nothing until the bar and the display controller
  // exist.
  loadCacheScopes();
}

void SearchTopicViewController::viewDidLoad() {
  TopicViewController::viewDidLoad();
  std::weak_ptr<SearchTopicViewController> weak = searchSelf();
  // The bar joins the table only after a delay. The weak pointer covers a screen that has been
  // closed in the meantime.
  RunLoop::main().performAfter(kAddSearchBarDelay, this, "addSerchBar", [weak] {
    if (auto screen = weak.lock()) screen->addSerchBar();
  });
}

void SearchTopicViewController::addSerchBar() {
  if (!mSearchBar_ || !tableView()) return;
  tableView()->setTableHeaderView(mSearchBar_);
  std::optional<std::vector<std::string>> titles = scopeButtonTitles();
  // With two or more scopes their titles become the buttons. With one scope or none, the
  // remembered index is put back if it differs from the bar's and lies within its buttons; a
  // negative one turns into a huge number in the cast and fails that test.
  if (titles && !titles->empty()) {
    mSearchBar_->setScopeButtonTitles(*titles);
  } else if (currentScopeIndex_ != mSearchBar_->selectedScopeButtonIndex() &&
             static_cast<size_t>(currentScopeIndex_) < mSearchBar_->scopeButtonTitles().size()) {
    mSearchBar_->setSelectedScopeButtonIndex(currentScopeIndex_);
  }
  // The colours are applied last, so that they reach the scope buttons just set.
  updateBackground();
}

void SearchTopicViewController::viewDidDisappear(bool animated) {
  TopicViewController::viewDidDisappear(animated);
  // The screen can disappear while a search is still open, before the end of the search has saved
  // the scopes, so they are saved here as well.
  saveCacheScopes();
}

}  // namespace qimu
