/*
 * Runs a queue of GET requests built from options and gives their outcomes back as hooks that take
 * the option, not the request. An option goes in through addOptionNORun, rides in its request's
 * user info, and optionOf takes it out again when the queue calls back. Options without an address
 * skip the queue but reach the same failure hook. The queue starts running only with go, which
 * addOption calls and addOptionNORun leaves to the caller.
 */
#include "weather/zasi_queue_manager.h"

#include <algorithm>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_transport.h"

namespace qimu {

std::shared_ptr<ZASIQueueManager> ZASIQueueManager::create() {
  // Two steps, because readly needs shared_from_this, which does not work inside a constructor.
  auto manager = std::shared_ptr<ZASIQueueManager>(new ZASIQueueManager());
  manager->readly();
  return manager;
}

ZASIQueueManager::ZASIQueueManager() : queue_(RequestQueue::queue()) {
  queue_->setShouldCancelAllRequestsOnFailure(false);
}

ZASIQueueManager::~ZASIQueueManager() {
  // The weak pointers held by the callbacks no longer lock here, so requests cancelled by the
  // destructor reach no hook.
  cancelAllNetWorkRequest();
}

void ZASIQueueManager::readly() {
  reset();
  // The manager owns the queue and the queue owns these callbacks; a strong pointer would form a
  // cycle and keep both alive.
  std::weak_ptr<ZASIQueueManager> weak =
      std::static_pointer_cast<ZASIQueueManager>(shared_from_this());
  queue_->setRequestDidStartCallback([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->requestStarted(r);
  });
  queue_->setRequestDidFailCallback([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->requestFailed(r);
  });
  queue_->setRequestDidFinishCallback([weak](HttpRequest& r) {
    if (auto self = weak.lock()) self->requestFinished(r);
  });
  // The hook called here runs at the queue's end, whatever its name says.
  queue_->setQueueDidFinishCallback([weak] {
    if (auto self = weak.lock()) self->QueueStarted();
  });
}

void ZASIQueueManager::reset() {
  queue_->reset();
}

void ZASIQueueManager::go() {
  queue_->go();
}

void ZASIQueueManager::setSuspended(bool suspended) {
  queue_->setSuspended(suspended);
}

bool ZASIQueueManager::isSuspended() const {
  return queue_->isSuspended();
}

void ZASIQueueManager::setMaxQueueCount(unsigned count) {
  // Capped before the cast so that a large count cannot turn negative: 3000000000 becomes
  // 2147483647.
  queue_->setMaxConcurrentOperationCount(static_cast<int>(std::min<unsigned>(count, 0x7fffffff)));
}

std::vector<std::shared_ptr<HttpRequest>> ZASIQueueManager::operations() const {
  return queue_->operations();
}

size_t ZASIQueueManager::operationCount() const {
  return queue_->operationCount();
}

void ZASIQueueManager::waitUntilAllOperationsAreFinished() {
  queue_->waitUntilAllOperationsAreFinished();
}

void ZASIQueueManager::cancelAllNetWorkRequest() {
  if (operationCount() != 0) queue_->cancelAllOperations();
}

void ZASIQueueManager::addOptionNORun(const std::shared_ptr<ZASIQueueOption>& option) {
  if (!option) return;
  std::optional<URL> url = option->optionURL();
  if (!url) {
    failWithoutRequest(option);
    return;
  }
  auto request = HttpRequest::requestWithURL(*url);
  request->setRequestMethod("GET");
  request->setTimeOutSeconds(kRequestTimeout);
  request->setCachePolicy(CachePolicy::DoNotReadFromCache);
  Dictionary info;
  // The request holds the option strongly, so a caller may drop its own pointer once the option is
  // queued.
  info.set("name", Value(ObjectPtr(option)));
  request->setUserInfo(std::move(info));
  if (OptString referer = option->optionRefererURL()) request->addRequestHeader("Referer", *referer);
  queue_->addOperation(std::move(request));
}

void ZASIQueueManager::addOption(const std::shared_ptr<ZASIQueueOption>& option) {
  addOptionNORun(option);
  go();
}

void ZASIQueueManager::failWithoutRequest(const std::shared_ptr<ZASIQueueOption>& option) {
  std::weak_ptr<ZASIQueueManager> weak =
      std::static_pointer_cast<ZASIQueueManager>(shared_from_this());
  // Deferred so that the hook never runs inside the caller's addOption. The option is held
  // strongly until then, the manager only weakly.
  RunLoop::main().dispatch([weak, option] {
    auto self = weak.lock();
    if (!self) return;
    self->requestNetFailed(option, httpError(kHttpUnableToCreateRequestError,
                                             "Unable to create request (bad url?)"));
    if (self->operationCount() == 0) self->requestQueueStarted();
  });
}

SharedData ZASIQueueManager::NeedResponseData(const HttpRequest& request) {
  SharedData body = request.responseBody();
  // An empty body without a destination path is returned as it is, so null means only an
  // unreadable file.
  if (!body->empty() || request.downloadDestinationPath().empty()) return body;
  std::optional<Data> file =
      FileManager::defaultManager().contentsAtPath(request.downloadDestinationPath());
  return file ? std::make_shared<const Data>(std::move(*file)) : nullptr;
}

std::shared_ptr<ZASIQueueOption> ZASIQueueManager::optionOf(const HttpRequest& request) {
  return request.userInfo().get("name").objectAs<ZASIQueueOption>();
}

void ZASIQueueManager::requestStarted(HttpRequest& request) {
  requestNetStarted(optionOf(request));
}

void ZASIQueueManager::requestFailed(HttpRequest& request) {
  requestNetFailed(optionOf(request), request.error());
}

void ZASIQueueManager::requestFinished(HttpRequest& request) {
  requestNetFinished(optionOf(request), NeedResponseData(request));
}

void ZASIQueueManager::QueueStarted() {
  requestQueueStarted();
}

}  // namespace qimu
