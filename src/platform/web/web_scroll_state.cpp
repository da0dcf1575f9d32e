/*
 * Moves the page's offset and calls the did-scroll callback only when the offset differs.
 */
#include "platform/web/web_scroll_state.h"

namespace qimu {

void WebScrollState::setContentOffset(CGPoint offset, bool animated) {
  lastAnimated_ = animated;
  if (offset == contentOffset_) return;
  contentOffset_ = offset;
  if (didScroll_) {
    // The copy lets a callback replace didScroll_ without destroying itself mid-call.
    DidScroll fn = didScroll_;
    fn(*this);
  }
}

}  // namespace qimu
