/*
 * Adds up the bytes of the files under a folder and turns a byte count into short text for
 * display.
 */
#include "screens/settings/settings_cache_size.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qimu {

uint64_t folderSizeInBytes(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return 0;
  uint64_t total = 0;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  // A failure to open or to advance sets `error` and ends the walk, so the answer is then the sum
  // reached so far.
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code entryError;
    if (it->is_regular_file(entryError) && !it->is_symlink(entryError)) {
      const uintmax_t size = it->file_size(entryError);
      if (!entryError) total += size;
    }
  }
  return total;
}

std::string readableByteSize(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* const units[] = {"KB", "MB", "GB", "TB"};
  double size = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  // 1572864 bytes start as 1536.0 KB and one more division gives "1.5 MB"; the bound on `unit`
  // keeps larger counts in TB.
  while (size >= 1024.0 && unit + 1 < sizeof units / sizeof units[0]) {
    size /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", size, units[unit]);
  return text;
}

}  // namespace qimu
