#pragma once
// Favories: the user's favourite threads, newest first, kept under the user-defaults key
// "favoriesList". Two items are the same thread when their urlString texts are equal; the
// operations below never store one thread twice. Changes stay in memory until saveFavories
// or clear (the application saves when it leaves the foreground and at exit).
//
// The shared store (defaultFavories) is loaded on first use. Main thread only.
#include <memory>

#include "engine/model/bbs_item.h"
#include "engine/store/item_list_store.h"

namespace qimu {

class UserDefaults;

inline constexpr char kFavoriesUserDefaultsKey[] = "favoriesList";

class Favories : public ItemListStore {
 public:
  // The application context's store, created (and loaded) on first use.
  static std::shared_ptr<Favories> defaultFavories();

  // A store loaded from `defaults` (the standard user defaults when null).
  explicit Favories(UserDefaults* defaults = nullptr);

  std::string className() const override { return "Favories"; }

  // Whether a stored item has the item's urlString (false for null).
  bool isFavor(const BBSItemPtr& item) const;
  // Inserts the item at index 0 unless its thread is stored already (nothing for null).
  void addFavor(const BBSItemPtr& item);
  // Removes the stored item of the item's thread, with every other stored item equal to it
  // (nothing for null or a thread that is not stored).
  void removeFavor(const BBSItemPtr& item);
  // The stored item of the item's thread takes the item's reading state and keeps its place;
  // the given object is not stored (nothing for null or a thread that is not stored).
  void updateFavor(const BBSItemPtr& item);

  // Archives the list under "favoriesList" and synchronises; false when that failed.
  bool saveFavories() { return save(); }
};

}  // namespace qimu
