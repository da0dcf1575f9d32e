/*
 * Holds the state behind a display request and its answer: cancelling the work, buffering a
 * stream, and answering once. A stream gathers text until connect() gives it a sink, then hands
 * each text straight over; finish() and disconnect() both end it, but only finish() tells the
 * sink. Cancellation and streams each guard their state with a mutex, while copies of a reply
 * share one atomic flag.
 */
#include "platform/display/display_http.h"

#include <unistd.h>

#include <atomic>

#include "platform/foundation/ascii_text.h"

namespace qimu {

void DisplayCancellation::onCancel(std::function<void()> stop) {
  {
    std::lock_guard lock(mutex_);
    if (!cancelled_) {
      stop_ = std::move(stop);
      return;
    }
  }
  // Reached only when already cancelled, and with the lock released, so `stop` may call back into
  // this object without deadlocking.
  if (stop) stop();
}

bool DisplayCancellation::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void DisplayCancellation::cancel() {
  std::function<void()> stop;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    // Moved out under the lock but run after it; a second cancel() returns early, so the step
    // cannot run twice.
    stop = std::move(stop_);
  }
  if (stop) stop();
}

DisplayBodyFile::~DisplayBodyFile() {
  if (!kept_) ::unlink(path_.c_str());
}

bool DisplayRequest::hasHeader(std::string_view name) const {
  return headers.count(asciiLowercase(name)) != 0;
}

std::string DisplayRequest::header(std::string_view name) const {
  auto it = headers.find(asciiLowercase(name));
  return it == headers.end() ? std::string() : it->second;
}

std::string DisplayRequest::param(std::string_view name) const {
  auto it = query.find(std::string(name));
  return it == query.end() ? std::string() : it->second;
}

void DisplayResponse::setHeader(std::string name, std::string value) {
  // Names match in any case and the first spelling stays: setting "etag" over "ETag" changes only
  // the value.
  for (auto& [key, existing] : headers) {
    if (asciiLowercase(key) == asciiLowercase(name)) {
      existing = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

DisplayResponse DisplayResponse::json(int status, std::string body) {
  DisplayResponse response;
  response.status = status;
  response.contentType = "application/json";
  response.body = std::move(body);
  return response;
}

DisplayResponse DisplayResponse::text(int status, std::string body) {
  DisplayResponse response;
  response.status = status;
  response.contentType = "text/plain; charset=utf-8";
  response.body = std::move(body);
  return response;
}

DisplayResponse DisplayResponse::html(std::string body) {
  DisplayResponse response;
  response.contentType = "text/html; charset=utf-8";
  response.body = std::move(body);
  return response;
}

DisplayResponse DisplayResponse::withStatus(int status) {
  DisplayResponse response;
  response.status = status;
  return response;
}

// The sink is called under the lock, so texts reach it in the order they were sent (it only
// queues them for the server's thread).
bool DisplayStream::send(std::string text) {
  std::lock_guard lock(mutex_);
  if (finished_ || gone_) return false;
  if (sink_) {
    sink_(std::move(text), false);
  } else {
    pending_ += text;
  }
  return true;
}

void DisplayStream::finish() {
  std::lock_guard lock(mutex_);
  if (finished_ || gone_) return;
  finished_ = true;
  if (sink_) sink_({}, true);
}

bool DisplayStream::isOpen() const {
  std::lock_guard lock(mutex_);
  return !finished_ && !gone_;
}

void DisplayStream::connect(Sink sink) {
  std::lock_guard lock(mutex_);
  if (gone_) return;
  sink_ = std::move(sink);
  // Earlier texts arrive joined as one. A stream finished with nothing pending still needs this
  // call, or the sink would never hear the end.
  if (!pending_.empty() || finished_) sink_(std::move(pending_), finished_);
  pending_.clear();
}

void DisplayStream::disconnect() {
  std::lock_guard lock(mutex_);
  gone_ = true;
  sink_ = nullptr;
}

struct DisplayReply::State {
  std::function<void(DisplayResponse)> send;
  std::atomic<bool> sent{false};
  ~State() {
    // Runs when the last copy of the reply goes; exchange() returns the old flag, so 503 is sent
    // only if nothing was answered.
    if (!sent.exchange(true)) send(DisplayResponse::json(503, "{\"error\":\"not answered\"}"));
  }
};

DisplayReply::DisplayReply(std::function<void(DisplayResponse)> send)
    : state_(std::make_shared<State>()) {
  state_->send = std::move(send);
}

void DisplayReply::operator()(DisplayResponse response) const {
  // Of several threads answering at once, only the one that finds the flag false sends.
  if (!state_->sent.exchange(true)) state_->send(std::move(response));
}

}  // namespace qimu
