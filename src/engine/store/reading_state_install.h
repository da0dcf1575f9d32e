#pragma once
// Connects thread items to the shared favourites and history: BBSItem::getHistoryUrl then
// finds its thread's stored reading state there. The shared stores install it when they are
// first created; the engine's context set-up makes them the items' default sources, so an item
// asked before that finds them too. Calling it again is harmless.
#include "engine/model/bbs_item.h"

namespace qimu {

// Sources reading the shared favourites' and history's lists (each store is loaded on first use).
ReadingStateStores sharedReadingStateStores();
void installReadingStateStores();

}  // namespace qimu
