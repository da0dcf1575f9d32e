/*
 * Brings the display up and down as one unit. start() binds the port, makes the session and its
 * routes, lets the server run and hooks the session to the main run loop; only then is the whole
 * set stored in core_, so a non-null core_ means the display runs. stop() undoes this, and the
 * accessors answer empty or zero values while core_ is null.
 */
#include "platform/display/display_server.h"

#include "platform/display/display_event_delivery.h"
#include "platform/display/display_http_server.h"
#include "platform/display/display_routes.h"
#include "platform/display/display_session.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

struct DisplayServer::Core {
  std::shared_ptr<DisplaySession> session;
  std::unique_ptr<DisplayRoutes> routes;
  // Declared after the routes and the session, so it is destroyed before what its handlers use.
  std::unique_ptr<DisplayHttpServer> http;
  uint64_t observer = 0;
};

DisplayServer::DisplayServer() : DisplayServer(Options{}) {}

DisplayServer::DisplayServer(Options options) : options_(std::move(options)) {}

DisplayServer::~DisplayServer() {
  stop();
}

bool DisplayServer::start(std::string* error) {
  const auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (core_) return fail("the display already runs");
  if (options_.port < 0 || options_.port > 65535) return fail("no such port");
  // Files an earlier run was receiving when it stopped are nobody's now.
  clearDisplayFiles();
  auto core = std::make_unique<Core>();
  Core* c = core.get();
  // The handlers keep the bare Core pointer, which stays good when core_ takes the Core over. The
  // routes are still null here, so http->start() must wait until they are made.
  core->http = std::make_unique<DisplayHttpServer>(
      [c](const DisplayRequest& request, DisplayReply reply) { c->routes->handle(request, std::move(reply)); },
      [c](const DisplayRequest& head) { return c->routes->admit(head); }, DisplayHttpServer::Limits{});
  std::string why;
  if (!core->http->listen("127.0.0.1", options_.port, &why)) return fail(why);
  // Listening comes first because port 0 asks for a free port: the session needs the real number
  // for its address.
  core->session = std::make_shared<DisplaySession>(
      DisplayAccess(core->http->port(), options_.token), RunLoop::main());
  core->routes = std::make_unique<DisplayRoutes>(core->session);
  core->http->start();
  std::weak_ptr<DisplaySession> weak = core->session;
  core->observer = RunLoop::main().addBeforeWaitingObserver([weak] {
    if (auto session = weak.lock()) session->afterWork();
  });
  core_ = std::move(core);
  return true;
}

void DisplayServer::stop() {
  if (!core_) return;
  RunLoop::main().removeBeforeWaitingObserver(core_->observer);
  // Closed before the server stops, so that open pages can still be told of the end.
  core_->session->feed.close();
  core_->http->stop();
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

std::string DisplayServer::oneTimeAddress(std::function<void()> whenUsed) {
  if (!core_) return {};
  const std::string key = core_->session->oneTimeKeys.issue(DisplayOneTimeKeys::Clock::now(), std::move(whenUsed));
  return core_->session->access.oneTimeAddress(key);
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

const DisplayFeed* DisplayServer::feed() const {
  return core_ ? &core_->session->feed : nullptr;
}

}  // namespace qimu
