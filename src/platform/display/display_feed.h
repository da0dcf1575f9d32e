#pragma once
// The display's change feed: each tree the main thread makes gets a version when it differs
// from the last, with the operations that lead to it from the one before. A page follows the
// feed on a stream of server-sent events: it says which version it shows, hears at once the
// changes since then, and afterwards each new version's changes as it is published, nothing
// else (what travels is what changed). A page too far behind is told to load itself again.
// Published on the main thread; followed and read on any thread.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/display_tree.h"

namespace qimu {

class DisplayStream;

class DisplayFeed {
 public:
  // The versions kept for pages catching up.
  static constexpr size_t kKeptVersions = 64;

  DisplayFeed();

  // Takes `tree` as the newest; a new version when it differs from the last one (each
  // follower hears it). Answers whether it did.
  bool publish(std::shared_ptr<const DisplayTree> tree);

  // The newest tree and its version (null before the first publish).
  std::pair<std::shared_ptr<const DisplayTree>, uint64_t> latest() const;

  // {"v": newest, "ops": [...]} with the changes after `since` (none when it is the newest),
  // or {"v": newest, "reload": true} when `since` is not a version it can follow.
  std::string changesSince(uint64_t since) const;

  // This feed's own random name: versions are numbered afresh in each run, so a page names
  // the version it shows as "EPOCH-V" (a page of an earlier run is told to reload).
  const std::string& epoch() const { return epoch_; }

  // Sends on `stream` the changes after `since` ("EPOCH-V") when there are any, then every
  // new version's as it comes, as events "id: EPOCH-V\ndata: {"v": V, "ops": [...]}\n\n"
  // (the id is what a reconnecting browser names as its last event). When `since` cannot be
  // followed, the one event says "reload" and the stream ends. The stream is let go once it
  // is closed.
  void follow(std::string_view since, std::shared_ptr<DisplayStream> stream);
  // How many streams follow the feed (tests).
  size_t followerCount() const;

  // Ends every stream (the server stops).
  void close();

 private:
  struct Step {
    uint64_t version = 0;
    std::string ops;
  };
  std::string changesSinceLocked(uint64_t since, bool* reload) const;

  std::string feedEvent(uint64_t version, const std::string& data) const;

  const std::string epoch_;
  mutable std::mutex mutex_;
  std::shared_ptr<const DisplayTree> latest_;
  uint64_t version_ = 0;
  std::deque<Step> steps_;
  std::vector<std::shared_ptr<DisplayStream>> followers_;
  bool closed_ = false;
};

}  // namespace qimu
