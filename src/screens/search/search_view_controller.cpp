/*
 * Runs a search screen made of a search bar above a result table. The search key, or the cancel
 * button while the bar holds text, schedules a delayed search; the startSearchMessage hook sends
 * it, and the answer comes back through requestFinished, which parses it into filteredListContent_
 * and linkInfo_ and reloads the table. The table shows those rows plus a load-more row while
 * linkInfo_ names a next page, and tapping that row fetches the page through the same callbacks.
 * isLoading_ marks a new search or refresh and loadingMore_ a further page, and this difference
 * decides whether an answer replaces the rows or is added to them. Delayed work and observers hold
 * the screen weakly and are keyed by its address.
 */
#include "screens/search/search_view_controller.h"

#include <algorithm>

#include "common/app/utility.h"
#include "common/drawing/uicolor_ex.h"
#include "common/text/nsstring_filter.h"
#include "engine/app/settings.h"
#include "kit/pull_refresh_table_view_controller.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/view_controller_by_name.h"
#include "reader/thread_view_controller.h"
#include "screens/lists/item_cell.h"

namespace qimu {
namespace {

// Builds the view tree in code and returns just the root, which owns the bar and the table;
// findOutlets later finds both by type. The table starts at kBarHeight and takes the remaining
// height, so on a screen 480 high it is 480 - kBarHeight high and ends at the bottom edge.
std::vector<ObjectPtr> buildSearchViewInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 0, bounds.size.width, UISearchBar::kBarHeight));
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  auto table = std::make_shared<UITableView>(
      CGRectMake(0, UISearchBar::kBarHeight, bounds.size.width, bounds.size.height - UISearchBar::kBarHeight));
  table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  root->addSubview(bar);
  root->addSubview(table);
  return {root};
}

// Compares byte by byte, so texts of different length differ at once: "Linux" equals "LINUX", but
// not "Linux 2". The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which the bytes of non-ASCII text can be where char is signed.
bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Searches depth first, testing a view before its children and the children in order, so the first
// match in the tree wins. Null when the root is null or nothing of type T is below it.
template <class T>
std::shared_ptr<T> firstSubviewOf(const UIViewPtr& root) {
  if (!root) return nullptr;
  if (auto found = std::dynamic_pointer_cast<T>(root)) return found;
  for (const UIViewPtr& child : root->subviews()) {
    if (auto found = firstSubviewOf<T>(child)) return found;
  }
  return nullptr;
}

}  // namespace

std::vector<ObjectPtr> SearchViewController::interfaceFileObjects() {
  return buildSearchViewInterface();
}

// Performs and observers are registered under the raw this pointer, so they have to go before the
// address can be reused. searchViewSelf() cannot be used here, because no shared_ptr owns the
// object any more.
SearchViewController::~SearchViewController() {
  RunLoop::main().cancelPerforms(this);
  Settings::defaultSetting()->removeObserver(this);
  if (mSearchBar_) mSearchBar_->setDelegate(std::weak_ptr<UISearchBarDelegate>());
}

// Works just while a shared_ptr owns the screen, so it must not be called from a constructor or
// the destructor. Callbacks turn the result into a weak_ptr so that a pending perform does not
// keep the screen alive.
std::shared_ptr<SearchViewController> SearchViewController::searchViewSelf() {
  return std::static_pointer_cast<SearchViewController>(shared_from_this());
}

std::weak_ptr<ListChannelStrips> SearchViewController::channelStripsSelf() {
  return std::weak_ptr<ListChannelStrips>(searchViewSelf());
}

// ---- Hooks ----

bool SearchViewController::startSearchMessage(const std::string&) { return false; }

// ---- Searching ----

std::optional<std::string> SearchViewController::navTitleViewText() {
  if (title() && !title()->empty()) return title();
  return std::string(kSearchTitle);
}

// Acts only on a presented screen; for one that was pushed it does nothing.
void SearchViewController::Back(const ObjectPtr&) {
  if (presentingViewController()) dismissViewControllerAnimated(true);
}

// Gives an empty string without a bar, which makes startPerformSearch and refreshSearch return
// without doing anything.
std::string SearchViewController::searchText() {
  return mSearchBar_ ? filterControlString(mSearchBar_->text()) : std::string();
}

// A changed scope forces the search, since the same text can have other results there.
void SearchViewController::startPerformSearch() { startPerformSearch(searchScopeIsChanged_); }

void SearchViewController::startPerformSearch(bool force) {
  if (isLoading_) return;
  const std::string text = searchText();
  if (text.empty()) return;
  // An unforced search for the text already shown is skipped: "linux" after "Linux" with 20 rows
  // on screen does nothing. With an empty list the same text is sent again, so a search that
  // failed or found nothing can be repeated.
  if (!force && mSearchMSG_ && sameTextIgnoringCase(*mSearchMSG_, text) && !filteredListContent_.empty()) {
    return;
  }
  // State changes only after the hook has accepted the text; when it returns false, as the base
  // version does, the old rows and the keyboard stay as they were.
  if (!startSearchMessage(text)) return;
  isLoading_ = true;
  hideKeyboard();
  mSearchMSG_ = text;
  filteredListContent_.clear();
  // Comes after hideKeyboard, because the end of editing can run configureSearchBarCancelButton,
  // which enables the button again.
  SetSearchBarButton(false);
  if (mTableView_) mTableView_->reloadData();
  showMBActive();
}

// Cancels the pending search under the same name first, so two taps within kSearchDelay give one
// search. The text and the scope flag are read when the delay ends, not when it is asked for.
void SearchViewController::scheduleSearch() {
  RunLoop::main().cancelPerforms(this, "startPerformSearch");
  std::weak_ptr<SearchViewController> weak = searchViewSelf();
  RunLoop::main().performAfter(kSearchDelay, this, "startPerformSearch", [weak] {
    if (auto screen = weak.lock()) screen->startPerformSearch();
  });
}

// Resets the state and the indicator but does not cancel a request. It runs after an answer or a
// failure, for further pages as well as for new searches.
void SearchViewController::stopPerformSearch() {
  SetSearchBarButton(true);
  isLoading_ = false;
  hideMBActive();
}

// Sends the URL of the last answered request again, so it does nothing before a first answer.
// Unlike startPerformSearch it leaves the old rows on screen; because isLoading_ is set,
// customSearchData replaces them when the answer arrives.
void SearchViewController::refreshSearch() {
  const std::string text = searchText();
  if (!mCurrentPageURL_ || text.empty()) return;
  if (!startURLRequest(URL::parse(*mCurrentPageURL_))) return;
  isLoading_ = true;
  hideKeyboard();
  mSearchMSG_ = text;
  SetSearchBarButton(false);
  showMBActive();
}

// Leaves isLoading_ false on purpose: that is how customSearchData knows to append. If the request
// cannot start, no callback will come, so the flags and the indicator are reset here.
void SearchViewController::parseNext() {
  showMBActive();
  isNextPage_ = true;
  if (!startURLRequest(nextPageUrl())) {
    isNextPage_ = false;
    loadingMore_ = false;
    hideMBActive();
  }
}

// Sets loadingMore_ at once, so a load-more cell drawn before parseNext runs shows its activity
// and a further tap on it is ignored.
void SearchViewController::loadMoreMessage(const ObjectPtr&) {
  loadingMore_ = true;
  std::weak_ptr<SearchViewController> weak = searchViewSelf();
  RunLoop::main().performAfter(0, this, "parseNext", [weak] {
    if (auto screen = weak.lock()) screen->parseNext();
  });
}

// Decides both the extra table row and whether nextPageUrl may dereference the link, so the two
// cannot disagree.
bool SearchViewController::moreMessage() const { return linkInfo_ && linkInfo_->nextPageLink; }

std::optional<URL> SearchViewController::nextPageUrl() const {
  if (!moreMessage()) return std::nullopt;
  return URL::parse(*linkInfo_->nextPageLink);
}

void SearchViewController::hideKeyboard() {
  if (mSearchBar_ && mSearchBar_->isFirstResponder()) mSearchBar_->resignFirstResponder();
}

void SearchViewController::pushKeyboard() {
  if (mSearchBar_ && !mSearchBar_->isFirstResponder()) mSearchBar_->becomeFirstResponder();
}

// The channel strip, once it exists, takes the place of the bar's scope buttons. Without a strip
// or a bar the index is 0.
long SearchViewController::selectedScopeButtonIndex() {
  if (const std::shared_ptr<ChannelScrollView>& strip = topSectionScrollViewIfMade()) {
    return strip->channelView()->selectedItem();
  }
  return mSearchBar_ ? mSearchBar_->selectedScopeButtonIndex() : 0;
}

// Null stands for several failures alike: no request, no response data, no parser object for
// parserClass(), or data the parser rejects. customSearchData reports them all through
// SearchResultParserError.
std::shared_ptr<BBSSearchParser> SearchViewController::searchParserFromRequest(HttpRequest* request) {
  if (!request) return nullptr;
  SharedData body = NeedResponseData(*request);
  if (!body) return nullptr;
  auto parser = ClassRegistry::shared().createAs<BBSSearchParser>(parserClass());
  if (!parser || !parser->initWithGBKData(*body)) return nullptr;
  return parser;
}

void SearchViewController::SearchResultRequest(HttpRequest& request) {
  mCurrentPageURL_ = request.url().absoluteString();
}

// Turns an answer into rows. The URL is stored first because the parser is given it and
// refreshSearch repeats it, even when parsing fails; a failed parse leaves the rows and linkInfo_
// untouched.
void SearchViewController::customSearchData(HttpRequest& request) {
  SearchResultRequest(request);
  std::shared_ptr<BBSSearchParser> parser = searchParserFromRequest(&request);
  if (!parser) {
    SearchResultParserError();
    return;
  }
  parser->setMHtmlUrl(mCurrentPageURL_);
  // A new search or a refresh starts from an empty list, a further page is added. With 20 rows on
  // screen and 20 in the answer, the list ends with 20 in the first case and 40 in the second.
  if (isLoading_) filteredListContent_.clear();
  loadingMore_ = false;
  std::vector<BBSItemPtr> page;
  if (auto list = parser->searchResultList()) page.assign(list->begin(), list->end());
  // configResult gets the new page alone, before it joins the list, so rows from earlier pages are
  // not processed twice.
  configResult(page);
  filteredListContent_.insert(filteredListContent_.end(), page.begin(), page.end());
  linkInfo_ = parser->getLinkInfo();
  SearchResultError(parser->getErrorInfo());
  if (mTableView_) mTableView_->reloadData();
}

// Clears the results only when the bar is empty. linkInfo_ goes with the rows, otherwise the
// load-more row would remain alone in the table.
void SearchViewController::didCancelSearch() {
  if (!searchText().empty()) return;
  filteredListContent_.clear();
  linkInfo_.reset();
  if (mTableView_) mTableView_->reloadData();
}

// ---- Opening a result ----

std::string SearchViewController::ThreadViewControllerClass() {
  // Prefers the iPhone reader class when the program has registered it, and falls back to the
  // general one.
  return ClassRegistry::shared().isRegistered("ThreadViewController_iPhone") ? "ThreadViewController_iPhone"
                                                                            : "ThreadViewController";
}

UIViewControllerPtr SearchViewController::getThreadViewController() {
  return viewControllerNamed(ThreadViewControllerClass(), ThreadViewController::kInterfaceFile);
}

// A navigation controller around the tab bar controller wins over the screen's own. The pointer is
// not owned and may be null, which willPresendThreadWithItem checks.
UINavigationController* SearchViewController::getNavigationController() {
  if (UITabBarController* tabs = tabBarController()) {
    if (UINavigationController* navigation = tabs->navigationController()) return navigation;
  }
  return navigationController();
}

// Returns false and pushes nothing when the item, the reader or the navigation controller is
// missing. The item is set before the push so that the reader has it by the time its view appears.
bool SearchViewController::willPresendThreadWithItem(const BBSItemPtr& item) {
  auto reader = std::dynamic_pointer_cast<ThreadViewController>(getThreadViewController());
  UINavigationController* navigation = getNavigationController();
  if (!item || !reader || !navigation) return false;
  reader->setMBBSItem(item);
  navigation->pushViewController(reader, true);
  return true;
}

// ---- Requests ----

void SearchViewController::requestFinished(HttpRequest& request) {
  // An answer from a request that has since been replaced is ignored, so it cannot overwrite the
  // rows or the flags of the newer one.
  if (&request != mURLRequest().get()) return;
  // Must run before stopPerformSearch, which clears isLoading_; in the other order a new search
  // would be appended to the old rows.
  customSearchData(request);
  stopPerformSearch();
  isNextPage_ = false;
  // Cleared on success only. After a failure the flag stays set, so the next try in the new scope
  // is still forced.
  searchScopeIsChanged_ = false;
  releaseRequestLater(request);
}

void SearchViewController::requestFailed(HttpRequest& request) {
  if (&request != mURLRequest().get()) return;
  isNextPage_ = false;
  loadingMore_ = false;
  stopPerformSearch();
  // Redraws the load-more row without its activity, since loadingMore_ is now false, and the user
  // can tap it again. Rows already loaded stay.
  if (mTableView_) mTableView_->reloadData();
  releaseRequestLater(request);
}

// Puts off the release so that the request is not destroyed inside its own callback. If a new
// request has taken its place before the perform runs, the comparison fails and the new one is
// kept; the locked pointer keeps the old one alive until releaseRequest returns.
void SearchViewController::releaseRequestLater(HttpRequest& request) {
  if (&request != mURLRequest().get()) return;
  std::weak_ptr<SearchViewController> weak = searchViewSelf();
  std::weak_ptr<HttpRequest> finished = mURLRequest();
  RunLoop::main().performAfter(0, this, "releaseRequest", [weak, finished] {
    auto screen = weak.lock();
    auto current = finished.lock();
    if (screen && current && screen->mURLRequest() == current) screen->releaseRequest();
  });
}

// ---- Appearance ----

void SearchViewController::updateBackground() {
  auto settings = Settings::defaultSetting();
  if (mTableView_) mTableView_->setBackgroundColor(settings->backgroundColor2());
  if (mSearchBar_) {
    configureSearchBar(*mSearchBar_);
    if (mSearchBar_->searchField()) configureSearchBarTextField(*mSearchBar_->searchField());
  }
  reConfigSearchBarSubUI();
}

void SearchViewController::updateFromBrightness() {
  if (mTableView_) mTableView_->reloadData();
}

// No titles, or an empty list, hides the scope bar. sizeToFit comes last because the bar's height
// depends on whether the scope bar is shown.
void SearchViewController::updateSearchBarScopes() {
  if (!mSearchBar_) return;
  std::optional<std::vector<std::string>> titles = scopeButtonTitles();
  const bool shown = titles && !titles->empty();
  mSearchBar_->setScopeButtonTitles(shown ? *titles : std::vector<std::string>{});
  mSearchBar_->setShowsScopeBar(shown);
  mSearchBar_->sizeToFit();
}

// The background follows the settings, while the scope title colours are fixed; the selected title
// differs by bold type and its own colour.
void SearchViewController::configureSearchBar(UISearchBar& searchBar) {
  searchBar.setBackgroundColor(Settings::defaultSetting()->backgroundColor());
  Dictionary normal;
  normal.set("UITextAttributeFont", Value("systemFont 17"));
  normal.set("UITextAttributeTextColor", Value(htmlHexString(kw_colorWithString("585858FF")).value_or("")));
  Dictionary selected;
  selected.set("UITextAttributeFont", Value("boldSystemFont 17"));
  selected.set("UITextAttributeTextColor", Value(htmlHexString(kw_colorWithString("A54A00FF")).value_or("")));
  searchBar.setScopeBarButtonTitleTextAttributes(normal, UIControlStateNormal);
  searchBar.setScopeBarButtonTitleTextAttributes(selected, UIControlStateSelected);
}

void SearchViewController::configureSearchBarTextField(UITextField& field) {
  auto settings = Settings::defaultSetting();
  field.setBackgroundColor(settings->borderColor());
  field.setTextColor(settings->frontColor());
  field.setKeyboardAppearance(static_cast<UIKeyboardAppearance>(settings->keyboardAppearance()));
}

// With text in the bar the cancel button serves as a search button, so its title changes with the
// text.
std::string SearchViewController::cancelTitle() {
  return mSearchBar_ && !mSearchBar_->text().empty() ? kSearchTitle : kCancelTitle;
}

// Ends by enabling the button, which undoes SetSearchBarButton(false). Code that wants it disabled
// has to do that afterwards.
void SearchViewController::configureSearchBarCancelButton(UIButton& button) {
  const std::string title = cancelTitle();
  const UIColor text = Settings::defaultSetting()->frontColor();
  for (UIControlState state : {UIControlStateNormal, UIControlStateSelected, UIControlStateHighlighted}) {
    button.setTitle(title, state);
    button.setBackgroundImage(std::nullopt, state);
    button.setImage(std::nullopt, state);
    button.setTitleShadowColor(UIColor::clearColor(), state);
    button.setTitleColor(text, state);
  }
  button.setEnabled(true);
}

void SearchViewController::handleSearchBarCancelButton(UISearchBar& searchBar) {
  if (replaceCancelTitle() && searchBar.cancelButton()) configureSearchBarCancelButton(*searchBar.cancelButton());
}

// Called from updateBackground, so a cancel button already on screen takes the new colours when
// the night setting changes.
void SearchViewController::reConfigSearchBarSubUI() {
  if (mSearchBar_ && mSearchBar_->showsCancelButton() && mSearchBar_->cancelButton()) {
    configureSearchBarCancelButton(*mSearchBar_->cancelButton());
  }
}

void SearchViewController::retitleCancelButton() {
  if (mSearchBar_) handleSearchBarCancelButton(*mSearchBar_);
}

void SearchViewController::SetSearchBarButton(bool enabled) {
  if (mSearchBar_ && mSearchBar_->cancelButton()) mSearchBar_->cancelButton()->setEnabled(enabled);
}

void SearchViewController::setSearchButton(UIButton& button) {
  button.setTitle(std::string(kSearchTitle), UIControlStateNormal);
  button.setTitle(std::string(kSearchTitle), UIControlStateDisabled);
  button.setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  button.setTitleColor(UIColor::colorWithWhite(0.5, 1.0), UIControlStateHighlighted);
}

// ---- Search bar ----

bool SearchViewController::searchBarShouldBeginEditing(UISearchBar& searchBar) {
  searchBar.setShowsCancelButton(true, true);
  return true;
}

void SearchViewController::searchBarTextDidBeginEditing(UISearchBar& searchBar) {
  searchBar.setShowsCancelButton(true, true);
  // Runs after the button is shown, because the bar may have no cancel button to retitle before
  // that.
  handleSearchBarCancelButton(searchBar);
}

void SearchViewController::searchBarTextDidEndEditing(UISearchBar& searchBar) {
  // Retitles while the button is still there; the next line hides it.
  handleSearchBarCancelButton(searchBar);
  searchBar.setShowsCancelButton(false, true);
}

// Typing starts no search; it just keeps the button title in step as the bar becomes empty or gets
// its first character.
void SearchViewController::searchBar(UISearchBar& searchBar, const std::string&) {
  handleSearchBarCancelButton(searchBar);
}

void SearchViewController::searchBarSearchButtonClicked(UISearchBar&) {
  hideKeyboard();
  scheduleSearch();
}

// With text this takes the same path as the search key, and the keyboard stays until the search
// starts. Without text it ends editing and clears the results.
void SearchViewController::searchBarCancelButtonClicked(UISearchBar& searchBar) {
  if (!searchText().empty()) {
    scheduleSearch();
    return;
  }
  searchBar.resignFirstResponder();
  didCancelSearch();
}

void SearchViewController::searchBar(UISearchBar&, long selectedScope) {
  searchBarSelectedScopeButtonIndexDidChange(selectedScope);
}

// Starts no request: it marks the scope as changed, which forces the next search, and brings up
// the cancel button so that the user can start it. If the button is already shown and the bar is
// not being edited, nothing more is needed.
void SearchViewController::searchBarSelectedScopeButtonIndexDidChange(long) {
  searchScopeIsChanged_ = true;
  if (mSearchBar_ && (mSearchBar_->isFirstResponder() || !mSearchBar_->showsCancelButton())) {
    mSearchBar_->setShowsCancelButton(true, true);
    handleSearchBarCancelButton(*mSearchBar_);
  }
}

// ---- Table ----

long SearchViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
  // With 20 results and a next page there are 21 rows: 0 to 19 are results and row 20 is the
  // load-more row. The cell and selection methods use the same split.
  return static_cast<long>(filteredListContent_.size()) + (moreMessage() ? 1 : 0);
}

std::optional<double> SearchViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
  return kRowHeight;
}

UITableViewCellPtr SearchViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                        const NSIndexPath& indexPath) {
  if (static_cast<size_t>(indexPath.row()) < filteredListContent_.size()) {
    return tableViewContentCellForRowAtIndexPath(tableView, indexPath);
  }
  auto more = std::dynamic_pointer_cast<MoreCell>(tableView.dequeueReusableCellWithIdentifier("MoreCell"));
  if (!more) {
    more = Utility::loadNib<MoreCell>("MoreCell");
    if (!more) more = std::make_shared<MoreCell>();
    more->setSelectionStyle(UITableViewCellSelectionStyle::None);
  }
  // Both cases are set explicitly, because a reused cell keeps the activity state of its last use.
  if (loadingMore_) {
    more->startLoad();
  } else {
    more->stopLoad();
  }
  more->updateBackground();
  return more;
}

// The row must be below filteredListContent_.size(), since the list is indexed without a check;
// tableViewCellForRowAtIndexPath makes sure of it. A cell class that cannot be loaded gives a
// plain empty cell, so the table still gets a valid one.
UITableViewCellPtr SearchViewController::tableViewContentCellForRowAtIndexPath(UITableView& tableView,
                                                                               const NSIndexPath& indexPath) {
  const std::string name = cellClass();
  UITableViewCellPtr cell = mTableView_ ? mTableView_->dequeueReusableCellWithIdentifier(name) : nullptr;
  if (!cell) cell = tableView.dequeueReusableCellWithIdentifier(name);
  if (!cell) {
    cell = std::dynamic_pointer_cast<UITableViewCell>(Utility::loadNib(name));
    if (!cell) return std::make_shared<UITableViewCell>();
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Blue);
  }
  if (auto* item = dynamic_cast<ItemCell*>(cell.get())) {
    // Alternates the look of neighbouring rows: true for rows 0, 2 and 4, false for 1 and 3.
    item->setRevert(indexPath.row() % 2 == 0);
    item->setItem(filteredListContent_[static_cast<size_t>(indexPath.row())]);
    item->updateBackground();
  }
  return cell;
}

std::optional<NSIndexPath> SearchViewController::tableViewWillSelectRowAtIndexPath(UITableView&,
                                                                                   const NSIndexPath& indexPath) {
  hideKeyboard();
  return indexPath;
}

void SearchViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<size_t>(indexPath.row());
  if (row < filteredListContent_.size()) {
    didSelectRowAtIndexPath(indexPath, filteredListContent_[row]);
    return;
  }
  // The load-more row can still be on screen during a new search, because linkInfo_ is replaced
  // only when an answer is parsed; isLoading_ then blocks the tap.
  if (!moreMessage() || loadingMore_ || isLoading_) return;
  // Shows activity on the visible cell right away, without waiting for a reload.
  if (auto more = std::dynamic_pointer_cast<MoreCell>(tableView.cellForRowAtIndexPath(indexPath))) more->startLoad();
  std::weak_ptr<SearchViewController> weak = searchViewSelf();
  RunLoop::main().performAfter(0, this, "loadMoreMessage:", [weak] {
    if (auto screen = weak.lock()) screen->loadMoreMessage(nullptr);
  });
}

// The cell is refreshed only when the reader was really pushed. A row that is not on screen has no
// cell, hence the check.
void SearchViewController::didSelectRowAtIndexPath(const NSIndexPath& indexPath, const BBSItemPtr& item) {
  if (!willPresendThreadWithItem(item)) return;
  if (!mTableView_) return;
  if (UITableViewCellPtr cell = mTableView_->cellForRowAtIndexPath(indexPath)) refreshPresendItemCell(*cell);
}

// ---- Life cycle ----

void SearchViewController::findOutlets() {
  if (!mSearchBar_) mSearchBar_ = firstSubviewOf<UISearchBar>(view());
  if (!mTableView_) mTableView_ = firstSubviewOf<UITableView>(view());
}

void SearchViewController::viewDidLoad() {
  DownloadViewController::viewDidLoad();
  findOutlets();
  std::weak_ptr<SearchViewController> weak = searchViewSelf();
  if (mSearchBar_) mSearchBar_->setDelegate(std::weak_ptr<UISearchBarDelegate>(weak));
  if (mTableView_) {
    mTableView_->setDataSource(std::weak_ptr<UITableViewDataSource>(weak));
    mTableView_->setDelegate(std::weak_ptr<UITableViewDelegate>(weak));
  }
  updateBackground();
  auto settings = Settings::defaultSetting();
  // viewDidLoad can run again after an unload; removing first keeps a change from being handled
  // twice.
  settings->removeObserver(this);
  settings->addObserver("night", this, [weak](const Value&, const Value&) {
    if (auto screen = weak.lock()) {
      screen->updateBackground();
      if (screen->mTableView_) screen->mTableView_->reloadData();
    }
  });
  // Brightness can change many times in a row. Each change cancels the pending reload and asks for
  // a new one, so changes closer together than kBrightnessDelay end in a single reload.
  settings->addObserver("brightness", this, [weak](const Value&, const Value&) {
    auto screen = weak.lock();
    if (!screen) return;
    RunLoop::main().cancelPerforms(screen.get(), "updateFromBrightness");
    RunLoop::main().performAfter(kBrightnessDelay, screen.get(), "updateFromBrightness", [weak] {
      if (auto later = weak.lock()) later->updateFromBrightness();
    });
  });
  updateSearchBarScopes();
  if (mSearchBar_) {
    mSearchBar_->setBackgroundImage(UIImage::emptyImage());
    mSearchBar_->setScopeBarBackgroundImage(UIImage::emptyImage());
  }
}

// Inside a tab bar controller the controller's navigation item is used instead of the screen's
// own. Its title view and buttons are cleared because the tabs share that item and another screen
// may have filled it.
void SearchViewController::did_viewWillAppear() {
  std::shared_ptr<UINavigationItem> item = navigationItem();
  if (UITabBarController* tabs = tabBarController()) {
    if (const auto& tabItem = tabs->navigationItem()) item = tabItem;
  }
  item->setTitleView(nullptr);
  item->setLeftBarButtonItem(nullptr);
  item->setRightBarButtonItem(nullptr);
  item->setTitle(navTitleViewText());
}

void SearchViewController::viewWillAppear(bool animated) {
  DownloadViewController::viewWillAppear(animated);
  // Must come before the back button and the strip are set, since it clears the title view and the
  // bar buttons.
  did_viewWillAppear();
  if (needAddImagBackButton()) setUpImageBackButton(*this);
  if (std::shared_ptr<ChannelScrollView> strip = topSectionScrollView()) {
    std::shared_ptr<UINavigationItem> item = navigationItem();
    if (UITabBarController* tabs = tabBarController()) {
      if (const auto& tabItem = tabs->navigationItem()) item = tabItem;
    }
    item->setTitleView(strip);
  }
  if (mTableView_) mTableView_->reloadData();
}

// Undoes viewDidLoad: the observers go first, then the outlets, so a later load starts afresh. The
// results are kept and show again with the new table.
void SearchViewController::viewDidUnload() {
  Settings::defaultSetting()->removeObserver(this);
  mSearchBar_.reset();
  mTableView_.reset();
  DownloadViewController::viewDidUnload();
}

// ---- SearchCategoryViewController ----

UITableViewCellPtr SearchCategoryViewController::tableViewContentCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  return SearchViewController::tableViewContentCellForRowAtIndexPath(tableView, indexPath);
}

}  // namespace qimu
