#include "platform/display/display_assets.h"

#include "platform/foundation/digest.h"

namespace qimu {

std::string DisplayAssets::addImage(const std::string& mimeType, const Data& bytes) {
  std::string path = "/img/" + sha1Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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

void DisplayAssets::setWebDocument(uint64_t viewId, std::string html) {
  auto document = std::make_shared<const std::string>(std::move(html));
  std::lock_guard lock(mutex_);
  documents_[viewId] = std::move(document);
}

std::optional<std::string> DisplayAssets::webDocument(uint64_t viewId) const {
  std::shared_ptr<const std::string> document;
  {
    std::lock_guard lock(mutex_);
    auto it = documents_.find(viewId);
    if (it == documents_.end()) return std::nullopt;
    document = it->second;
  }
  return *document;
}

void DisplayAssets::keepOnly(const std::set<std::string>& paths, const std::set<uint64_t>& viewIds) {
  std::lock_guard lock(mutex_);
  for (auto it = images_.begin(); it != images_.end();) {
    it = paths.count(it->first) ? std::next(it) : images_.erase(it);
  }
  for (auto it = documents_.begin(); it != documents_.end();) {
    it = viewIds.count(it->first) ? std::next(it) : documents_.erase(it);
  }
}

}  // namespace qimu
