#include "platform/display/display_server.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "platform/display/display_assets.h"
#include "platform/display/display_event.h"
#include "platform/display/display_event_delivery.h"
#include "platform/display/display_feed.h"
#include "platform/display/display_page.h"
#include "platform/display/display_tree_builder.h"
#include "platform/display/web_frame_document.h"
#include "platform/display/web_frame_pictures.h"
#include "platform/foundation/data.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/secure_random.h"

namespace qimu {

namespace {

// A page waits this long for changes before it asks again.
constexpr double kLongPollSeconds = 25;
// The screen is looked at while a page asked for something this recently.
constexpr double kPageActiveSeconds = 60;
constexpr size_t kMaxPayload = 32 * 1024 * 1024;
// A frame waits this long for a picture of its page.
constexpr int kPictureSeconds = 15;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string freshNonce() {
  Data bytes(16);
  fillSecureRandom(bytes);
  return hexString(bytes);
}

void refuse(httplib::Response& res) {
  res.status = 403;
  res.set_content("Forbidden\n", "text/plain; charset=utf-8");
}

void noStore(httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
}

// "/web/<n>/picture": a picture a web view's frame asks for. The frame's origin is its own
// (it is sandboxed), so the browser sends it without the session's cookie: the frame's key
// stands for it.
bool isFramePicturePath(const std::string& path) {
  constexpr std::string_view kStart = "/web/", kEnd = "/picture";
  if (path.size() <= kStart.size() + kEnd.size() || path.rfind(kStart, 0) != 0 ||
      path.compare(path.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    return false;
  }
  for (size_t i = kStart.size(); i < path.size() - kEnd.size(); ++i) {
    if (path[i] < '0' || path[i] > '9') return false;
  }
  return true;
}

}  // namespace

struct DisplayServer::Core {
  explicit Core(int port) : access(port) {}

  DisplayAccess access;
  DisplayAssets assets;
  DisplayFeed feed;
  // Main thread only.
  std::unique_ptr<DisplayTreeBuilder> builder;
  std::shared_ptr<Timer> timer;
  RunLoop* loop = nullptr;
  std::atomic<double> lastRequest{0};

  httplib::Server server;
  std::thread thread;
  std::atomic<bool> listenEnded{false};

  // Main thread.
  uint64_t refresh() {
    feed.publish(builder->build());
    return feed.latest().second;
  }

  bool pageActive() const { return steadySeconds() - lastRequest.load() < kPageActiveSeconds; }
};

DisplayServer::DisplayServer() : DisplayServer(Options{}) {}

DisplayServer::DisplayServer(Options options) : options_(options) {}

DisplayServer::~DisplayServer() {
  stop();
}

bool DisplayServer::start() {
  if (core_ || options_.port < 0 || options_.port > 65535) return false;
  auto core = std::make_shared<Core>(0);
  httplib::Server& server = core->server;
  server.set_keep_alive_timeout(1);
  // The largest file a person may hand the application through the page.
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
  core->access = DisplayAccess(bound);
  core->loop = &RunLoop::main();
  core->builder = std::make_unique<DisplayTreeBuilder>(core->assets);
  core->refresh();

  Core* c = core.get();
  std::weak_ptr<Core> weak = core;

  // Every request: the right Host, then the token (in the address once, in the cookie after
  // that); state changes also carry it in their own header and come from our own origin.
  server.set_pre_routing_handler([c](const httplib::Request& req, httplib::Response& res) {
    using Handled = httplib::Server::HandlerResponse;
    if (!c->access.isAllowedHost(req.get_header_value("Host"))) {
      refuse(res);
      return Handled::Handled;
    }
    if (req.method == "GET" && req.path == "/" && req.has_param("t")) {
      if (!c->access.isToken(req.get_param_value("t"))) {
        refuse(res);
        return Handled::Handled;
      }
      // The token moves into the cookie and out of the address bar.
      res.status = 303;
      res.set_header("Location", "/");
      res.set_header("Set-Cookie", c->access.cookieHeader());
      noStore(res);
      return Handled::Handled;
    }
    const bool framePicture = req.method == "GET" && isFramePicturePath(req.path);
    if (!framePicture &&
        !c->access.isToken(DisplayAccess::tokenFromCookie(req.get_header_value("Cookie")))) {
      refuse(res);
      return Handled::Handled;
    }
    if (req.method != "GET") {
      const bool originOk = !req.has_header("Origin") ||
                            c->access.isAllowedOrigin(req.get_header_value("Origin"));
      if (req.method != "POST" || !originOk ||
          !c->access.isToken(req.get_header_value(DisplayAccess::kTokenHeader))) {
        refuse(res);
        return Handled::Handled;
      }
    }
    c->lastRequest.store(steadySeconds());
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    return Handled::Unhandled;
  });

  server.Get("/", [c, weak](const httplib::Request&, httplib::Response& res) {
    // A page shows the screen as it is now: have it looked at unless that just happened.
    const uint64_t builds = c->feed.builds();
    c->loop->dispatch([weak] {
      if (auto core = weak.lock()) core->refresh();
    });
    c->feed.waitForBuildAfter(builds, 1.0);
    auto [tree, version] = c->feed.latest();
    const std::string nonce = freshNonce();
    res.set_header("Content-Security-Policy", displayPagePolicy(nonce));
    res.set_header("X-Frame-Options", "DENY");
    noStore(res);
    res.set_content(renderDisplayPage(*tree, version, c->access.token(), nonce),
                    "text/html; charset=utf-8");
  });

  server.Get("/api/changes", [c](const httplib::Request& req, httplib::Response& res) {
    uint64_t since = 0;
    const std::string text = req.get_param_value("since");
    try {
      since = std::stoull(text);
    } catch (...) {
      res.status = 400;
      res.set_content("{\"error\":\"since\"}", "application/json");
      return;
    }
    noStore(res);
    res.set_content(c->feed.changesSince(since, kLongPollSeconds), "application/json");
  });

  server.Get(R"(/img/([0-9a-f]+))", [c](const httplib::Request& req, httplib::Response& res) {
    auto asset = c->assets.image(req.path);
    if (!asset) {
      res.status = 404;
      return;
    }
    res.set_header("Cache-Control", "private, max-age=31536000, immutable");
    res.set_content(*asset->bytes, asset->mimeType.c_str());
  });

  server.Get(R"(/web/(\d+))", [c](const httplib::Request& req, httplib::Response& res) {
    uint64_t id = 0;
    try {
      id = std::stoull(req.matches[1].str());
    } catch (...) {
      res.status = 404;
      return;
    }
    auto frame = c->assets.webFrame(id);
    if (!frame) {
      res.status = 404;
      return;
    }
    const std::string nonce = freshNonce();
    res.set_header("Content-Security-Policy", webFramePolicy(nonce));
    noStore(res);
    res.set_content(webFrameDocument(*frame->snapshot, nonce, frame->key, frame->offset),
                    "text/html; charset=utf-8");
  });

  server.Get(R"(/web/(\d+)/picture)", [c](const httplib::Request& req, httplib::Response& res) {
    uint64_t id = 0;
    try {
      id = std::stoull(req.matches[1].str());
    } catch (...) {
      res.status = 404;
      return;
    }
    if (!c->assets.isWebFrameKey(id, req.get_param_value("k"))) {
      refuse(res);
      return;
    }
    // Only a picture of the document the frame shows.
    auto frame = c->assets.webFrame(id);
    const std::string written = req.get_param_value("u");
    auto picture = frame ? frame->pictures->find(written) : WebFramePictures::const_iterator();
    if (!frame || picture == frame->pictures->end()) {
      res.status = 404;
      return;
    }
    auto answer = std::make_shared<std::promise<std::optional<WebFramePicture>>>();
    std::future<std::optional<WebFramePicture>> fetched = answer->get_future();
    c->loop->dispatch([url = picture->second, page = frame->page, answer] {
      fetchWebFramePicture(url, page, [answer](std::optional<WebFramePicture> got) {
        answer->set_value(std::move(got));
      });
    });
    if (fetched.wait_for(std::chrono::seconds(kPictureSeconds)) != std::future_status::ready) {
      res.status = 504;
      return;
    }
    std::optional<WebFramePicture> got;
    try {
      got = fetched.get();
    } catch (const std::future_error&) {
      // The application ended before the fetch did.
    }
    if (!got) {
      res.status = 404;
      return;
    }
    res.set_header("Cache-Control", "private, max-age=3600");
    res.set_content(std::string(got->bytes.begin(), got->bytes.end()), got->mimeType.c_str());
  });

  server.Post("/api/event", [c, weak](const httplib::Request& req, httplib::Response& res) {
    std::string error;
    auto event = parseDisplayEvent(req.body, &error);
    if (!event) {
      res.status = 400;
      res.set_content("{\"error\":\"malformed event\"}", "application/json");
      return;
    }
    // A web view's frame speaks with the key of the document we gave it, or not at all. A
    // frame whose document was replaced a moment ago may still speak (a tap as the page
    // changes): what it says is dropped, and the page (whose session is fine) is not told
    // that it was refused.
    if (event->type == DisplayEvent::Type::Web && !c->assets.isWebFrameKey(event->target, event->key)) {
      res.status = 409;
      res.set_content("{\"error\":\"not the frame's document now\"}", "application/json");
      return;
    }
    c->loop->dispatch([weak, event = std::move(*event)] {
      auto core = weak.lock();
      if (!core) return;
      std::string why;
      if (!deliverDisplayEvent(event, *core->builder, &why)) qlog("display: event not delivered: " + why);
      core->refresh();
    });
    res.status = 202;
    res.set_content("{\"ok\":true}", "application/json");
  });

  // A file the person chose over a view that takes one: answered once the view took it or
  // said why not.
  server.Post("/api/file", [c, weak](const httplib::Request& req, httplib::Response& res) {
    noStore(res);
    uint64_t view = 0;
    try {
      view = std::stoull(req.get_param_value("view"));
    } catch (...) {
      res.status = 400;
      res.set_content("{\"error\":\"no view\"}", "application/json");
      return;
    }
    if (req.body.empty()) {
      res.status = 400;
      res.set_content("{\"error\":\"an empty file\"}", "application/json");
      return;
    }
    auto outcome = std::make_shared<std::promise<DisplayFileOutcome>>();
    auto answered = outcome->get_future();
    c->loop->dispatch([weak, view, bytes = req.body, type = req.get_header_value("Content-Type"),
                       outcome] {
      auto core = weak.lock();
      if (!core) {
        outcome->set_value({DisplayFileOutcome::Status::NoView, "the display has stopped"});
        return;
      }
      outcome->set_value(deliverDisplayFile(view, bytes, type, *core->builder));
      core->refresh();
    });
    if (answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      res.status = 503;
      res.set_content("{\"error\":\"the application did not answer\"}", "application/json");
      return;
    }
    const DisplayFileOutcome result = answered.get();
    switch (result.status) {
      case DisplayFileOutcome::Status::Taken:
        res.set_content("{\"ok\":true}", "application/json");
        return;
      case DisplayFileOutcome::Status::NoView:
        res.status = 404;
        break;
      case DisplayFileOutcome::Status::Refused:
        res.status = 422;
        break;
    }
    res.set_content(nlohmann::json{{"error", result.why}}.dump(), "application/json");
  });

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
  core_->timer = Timer::scheduled(options_.refreshSeconds, true, [weak](Timer&) {
    auto core = weak.lock();
    if (core && core->pageActive()) core->refresh();
  });
  return true;
}

void DisplayServer::stop() {
  if (!core_) return;
  if (core_->timer) core_->timer->invalidate();
  core_->feed.close();
  core_->server.stop();
  if (core_->thread.joinable()) core_->thread.join();
  core_.reset();
}

bool DisplayServer::isRunning() const {
  return core_ != nullptr;
}

int DisplayServer::port() const {
  return core_ ? core_->access.port() : 0;
}

std::string DisplayServer::address() const {
  return core_ ? core_->access.address() : std::string();
}

std::string DisplayServer::token() const {
  return core_ ? core_->access.token() : std::string();
}

uint64_t DisplayServer::refresh() {
  return core_ ? core_->refresh() : 0;
}

uint64_t DisplayServer::version() const {
  return core_ ? core_->feed.latest().second : 0;
}

}  // namespace qimu
