/*
 * Keeps a port and a token as two lines of one file, so that load() gives back what an earlier
 * save() wrote. save() builds the text in a second file beside the first and renames it into
 * place, so a reader finds either the old address or the new one. load() checks the file's type,
 * mode and owner before it parses, and answers nullopt for each failure, so its caller cannot tell
 * a missing file from a damaged one.
 */
#include "platform/display/display_address_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/display/display_access.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/path_component.h"

namespace qimu {

namespace {

constexpr const char* kFileName = "address";

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the loop goes on from what is done. An
    // interrupted call is tried again; a result of 0 counts as failure, or the loop could spin.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

DisplayAddressStore::DisplayAddressStore(std::string folder) : folder_(std::move(folder)) {}

DisplayAddressStore DisplayAddressStore::inHome() {
  return DisplayAddressStore(appendPathComponent(AppHome::rootPath(), "Library/Display"));
}

std::string DisplayAddressStore::path() const {
  return appendPathComponent(folder_, kFileName);
}

std::optional<KeptDisplayAddress> DisplayAddressStore::load() const {
  struct stat info {};
  if (::stat(path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // A token others could read is no secret any more.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 || info.st_uid != ::geteuid()) return std::nullopt;
  std::ifstream in(path());
  KeptDisplayAddress kept;
  if (!(in >> kept.port >> kept.token)) return std::nullopt;
  if (kept.port <= 0 || kept.port > 65535 || !DisplayAccess::isWellFormedToken(kept.token)) {
    return std::nullopt;
  }
  return kept;
}

bool DisplayAddressStore::save(const KeptDisplayAddress& address, std::string* error) const {
  const auto fail = [&](std::string why) {
    if (error) *error = path() + ": " + why;
    return false;
  };
  if (auto made = FileManager::defaultManager().createDirectoryAtPath(folder_); !made) {
    return fail(made.error().localizedDescription());
  }
  const std::string temporary = path() + ".new";
  ::unlink(temporary.c_str());
  // With O_EXCL the open succeeds only if it creates the file, so the mode 0600 holds from the
  // start; a file already there would keep its own mode.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::strerror(errno));
  std::ostringstream text;
  text << address.port << "\n" << address.token << "\n";
  // The bytes are synced before the rename, so the final name is not given to contents still on
  // their way to the disk.
  const bool written = writeAll(fd, text.str()) && ::fsync(fd) == 0;
  // close() and unlink() may change errno, so the reason is kept first.
  const int savedErrno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temporary.c_str());
    return fail(std::strerror(savedErrno));
  }
  if (::rename(temporary.c_str(), path().c_str()) != 0) {
    const int renameErrno = errno;
    ::unlink(temporary.c_str());
    return fail(std::strerror(renameErrno));
  }
  return true;
}

}  // namespace qimu
