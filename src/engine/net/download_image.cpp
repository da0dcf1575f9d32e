/*
 * Runs requests through one RequestQueue and turns their end into delegate calls. create() builds
 * the object and then connects the queue's callbacks, which lead to requestFinished() or
 * requestFailed(); the first looks for the body in memory or in the download file and checks it
 * before passing it on. The delegate is held weakly, so results are dropped once it is gone. The
 * shared instance lives in the app context until ExistClear() retires it.
 */
#include "engine/net/download_image.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/app_context.h"
#include "platform/foundation/file_manager.h"
#include "platform/ui/image_downloader.h"

namespace qimu {

namespace {

// The context's shared queue.
struct SharedQueue {
  std::mutex mutex;
  std::shared_ptr<DownloadImage> queue;
  // Stays true after ExistClear(), so a later defaultCenter() returns null instead of building a
  // second queue.
  bool cleared = false;
};

SharedQueue& sharedQueue() {
  return AppContext::current().state<SharedQueue>();
}

}  // namespace

std::shared_ptr<DownloadImage> DownloadImage::defaultCenter() {
  SharedQueue& shared = sharedQueue();
  std::lock_guard lock(shared.mutex);
  if (!shared.queue && !shared.cleared) shared.queue = create();
  return shared.queue;
}

void DownloadImage::ExistClear() {
  std::shared_ptr<DownloadImage> shared;
  {
    SharedQueue& slot = sharedQueue();
    std::lock_guard lock(slot.mutex);
    // Moved into a local declared outside the locked block: if this was the last reference, the
    // destructor and its queue reset run without the mutex held.
    shared = std::move(slot.queue);
    slot.cleared = true;
  }
  if (shared) shared->setMDelegate({});
}

std::shared_ptr<DownloadImage> DownloadImage::create() {
  auto d = std::shared_ptr<DownloadImage>(new DownloadImage());
  // Has to follow construction, because readly() calls shared_from_this(), which needs an owning
  // shared_ptr to exist already.
  d->readly();
  return d;
}

DownloadImage::DownloadImage() : queue_(RequestQueue::queue()) {
  queue_->setShouldCancelAllRequestsOnFailure(false);
}

DownloadImage::~DownloadImage() {
  queue_->reset();
}

void DownloadImage::readly() {
  queue_->reset();
  // The object owns the queue and the queue keeps these callbacks, so a strong pointer in them
  // would form a cycle and the destructor would not run.
  std::weak_ptr<DownloadImage> weak = std::static_pointer_cast<DownloadImage>(shared_from_this());
  queue_->setRequestDidStartCallback([](HttpRequest&) {});
  queue_->setRequestDidFailCallback([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->requestFailed(r);
  });
  queue_->setRequestDidFinishCallback([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->requestFinished(r);
  });
  queue_->setQueueDidFinishCallback([] {});
}

void DownloadImage::reset() {
  queue_->reset();
}

void DownloadImage::addOption(std::shared_ptr<HttpRequest> request) {
  queue_->addOperation(std::move(request));
  queue_->go();
}

void DownloadImage::addOptionNORun(std::shared_ptr<HttpRequest> request) {
  queue_->addOperation(std::move(request));
}

void DownloadImage::go() {
  queue_->go();
}

void DownloadImage::setSuspended(bool suspended) {
  queue_->setSuspended(suspended);
}

bool DownloadImage::isSuspended() const {
  return queue_->isSuspended();
}

void DownloadImage::setMaxQueueCount(unsigned count) {
  // Clamped before the cast: a count of 4294967295 becomes 2147483647 rather than a negative int.
  queue_->setMaxConcurrentOperationCount(static_cast<int>(std::min<unsigned>(count, 0x7fffffff)));
}

void DownloadImage::cancelAllNetWorkRequest() {
  if (operationCount() > 0) queue_->cancelAllOperations();
}

std::vector<std::shared_ptr<HttpRequest>> DownloadImage::operations() const {
  return queue_->operations();
}

size_t DownloadImage::operationCount() const {
  return queue_->operationCount();
}

void DownloadImage::waitUntilAllOperationsAreFinished() {
  queue_->waitUntilAllOperationsAreFinished();
}

SharedData DownloadImage::NeedResponseData(const HttpRequest& request) {
  SharedData body = request.responseBody();
  if (!body->empty()) return body;
  if (!request.downloadDestinationPath().empty()) {
    if (auto file = FileManager::defaultManager().contentsAtPath(request.downloadDestinationPath()))
      return std::make_shared<const Data>(std::move(*file));
  }
  return nullptr;
}

void DownloadImage::requestFailed(HttpRequest& request) {
  if (auto delegate = mDelegate()) delegate->WOptionResult(request, nullptr, request.error());
}

void DownloadImage::requestFinished(HttpRequest& request) {
  auto delegate = mDelegate();
  if (!delegate) return;
  SharedData body = NeedResponseData(request);
  bool isImage = request.userInfo()["type"].stringValue() == "image";
  static const Data kNoBytes;
  // A null body is passed as zero bytes, so the one check judges status and content together and
  // its error is what the delegate receives.
  if (auto checked =
          checkImageResponse(request.responseStatusCode(), body ? *body : kNoBytes, isImage);
      !checked) {
    delegate->WOptionResult(request, nullptr, checked.error());
    return;
  }
  delegate->WOptionResult(request, body, std::nullopt);
}

}  // namespace qimu
