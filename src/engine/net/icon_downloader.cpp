/*
 * Loads one picture over HTTP into cacheImage and then reports its row. startDownload() cancels
 * what was running before it starts a new request. Both outcomes meet in ended(), which accepts
 * only the current request and clears the buffer and the connection before the delegate is called.
 */
#include "engine/net/icon_downloader.h"

namespace qimu {

IconDownloader::~IconDownloader() { cancelDownload(); }

void IconDownloader::startDownload() {
  cancelDownload();
  activeDownload_ = Data{};
  std::optional<URL> url =
      cacheImage && cacheImage->imageURL ? URL::parse(*cacheImage->imageURL) : std::nullopt;
  if (!url) {
    activeDownload_.reset();
    return;  // nothing to fetch: dropped as a failed fetch would be
  }
  imageConnection_ = HttpRequest::requestWithURL(*url);
  imageConnection_->setMaximumBodyBytes(kDefaultMaximumImageBodyBytes);
  std::weak_ptr<IconDownloader> weak =
      std::static_pointer_cast<IconDownloader>(shared_from_this());
  imageConnection_->setCompletionBlock([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->ended(r, false);
  });
  imageConnection_->setFailedBlock([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->ended(r, true);
  });
  imageConnection_->startAsynchronous();
}

void IconDownloader::cancelDownload() {
  activeDownload_.reset();
  if (!imageConnection_) return;
  // The member is emptied before the cancel, so a callback arriving during it finds no match in
  // ended().
  std::shared_ptr<HttpRequest> request = std::move(imageConnection_);
  imageConnection_.reset();
  request->clearDelegatesAndCancel();
}

void IconDownloader::ended(HttpRequest& request, bool failed) {
  // A request that was replaced or cancelled no longer matches, so its late result cannot touch
  // the newer download's buffer.
  if (imageConnection_.get() != &request) return;
  if (failed) {
    activeDownload_.reset();
    imageConnection_.reset();
    return;
  }
  const Data& bytes = request.responseData();
  activeDownload_->insert(activeDownload_->end(), bytes.begin(), bytes.end());
  if (cacheImage) cacheImage->image = UIImage::fromData(*activeDownload_);
  activeDownload_.reset();
  imageConnection_.reset();
  if (auto target = delegate.lock()) target->appImageDidLoad(indexPathInTableView);
}

}  // namespace qimu
