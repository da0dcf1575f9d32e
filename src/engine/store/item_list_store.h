#pragma once
// ItemListStore: a list of thread items (newest first) kept as a keyed archive under one
// user-defaults key. The favourites and the reading history are built on it.
//
// Loading (at construction): the data under the key is unarchived and becomes the list. A
// value that cannot be used - not data, data that is not an archive, or an archive whose root
// is not a list made only of thread items - is copied aside under "<key>.corrupt" (or the first
// free "<key>.corrupt-N") with one log line, removed from its key, and the store starts empty.
// Nothing else in the user defaults is touched. An archive of an empty list (or of nil) is
// simply an empty store.
//
// Saving archives the list, stores it under the key and synchronises the user defaults.
// Main thread only.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/model/bbs_item.h"
#include "platform/foundation/object.h"

namespace qimu {

class UserDefaults;

// Copies the reading state of `from` into `to`: mLastPageIndex, mLastAccessURL, mAccessNumber,
// mReplyNumber and mTotalPages, in that order.
void copyReadingState(const BBSItem& from, BBSItem& to);

class ItemListStore : public Object {
 public:
  ItemListStore(const ItemListStore&) = delete;
  ItemListStore& operator=(const ItemListStore&) = delete;

  // The stored items, index 0 the newest.
  const std::vector<BBSItemPtr>& list() const { return list_; }
  // Replaces the list (null entries are dropped). Not saved.
  void setList(std::vector<BBSItemPtr> list);

  // Empties the list and saves it.
  void clear();

  // The user-defaults key of this store.
  const std::string& key() const { return key_; }

 protected:
  // Loads the list stored under `key` in `defaults` (the standard store when null).
  ItemListStore(std::string key, UserDefaults* defaults);

  // Archives the list under the key and synchronises; false (with a log line) when the list
  // cannot be archived or the user defaults cannot be written. The stored value is unchanged
  // on failure.
  bool save();

  // Index of the first item whose urlString equals the item's (a missing urlString matches
  // nothing); npos when there is none.
  static constexpr size_t npos = static_cast<size_t>(-1);
  size_t indexOfUrl(const BBSItem& item) const;

  std::vector<BBSItemPtr> list_;

 private:
  void load();
  void keepAside(std::string_view reason);
  UserDefaults& defaults() const;

  std::string key_;
  UserDefaults* defaults_;
};

// The application context's instance of a store class (held as the context's state),
// created (and loaded) on first use.
template <class Store>
class SharedStoreSlot {
 public:
  // The instance, and whether this call created it.
  std::pair<std::shared_ptr<Store>, bool> get() {
    std::lock_guard lock(mutex_);
    if (object_) return {object_, false};
    object_ = std::make_shared<Store>();
    return {object_, true};
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<Store> object_;
};

}  // namespace qimu
