/*
 * Holds, under one mutex, the pictures and web documents the page can ask for, along with the keys
 * that open the documents. The screen's side fills it with addImage() and setWebDocument(), then
 * calls keepOnly() with what is still shown, which is where old entries are dropped. Lookups
 * answer copies that share their bytes through shared_ptr, so an answer stays valid when its entry
 * is dropped meanwhile.
 */
#include "platform/display/display_assets.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/digest.h"
#include "platform/foundation/secure_random.h"

namespace qimu {

namespace {

constexpr size_t kFrameKeyBytes = 16;

}  // namespace

std::string DisplayAssets::addImage(const std::string& mimeType, const Data& bytes) {
  // The digest is taken before the lock, so hashing a large picture holds up no reader. Equal
  // bytes give the same path, whatever their MIME type.
  std::string path = "img/" + sha1Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::lock_guard lock(mutex_);
  // A picture already kept stays as it is, with its first MIME type and its letGoAt; only
  // keepOnly() clears that time.
  if (!images_.count(path)) {
    images_.emplace(path, KeptImage{Asset{mimeType, std::make_shared<const std::string>(bytes.begin(), bytes.end())},
                                    std::nullopt});
  }
  return path;
}

std::optional<DisplayAssets::Asset> DisplayAssets::image(std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto it = images_.find(std::string(path));
  if (it == images_.end()) return std::nullopt;
  return it->second.asset;
}

DisplayAssets::WebFrame DisplayAssets::setWebDocument(uint64_t viewId, std::string snapshot,
                                                      WebFramePictures pictures, WebFrameMedia media,
                                                      std::string page) {
  // The version is the first 16 hex digits of the snapshot's digest, and only the snapshot counts.
  // If it is unchanged, the frame already kept is answered with its key and offset, and the
  // pictures, media and page passed in are not taken over.
  std::string version = sha1Hex(snapshot).substr(0, 16);
  {
    std::lock_guard lock(mutex_);
    auto it = frames_.find(viewId);
    if (it != frames_.end() && it->second.version == version) return it->second;
  }
  // A new version starts with a fresh key and at offset zero, until setWebOffset() is called for
  // it. The version was computed above because the snapshot is moved away here.
  WebFrame frame{std::make_shared<const std::string>(std::move(snapshot)),
                 std::move(version),
                 secureRandomHex(kFrameKeyBytes),
                 CGPointZero,
                 std::make_shared<const WebFramePictures>(std::move(pictures)),
                 std::make_shared<const WebFrameMedia>(std::move(media)),
                 std::move(page)};
  std::lock_guard lock(mutex_);
  if (auto it = frames_.find(viewId); it != frames_.end()) {
    // Only one earlier document is kept for a view: when A, B and C follow each other, C's arrival
    // puts B here and A's key stops working, however young A is.
    replaced_[viewId] = ReplacedFrame{std::move(it->second), std::chrono::steady_clock::now()};
  }
  frames_[viewId] = frame;
  return frame;
}

void DisplayAssets::setWebOffset(uint64_t viewId, CGPoint offset) {
  std::lock_guard lock(mutex_);
  auto it = frames_.find(viewId);
  // An offset for a view without a document is dropped, so setWebDocument() has to come first.
  if (it != frames_.end()) it->second.offset = offset;
}

std::optional<DisplayAssets::WebFrame> DisplayAssets::webFrame(uint64_t viewId) const {
  std::lock_guard lock(mutex_);
  auto it = frames_.find(viewId);
  if (it == frames_.end()) return std::nullopt;
  return it->second;
}

namespace {

// Compared in constant time: how much of a key matches says nothing.
bool sameFrameKey(std::string_view key, const std::string& frameKey) {
  if (key.size() != frameKey.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered without leaving the loop early, so the time taken does not depend on
  // where the first one is.
  for (size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(key[i] ^ frameKey[i]);
  return diff == 0;
}

}  // namespace

bool DisplayAssets::isWebFrameKey(uint64_t viewId, std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = frames_.find(viewId);
  return it != frames_.end() && sameFrameKey(key, it->second.key);
}

std::optional<DisplayAssets::WebFrame> DisplayAssets::webFrameOfKey(uint64_t viewId, std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (auto it = frames_.find(viewId); it != frames_.end() && sameFrameKey(key, it->second.key)) return it->second;
  auto it = replaced_.find(viewId);
  if (it == replaced_.end() || !sameFrameKey(key, it->second.frame.key)) return std::nullopt;
  // The age counts from the moment of replacement, not from when the document was made. An expired
  // entry is refused here but stays in the map until another replaces it or keepOnly() drops the
  // view.
  const std::chrono::duration<double> age = std::chrono::steady_clock::now() - it->second.at;
  if (age.count() > kReplacedDocumentSeconds) return std::nullopt;
  return it->second.frame;
}

std::string DisplayAssets::makeSpareFrameKey() {
  std::string key = secureRandomHex(kFrameKeyBytes);
  std::lock_guard lock(mutex_);
  spareFrameKeys_.push_back(key);
  // The oldest key goes first: making a fifth one ends the first.
  if (spareFrameKeys_.size() > kSpareFrameKeysKept) spareFrameKeys_.pop_front();
  return key;
}

bool DisplayAssets::isSpareFrameKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return std::any_of(spareFrameKeys_.begin(), spareFrameKeys_.end(),
                     [key](const std::string& spare) { return sameFrameKey(key, spare); });
}

void DisplayAssets::keepOnly(const std::set<std::string>& paths, const std::set<uint64_t>& viewIds,
                             double now) {
  std::lock_guard lock(mutex_);
  // The pictures let go, oldest first, with their sizes: kept while young enough and while
  // they all fit.
  std::vector<std::pair<double, std::unordered_map<std::string, KeptImage>::iterator>> letGo;
  size_t letGoBytes = 0;
  for (auto it = images_.begin(); it != images_.end();) {
    KeptImage& image = it->second;
    if (paths.count(it->first)) {
      // Shown again, so a later absence gets its full time from the start.
      image.letGoAt.reset();
    } else {
      // The clock starts at the first call that misses the picture, and later calls leave it
      // running. One let go at 100 is still kept at 160 and erased by the first call after that.
      if (!image.letGoAt) image.letGoAt = now;
      if (now - *image.letGoAt > kLetGoPictureSeconds) {
        it = images_.erase(it);
        continue;
      }
      // The iterators stay valid through this loop, since erasing from an unordered_map
      // invalidates only the erased element's.
      letGo.emplace_back(*image.letGoAt, it);
      letGoBytes += image.asset.bytes->size();
    }
    ++it;
  }
  if (letGoBytes > letGoPictureBytes_) {
    std::sort(letGo.begin(), letGo.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // With a limit of 64 MB and pictures of 30, 30 and 20 MB let go, dropping the oldest 30 leaves
    // 50, and the loop stops.
    for (auto& [at, it] : letGo) {
      if (letGoBytes <= letGoPictureBytes_) break;
      letGoBytes -= it->second.asset.bytes->size();
      images_.erase(it);
    }
  }
  // Documents get no grace time as pictures do: a view left out loses its current and its replaced
  // one at once.
  for (auto it = frames_.begin(); it != frames_.end();) {
    it = viewIds.count(it->first) ? std::next(it) : frames_.erase(it);
  }
  for (auto it = replaced_.begin(); it != replaced_.end();) {
    it = viewIds.count(it->first) ? std::next(it) : replaced_.erase(it);
  }
}

}  // namespace qimu
