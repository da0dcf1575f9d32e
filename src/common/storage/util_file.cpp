/*
 * Adds up sizes on disk through two separate walks. sumBelow iterates with std::filesystem and
 * takes the size of an entry through a function pointer, so folderSizeAtPath1 and
 * folderSizeAtPath2 differ just in the function they pass. _folderSizeAtPath recurses over opendir
 * and lstat instead, and folderSizeAtPath3 forwards to it. Errors become 0 or a partial sum, so a
 * caller cannot tell them from a small folder.
 */
#include "common/storage/util_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/foundation/file_manager.h"

namespace qimu {

namespace {

using SizeOf = uint64_t (*)(const std::string&);

uint64_t sumBelow(const std::string& folder, SizeOf sizeOf) {
  if (!FileManager::defaultManager().fileExistsAtPath(folder)) return 0;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  uint64_t total = 0;
  // A folder that cannot be opened sets ec before the first pass and gives 0; an error while
  // advancing ends the loop and keeps the sum so far.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    total += sizeOf(it->path().string());
  }
  return total;
}

}  // namespace

uint64_t UtilFile::fileSizeAtPath1(const std::string& path) {
  const FileManager& manager = FileManager::defaultManager();
  if (!manager.fileExistsAtPath(path)) return 0;
  const auto attributes = manager.attributesOfItemAtPath(path);
  return attributes ? attributes->size : 0;
}

uint64_t UtilFile::fileSizeAtPath2(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

uint64_t UtilFile::folderSizeAtPath1(const std::string& path) {
  return sumBelow(path, &fileSizeAtPath1);
}

uint64_t UtilFile::folderSizeAtPath2(const std::string& path) {
  return sumBelow(path, &fileSizeAtPath2);
}

uint64_t UtilFile::_folderSizeAtPath(const char* path) {
  if (!path) return 0;
  DIR* dir = ::opendir(path);
  if (!dir) return 0;
  const size_t parentLength = std::strlen(path);
  // The length is tested first so that the index cannot wrap. "/a" and "/a/" both give "/a/b" for
  // entry b.
  const bool needsSlash = parentLength == 0 || path[parentLength - 1] != '/';
  uint64_t total = 0;
  while (const dirent* entry = ::readdir(dir)) {
    // Following "." would walk the same folder again under an ever longer path.
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    std::string child(path, parentLength);
    if (needsSlash) child += '/';
    child += entry->d_name;
    // The terminator counts, so a child of 2047 bytes is visited and one of 2048 is not. Each
    // level lengthens the path, so this also bounds the recursion.
    if (child.size() + 1 > kMaxPathBytes) continue;
    struct stat st {};
    if (::lstat(child.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
      total += static_cast<uint64_t>(st.st_size);
    } else if (S_ISDIR(st.st_mode)) {
      // The parent adds a subfolder's own size, which is why the top folder's is left out: a
      // 100-byte file beside a 4096-byte subfolder holding 50 bytes gives 100 + 50 + 4096 = 4246.
      // dir stays open during the call, one descriptor per level.
      total += _folderSizeAtPath(child.c_str()) + static_cast<uint64_t>(st.st_size);
    }
  }
  ::closedir(dir);
  return total;
}

uint64_t UtilFile::folderSizeAtPath3(const std::string& path) {
  return _folderSizeAtPath(path.c_str());
}

}  // namespace qimu
