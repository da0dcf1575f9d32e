/*
 * Plays the server for HTTP code under test: start() notes the request, picks a scripted answer
 * and passes it to deliver(), at once or through a delayed call on the main run loop. An exchange
 * stays in pending_ until deliver() or cancel() takes it out, and whichever comes first wins, so
 * its observer hears of the end at most once. One mutex guards the scripts, the record and the
 * pending exchanges; it is released before the handler or an observer is called, as either may
 * call back into the transport.
 */
#include "support/fake_transport.h"

#include <cmath>

#include "platform/foundation/run_loop.h"

namespace qimu {

FakeResponse FakeResponse::text(std::string body, int status, std::string contentType) {
  FakeResponse r;
  r.status = status;
  r.headers = {{"Content-Type", std::move(contentType)}};
  r.body = dataFromString(body);
  return r;
}

FakeResponse FakeResponse::redirect(int status, std::string location) {
  FakeResponse r;
  r.status = status;
  r.headers = {{"Location", std::move(location)}};
  return r;
}

FakeResponse FakeResponse::failure(Error error, double delay) {
  FakeResponse r;
  r.status = 0;
  r.error = std::move(error);
  r.delay = delay;
  return r;
}

void FakeTransport::respond(std::string method, std::string url, FakeResponse response) {
  std::lock_guard lock(mutex_);
  answers_[method + " " + url] = {std::move(response)};
}

void FakeTransport::respondInTurn(std::string method, std::string url,
                                  std::vector<FakeResponse> responses) {
  std::lock_guard lock(mutex_);
  if (responses.empty()) {
    // start() takes the front of the list it finds, so an empty list must not stay in the map.
    answers_.erase(method + " " + url);
  } else {
    answers_[method + " " + url] = std::move(responses);
  }
}

void FakeTransport::setHandler(
    std::function<std::optional<FakeResponse>(const TransportRequest&)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<TransportRequest> FakeTransport::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t FakeTransport::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::optional<TransportRequest> FakeTransport::lastRequestTo(const std::string& url) const {
  std::lock_guard lock(mutex_);
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
    if (it->url.withoutFragment().absoluteString() == url) return *it;
  }
  return std::nullopt;
}

size_t FakeTransport::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

size_t FakeTransport::cancelCount() const {
  std::lock_guard lock(mutex_);
  return cancels_;
}

uint64_t FakeTransport::start(TransportRequest request,
                              std::shared_ptr<TransportObserver> observer) {
  std::optional<FakeResponse> answer;
  std::function<std::optional<FakeResponse>(const TransportRequest&)> handler;
  uint64_t id;
  double timeout = request.timeoutSeconds;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    requests_.push_back(request);
    pending_[id] = std::move(observer);
    std::string url = request.url.withoutFragment().absoluteString();
    // The exact method goes before "*": a GET tries "GET url" first.
    for (const std::string& key : {request.method + " " + url, "* " + url}) {
      auto it = answers_.find(key);
      if (it == answers_.end()) continue;
      answer = it->second.front();
      // The last answer stays: with A and B queued, the requests get A, B, B and so on.
      if (it->second.size() > 1) it->second.erase(it->second.begin());
      break;
    }
    handler = handler_;
  }
  if (!answer && handler) answer = handler(request);
  if (!answer) answer = FakeResponse::text("Not Found", 404, "text/plain");

  TransportResponse response;
  double delay = answer->delay;
  // With a time-out of 5, a delay of 10 or an endless one ends at 5 with the time-out error.
  // Without a time-out, an endless delay leaves the exchange pending until it is cancelled.
  if (timeout > 0 && delay > timeout) {
    delay = timeout;
    response.error = httpError(kHttpRequestTimedOutError, "The request timed out");
  } else if (answer->error) {
    response.error = answer->error;
  } else {
    response.status = answer->status;
    response.headers = answer->headers;
    response.body = answer->body;
  }
  if (std::isinf(delay)) return id;
  if (delay <= 0) {
    // The observer hears the answer before start() has returned the id to its caller.
    deliver(id, std::move(response));
  } else {
    // A weak reference, so that a queued answer does not keep the transport alive.
    std::weak_ptr<FakeTransport> weak = weak_from_this();
    RunLoop::main().performAfter(delay, this, [weak, id, response]() mutable {
      if (auto self = weak.lock()) self->deliver(id, std::move(response));
    });
  }
  return id;
}

void FakeTransport::cancel(uint64_t id) {
  std::lock_guard lock(mutex_);
  // Cancelling an exchange that has already ended counts for nothing.
  if (pending_.erase(id)) ++cancels_;
}

void FakeTransport::deliver(uint64_t id, TransportResponse response) {
  std::shared_ptr<TransportObserver> observer;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    observer = std::move(it->second);
    pending_.erase(it);
  }
  observer->transportProgress(response.body.size(), response.body.size(), 0, 0);
  observer->transportDone(std::move(response));
}

}  // namespace qimu
