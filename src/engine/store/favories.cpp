#include "engine/store/favories.h"

#include <mutex>
#include <utility>

#include "engine/store/reading_state_install.h"

namespace qimu {

namespace {

struct SharedFavories {
  std::mutex mutex;
  std::shared_ptr<Favories> object;
};

SharedFavories& shared() {
  static SharedFavories* instance = new SharedFavories();
  return *instance;
}

}  // namespace

std::shared_ptr<Favories> Favories::defaultFavories() {
  std::shared_ptr<Favories> created;
  {
    SharedFavories& slot = shared();
    std::lock_guard lock(slot.mutex);
    if (slot.object) return slot.object;
    slot.object = std::make_shared<Favories>();
    created = slot.object;
  }
  // Thread items look their reading state up in the shared stores.
  installReadingStateStores();
  return created;
}

void Favories::resetDefaultFavoriesForTesting() {
  std::shared_ptr<Favories> old;
  SharedFavories& slot = shared();
  std::lock_guard lock(slot.mutex);
  old = std::move(slot.object);
}

Favories::Favories(UserDefaults* defaults) : ItemListStore(kFavoriesUserDefaultsKey, defaults) {}

bool Favories::isFavor(const BBSItemPtr& item) const {
  return item && indexOfUrl(*item) != npos;
}

void Favories::addFavor(const BBSItemPtr& item) {
  if (!item || indexOfUrl(*item) != npos) return;
  list_.insert(list_.begin(), item);
}

void Favories::removeFavor(const BBSItemPtr& item) {
  if (!item) return;
  size_t index = indexOfUrl(*item);
  if (index == npos) return;
  // The stored object goes, and with it any other stored item equal to it.
  BBSItemPtr stored = list_[index];
  std::erase_if(
      list_, [&](const BBSItemPtr& entry) { return entry == stored || stored->isEqual(*entry); });
}

void Favories::updateFavor(const BBSItemPtr& item) {
  if (!item) return;
  size_t index = indexOfUrl(*item);
  if (index == npos) return;
  copyReadingState(*item, *list_[index]);
}

}  // namespace qimu
