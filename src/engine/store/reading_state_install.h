#pragma once
// Connects thread items to the shared favourites and history: BBSItem::getHistoryUrl then
// finds its thread's stored reading state there. The shared stores install it when they are
// first created, and an item asked before that installs it itself; start-up may call it
// earlier. Calling it again is harmless.
namespace qimu {
void installReadingStateStores();
}
