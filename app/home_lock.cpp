/*
 * Takes an exclusive flock on a file in the home folder, without waiting, and returns an object
 * that owns the open descriptor. A failure after the open closes the descriptor before the error
 * goes back. Closing the descriptor gives the lock up, which the destructor and move assignment
 * do; fd_ is -1 in an object that was moved from, so the lock has one owner.
 */
#include "app/home_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/foundation/file_manager.h"

namespace qimu {
namespace {

constexpr char kHomeLockDomain[] = "qimu.home";

std::string holderOf(int fd) {
  char text[32] = {};
  // A failed read or an empty file gives an empty string, and the message then names no process.
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  std::string pid = got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string();
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid;
}

}  // namespace

Result<HomeLock> HomeLock::acquire(const std::string& root) {
  if (root.empty()) {
    return Error::withDescription(kHomeLockDomain, -1, "no home folder (set QIMU_HOME)");
  }
  if (auto made = FileManager::defaultManager().createDirectoryAtPath(root); !made) {
    return Error::withDescription(kHomeLockDomain, -2,
                                  "cannot create the home " + root + ": " +
                                      made.error().localizedDescription());
  }
  std::string path = root + "/qimu.lock";
  // No O_TRUNC here: the file may hold the id of a running holder, which holderOf still has to
  // read.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return Error::withDescription(kHomeLockDomain, -3,
                                  "cannot open " + path + ": " + std::strerror(errno));
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since holderOf and close may change errno.
    const int why = errno;
    const std::string holder = holderOf(fd);
    close(fd);
    if (why == EWOULDBLOCK) {
      return Error::withDescription(
          kHomeLockDomain, -4,
          "another qimu" + (holder.empty() ? std::string() : " (process " + holder + ")") +
              " is running on the home " + root +
              "; stop it first, or give this one another home with QIMU_HOME");
    }
    return Error::withDescription(kHomeLockDomain, -5,
                                  "cannot lock " + path + ": " + std::strerror(why));
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  // Emptied first, or "99" written over "12345" would leave "45" on a second line.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds all the same; only the message of a second qimu loses the process id.
  }
  return HomeLock(fd, std::move(path));
}

HomeLock::HomeLock(HomeLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

HomeLock& HomeLock::operator=(HomeLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

HomeLock::~HomeLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace qimu
