/*
 * Carries the screen's state from the main thread to the server's: refresh() builds a tree and
 * publishes it in the feed, and onMain() brings work back to the main loop.
 */
#include "platform/display/display_session.h"

#include <chrono>

#include "platform/foundation/run_loop.h"

namespace qimu {

namespace {

// The screen is looked at while a page asked for something this recently.
constexpr double kPageActiveSeconds = 60;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DisplaySession::DisplaySession(DisplayAccess access, RunLoop& loop)
    : access(std::move(access)), loop_(loop), builder_(std::make_unique<DisplayTreeBuilder>(assets)) {
  // DisplayServer::start() makes the session before the server runs, so the first request already
  // finds a tree.
  refresh();
}

uint64_t DisplaySession::refresh() {
  feed.publish(builder_->build());
  return feed.latest().second;
}

void DisplaySession::onMain(std::function<void(DisplaySession&)> work) {
  // Only a weak pointer waits in the queue: work left over when the session ends is dropped.
  loop_.dispatch([weak = weak_from_this(), work = std::move(work)] {
    if (auto session = weak.lock()) work(*session);
  });
}

void DisplaySession::notePageRequest() {
  lastRequest_.store(steadySeconds());
}

bool DisplaySession::pageActive() const {
  return steadySeconds() - lastRequest_.load() < kPageActiveSeconds;
}

}  // namespace qimu
