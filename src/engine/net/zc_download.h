#pragma once
// ZCDownload: a one-address loader. startDownload fetches the address afresh (25 s time-out,
// never from a stored copy) and reports the body, or the error, to its delegate.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/net/http_request.h"
#include "platform/net/url.h"

namespace qimu {

class ZCDownload;

class ZCDownloadDelegate {
 public:
  virtual ~ZCDownloadDelegate() = default;
  // The loader, the body (null on failure or without bytes; the request's own bytes, shared)
  // and the error (nothing on success).
  virtual void ZCDownload(qimu::ZCDownload& /*download*/, const SharedData& /*result*/,
                          const std::optional<Error>& /*error*/) {}
};

class ZCDownload : public Object {
 public:
  // Nothing for no URL.
  static std::shared_ptr<ZCDownload> initWithURL(const std::optional<URL>& url);
  explicit ZCDownload(URL url) : mURL_(std::move(url)) {}
  // Clears the delegate and cancels.
  ~ZCDownload() override;

  std::string className() const override { return "ZCDownload"; }

  // Cancels any running request and starts a new GET.
  void startDownload();
  // Clears the request's callbacks, cancels and drops it.
  void cancel();

  const URL& mURL() const { return mURL_; }
  void setDelegate(std::weak_ptr<ZCDownloadDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<HttpRequest>& connection() const { return connection_; }

 private:
  void ended(HttpRequest& request, bool failed);

  URL mURL_;
  std::shared_ptr<HttpRequest> connection_;
  std::weak_ptr<ZCDownloadDelegate> delegate_;
};

}  // namespace qimu
