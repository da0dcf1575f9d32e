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
  std::string cookie() const { return "qimu_display=" + token_; }
  const std::string& token() const { return token_; }

  // A GET with the session's cookie (unless `headers` brings its own).
  Answer get(const std::string& path, httplib::Headers headers = {}) {
    if (!headers.count("Cookie")) headers.emplace("Cookie", cookie());
    return run([&](httplib::Client& client) { return client.Get(path, headers); });
  }
  // A POST of a JSON event with the cookie and the token header (unless given).
  Answer post(const std::string& path, const std::string& json, httplib::Headers headers = {}) {
    if (!headers.count("Cookie")) headers.emplace("Cookie", cookie());
    if (!headers.count("X-Qimu-Token")) headers.emplace("X-Qimu-Token", token_);
    return run([&](httplib::Client& client) {
      return client.Post(path, headers, json, "application/json");
    });
  }
  Answer event(const std::string& json) { return post("/api/event", json); }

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
  int port_;
  std::string token_;
};

}  // namespace qimu::testing
