#pragma once
// The display's change feed: each tree the main thread makes gets a version when it differs
// from the last, with the operations that lead to it from the one before. A page asks for
// the changes since the version it shows and waits (long poll) until there are some; it
// receives only what changed. A page too far behind is told to load itself again.
// Published on the main thread, read on the server's threads.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/display/display_tree.h"

namespace qimu {

class DisplayFeed {
 public:
  // The versions kept for pages catching up.
  static constexpr size_t kKeptVersions = 64;

  // Takes `tree` as the newest; a new version when it differs from the last one. Answers
  // whether it did.
  bool publish(std::shared_ptr<const DisplayTree> tree);

  // The newest tree and its version (null before the first publish).
  std::pair<std::shared_ptr<const DisplayTree>, uint64_t> latest() const;

  // The body answering a page that shows `since`: {"v": newest, "ops": [...]} with the
  // changes after `since` once there are any (waiting up to `timeoutSeconds`; then "ops" is
  // empty), or {"v": newest, "reload": true} when `since` is not a version it can follow.
  std::string changesSince(uint64_t since, double timeoutSeconds);

  // How many trees were published (changed or not), and waiting for the next one: true
  // once more than `builds` were published, false after `timeoutSeconds` or when closed.
  uint64_t builds() const;
  bool waitForBuildAfter(uint64_t builds, double timeoutSeconds);

  // Wakes every waiting page (the server stops); they answer with what they have.
  void close();

 private:
  struct Step {
    uint64_t version = 0;
    std::string ops;
  };
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<const DisplayTree> latest_;
  uint64_t version_ = 0;
  uint64_t builds_ = 0;
  std::deque<Step> steps_;
  bool closed_ = false;
};

}  // namespace qimu
