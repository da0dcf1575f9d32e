#pragma once
// What one running display shares between the main thread and the server's: who may ask
// (DisplayAccess), the bytes the page loads (DisplayAssets), the change feed, and, on the main
// thread only, the builder of the display tree.
#include <functional>
#include <memory>

#include "platform/display/display_access.h"
#include "platform/display/display_assets.h"
#include "platform/display/display_event_delivery.h"
#include "platform/display/display_feed.h"
#include "platform/display/display_life_cycle.h"
#include "platform/display/display_tree_builder.h"

namespace qimu {

class RunLoop;

class DisplaySession : public std::enable_shared_from_this<DisplaySession> {
 public:
  // On the main thread (`loop` is the main run loop); makes the first tree.
  DisplaySession(DisplayAccess access, RunLoop& loop);

  DisplayAccess access;
  // The keys of one-time addresses to the page (any thread).
  DisplayOneTimeKeys oneTimeKeys;
  DisplayAssets assets;
  DisplayFeed feed;

  // Main thread: looks at the screen and publishes what changed; answers the feed's version.
  uint64_t refresh();
  // Main thread.
  const DisplayTreeBuilder& builder() const { return *builder_; }
  // Main thread: the fingers the page's pointers hold down.
  DisplayPointers pointers;
  // Main thread: the pages shown, driving the application's life cycle.
  DisplayLifeCycle lifeCycle;

  // Runs `work` on the main thread while the session lives (any thread).
  void onMain(std::function<void(DisplaySession&)> work);

  // Main thread: the main loop ran work and has none left for now. While a page follows the
  // feed, the screen is looked at once: at once, or, when it was looked at less than
  // kMinRefreshSeconds ago, at the earliest time after.
  void afterWork();
  static constexpr double kMinRefreshSeconds = 1.0 / 60;

 private:
  RunLoop& loop_;
  std::unique_ptr<DisplayTreeBuilder> builder_;
  // Main thread, on the clock: when the screen was last looked at, and when the loop is woken
  // for the next look that had to wait.
  double lastRefresh_ = -1e9;
  double wakeAt_ = -1e9;
};

}  // namespace qimu
