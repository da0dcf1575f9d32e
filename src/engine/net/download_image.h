#pragma once
// DownloadImage: a small download queue for pictures and other files fetched outside page
// loading. Callers build the requests (address, headers such as "Referer", time-out, and a
// user-info table saying what the result is for), add them, and receive every result, body
// or error, through one delegate operation on the main run loop.
//
// A finished download only counts as a result when it brought something: a status outside
// 2xx or an empty body, and for requests whose user info says {"type": "image"} bytes that
// are not a picture, are reported as failures (request, nil, error) rather than as a body.
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/net/http_request.h"
#include "platform/net/request_queue.h"

namespace qimu {

class DownloadImageDelegate {
 public:
  virtual ~DownloadImageDelegate() = default;
  // Optional. A failure gives (request, null, error); a result gives (request, body, nothing).
  // The body is the request's own bytes, shared.
  virtual void WOptionResult(HttpRequest& /*request*/, const SharedData& /*result*/,
                             const std::optional<Error>& /*error*/) {}
};

class DownloadImage : public Object {
 public:
  // The shared queue; nothing after ExistClear().
  static std::shared_ptr<DownloadImage> defaultCenter();
  // Takes the delegate away from the shared queue and releases it.
  static void ExistClear();
  // A new, separate queue.
  static std::shared_ptr<DownloadImage> create();
  // Cancels the queue's requests.
  ~DownloadImage() override;

  std::string className() const override { return "DownloadImage"; }

  void addOption(std::shared_ptr<HttpRequest> request);
  void addOptionNORun(std::shared_ptr<HttpRequest> request);
  void go();
  void setSuspended(bool suspended);
  void suspended() { setSuspended(true); }
  bool isSuspended() const;
  void setMaxQueueCount(unsigned count);
  void cancelAllNetWorkRequest();
  std::vector<std::shared_ptr<HttpRequest>> operations() const;
  size_t operationCount() const;
  void waitUntilAllOperationsAreFinished();
  // Resets the queue and connects its callbacks to this object.
  void readly();
  void reset();

  // The body in memory; else the download file's contents; else nothing.
  static SharedData NeedResponseData(const HttpRequest& request);

  std::shared_ptr<DownloadImageDelegate> mDelegate() const { return delegate_.lock(); }
  void setMDelegate(std::weak_ptr<DownloadImageDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  std::shared_ptr<RequestQueue> networkQueue() const { return queue_; }

 private:
  DownloadImage();
  void requestFailed(HttpRequest& request);
  void requestFinished(HttpRequest& request);

  std::shared_ptr<RequestQueue> queue_;
  std::weak_ptr<DownloadImageDelegate> delegate_;
};

}  // namespace qimu
