/*
 * Turns a callback-driven load into a blocking call: fetch clears the state, starts the request
 * and runs the main loop until one of the two finish callbacks sets done_. The callbacks leave
 * either a body or an error text in the members, and fetch hands these over. Each fetch overwrites
 * them, so one object serves one load at a time.
 */
#include "app/road/road_request.h"

#include "engine/app/settings.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

SharedData RoadRequest::fetch(const std::string& address, std::string& error) {
  // A done_ still true from the last load would end the wait before the new answer came.
  done_ = false;
  body_.reset();
  error_.clear();
  finalURL_.clear();
  if (!startURLRequest(requestURLFormat(address))) {
    error = "cannot make a request for " + address;
    return nullptr;
  }
  // The request gives up after its own time-out; the wait only guards against a lost callback.
  if (!RunLoop::main().runUntil([this] { return done_; }, requestTimeout() + 15)) {
    releaseRequest();
    error = "no answer from " + address;
    return nullptr;
  }
  // The error is written only on failure; the returned body is what tells success.
  if (!body_) error = error_;
  return body_;
}

std::optional<std::vector<HttpCookie>> RoadRequest::requestUseCustomCookies() {
  return Settings::defaultSetting()->requestUseCustomCookies();
}

void RoadRequest::requestFinished(HttpRequest& request) {
  done_ = true;
  // Set for an answer of any status; a failed load leaves it empty.
  finalURL_ = request.url().absoluteString();
  std::string address = request.originalURL().absoluteString();
  // After a redirect the answer came from elsewhere: name both.
  if (finalURL_ != address) address += " (redirected to " + finalURL_ + ")";
  if (int status = request.responseStatusCode(); status != 200) {
    error_ = "the site answered " + std::to_string(status) + " for " + address;
    return;
  }
  SharedData body = needResponseData();
  if (!body || body->empty()) {
    error_ = "an empty page came from " + address;
    return;
  }
  body_ = std::move(body);
}

void RoadRequest::requestFailed(HttpRequest& request) {
  done_ = true;
  const std::optional<Error> failure = request.error();
  error_ = "cannot load " + request.originalURL().absoluteString() + ": " +
           (failure ? failure->localizedDescription() : std::string("unknown error"));
}

}  // namespace qimu
