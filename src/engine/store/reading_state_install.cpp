#include "engine/store/reading_state_install.h"

#include "engine/model/bbs_item.h"
#include "engine/store/favories.h"
#include "engine/store/history.h"

namespace qimu {

void installReadingStateStores() {
  setReadingStateStores({[] { return Favories::defaultFavories()->list(); },
                         [] { return History::defaultHistory()->list(); }});
}

}  // namespace qimu
