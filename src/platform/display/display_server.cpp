#include "platform/display/display_server.h"

#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/display/display_http.h"
#include "platform/display/display_routes.h"
#include "platform/display/display_session.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

namespace {

// The largest file a person may hand the application through the page.
constexpr size_t kMaxPayload = 32 * 1024 * 1024;
// The longest a request waits for its answer (the feed's long poll answers well before).
constexpr int kAnswerSeconds = 30;

DisplayRequest displayRequestFrom(const httplib::Request& req) {
  DisplayRequest request;
  request.method = req.method;
  request.path = req.path;
  for (const auto& [name, value] : req.params) request.query.emplace(name, value);
  for (const auto& [name, value] : req.headers) request.headers.emplace(asciiLowercase(name), value);
  request.body = req.body;
  return request;
}

void answer(const DisplayResponse& response, httplib::Response& res) {
  res.status = response.status;
  for (const auto& [name, value] : response.headers) res.set_header(name, value);
  if (!response.contentType.empty() || !response.body.empty()) {
    res.set_content(response.body, response.contentType.empty() ? "application/octet-stream"
                                                                : response.contentType.c_str());
  }
}

}  // namespace

struct DisplayServer::Core {
  std::shared_ptr<DisplaySession> session;
  std::unique_ptr<DisplayRoutes> routes;
  std::shared_ptr<Timer> timer;

  httplib::Server server;
  std::thread thread;
  std::atomic<bool> listenEnded{false};

  // Wakes the server's threads waiting for answers when the display stops (the main thread,
  // which would answer them, is stopping it).
  struct Answers {
    std::mutex mutex;
    std::condition_variable answered;
    bool stopping = false;
  };
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();

  // On a server thread: hands the request to its route and waits for the answer.
  void serve(const httplib::Request& req, httplib::Response& res) {
    auto response = std::make_shared<std::optional<DisplayResponse>>();
    routes->handle(displayRequestFrom(req),
                   DisplayReply([answers = answers, response](DisplayResponse given) {
                     {
                       std::lock_guard lock(answers->mutex);
                       *response = std::move(given);
                     }
                     answers->answered.notify_all();
                   }));
    std::unique_lock lock(answers->mutex);
    answers->answered.wait_for(lock, std::chrono::seconds(kAnswerSeconds),
                               [&] { return response->has_value() || answers->stopping; });
    if (!response->has_value()) {
      answer(DisplayResponse::json(503, "{\"error\":\"the application did not answer\"}"), res);
      return;
    }
    answer(**response, res);
  }

  void stopAnswering() {
    {
      std::lock_guard lock(answers->mutex);
      answers->stopping = true;
    }
    answers->answered.notify_all();
  }
};

DisplayServer::DisplayServer() : DisplayServer(Options{}) {}

DisplayServer::DisplayServer(Options options) : options_(options) {}

DisplayServer::~DisplayServer() {
  stop();
}

bool DisplayServer::start() {
  if (core_ || options_.port < 0 || options_.port > 65535) return false;
  auto core = std::make_shared<Core>();
  httplib::Server& server = core->server;
  server.set_keep_alive_timeout(1);
  server.set_payload_max_length(kMaxPayload);
  server.set_tcp_nodelay(true);
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  int bound = 0;
  if (options_.port == 0) {
    bound = server.bind_to_any_port("127.0.0.1");
  } else if (server.bind_to_port("127.0.0.1", options_.port)) {
    bound = options_.port;
  }
  if (bound <= 0) return false;
  core->session = std::make_shared<DisplaySession>(DisplayAccess(bound), RunLoop::main());
  core->routes = std::make_unique<DisplayRoutes>(core->session);

  Core* c = core.get();
  // Every route is the routes' (the body is read before a handler runs).
  const auto serve = [c](const httplib::Request& req, httplib::Response& res) { c->serve(req, res); };
  server.Get(".*", serve);
  server.Post(".*", serve);
  server.Put(".*", serve);
  server.Patch(".*", serve);
  server.Delete(".*", serve);
  server.Options(".*", serve);

  core->thread = std::thread([c] {
    // A browser that hangs up while we write must not end the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    c->server.listen_after_bind();
    c->listenEnded = true;
  });
  while (!server.is_running() && !core->listenEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  core_ = std::move(core);
  if (!core_->server.is_running()) {
    stop();
    return false;
  }
  std::weak_ptr<DisplaySession> weak = core_->session;
  core_->timer = Timer::scheduled(options_.refreshSeconds, true, [weak](Timer&) {
    auto session = weak.lock();
    if (session && session->pageActive()) session->refresh();
  });
  return true;
}

void DisplayServer::stop() {
  if (!core_) return;
  if (core_->timer) core_->timer->invalidate();
  core_->session->feed.close();
  core_->stopAnswering();
  core_->server.stop();
  if (core_->thread.joinable()) core_->thread.join();
  core_.reset();
}

bool DisplayServer::isRunning() const {
  return core_ != nullptr;
}

int DisplayServer::port() const {
  return core_ ? core_->session->access.port() : 0;
}

std::string DisplayServer::address() const {
  return core_ ? core_->session->access.address() : std::string();
}

std::string DisplayServer::token() const {
  return core_ ? core_->session->access.token() : std::string();
}

uint64_t DisplayServer::refresh() {
  return core_ ? core_->session->refresh() : 0;
}

uint64_t DisplayServer::version() const {
  return core_ ? core_->session->feed.latest().second : 0;
}

}  // namespace qimu
