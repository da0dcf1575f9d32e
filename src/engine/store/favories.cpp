#include "engine/store/favories.h"

#include "engine/store/reading_state_install.h"
#include "platform/foundation/app_context.h"

namespace qimu {

namespace {

SharedStoreSlot<Favories>& favoriesSlot() {
  return AppContext::current().state<SharedStoreSlot<Favories>>();
}

}  // namespace

std::shared_ptr<Favories> Favories::defaultFavories() {
  auto [store, created] = favoriesSlot().get();
  // Thread items look their reading state up in the shared stores.
  if (created) installReadingStateStores();
  return store;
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
