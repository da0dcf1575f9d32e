/*
 * Carries out file operations with POSIX calls and std::filesystem, reporting failures of the
 * Result methods as errors whose code is an errno value. Atomic writes and copies of files and
 * folders first fill a hidden temporary sibling of the target, then rename it into place and sync
 * the folder; on failure the temporary is removed. Reads share one loop that checks the opened
 * file before taking its bytes. Leftover temporaries are recognised by the same name template that
 * creates them.
 */
#include "platform/foundation/file_manager.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/foundation/path_component.h"

namespace qimu {

namespace fs = std::filesystem;

namespace {

// Gives texts such as `Read "/a/b": No such file or directory`; the path is also stored on its own
// in the user info.
Error posixError(std::string_view operation, const std::string& path, int err) {
  Error e = Error::withDescription(
      kPosixErrorDomain, err,
      std::string(operation) + " \"" + path + "\": " + std::generic_category().message(err));
  e.userInfo.set("NSFilePath", Value(path));
  return e;
}

// Pass errno straight from the failed call or from a saved copy, since any call in between may
// overwrite it.
Error fail(std::string_view operation, const std::string& path, int err) {
  return posixError(operation, path, err);
}

// Folder part of a path ("." for a bare name) and its last component.
std::string parentOf(const std::string& path) {
  std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// A name for a temporary sibling of `path`: hidden, tagged, and short enough for any
// file system whatever the length of the original name.
std::string temporaryTemplate(const std::string& path, std::string_view tag) {
  // A sibling, because rename cannot cross file systems. "/d/a.json" with tag "tmp" gives
  // "/d/.a.json.tmp-XXXXXX"; mkostemp or mkdtemp fills in the six X's.
  std::string name = fs::path(path).filename().string();
  // With the tag "copy" the longest name is 1 + 200 + 1 + 4 + 7 = 213 bytes, below the usual limit
  // of 255.
  if (name.size() > 200) name.resize(200);
  return appendPathComponent(parentOf(path), "." + name + "." + std::string(tag) + "-XXXXXX");
}

// rename() that refuses to replace an existing target. Falls back to test-and-rename on
// file systems that do not offer the atomic form.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two values can mean that the flag or the call is not supported; any other error is
  // final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat st;
  // lstat, so that a symbolic link counts as an existing target even when it points nowhere.
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Answers 0 or an errno value. One write may take only part of the bytes: if 4 of 10 are taken,
// the next round offers the remaining 6. An interrupted call is repeated.
int writeAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// Flushes a folder's entries (the rename that just happened in it) to disk; best effort.
void syncDirectory(const std::string& dir) {
  // Syncing a file does not by itself secure its entry in the folder, so the folder needs an fsync
  // of its own.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Copies the bytes of `source` into the open descriptor `out`; answers an errno value.
int copyFileContents(const std::string& source, int out) {
  // `out` stays open for the caller, who still has to sync and close it.
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  uint8_t buffer[65536];
  int err = 0;
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    if ((err = writeAll(out, buffer, static_cast<size_t>(n))) != 0) break;
  }
  ::close(in);
  return err;
}

}  // namespace

FileManager& FileManager::defaultManager() {
  static FileManager manager;
  return manager;
}

bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
  // stat follows symbolic links, so a link that points nowhere counts as absent. `isDirectory`,
  // when given, is written on both outcomes.
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    if (isDirectory) *isDirectory = false;
    return false;
  }
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}

Result<void> FileManager::createDirectoryAtPath(const std::string& path,
                                                bool withIntermediateDirectories) const {
  if (path.empty()) return fail("Create folder", path, ENOENT);
  if (!withIntermediateDirectories) {
    // Here a folder that already exists is an error (EEXIST), whereas the branch below accepts it.
    // The umask narrows the 0777.
    if (::mkdir(path.c_str(), 0777) != 0) return fail("Create folder", path, errno);
    return {};
  }
  bool isDirectory = false;
  if (fileExistsAtPath(path, &isDirectory)) {
    return isDirectory ? Result<void>() : fail("Create folder", path, EEXIST);
  }
  std::error_code ec;
  fs::create_directories(path, ec);
  // Another thread may have created it meanwhile: what matters is that a folder is there.
  if (fileExistsAtPath(path, &isDirectory) && isDirectory) return {};
  return fail("Create folder", path, ec ? ec.value() : EEXIST);
}

Result<void> FileManager::removeItemAtPath(const std::string& path) const {
  // The explicit check makes a missing item an error, which remove_all would count as success.
  // lstat sees a symbolic link itself, and remove_all removes the link and not its target.
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0)
    return fail("Remove", path, path.empty() ? ENOENT : errno);
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return fail("Remove", path, ec.value());
  return {};
}

Result<void> FileManager::copyItemAtPath(const std::string& source,
                                         const std::string& target) const {
  struct stat st;
  if (::lstat(source.c_str(), &st) != 0) return fail("Copy", source, errno);
  struct stat existing;
  // An early refusal that saves the copying; renameNoReplace checks again at the end, for a target
  // that appeared meanwhile.
  if (::lstat(target.c_str(), &existing) == 0) return fail("Copy to", target, EEXIST);

  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    fs::copy_symlink(source, target, ec);
    if (ec) return fail("Copy to", target, ec.value());
    return {};
  }

  std::string temp = temporaryTemplate(target, "copy");
  if (S_ISDIR(st.st_mode)) {
    if (!::mkdtemp(temp.data())) return fail("Copy to", target, errno);
    std::error_code ec;
    // `temp` already exists as a folder, so the contents of `source` land directly in it. Links
    // inside are copied as links.
    fs::copy(source, temp, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    int err = ec ? ec.value() : 0;
    // mkdtemp creates the folder for its owner only, so the source's permission bits are applied
    // before it gets its final name.
    if (!err) {
      ::chmod(temp.c_str(), st.st_mode & 07777);
      err = renameNoReplace(temp, target);
    }
    if (err) {
      fs::remove_all(temp, ec);
      return fail("Copy to", target, err);
    }
    syncDirectory(parentOf(target));
    return {};
  }

  // Pipes, sockets and devices have no fixed contents to copy.
  if (!S_ISREG(st.st_mode)) return fail("Copy", source, ENOTSUP);
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail("Copy to", target, errno);
  int err = copyFileContents(source, fd);
  if (!err) ::fchmod(fd, st.st_mode & 07777);
  // The bytes must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (!err && ::fsync(fd) != 0) err = errno;
  // Closes whatever happened before, since close can still report a write error; an earlier error
  // is kept over this one.
  if (::close(fd) != 0 && !err) err = errno;
  if (!err) err = renameNoReplace(temp, target);
  if (err) {
    ::unlink(temp.c_str());
    return fail("Copy to", target, err);
  }
  syncDirectory(parentOf(target));
  return {};
}

Result<FileAttributes> FileManager::attributesOfItemAtPath(const std::string& path) const {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    return fail("Attributes of", path, errno);
  }
  FileAttributes a;
  a.size = static_cast<uint64_t>(st.st_size);
  // 10 s and 500000000 ns give 10.5.
  a.modificationDate = Date::fromTimeIntervalSince1970(
      static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9);
  a.isDirectory = S_ISDIR(st.st_mode);
  return a;
}

Result<FileSystemAttributes> FileManager::attributesOfFileSystemForPath(
    const std::string& path) const {
  struct statvfs sv;
  if (::statvfs(path.c_str(), &sv) != 0) {
    return fail("File system attributes of", path, errno);
  }
  FileSystemAttributes a;
  a.size = static_cast<uint64_t>(sv.f_blocks) * sv.f_frsize;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
  // 4096 bytes give 4096000.
  a.freeSize = static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
  return a;
}

namespace {

// Reads `path` to its end (no more than `limit` bytes when a limit is given; EFBIG past it),
// after `admit` has passed what fstat says of it (an errno value to refuse it with, else 0).
Result<Data> readWholeFile(const std::string& path, int openFlags, std::optional<uint64_t> limit,
                           const std::function<int(const struct stat&)>& admit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | openFlags);
  if (fd < 0) {
    return fail("Read", path, errno);
  }
  struct stat st;
  // Asks the open descriptor and not the path, so the check and the reading concern the same file
  // even if the path is replaced meanwhile.
  int statErr = ::fstat(fd, &st) != 0 ? errno : admit(st);
  if (statErr) {
    int err = statErr;
    ::close(fd);
    return fail("Read", path, err);
  }
  Data data;
  // The size only reserves memory; the loop reads to the real end, since a file may change length
  // while being read.
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return fail("Read", path, err);
    }
    if (n == 0) break;
    // Tested before the bytes are added, so `data` never exceeds the limit: with a limit of 100,
    // 100 bytes pass and the 101st gives EFBIG.
    if (limit && data.size() + static_cast<size_t>(n) > *limit) {
      ::close(fd);
      return fail("Read", path, EFBIG);
    }
    data.insert(data.end(), buffer, buffer + n);
  }
  ::close(fd);
  return data;
}

}  // namespace

Result<Data> FileManager::contentsAtPath(const std::string& path) const {
  // Refuses folders only. Pipes and devices are read to their end, so the call can wait for a
  // writer.
  return readWholeFile(path, 0, std::nullopt,
                       [](const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : 0; });
}

Result<Data> FileManager::contentsOfRegularFileAtPath(const std::string& path,
                                                      uint64_t maximumBytes) const {
  // Opening a FIFO for reading waits for a writer, unless it is opened without blocking.
  return readWholeFile(path, O_NONBLOCK | O_NOCTTY, maximumBytes, [maximumBytes](const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    // Refuses a file that is too large before reading it; the limit in the reading loop catches
    // one that grows afterwards.
    return static_cast<uint64_t>(st.st_size) > maximumBytes ? EFBIG : 0;
  });
}

Result<void> FileManager::writeFileAtomically(const std::string& path, const Data& data) const {
  // A trailing slash names a folder, which leaves no file name to write to.
  if (path.empty() || path.back() == '/') return fail("Write", path, EISDIR);
  std::string temp = temporaryTemplate(path, "tmp");
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail("Write", path, errno);
  // A replaced file keeps its permissions; a new one stays private to the user.
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    ::fchmod(fd, existing.st_mode & 07777);
  int err = writeAll(fd, data.data(), data.size());
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  // rename swaps the file in one step, so a reader opening the path finds either the old contents
  // or the complete new ones.
  if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return fail("Write", path, err);
  }
  syncDirectory(parentOf(path));
  return {};
}

// Must not run during a write to the same path, whose temporary it would delete before the rename.
size_t removeLeftoverWrites(const std::string& path) {
  // The names writeFileAtomically gives its temporaries: the template with its six letters.
  const std::string pattern = fs::path(temporaryTemplate(path, "tmp")).filename().string();
  const std::string prefix = pattern.substr(0, pattern.size() - 6);
  const std::string folder = parentOf(path);
  auto names = FileManager::defaultManager().contentsOfDirectoryAtPath(folder);
  if (!names) return 0;
  size_t removed = 0;
  for (const std::string& name : *names) {
    // For "a.json" the prefix ".a.json.tmp-" has 12 characters, so only names of 18 characters
    // that start with it match. Temporaries of copies carry another tag and stay.
    if (name.size() != pattern.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string leftover = appendPathComponent(folder, name);
    struct stat st;
    if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::unlink(leftover.c_str()) == 0) {
      ++removed;
    }
  }
  return removed;
}

// Answers the new path. Tries "<path>.corrupt", then "-2" up to "-1000" appended to it, and never
// replaces a file set aside earlier.
Result<std::string> FileManager::moveAsideCorrupt(const std::string& path) const {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    return fail("Move aside", path, errno);
  }
  for (int n = 1; n <= 1000; ++n) {
    std::string candidate = path + ".corrupt";
    if (n > 1) candidate += "-" + std::to_string(n);
    int err = renameNoReplace(path, candidate);
    if (err == 0) return candidate;
    // Only a taken name leads to the next candidate; another error would recur with each of them.
    if (err != EEXIST && err != ENOTEMPTY) {
      return fail("Move aside", path, err);
    }
  }
  return fail("Move aside", path, EEXIST);
}

Result<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(
    const std::string& path) const {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) {
    return fail("List", path, errno);
  }
  std::vector<std::string> names;
  for (;;) {
    // readdir answers null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    struct dirent* entry = ::readdir(dir);
    if (!entry) break;
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // Saved at once, because closedir may change errno.
  int err = errno;
  ::closedir(dir);
  if (err) {
    return fail("List", path, err);
  }
  // readdir promises no order; sorting by bytes makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qimu
