#include "platform/display/display_assets.h"

#include "platform/foundation/digest.h"
#include "platform/foundation/secure_random.h"

namespace qimu {

std::string DisplayAssets::addImage(const std::string& mimeType, const Data& bytes) {
  std::string path = "img/" + sha1Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::lock_guard lock(mutex_);
  if (!images_.count(path)) {
    images_.emplace(path, Asset{mimeType, std::make_shared<const std::string>(bytes.begin(), bytes.end())});
  }
  return path;
}

std::optional<DisplayAssets::Asset> DisplayAssets::image(std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto it = images_.find(std::string(path));
  if (it == images_.end()) return std::nullopt;
  return it->second;
}

DisplayAssets::WebFrame DisplayAssets::setWebDocument(uint64_t viewId, std::string snapshot,
                                                      WebFramePictures pictures, std::string page) {
  std::string version = sha1Hex(snapshot).substr(0, 16);
  {
    std::lock_guard lock(mutex_);
    auto it = frames_.find(viewId);
    if (it != frames_.end() && it->second.version == version) return it->second;
  }
  Data key(16);
  fillSecureRandom(key);
  WebFrame frame{std::make_shared<const std::string>(std::move(snapshot)),
                 std::move(version),
                 hexString(key),
                 CGPointZero,
                 std::make_shared<const WebFramePictures>(std::move(pictures)),
                 std::move(page)};
  std::lock_guard lock(mutex_);
  frames_[viewId] = frame;
  return frame;
}

void DisplayAssets::setWebOffset(uint64_t viewId, CGPoint offset) {
  std::lock_guard lock(mutex_);
  auto it = frames_.find(viewId);
  if (it != frames_.end()) it->second.offset = offset;
}

std::optional<DisplayAssets::WebFrame> DisplayAssets::webFrame(uint64_t viewId) const {
  std::lock_guard lock(mutex_);
  auto it = frames_.find(viewId);
  if (it == frames_.end()) return std::nullopt;
  return it->second;
}

bool DisplayAssets::isWebFrameKey(uint64_t viewId, std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = frames_.find(viewId);
  if (it == frames_.end() || key.size() != it->second.key.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    diff |= static_cast<unsigned char>(key[i] ^ it->second.key[i]);
  }
  return diff == 0;
}

void DisplayAssets::keepOnly(const std::set<std::string>& paths, const std::set<uint64_t>& viewIds) {
  std::lock_guard lock(mutex_);
  for (auto it = images_.begin(); it != images_.end();) {
    it = paths.count(it->first) ? std::next(it) : images_.erase(it);
  }
  for (auto it = frames_.begin(); it != frames_.end();) {
    it = viewIds.count(it->first) ? std::next(it) : frames_.erase(it);
  }
}

}  // namespace qimu
