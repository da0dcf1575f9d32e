#pragma once
// A request to the display and its answer, as the display's routes see them: independent of
// the server that carries them. A route answers through a DisplayReply, at once or later
// from another thread (once the main thread did its part): no thread waits for it.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/data.h"

namespace qimu {

// The browser that asked went away before its answer: the work the answer waits for can stop.
// Any thread; a step registered after the browser left runs at once.
class DisplayCancellation {
 public:
  // `stop` runs once, when the browser goes (on the server's thread), or at once when it
  // already went. One step at a time: a later one replaces an earlier one.
  void onCancel(std::function<void()> stop);
  bool isCancelled() const;
  // The server's side: the browser went away.
  void cancel();

 private:
  mutable std::mutex mutex_;
  std::function<void()> stop_;
  bool cancelled_ = false;
};

// A request's body written to a file as it came (an upload). The file is removed with the last
// copy of this, unless keep() was called (it went where it belongs).
class DisplayBodyFile {
 public:
  explicit DisplayBodyFile(std::string path, std::shared_ptr<void> hold = {})
      : path_(std::move(path)), hold_(std::move(hold)) {}
  ~DisplayBodyFile();
  DisplayBodyFile(const DisplayBodyFile&) = delete;
  DisplayBodyFile& operator=(const DisplayBodyFile&) = delete;
  const std::string& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  std::shared_ptr<void> hold_;
  bool kept_ = false;
};

struct DisplayRequest {
  std::string method;
  // Decoded, without the query.
  std::string path;
  // The query's parameters (the first of each name), decoded.
  std::map<std::string, std::string> query;
  // Header names in lower case.
  std::map<std::string, std::string> headers;
  // The body, unless its route had it written to a file (then bodyFile, and body is empty).
  std::string body;
  std::shared_ptr<DisplayBodyFile> bodyFile;
  // Never null.
  std::shared_ptr<DisplayCancellation> cancellation = std::make_shared<DisplayCancellation>();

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
  // When set, the body is these bytes (and `body` is ignored): bytes shared with what made
  // them, such as a fetched picture, sent without a copy of their own.
  SharedData sharedBody;
  std::vector<std::pair<std::string, std::string>> headers;
  // When set, the body is this stream's (and `body` is ignored).
  std::shared_ptr<DisplayStream> stream;

  void setHeader(std::string name, std::string value);
  static DisplayResponse json(int status, std::string body);
  static DisplayResponse text(int status, std::string body);
  static DisplayResponse html(std::string body);
  static DisplayResponse withStatus(int status);
};

// What the routes decide on a request's head, before a byte of its body is read.
struct DisplayAdmission {
  // 0: the request is taken; else the status it is refused with (its body is not read, and
  // the connection ends).
  int refusal = 0;
  // The largest body it may carry.
  size_t bodyLimit = 0;
  // When set, the body is written to a new file of this path as it comes, not held.
  std::string bodyFile;
  // Held by that file for as long as it lives (a place in the budget of pending files).
  std::shared_ptr<void> bodyFileHold;
  // What a refusal is answered with, when not the server's own short text.
  std::optional<DisplayResponse> refusalAnswer;

  // Taken, with a body of at most `bodyLimit` (written to `bodyFile` when given).
  static DisplayAdmission taken(size_t bodyLimit, std::string bodyFile = {}) {
    DisplayAdmission admission;
    admission.bodyLimit = bodyLimit;
    admission.bodyFile = std::move(bodyFile);
    return admission;
  }
  static DisplayAdmission refused(int status) {
    DisplayAdmission refusal;
    refusal.refusal = status;
    return refusal;
  }
  static DisplayAdmission refused(DisplayResponse answer) {
    DisplayAdmission refusal = refused(answer.status);
    refusal.refusalAnswer = std::move(answer);
    return refusal;
  }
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
