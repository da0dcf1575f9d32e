/*
 * Shows the browsing history, the favourites or a list of search items in one table, according to
 * the channel number kept in the settings. That number selects a store, and a null store sends the
 * table to the search items instead. A non-empty store gets one extra row at its end that clears
 * it after a question; other rows open the thread in a reader. Row counts, row types and edits all
 * derive from the current store, so the table has to be reloaded or updated whenever the channel
 * or the store changes.
 */
#include "screens/lists/favor_view_controller.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "engine/store/favories.h"
#include "engine/store/history.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/view_controller_by_name.h"
#include "reader/thread_view_controller.h"
#include "screens/lists/item_cell.h"

namespace qimu {

namespace {

constexpr double kFavourRowHeight = 70;

}  // namespace

FavorViewController::~FavorViewController() {
  // The removal here covers a screen destroyed without removeObservers; the next line drops a
  // clearHistory call still waiting in the run loop.
  NotificationCenter::defaultCenter().removeObserver(historyObserver_);
  RunLoop::main().cancelPerforms(this);
}

std::shared_ptr<FavorViewController> FavorViewController::favorSelf() {
  // Locking the weak pointer yields null for an object no shared_ptr owns, where shared_from_this
  // would throw.
  return std::dynamic_pointer_cast<FavorViewController>(weak_from_this().lock());
}

void FavorViewController::viewDidLoad() {
  setContentSizeForViewInPopover(CGSizeMake(320, 660));
  BBSPullRefreshTableViewController::viewDidLoad();
}

long FavorViewController::favorOption() const { return Settings::defaultSetting()->favorOption(); }

std::shared_ptr<ItemListStore> FavorViewController::currentStore() const {
  switch (favorOption()) {
    case kHistoryChannel:
      return History::defaultHistory();
    case kFavouritesChannel:
      return Favories::defaultFavories();
    default:
      // Null is a regular answer meaning the search items; callers branch on it.
      return nullptr;
  }
}

long FavorViewController::defaultTopSectionSelectedIndex() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  const long channels = static_cast<long>(topSectionScrollViewItems().size());
  // A saved index outside the strip falls back to the first channel and is written back. With
  // three channels, a saved 5 or -1 becomes 0, while 2 stays.
  if (settings->favorOption() < 0 || settings->favorOption() >= channels) settings->setFavorOption(0);
  return settings->favorOption();
}

void FavorViewController::didSelecteChannel(ChannelView&, long index) {
  // Stored before the reload, since the table's callbacks read the channel from the settings.
  Settings::defaultSetting()->setFavorOption(static_cast<int32_t>(index));
  if (tableView()) tableView()->reloadData();
}

void FavorViewController::addObservers() {
  BBSPullRefreshTableViewController::addObservers();
  std::weak_ptr<FavorViewController> weak = favorSelf();
  // Dropping the earlier token first means repeated calls leave one registration, not several
  // reloads per change.
  NotificationCenter::defaultCenter().removeObserver(historyObserver_);
  historyObserver_ = NotificationCenter::defaultCenter().addObserver(
      this, kHistoryBBSItemChangedNotification, nullptr, [weak](const Notification& notification) {
        if (auto screen = weak.lock()) screen->historyBBSItemChanged(notification);
      });
}

void FavorViewController::removeObservers() {
  BBSPullRefreshTableViewController::removeObservers();
  NotificationCenter::defaultCenter().removeObserver(historyObserver_);
  historyObserver_ = ObserverToken();
}

void FavorViewController::historyBBSItemChanged(const Notification&) {
  if (tableView()) tableView()->reloadData();
}

// Decides whether an extra last row exists: the clearing row for a store with entries, or the
// search list's own "more" row.
bool FavorViewController::moreMessage() {
  if (std::shared_ptr<ItemListStore> store = currentStore()) return !store->list().empty();
  return moreSearchItem();
}

UIViewControllerPtr FavorViewController::getThreadViewController() {
  // The iPhone class is preferred when registered; both names load the same interface file.
  const char* name = ClassRegistry::shared().isRegistered("ThreadViewController_iPhone")
                         ? "ThreadViewController_iPhone"
                         : "ThreadViewController";
  return viewControllerNamed(name, ThreadViewController::kInterfaceFile);
}

bool FavorViewController::willPresendThreadWithItem(const BBSItemPtr& item) {
  // The cast and the checks below come before the push, so a missing item, reader or navigation
  // controller returns false with nothing shown.
  auto reader = std::dynamic_pointer_cast<ThreadViewController>(getThreadViewController());
  UINavigationController* navigation = getNavigationController();
  if (!item || !reader || !navigation) return false;
  reader->setMBBSItem(item);
  navigation->pushViewController(reader, true);
  return true;
}

void FavorViewController::clearHistory(const ObjectPtr&) {
  // The store and the wording of the question are both fixed before the alert, so what gets
  // cleared is what the user was asked about.
  std::shared_ptr<ItemListStore> store = currentStore();
  if (!store || store->list().empty()) return;
  const bool history = favorOption() == kHistoryChannel;
  const long answer = NLBaseAlert::ModeAlertTitle(
      std::string(kWarningTitle),
      std::string(history ? kClearHistoryQuestion : kClearFavouritesQuestion),
      std::string(kFirstAnswer), std::string(kSecondAnswer));
  // Answer 1 leaves the store untouched; any other value goes on to clear it.
  if (answer == 1) return;
  store->clear();
  if (tableView()) tableView()->reloadData();
}

// ---- Table ----

bool FavorViewController::isClearRow(const NSIndexPath& indexPath) {
  std::shared_ptr<ItemListStore> store = currentStore();
  const long entries = store ? static_cast<long>(store->list().size()) : searchItemCount();
  // The extra row follows the last entry: with 3 entries, rows 0 to 2 are threads and row 3 is the
  // extra one. An empty store has no such row, because moreMessage is false.
  return moreMessage() && indexPath.row() == entries;
}

long FavorViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
  std::shared_ptr<ItemListStore> store = currentStore();
  const long entries = store ? static_cast<long>(store->list().size()) : searchItemCount();
  // Must agree with isClearRow: 3 entries give 4 rows, an empty store gives 0.
  return entries + (moreMessage() ? 1 : 0);
}

UITableViewCellPtr FavorViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                       const NSIndexPath& indexPath) {
  // Tested first, because this row's index lies one past the last entry and has no item behind it.
  if (isClearRow(indexPath)) {
    auto more = std::dynamic_pointer_cast<MoreCell>(tableView.dequeueReusableCellWithIdentifier("MoreCell"));
    if (!more) {
      more = Utility::loadNib<MoreCell>("MoreCell");
      if (!more) more = std::make_shared<MoreCell>();
      more->setSelectionStyle(UITableViewCellSelectionStyle::None);
    }
    const char* text = kMoreText;
    if (favorOption() == kHistoryChannel) text = kClearHistoryText;
    if (favorOption() == kFavouritesChannel) text = kClearFavouritesText;
    if (more->textLabel()) more->textLabel()->setText(std::string(text));
    more->updateBackground();
    return more;
  }
  const std::string cellClass = itemCellClass();
  auto cell = std::dynamic_pointer_cast<ItemCell>(tableView.dequeueReusableCellWithIdentifier(cellClass));
  if (!cell) {
    cell = Utility::loadNib<ItemCell>(cellClass);
    if (!cell) return std::make_shared<UITableViewCell>();
    // Set-up done once for a newly loaded cell; a reused one skips this block and gets just the
    // per-row values below.
    configureCell(*cell);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Blue);
    auto selected = std::make_shared<UIView>(cell->bounds());
    selected->setClipsToBounds(true);
    cell->setSelectedBackgroundView(selected);
  }
  std::shared_ptr<ItemListStore> store = currentStore();
  BBSItemPtr item;
  const auto row = static_cast<size_t>(indexPath.row());
  if (store) {
    // A row past the end leaves the item null instead of reading outside the list.
    if (row < store->list().size()) item = store->list()[row];
  } else {
    item = searchItemAtIndex(indexPath.row());
  }
  // Rows 0, 2, 4 and so on get the reverted look, the odd ones the normal look.
  cell->setRevert(indexPath.row() % 2 == 0);
  cell->setItem(item);
  cell->updateBackground();
  return cell;
}

std::optional<double> FavorViewController::tableViewHeightForRowAtIndexPath(UITableView&,
                                                                          const NSIndexPath&) {
  return kFavourRowHeight;
}

void FavorViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  std::shared_ptr<ItemListStore> store = currentStore();
  // Without a store, as in the search channel, a tap does no more than deselect the row.
  if (!store) return;
  if (isClearRow(indexPath)) {
    std::weak_ptr<FavorViewController> weak = favorSelf();
    UITableViewCellPtr cell = tableView.cellForRowAtIndexPath(indexPath);
    // Put off to a later run loop pass so that the modal question opens after this selection
    // callback has returned. The weak pointer and the destructor's cancel cover a screen that goes
    // away before then.
    RunLoop::main().performAfter(0, this, "clearHistory:", [weak, cell] {
      if (auto screen = weak.lock()) screen->clearHistory(cell);
    });
    return;
  }
  const auto row = static_cast<size_t>(indexPath.row());
  if (row < store->list().size()) willPresendThreadWithItem(store->list()[row]);
}

bool FavorViewController::tableViewCanEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
  if (!currentStore()) return false;
  // The clearing row cannot be swiped away, so the index passed to tableViewCommitEditingStyle
  // belongs to an entry.
  return !isClearRow(indexPath);
}

void FavorViewController::tableViewCommitEditingStyle(UITableView& tableView,
                                                      UITableViewCellEditingStyle,
                                                      const NSIndexPath& indexPath) {
  std::shared_ptr<ItemListStore> store = currentStore();
  if (!store) return;
  // Removing the last entry also removes the clearing row, so the table drops from 2 rows to 0.
  // Deleting one row would not match that count, hence the full reload.
  if (store->list().size() < 2) {
    store->clear();
    tableView.reloadData();
    return;
  }
  const auto row = static_cast<size_t>(indexPath.row());
  if (row >= store->list().size()) return;
  tableView.beginUpdates();
  // The list is edited as a copy and handed back through setList. This has to happen before
  // endUpdates, when the table asks for the row count again: with 3 entries it goes from 4 rows to
  // 3, which matches the single deletion.
  std::vector<BBSItemPtr> list = store->list();
  list.erase(list.begin() + static_cast<long>(row));
  store->setList(std::move(list));
  tableView.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimation::Fade);
  tableView.endUpdates();
}

}  // namespace qimu
