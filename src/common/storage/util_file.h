#pragma once
// UtilFile: sizes of files and folders, three ways. Sizes are byte counts; every operation
// answers 0 for a path where nothing exists.
#include <cstdint>
#include <string>

namespace qimu {

class UtilFile {
 public:
  // The longest path, in bytes, that _folderSizeAtPath visits; deeper entries are skipped.
  static constexpr size_t kMaxPathBytes = 2048;

  // The size the file manager's attributes give (a link counts as its target).
  static uint64_t fileSizeAtPath1(const std::string& path);
  // The size from the file system's status of the path itself (a link counts as the link).
  static uint64_t fileSizeAtPath2(const std::string& path);
  // The sum of fileSizeAtPath1 / fileSizeAtPath2 over every entry below the folder, folders
  // included, at any depth (links to folders are not followed).
  static uint64_t folderSizeAtPath1(const std::string& path);
  static uint64_t folderSizeAtPath2(const std::string& path);
  // A walk with the C directory functions: "." and ".." skipped; a regular file or a link adds
  // its own size; a folder adds its walk plus its own size; other entries add nothing; an
  // unreadable folder gives 0. The folder's own size is not added. Entries whose path would
  // exceed kMaxPathBytes (terminator included) are skipped. 0 for a null path.
  static uint64_t _folderSizeAtPath(const char* path);
  // _folderSizeAtPath of the path.
  static uint64_t folderSizeAtPath3(const std::string& path);
};

}  // namespace qimu
