/*
 * Records read threads in the list that ItemListStore loads and saves. addHistory looks the thread
 * up by its address text: a known one is moved to the front with the new reading state, a new one
 * is inserted there after the length check. Both paths end by posting the change notification.
 */
#include "engine/store/history.h"

#include "engine/model/reading_choices.h"
#include "engine/store/reading_state_install.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"

namespace qimu {

namespace {

SharedStoreSlot<History>& historySlot() {
  return AppContext::current().state<SharedStoreSlot<History>>();
}

void postChanged() {
  NotificationCenter::defaultCenter().post(kHistoryBBSItemChangedNotification);
}

}  // namespace

std::shared_ptr<History> History::defaultHistory() {
  auto [store, created] = historySlot().get();
  // Thread items look their reading state up in the shared stores.
  if (created) installReadingStateStores();
  return store;
}

History::History(UserDefaults* defaults) : ItemListStore(kHistoryUserDefaultsKey, defaults) {}

int32_t History::entryCountFor(int32_t historyEntry) {
  switch (historyEntry) {
    case 1:
      return 200;
    case 2:
    case 3:
      return 500;
    default:
      return 100;
  }
}

int32_t History::getEntryCount() const {
  // Read again on each call, so a changed setting counts from the next new thread.
  return entryCountFor(readingChoices()->historyEntry());
}

BBSItemPtr History::getLastItem() const {
  return list_.empty() ? nullptr : list_.front();
}

void History::addHistory(const BBSItemPtr& item) {
  if (!item) {
    qlog("History: addHistory without an item is ignored");
    return;
  }
  size_t index = indexOfUrl(*item);
  if (index != npos) {
    // The stored object moves to the front with the new reading state; nothing is dropped.
    BBSItemPtr stored = list_[index];
    // The local pointer taken before this erase keeps the object alive until it is inserted again.
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
    copyReadingState(*item, *stored);
    list_.insert(list_.begin(), std::move(stored));
    postChanged();
    return;
  }
  // The limit is at least 100, so pop_back never meets an empty list. With 480 items and a limit
  // of 100, one goes and one comes, leaving 480.
  if (list_.size() > static_cast<size_t>(getEntryCount())) list_.pop_back();
  list_.insert(list_.begin(), item);
  // Posted after the insertion, so observers that read the list find the new order.
  postChanged();
}

}  // namespace qimu
