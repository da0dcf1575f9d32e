#pragma once
// Talks to a running DisplayServer as a browser would, from another thread, while the test's
// main thread runs the main loop (the display looks at the screen and delivers events there).
#include <httplib.h>

#include <future>
#include <string>

#include "platform/display/display_server.h"
#include "platform/foundation/run_loop.h"

namespace qimu::testing {

struct Answer {
  int status = 0;
  std::string body;
  httplib::Headers headers;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class DisplayClient {
 public:
  explicit DisplayClient(const DisplayServer& server)
      : port_(server.port()), token_(server.token()) {}

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& token() const { return token_; }
  // A path under the session ("" for the page, "api/event", "img/...").
  std::string session(const std::string& rest) const { return "/" + token_ + "/" + rest; }

  Answer get(const std::string& path, httplib::Headers headers = {}) {
    return run([&](httplib::Client& client) { return client.Get(path, headers); });
  }
  // A POST of a JSON event with the token header (unless given).
  Answer post(const std::string& path, const std::string& json, httplib::Headers headers = {}) {
    if (!headers.count("X-Qimu-Token")) headers.emplace("X-Qimu-Token", token_);
    return run([&](httplib::Client& client) {
      return client.Post(path, headers, json, "application/json");
    });
  }
  Answer event(const std::string& json) { return post(session("api/event"), json); }

  // Opens the change feed after `since` ("EPOCH-V") and answers its first event's data (in
  // body; the stream's answer in status and headers), on another thread: the caller runs the
  // main loop until it is ready.
  std::future<Answer> startFeed(const std::string& since, httplib::Headers headers = {}) {
    return start([path = session("api/feed?since=" + since), headers](httplib::Client& client) {
      auto answer = std::make_shared<Answer>();
      std::string received;
      auto result = client.Get(
          path, headers,
          [answer](const httplib::Response& response) {
            answer->status = response.status;
            answer->headers = response.headers;
            return true;
          },
          [&received, answer](const char* data, size_t length) {
            received.append(data, length);
            const size_t data_at = received.find("data: ");
            const size_t end = data_at == std::string::npos ? data_at : received.find("\n\n", data_at);
            if (end == std::string::npos) return true;
            answer->body = received.substr(data_at + 6, end - data_at - 6);
            return false;
          });
      (void)result;
      return httplib::Result(std::make_unique<httplib::Response>(toResponse(*answer)), httplib::Error::Success);
    });
  }
  // The feed's first event after `since`, the main loop running meanwhile.
  Answer feed(const std::string& since, httplib::Headers headers = {}) {
    auto future = startFeed(since, std::move(headers));
    RunLoop::main().runUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30);
    return future.get();
  }

  // Starts a request on another thread; the caller runs the main loop until it is done.
  template <class F>
  std::future<Answer> start(F request) {
    const int port = port_;
    return std::async(std::launch::async, [port, request]() {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(30, 0);
      auto result = request(client);
      Answer answer;
      if (result) {
        answer.status = result->status;
        answer.body = result->body;
        answer.headers = result->headers;
      }
      return answer;
    });
  }

  template <class F>
  Answer run(F request) {
    auto future = start(request);
    RunLoop::main().runUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30);
    return future.get();
  }

 private:
  static httplib::Response toResponse(const Answer& answer) {
    httplib::Response response;
    response.status = answer.status;
    response.body = answer.body;
    response.headers = answer.headers;
    return response;
  }

  int port_;
  std::string token_;
};

}  // namespace qimu::testing
