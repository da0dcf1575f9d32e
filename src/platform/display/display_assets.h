#pragma once
// The bytes the page loads besides itself: pictures (image views' pictures, views' drawings,
// pattern colours) under the digest of their bytes, and the documents of the web views'
// frames under the view's number. Filled on the main thread, read on the server's threads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/data.h"

namespace qimu {

class DisplayAssets {
 public:
  struct Asset {
    std::string mimeType;
    std::shared_ptr<const std::string> bytes;
  };

  // Keeps the picture; answers its path ("/img/<digest>").
  std::string addImage(const std::string& mimeType, const Data& bytes);
  // The picture at a path made by addImage.
  std::optional<Asset> image(std::string_view path) const;

  // The document a web view's frame shows now.
  void setWebDocument(uint64_t viewId, std::string html);
  std::optional<std::string> webDocument(uint64_t viewId) const;

  // Drops the pictures whose paths are not in `paths` and the documents of views not in
  // `viewIds`.
  void keepOnly(const std::set<std::string>& paths, const std::set<uint64_t>& viewIds);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Asset> images_;
  std::unordered_map<uint64_t, std::shared_ptr<const std::string>> documents_;
};

}  // namespace qimu
