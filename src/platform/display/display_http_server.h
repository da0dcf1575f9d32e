#pragma once
// The display's HTTP server: one thread, event-driven (Boost.Beast over Asio). A connection
// holds no thread while it waits, whether for a request that is slow to come, for the answer
// a route gives later (once the main thread did its part), or on the change feed's stream: a
// crowd of idle, slow or waiting clients cannot hold up anyone else's request.
//
// Each connection is bounded: its request's head must arrive within `headSeconds` (also the
// most a kept-alive connection waits for its next request), its body within `bodySeconds`
// and under the route's own limit (BodyLimit; more is answered 413), the answer within
// `answerSeconds` (then 503); a stream whose browser does not read falls `streamBacklog`
// bytes behind at most, then it is closed. Beyond `maxConnections` a new connection is
// closed at once.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/display_http.h"

namespace qimu {

struct DisplayHttpServerState;

class DisplayHttpServer {
 public:
  struct Limits {
    size_t maxConnections = 2000;
    size_t headBytes = 16 * 1024;
    double headSeconds = 10;
    double bodySeconds = 120;
    double answerSeconds = 30;
    size_t streamBacklog = 16 * 1024 * 1024;
  };
  // The largest body a request of `method` to `path` may carry.
  using BodyLimit = std::function<size_t(std::string_view method, std::string_view path)>;
  // Answers a request (on the server's thread; the reply may come later from any thread).
  using Handler = std::function<void(const DisplayRequest&, DisplayReply)>;

  DisplayHttpServer(Handler handler, BodyLimit bodyLimit, Limits limits);
  ~DisplayHttpServer();
  DisplayHttpServer(const DisplayHttpServer&) = delete;
  DisplayHttpServer& operator=(const DisplayHttpServer&) = delete;

  // Listens on `address` (an IP address) at `port` (0: a free one); false (with *error) when
  // it cannot.
  bool listen(const std::string& address, int port, std::string* error = nullptr);
  int port() const;
  // Serves on a thread of its own until stop().
  void start();
  // Closes every connection and ends the thread; answers given later go nowhere.
  void stop();

 private:
  std::shared_ptr<DisplayHttpServerState> state_;
};

// "a%20b" -> "a b" (and '+' -> ' ' when `plusIsSpace`, as in a query); nothing when an
// escape is malformed.
std::optional<std::string> percentDecoded(std::string_view text, bool plusIsSpace);

}  // namespace qimu
