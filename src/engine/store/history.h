#pragma once
// History: the threads the user has read, newest first, kept under the user-defaults key
// "historyList". Reading a thread (addHistory) moves it to the front with its new reading
// state and posts "HistoryBBSItemChanged" (no object). Changes stay in memory until
// saveHistory or clear (the application saves when it leaves the foreground and at exit).
//
// Length: a new thread removes the oldest item only when the list already holds more items
// than getEntryCount, one per call; so a limit of 100 keeps 101 items, and lowering the
// limit shrinks a longer list by none (each new thread replaces the oldest).
//
// The shared store (defaultHistory) is loaded on first use. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/model/bbs_item.h"
#include "engine/store/item_list_store.h"

namespace qimu {

class UserDefaults;

inline constexpr char kHistoryUserDefaultsKey[] = "historyList";
inline constexpr char kHistoryBBSItemChangedNotification[] = "HistoryBBSItemChanged";

class History : public ItemListStore {
 public:
  // The application context's store, created (and loaded) on first use.
  static std::shared_ptr<History> defaultHistory();

  // A store loaded from `defaults` (the standard user defaults when null).
  explicit History(UserDefaults* defaults = nullptr);

  std::string className() const override { return "History"; }

  // Records the item's thread as read now (see above). A null item is ignored.
  void addHistory(const BBSItemPtr& item);
  // The limit set by the settings' historyEntry: 0 -> 100, 1 -> 200, 2 and 3 -> 500,
  // anything else -> 100.
  int32_t getEntryCount() const;
  // The newest item; null when the list is empty.
  BBSItemPtr getLastItem() const;

  // Archives the list under "historyList" and synchronises; false when that failed.
  bool saveHistory() { return save(); }

  // The limit for a historyEntry value (the table of getEntryCount).
  static int32_t entryCountFor(int32_t historyEntry);
};

}  // namespace qimu
