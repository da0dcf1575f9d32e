/*
 * Loads and saves a list of thread items as one archive in the user defaults. The constructor
 * calls load, which fills the list only when the whole stored value proves usable and otherwise
 * hands it to keepAside. Derived stores edit the list directly and call save, which archives,
 * stores and synchronises in that order.
 */
#include "engine/store/item_list_store.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/model/record_coding.h"
#include "platform/foundation/error.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value.h"

namespace qimu {

namespace {

// The items of an archived list, or nothing when the root is not a list made only of
// thread items (a foreign list is never half-taken).
std::optional<std::vector<BBSItemPtr>> itemsOf(const Value& root) {
  const Array* array = root.array();
  if (!array) return std::nullopt;
  std::vector<BBSItemPtr> items;
  items.reserve(array->size());
  for (const Value& element : *array) {
    auto item = element.objectAs<BBSItem>();
    if (!item) return std::nullopt;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

void copyReadingState(const BBSItem& from, BBSItem& to) {
  // A caller may pass the stored object itself, as when a listed item is read again; there is then
  // nothing to copy.
  if (&from == &to) return;
  to.mLastPageIndex = from.mLastPageIndex;
  to.mLastAccessURL = from.mLastAccessURL;
  to.setMAccessNumber(from.mAccessNumber());
  to.setMReplyNumber(from.mReplyNumber());
  to.mTotalPages = from.mTotalPages;
}

// The key and the defaults pointer must be set before load runs, since it uses both.
ItemListStore::ItemListStore(std::string key, UserDefaults* defaults)
    : key_(std::move(key)), defaults_(defaults) {
  load();
}

UserDefaults& ItemListStore::defaults() const {
  // Null is kept as null and resolved on each call.
  return defaults_ ? *defaults_ : UserDefaults::standard();
}

void ItemListStore::setList(std::vector<BBSItemPtr> list) {
  // Null entries must go, because indexOfUrl dereferences each entry without a test.
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  list_ = std::move(list);
}

void ItemListStore::clear() {
  list_.clear();
  save();
}

size_t ItemListStore::indexOfUrl(const BBSItem& item) const {
  for (size_t i = 0; i < list_.size(); ++i) {
    // The scan starts at index 0, so if setList or an archive brought in duplicates, the newest
    // one is found.
    if (sameText(list_[i]->urlString, item.urlString)) return i;
  }
  return npos;
}

void ItemListStore::load() {
  // The archive re-creates the items by class name (the context registered their classes).
  list_.clear();
  Value stored = defaults().objectForKey(key_);
  // No stored value is the ordinary first start, so it returns before the checks that would report
  // a bad list.
  if (stored.isAbsent()) return;

  const Data* data = stored.data();
  if (!data) {
    keepAside("it is not archive data");
    return;
  }
  auto root = unarchiveObjectWithData(*data);
  if (!root) {
    keepAside(root.error().localizedDescription());
    return;
  }
  if (root->isNil()) return;
  auto items = itemsOf(*root);
  if (!items) {
    keepAside("its archive is not a list of thread items");
    return;
  }
  // Reached only with a fully converted list; the returns above leave the list empty.
  list_ = std::move(*items);
}

void ItemListStore::keepAside(std::string_view reason) {
  UserDefaults& store = defaults();
  // Removed only once it is safe elsewhere; otherwise it stays until the next save.
  if (auto kept = store.keepValueAside(key_)) {
    // The key is cleared only inside this branch, so a failed copy leaves the original value where
    // it was.
    store.removeObjectForKey(key_);
    qlog("The stored list \"" + key_ + "\" cannot be used (" + std::string(reason) +
         "); it is kept as \"" + *kept + "\" and the list starts empty");
  } else {
    qlog("The stored list \"" + key_ + "\" cannot be used (" + std::string(reason) +
         ") nor kept aside; the list starts empty");
  }
}

bool ItemListStore::save() {
  // Archiving comes first, so a list that cannot be archived leaves the stored value untouched.
  // True needs the final synchronise to succeed too.
  auto data = archivedDataWithRootObject(recordListValue(list_));
  if (!data) {
    qlog("The list \"" + key_ + "\" cannot be archived: " + data.error().localizedDescription());
    return false;
  }
  UserDefaults& store = defaults();
  if (!store.setObject(Value(std::move(*data)), key_)) {
    qlog("The list \"" + key_ + "\" cannot be stored in the user defaults");
    return false;
  }
  return store.synchronize();
}

}  // namespace qimu
