#pragma once
// A transport for unit tests: answers by method and URL with a status, headers, a body, a
// failure, or nothing at all, after a delay on the clock (a delayed call of the main run
// loop), and records every request it was given. An answer without delay comes at once; a
// delayed one needs the main loop to run, so a synchronous request made on the main thread
// must be given undelayed answers. Owned through a shared_ptr.
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "platform/net/http_transport.h"

namespace qimu {

struct FakeResponse {
  int status = 200;
  HeaderList headers;
  Data body;
  // Seconds on the clock before the answer; infinity never answers. A delay longer than the
  // request's time-out ends the request with the time-out error at its time-out instead.
  double delay = 0;
  // Answer with this error (no status) instead.
  std::optional<Error> error;

  static FakeResponse text(std::string body, int status = 200,
                           std::string contentType = "text/html");
  static FakeResponse redirect(int status, std::string location);
  static FakeResponse failure(Error error, double delay = 0);
  static FakeResponse hang() {
    FakeResponse r;
    r.delay = std::numeric_limits<double>::infinity();
    return r;
  }
};

class FakeTransport : public HttpTransport, public std::enable_shared_from_this<FakeTransport> {
 public:
  // Answers `method` ("*" for any) to `url` (its absolute text without fragment), replacing
  // the earlier answers for that key.
  void respond(std::string method, std::string url, FakeResponse response);
  // Answers given in turn, one per request, the last one repeating.
  void respondInTurn(std::string method, std::string url, std::vector<FakeResponse> responses);
  // Asked for requests no fixed answer covers; nothing -> 404 "Not Found".
  void setHandler(std::function<std::optional<FakeResponse>(const TransportRequest&)> handler);

  std::vector<TransportRequest> requests() const;
  size_t requestCount() const;
  // The last request sent to `url`, if any.
  std::optional<TransportRequest> lastRequestTo(const std::string& url) const;
  // Exchanges started and neither answered nor cancelled.
  size_t pendingCount() const;
  size_t cancelCount() const;

  uint64_t start(TransportRequest request, std::shared_ptr<TransportObserver> observer) override;
  void cancel(uint64_t id) override;

 private:
  void deliver(uint64_t id, TransportResponse response);

  mutable std::mutex mutex_;
  std::map<std::string, std::vector<FakeResponse>> answers_;
  std::function<std::optional<FakeResponse>(const TransportRequest&)> handler_;
  std::vector<TransportRequest> requests_;
  std::map<uint64_t, std::shared_ptr<TransportObserver>> pending_;
  uint64_t nextId_ = 1;
  size_t cancels_ = 0;
};

}  // namespace qimu
