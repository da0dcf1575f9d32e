#pragma once
// The display's HTTP server: one thread, event-driven (Boost.Beast over Asio). A connection
// holds no thread while it waits, whether for a request that is slow to come, for the answer
// a route gives later (once the main thread did its part), or on the change feed's stream: a
// crowd of idle, slow or waiting clients cannot hold up anyone else's request.
//
// Each request is decided on its head (Admit: Host, credential, method, route, the length of
// its body against the route's own limit) before a byte of its body is read; a refused one is
// answered and the connection ends (what the client still sends is dropped, `drainBytes` of it
// at most, so that it hears the answer). A head with two Host fields is refused (400). Only an admitted request's body is read, in memory up to
// its route's limit, or into a file as it comes (an upload).
//
// Connections have two budgets. One that has not shown an admitted request yet (no
// credential) must show its head within `headSeconds`; at most `maxUnkeyedConnections` of
// them are open, and a new one takes the place of the oldest. One whose request was admitted
// keeps its place for its next requests (each within `keepAliveSeconds`); at most
// `maxConnections` of them. A crowd without the credential thus never takes the places of the
// person's page. Out of file handles, accepting pauses a moment (the oldest connection without
// a credential makes room) instead of failing over and over.
//
// An admitted body must arrive within `bodySeconds`, the answer within `answerSeconds` (then
// 503); a browser that goes away before its answer cancels the request
// (DisplayRequest::cancellation); a stream whose browser does not read falls `streamBacklog`
// bytes behind at most, then it is closed.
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
    size_t maxUnkeyedConnections = 256;
    size_t headBytes = 16 * 1024;
    double headSeconds = 5;
    double keepAliveSeconds = 10;
    double bodySeconds = 120;
    double answerSeconds = 30;
    size_t streamBacklog = 16 * 1024 * 1024;
    // What is read and dropped of a refused request's body at most before the connection ends.
    size_t drainBytes = 64 * 1024;
  };
  // Decides on a request's head (its body still empty).
  using Admit = std::function<DisplayAdmission(const DisplayRequest& head)>;
  // Answers a request (on the server's thread; the reply may come later from any thread).
  using Handler = std::function<void(const DisplayRequest&, DisplayReply)>;

  DisplayHttpServer(Handler handler, Admit admit, Limits limits);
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

// Raises the process's soft limit of open files to its hard limit (a server of many
// connections needs a handle for each); the soft limit it has then.
size_t raiseOpenFileLimit();

// "a%20b" -> "a b" (and '+' -> ' ' when `plusIsSpace`, as in a query); nothing when an
// escape is malformed.
std::optional<std::string> percentDecoded(std::string_view text, bool plusIsSpace);

// A request's target "/path?a=1&b=2" into its decoded path and query (the first value of each
// name); false when an escape is malformed.
bool splitDisplayTarget(std::string_view target, DisplayRequest& request);

}  // namespace qimu
