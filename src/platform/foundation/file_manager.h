#pragma once
// Files and folders: existence, creating and removing folders, copying, attributes, whole-file
// reads and atomic writes. Failures answer a Result holding an Error of the domain
// kPosixErrorDomain whose code is the errno value and whose description names the path.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/date.h"
#include "platform/foundation/result.h"

namespace qimu {

inline constexpr const char* kPosixErrorDomain = "NSPOSIXErrorDomain";

struct FileAttributes {
  uint64_t size = 0;
  Date modificationDate;
  bool isDirectory = false;
};

struct FileSystemAttributes {
  uint64_t size = 0;      // bytes of the file system
  uint64_t freeSize = 0;  // bytes an unprivileged process may still write
};

class FileManager {
 public:
  // The process-wide manager (it holds no state).
  static FileManager& defaultManager();

  // True when anything exists at path (symbolic links are followed); *isDirectory tells
  // whether it is a folder.
  bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;

  // Creates the folder. With intermediates, missing parents are created and an existing
  // folder is a success; without, the parent must exist and the folder must not. Anything
  // other than a folder in the way is a failure.
  Result<void> createDirectoryAtPath(const std::string& path,
                                     bool withIntermediateDirectories = true) const;

  // Removes a file, a symbolic link (not its target) or a folder with all its contents.
  // Nothing at path is a failure.
  Result<void> removeItemAtPath(const std::string& path) const;

  // Copies a file or a folder (recursively) to a path that must not exist yet. The copy is
  // built under a temporary name beside the target and renamed into place, so a failed copy
  // leaves nothing behind.
  Result<void> copyItemAtPath(const std::string& source, const std::string& target) const;

  Result<FileAttributes> attributesOfItemAtPath(const std::string& path) const;
  // Size and free space of the file system holding path.
  Result<FileSystemAttributes> attributesOfFileSystemForPath(const std::string& path) const;

  // The whole file; an error when it cannot be read (a folder, missing, no permission).
  Result<Data> contentsAtPath(const std::string& path) const;
  // The whole of a regular file of at most maximumBytes, read without ever waiting: anything
  // else (a FIFO, a device such as /dev/zero or /dev/stdin, a socket, a folder) is opened
  // without blocking and refused unread (EINVAL), and a larger file is refused (EFBIG).
  Result<Data> contentsOfRegularFileAtPath(const std::string& path, uint64_t maximumBytes) const;

  // Writes data under a temporary name in the same folder, flushes it to disk and renames it
  // over path, so readers see the old file or the new one, never a part. The folder must exist.
  Result<void> writeFileAtomically(const std::string& path, const Data& data) const;

  // Renames a file that does not read as "NAME.corrupt" beside it, so it is kept for
  // inspection and never overwritten by a fresh file. When "NAME.corrupt" is taken, the
  // first free "NAME.corrupt-2", "NAME.corrupt-3" ... is used. Answers the new path.
  Result<std::string> moveAsideCorrupt(const std::string& path) const;

  // Names (not paths) of the entries of a folder, sorted, without "." and "..".
  Result<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) const;
};

// Shorthands for the default manager's calls of the same name.
inline Result<void> writeFileAtomically(const std::string& path, const Data& data) {
  return FileManager::defaultManager().writeFileAtomically(path, data);
}
inline Result<std::string> moveAsideCorrupt(const std::string& path) {
  return FileManager::defaultManager().moveAsideCorrupt(path);
}

// Removes the temporaries that writes of `path` (writeFileAtomically) a kill cut short left
// beside it; answers how many. Only for a caller that knows no write of `path` is under way,
// in this process or another.
size_t removeLeftoverWrites(const std::string& path);

}  // namespace qimu
