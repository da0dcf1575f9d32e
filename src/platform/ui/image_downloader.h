#pragma once
// Downloads pictures by URL with a memory cache and a disk cache (Caches/ImageCache, one file
// per URL named by its MD5), an optional placeholder shown while loading, and a hook that
// edits every outgoing request (a Referer, a time-out). Concurrent loads of one URL share a
// single request. Completions run on the main run loop, never synchronously.
//
// A download counts only when it is a picture: a status other than 2xx, an empty body or
// bytes that are not a PNG, JPEG or GIF end the load with an error and store nothing.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/net/http_request.h"
#include "platform/ui/ui_image.h"
#include "platform/net/url.h"

namespace qimu {

inline constexpr const char* kImageDownloadErrorDomain = "ImageDownloadErrorDomain";
enum ImageDownloadErrorCode : long {
  kImageDownloadBadStatusError = 1,
  kImageDownloadEmptyBodyError = 2,
  kImageDownloadNotAnImageError = 3,
};

// Whether a finished download brought a picture; the error when it did not: a status outside
// 2xx, an empty body, or (when `mustDecode`) bytes that are not a picture.
Result<void> checkImageResponse(int statusCode, const Data& body, bool mustDecode = true);

class ImageDownloader {
 public:
  using Completion =
      std::function<void(const std::optional<UIImage>& image, const std::optional<Error>& error)>;

  // The shared downloader, with its disk cache under the Caches folder.
  static ImageDownloader& sharedDownloader();
  explicit ImageDownloader(std::string diskFolder, size_t memoryLimit = 64);
  ~ImageDownloader();
  ImageDownloader(const ImageDownloader&) = delete;
  ImageDownloader& operator=(const ImageDownloader&) = delete;

  // The cached picture, else a download. Answers a token for cancel().
  uint64_t loadImage(const URL& url, Completion completion);
  // The same, with an editor for this load's request (a "Referer" of its own), run after the
  // downloader's editor when this load starts the request; a load that joins one already
  // running takes that request as it is.
  uint64_t loadImage(const URL& url, std::function<void(HttpRequest&)> requestEditor,
                     Completion completion);
  // Drops the completion; the download stops when nobody else waits for it.
  void cancel(uint64_t token);
  size_t activeDownloadCount() const;

  // Memory, then disk (a disk hit is kept in memory).
  std::optional<UIImage> cachedImage(const URL& url);
  void storeImage(const UIImage& image, const URL& url);
  void removeImage(const URL& url);
  void clearMemory();
  void clearDisk();
  std::string diskPathForURL(const URL& url) const;
  // The folder of the disk cache.
  const std::string& diskFolder() const { return diskFolder_; }

  void setRequestEditor(std::function<void(HttpRequest&)> editor);
  void setPlaceholder(std::optional<UIImage> placeholder);
  std::optional<UIImage> placeholder() const;

 private:
  struct Download;
  void finished(const std::string& key, const std::shared_ptr<HttpRequest>& request);
  void remember(const std::string& key, const UIImage& image);

  mutable std::mutex mutex_;
  std::string diskFolder_;
  size_t memoryLimit_;
  std::list<std::pair<std::string, UIImage>> memory_;  // most recent first
  std::map<std::string, std::shared_ptr<Download>> downloads_;
  std::map<uint64_t, std::string> tokens_;
  uint64_t nextToken_ = 1;
  std::function<void(HttpRequest&)> editor_;
  std::optional<UIImage> placeholder_;
  std::shared_ptr<bool> alive_;
};

}  // namespace qimu
