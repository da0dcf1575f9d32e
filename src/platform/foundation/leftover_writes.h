#pragma once
// The temporary files a write of FileManager::writeFileAtomically leaves beside its file when a
// kill cuts it short (file_manager.cpp, which names them).
#include <cstddef>
#include <string>

namespace qimu {

// Removes the temporaries that writes of `path` cut short left beside it; answers how many.
// Only for a caller that knows no write of `path` is under way, in this process or another.
size_t removeLeftoverWrites(const std::string& path);

}  // namespace qimu
