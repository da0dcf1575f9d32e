#include "platform/display/display_session.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

DisplaySession::DisplaySession(DisplayAccess access, RunLoop& loop)
    : access(std::move(access)), loop_(loop), builder_(std::make_unique<DisplayTreeBuilder>(assets)) {
  refresh();
}

uint64_t DisplaySession::refresh() {
  lastRefresh_ = Clock::current().now();
  feed.publish(builder_->build());
  return feed.latest().second;
}

void DisplaySession::onMain(std::function<void(DisplaySession&)> work) {
  loop_.dispatch([weak = weak_from_this(), work = std::move(work)] {
    if (auto session = weak.lock()) work(*session);
  });
}

void DisplaySession::afterWork() {
  if (feed.followerCount() == 0) return;
  const double now = Clock::current().now();
  const double wait = lastRefresh_ + kMinRefreshSeconds - now;
  if (wait <= 0) {
    refresh();
    return;
  }
  // Too soon: the loop is woken once, when a look is due, and that bit of work brings the
  // look (the look itself is no work, so nothing runs after it while the screen is idle).
  if (wakeAt_ >= now) return;
  wakeAt_ = now + wait;
  loop_.performAfter(wait, nullptr, [] {});
}

}  // namespace qimu
