#pragma once
// The bytes the page loads besides itself: pictures (image views' pictures, views' drawings,
// pattern colours) under the digest of their bytes, and the documents of the web views'
// frames under the view's number. Filled on the main thread, read on the server's threads.
#include <chrono>
#include <cstdint>
#include <deque>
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
  // A picture no longer on screen is kept a while (a page that shows an earlier tree, or is
  // still applying a change, may yet ask for it): this long, and while such pictures hold no
  // more than this many bytes (past that the ones let go first are dropped first).
  static constexpr double kLetGoPictureSeconds = 60;
  static constexpr size_t kLetGoPictureBytes = 64 * 1024 * 1024;

  explicit DisplayAssets(size_t letGoPictureBytes = kLetGoPictureBytes) : letGoPictureBytes_(letGoPictureBytes) {}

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
  // pictures, videos and sounds (web_frame_pictures.h) are fetched with the page's address as
  // the referrer.
  struct WebFrame {
    std::shared_ptr<const std::string> snapshot;
    std::string version;
    std::string key;
    CGPoint offset;
    std::shared_ptr<const WebFramePictures> pictures;
    std::shared_ptr<const WebFrameMedia> media;
    std::string page;
  };
  // Keeps the web view's snapshot, the pictures, videos and sounds it shows and its address;
  // answers its frame.
  WebFrame setWebDocument(uint64_t viewId, std::string snapshot, WebFramePictures pictures = {},
                          WebFrameMedia media = {}, std::string page = {});
  // Where the web view's page scroller is now.
  void setWebOffset(uint64_t viewId, CGPoint offset);
  std::optional<WebFrame> webFrame(uint64_t viewId) const;
  // Whether `key` is the key of the web view's frame now (what the frame's script says is
  // heard only from the document it shows now).
  bool isWebFrameKey(uint64_t viewId, std::string_view key) const;
  // The web view's document of that key: the one now, or the one it replaced within
  // kReplacedDocumentSeconds. A page that asks for a document just as the next one comes (the
  // reader publishes a page's first state, then its settled one) is given it rather than
  // refused; the next change of the feed brings the frame the new one.
  static constexpr double kReplacedDocumentSeconds = 10;
  std::optional<WebFrame> webFrameOfKey(uint64_t viewId, std::string_view key) const;

  // The page keeps a spare frame ready for the next web view: a frame sandboxed as a web
  // view's, showing an empty document of ours, which becomes the next web view's frame (its
  // document comes into it as a page turn's does). Its document is given under a key of its
  // own, made here for the page that asks; the last kSpareFrameKeysKept made stay good.
  static constexpr size_t kSpareFrameKeysKept = 4;
  std::string makeSpareFrameKey();
  bool isSpareFrameKey(std::string_view key) const;

  // The screen now shows the pictures at `paths` and the web views `viewIds` (`now`: the main
  // clock's time): other pictures are let go (see above), documents of other views dropped.
  void keepOnly(const std::set<std::string>& paths, const std::set<uint64_t>& viewIds, double now);

 private:
  struct KeptImage {
    Asset asset;
    // When the screen stopped showing it (none while it shows).
    std::optional<double> letGoAt;
  };
  const size_t letGoPictureBytes_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, KeptImage> images_;
  std::unordered_map<uint64_t, WebFrame> frames_;
  struct ReplacedFrame {
    WebFrame frame;
    std::chrono::steady_clock::time_point at;
  };
  std::unordered_map<uint64_t, ReplacedFrame> replaced_;
  std::deque<std::string> spareFrameKeys_;
};

}  // namespace qimu
