#pragma once
// What clearing the cache frees: the bytes of the files under a folder, and the size as the
// settings screen tells it ("1.5 MB").
#include <cstdint>
#include <string>

namespace qimu {

// The message strip's text after the cache was cleared, followed by the size freed.
inline constexpr char kClearedCacheMessage[] = "已清除缓存 ";

// The total size of the regular files under `folder` (0 when there is none); symbolic links
// are not followed.
uint64_t folderSizeInBytes(const std::string& folder);
// "0 B", "512 B", "2.0 KB", "1.5 MB", "1.2 GB": whole bytes below a kilobyte, one decimal
// above (1024 to the step).
std::string readableByteSize(uint64_t bytes);

}  // namespace qimu
