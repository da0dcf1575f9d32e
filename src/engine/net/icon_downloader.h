#pragma once
// IconDownloader: fetches the picture of a CacheImage for a row of a table and tells its
// delegate which row's picture arrived. A failed fetch is dropped without a call.
#include <cstdint>
#include <memory>

#include "engine/net/cache_image.h"
#include "platform/foundation/data.h"
#include "platform/foundation/object.h"
#include "platform/net/http_request.h"

namespace qimu {

class IconDownloaderDelegate {
 public:
  virtual ~IconDownloaderDelegate() = default;
  virtual void appImageDidLoad(int64_t /*indexPathInTableView*/) {}
};

class IconDownloader : public Object {
 public:
  IconDownloader() = default;
  ~IconDownloader() override;
  std::string className() const override { return "IconDownloader"; }

  // An empty buffer and a connection for cacheImage's imageURL.
  void startDownload();
  // Cancels and drops the connection and the buffer.
  void cancelDownload();

  int64_t indexPathInTableView = 0;
  std::weak_ptr<IconDownloaderDelegate> delegate;
  CacheImagePtr cacheImage;
  const std::optional<Data>& activeDownload() const { return activeDownload_; }
  const std::shared_ptr<HttpRequest>& imageConnection() const { return imageConnection_; }

 private:
  void ended(HttpRequest& request, bool failed);

  std::optional<Data> activeDownload_;
  std::shared_ptr<HttpRequest> imageConnection_;
};

}  // namespace qimu
