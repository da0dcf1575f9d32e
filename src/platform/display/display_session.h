#pragma once
// What one running display shares between the main thread and the server's: who may ask
// (DisplayAccess), the bytes the page loads (DisplayAssets), the change feed, and, on the main
// thread only, the builder of the display tree.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/display/display_access.h"
#include "platform/display/display_assets.h"
#include "platform/display/display_feed.h"
#include "platform/display/display_tree_builder.h"

namespace qimu {

class RunLoop;

class DisplaySession : public std::enable_shared_from_this<DisplaySession> {
 public:
  // On the main thread (`loop` is the main run loop); makes the first tree.
  DisplaySession(DisplayAccess access, RunLoop& loop);

  DisplayAccess access;
  DisplayAssets assets;
  DisplayFeed feed;

  // Main thread: looks at the screen and publishes what changed; answers the feed's version.
  uint64_t refresh();
  // Main thread.
  const DisplayTreeBuilder& builder() const { return *builder_; }

  // Runs `work` on the main thread while the session lives (any thread).
  void onMain(std::function<void(DisplaySession&)> work);

  // A page asked for something (any thread); whether one did lately.
  void notePageRequest();
  bool pageActive() const;

 private:
  RunLoop& loop_;
  std::unique_ptr<DisplayTreeBuilder> builder_;
  std::atomic<double> lastRequest_{-1e9};
};

}  // namespace qimu
