#pragma once
// A request to the display and its answer, as the display's routes see them: independent of
// the server that carries them. A route answers through a DisplayReply, at once or later
// from another thread (once the main thread did its part): no thread waits for it.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qimu {

struct DisplayRequest {
  std::string method;
  // Decoded, without the query.
  std::string path;
  // The query's parameters (the first of each name), decoded.
  std::map<std::string, std::string> query;
  // Header names in lower case.
  std::map<std::string, std::string> headers;
  std::string body;

  bool hasHeader(std::string_view name) const;
  // "" when absent; `name` in any case.
  std::string header(std::string_view name) const;
  bool hasParam(std::string_view name) const { return query.count(std::string(name)) != 0; }
  std::string param(std::string_view name) const;
};

// A response that stays open and carries text as it comes (the change feed's server-sent
// events). Any thread may send; the server writes in order what was sent, also what was sent
// before it took the stream.
class DisplayStream {
 public:
  // Queues `text` for the browser; false once the stream ended (the browser went away, or
  // finish() was called).
  bool send(std::string text);
  // Ends the stream after what was sent.
  void finish();
  bool isOpen() const;

  // The server's side: `write` takes each text in order (last true once finish() was called);
  // called at once with what was sent before.
  using Sink = std::function<void(std::string text, bool last)>;
  void connect(Sink sink);
  // The browser went away: sending fails from now on.
  void disconnect();

 private:
  mutable std::mutex mutex_;
  Sink sink_;
  std::string pending_;
  bool finished_ = false;
  bool gone_ = false;
};

struct DisplayResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // When set, the body is this stream's (and `body` is ignored).
  std::shared_ptr<DisplayStream> stream;

  void setHeader(std::string name, std::string value);
  static DisplayResponse json(int status, std::string body);
  static DisplayResponse text(int status, std::string body);
  static DisplayResponse html(std::string body);
  static DisplayResponse withStatus(int status);
};

// Answers a request once; later calls are ignored. Copies share the one answer. When the last
// copy goes without answering (the work it waited for was dropped), the request is answered
// 503.
class DisplayReply {
 public:
  explicit DisplayReply(std::function<void(DisplayResponse)> send);
  void operator()(DisplayResponse response) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qimu
