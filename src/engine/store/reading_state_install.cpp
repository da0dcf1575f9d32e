/*
 * Wraps the two shared stores in callbacks that capture nothing, so building the sources loads no
 * store; running a callback does.
 */
#include "engine/store/reading_state_install.h"

#include "engine/store/favories.h"
#include "engine/store/history.h"

namespace qimu {

ReadingStateStores sharedReadingStateStores() {
  return {[] { return Favories::defaultFavories()->list(); },
          [] { return History::defaultHistory()->list(); }};
}

void installReadingStateStores() {
  setReadingStateStores(sharedReadingStateStores());
}

}  // namespace qimu
