#pragma once
// One qimu at a time on a home: the running one holds an advisory lock on <home>/qimu.lock
// (the file keeps the holder's process id for the message a second one prints). The lock
// goes with the process, so a qimu that was killed leaves nothing to clean up.
#include <string>

#include "platform/foundation/result.h"

namespace qimu {

class HomeLock {
 public:
  // Takes the lock of the home at `root` (created when missing). The error says who holds
  // it, or why the file cannot be used.
  static Result<HomeLock> acquire(const std::string& root);

  HomeLock(HomeLock&& other) noexcept;
  HomeLock& operator=(HomeLock&& other) noexcept;
  HomeLock(const HomeLock&) = delete;
  HomeLock& operator=(const HomeLock&) = delete;
  ~HomeLock();

  const std::string& path() const { return path_; }

 private:
  HomeLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

}  // namespace qimu
