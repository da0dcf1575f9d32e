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

#include "platform/display/web_frame_pictures.h"
#include "platform/foundation/data.h"
#include "platform/ui/geometry.h"

namespace qimu {

class DisplayAssets {
 public:
  struct Asset {
    std::string mimeType;
    std::shared_ptr<const std::string> bytes;
  };

  // Keeps the picture; answers its path ("img/<digest>", under the session's token).
  std::string addImage(const std::string& mimeType, const Data& bytes);
  // The picture at a path made by addImage.
  std::optional<Asset> image(std::string_view path) const;

  // What a web view's frame shows: the web view's snapshot, its version (a digest: the
  // frame reloads when it changes) and the frame's key, a random text our script in the frame
  // puts in every message, so that a document the frame came to show instead of ours (a page
  // that navigated itself) cannot speak for it. A new version gets a new key.
  // The frame's page starts where the web view's page scroller is when it is asked for; its
  // pictures (web_frame_pictures.h) are fetched with the page's address as the referrer.
  struct WebFrame {
    std::shared_ptr<const std::string> snapshot;
    std::string version;
    std::string key;
    CGPoint offset;
    std::shared_ptr<const WebFramePictures> pictures;
    std::string page;
  };
  // Keeps the web view's snapshot, the pictures it shows and its address; answers its frame.
  WebFrame setWebDocument(uint64_t viewId, std::string snapshot, WebFramePictures pictures = {},
                          std::string page = {});
  // Where the web view's page scroller is now.
  void setWebOffset(uint64_t viewId, CGPoint offset);
  std::optional<WebFrame> webFrame(uint64_t viewId) const;
  // Whether `key` is the key of the web view's frame now.
  bool isWebFrameKey(uint64_t viewId, std::string_view key) const;

  // Drops the pictures whose paths are not in `paths` and the documents of views not in
  // `viewIds`.
  void keepOnly(const std::set<std::string>& paths, const std::set<uint64_t>& viewIds);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Asset> images_;
  std::unordered_map<uint64_t, WebFrame> frames_;
};

}  // namespace qimu
