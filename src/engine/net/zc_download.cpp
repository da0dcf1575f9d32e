/*
 * Runs one request at a time for a fixed address and hands its outcome to a weakly held delegate.
 * Both request callbacks meet in ended, which ignores a request that is no longer the current one.
 */
#include "engine/net/zc_download.h"

#include "engine/net/page_request_base.h"

namespace qimu {

std::shared_ptr<ZCDownload> ZCDownload::initWithURL(const std::optional<URL>& url) {
  if (!url) return nullptr;
  return std::make_shared<ZCDownload>(*url);
}

ZCDownload::~ZCDownload() {
  delegate_.reset();
  cancel();
}

void ZCDownload::startDownload() {
  cancel();
  connection_ = HttpRequest::requestWithURL(mURL_);
  connection_->setTimeOutSeconds(25);
  connection_->setCachePolicy(CachePolicy::DoNotReadFromCache);
  // Needs a loader owned by a shared_ptr, as initWithURL makes it. The callbacks hold it weakly,
  // since the loader owns the request and a strong capture would form a cycle.
  std::weak_ptr<ZCDownload> weak = std::static_pointer_cast<ZCDownload>(shared_from_this());
  connection_->setCompletionBlock([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->ended(r, false);
  });
  connection_->setFailedBlock([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->ended(r, true);
  });
  connection_->startAsynchronous();
}

void ZCDownload::cancel() {
  if (!connection_) return;
  // connection_ is emptied before the request is cancelled, so a report made during the cancel
  // fails the identity check in ended.
  std::shared_ptr<HttpRequest> request = std::move(connection_);
  connection_.reset();
  request->clearDelegatesAndCancel();
}

void ZCDownload::ended(HttpRequest& request, bool failed) {
  if (connection_.get() != &request) return;  // another request's report
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (failed) {
    delegate->ZCDownload(*this, nullptr, request.error());
  } else {
    delegate->ZCDownload(*this, PageRequestBase::NeedResponseData(request), std::nullopt);
  }
}

}  // namespace qimu
