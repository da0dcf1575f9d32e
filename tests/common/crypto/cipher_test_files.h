#pragma once
// Temporary folders, files and random bytes for the cipher tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/foundation/data.h"

namespace qimu::cipher_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qimu-cipher-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const Data& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline Data readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

// Deterministic pseudo-random bytes (no zero bytes when asked, for text).
inline Data randomBytes(size_t size, uint32_t seed, bool nonZero = false) {
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> byte(nonZero ? 1 : 0, 255);
  Data out(size);
  for (auto& b : out) b = static_cast<uint8_t>(byte(engine));
  return out;
}

// The data followed by `zeros` zero bytes.
inline Data withZeros(Data data, size_t zeros) {
  data.insert(data.end(), zeros, 0);
  return data;
}

// /dev/full takes no byte: every write to it fails with "no space left".
inline bool haveDevFull() {
  FILE* f = std::fopen("/dev/full", "a+");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

}  // namespace qimu::cipher_test
