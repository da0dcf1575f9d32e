#include "platform/display/display_routes.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "platform/display/display_event.h"
#include "platform/display/display_event_delivery.h"
#include "platform/display/display_page.h"
#include "platform/display/display_session.h"
#include "platform/display/web_frame_document.h"
#include "platform/display/web_frame_pictures.h"
#include "platform/foundation/data.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/log.h"
#include "platform/foundation/secure_random.h"

namespace qimu {

namespace {

std::string freshNonce() {
  Data bytes(16);
  fillSecureRandom(bytes);
  return hexString(bytes);
}

DisplayResponse forbidden() {
  return DisplayResponse::text(403, "Forbidden\n");
}

void noStore(DisplayResponse& response) {
  response.setHeader("Cache-Control", "no-store");
}

std::optional<uint64_t> decimal(std::string_view text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// The next segment of a path ("a/b" -> "a", leaving "b").
std::string_view takeSegment(std::string_view& path) {
  const size_t slash = path.find('/');
  const std::string_view segment = path.substr(0, slash);
  path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  return segment;
}

}  // namespace

DisplayRoutes::DisplayRoutes(std::shared_ptr<DisplaySession> session) : session_(std::move(session)) {}

size_t DisplayRoutes::bodyLimit(std::string_view method, std::string_view path) {
  if (method != "POST") return 0;
  if (path.ends_with("/api/file")) return kMaxFileBytes;
  if (path.ends_with("/api/event")) return kMaxEventBytes;
  return 0;
}

void DisplayRoutes::handle(const DisplayRequest& request, DisplayReply reply) const {
  if (!session_->access.isAllowedHost(request.header("Host"))) {
    reply(forbidden());
    return;
  }
  DisplayReply guarded([reply](DisplayResponse response) {
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    reply(std::move(response));
  });
  if (auto route = session_->access.sessionPath(request.path)) {
    routeSession(*route, request, guarded);
  } else if (request.path.starts_with("/frame/")) {
    routeFrame(std::string_view(request.path).substr(7), request, guarded);
  } else {
    guarded(forbidden());
  }
}

void DisplayRoutes::routeSession(std::string_view route, const DisplayRequest& request,
                                 const DisplayReply& reply) const {
  if (request.method == "GET") {
    if (route.empty()) return servePage(reply);
    if (route == "api/feed") return serveFeed(request, reply);
    if (route.starts_with("img/")) return serveImage(route, reply);
  } else if (request.method == "POST") {
    if (!isOwnPost(request)) return reply(forbidden());
    if (route == "api/event") return receiveEvent(request, reply);
    if (route == "api/file") return receiveFile(request, reply);
  } else {
    return reply(forbidden());
  }
  reply(DisplayResponse::withStatus(404));
}

// "<n>/<key>" (the frame's document), "<n>/<key>/picture" or "<n>/<key>/media".
void DisplayRoutes::routeFrame(std::string_view path, const DisplayRequest& request,
                               const DisplayReply& reply) const {
  const auto view = decimal(takeSegment(path));
  const std::string_view key = takeSegment(path);
  if (request.method != "GET" || !view || !session_->assets.isWebFrameKey(*view, key)) {
    return reply(forbidden());
  }
  if (path.empty()) return serveWebFrame(*view, key, reply);
  if (path == "picture") return serveFramePicture(*view, key, request, reply);
  if (path == "media") return serveFrameMedia(*view, key, request, reply);
  reply(DisplayResponse::withStatus(404));
}

bool DisplayRoutes::isOwnPost(const DisplayRequest& request) const {
  const DisplayAccess& access = session_->access;
  const bool originOk = !request.hasHeader("Origin") || access.isAllowedOrigin(request.header("Origin"));
  return originOk && access.isToken(request.header(DisplayAccess::kTokenHeader));
}

// A page shows the screen as it is now: it is looked at first.
void DisplayRoutes::servePage(const DisplayReply& reply) const {
  session_->onMain([reply](DisplaySession& session) {
    session.refresh();
    auto [tree, version] = session.feed.latest();
    const std::string nonce = freshNonce();
    DisplayResponse response =
        DisplayResponse::html(renderDisplayPage(*tree, session.feed.epoch(), version, session.access.token(), nonce));
    response.setHeader("Content-Security-Policy", displayPagePolicy(nonce));
    response.setHeader("X-Frame-Options", "DENY");
    noStore(response);
    reply(std::move(response));
  });
}

// The version the page shows ("EPOCH-V"): the last event the browser heard when it
// reconnects, else the one the page asks for.
void DisplayRoutes::serveFeed(const DisplayRequest& request, const DisplayReply& reply) const {
  const std::string lastHeard = request.header("Last-Event-ID");
  DisplayResponse response;
  response.contentType = "text/event-stream";
  response.stream = std::make_shared<DisplayStream>();
  noStore(response);
  session_->feed.follow(lastHeard.empty() ? request.param("since") : lastHeard, response.stream);
  reply(std::move(response));
  // The screen is followed only while a page follows the feed: it may have changed since.
  session_->onMain([](DisplaySession& session) { session.refresh(); });
}

void DisplayRoutes::serveImage(std::string_view route, const DisplayReply& reply) const {
  auto asset = session_->assets.image(route);
  if (!asset) {
    reply(DisplayResponse::withStatus(404));
    return;
  }
  DisplayResponse response;
  response.contentType = asset->mimeType;
  response.body = *asset->bytes;
  response.setHeader("Cache-Control", "private, max-age=31536000, immutable");
  reply(std::move(response));
}

void DisplayRoutes::serveWebFrame(uint64_t view, std::string_view key, const DisplayReply& reply) const {
  auto frame = session_->assets.webFrame(view);
  if (!frame || frame->key != key) {
    reply(DisplayResponse::withStatus(404));
    return;
  }
  const std::string nonce = freshNonce();
  DisplayResponse response =
      DisplayResponse::html(webFrameDocument(*frame->snapshot, nonce, frame->key, frame->offset));
  response.setHeader("Content-Security-Policy", webFramePolicy(nonce, session_->access.port()));
  noStore(response);
  reply(std::move(response));
}

// Only a picture of the document the frame shows, fetched through the application's network.
void DisplayRoutes::serveFramePicture(uint64_t view, std::string_view key,
                                      const DisplayRequest& request, const DisplayReply& reply) const {
  serveFrameResource(view, key, request.param("u"), false, reply);
}

// Only a video or sound of the document the frame shows, the same way.
void DisplayRoutes::serveFrameMedia(uint64_t view, std::string_view key,
                                    const DisplayRequest& request, const DisplayReply& reply) const {
  serveFrameResource(view, key, request.param("u"), true, reply);
}

void DisplayRoutes::serveFrameResource(uint64_t view, std::string_view key, const std::string& written,
                                       bool media, const DisplayReply& reply) const {
  auto frame = session_->assets.webFrame(view);
  if (!frame || frame->key != key) {
    reply(DisplayResponse::withStatus(404));
    return;
  }
  const auto& addresses = media ? *frame->media : *frame->pictures;
  auto address = addresses.find(written);
  if (address == addresses.end()) {
    reply(DisplayResponse::withStatus(404));
    return;
  }
  session_->onMain([url = address->second, page = frame->page, media, reply](DisplaySession&) {
    auto answer = [reply](std::optional<WebFramePicture> got) {
      if (!got) {
        reply(DisplayResponse::withStatus(404));
        return;
      }
      DisplayResponse response;
      response.contentType = got->mimeType;
      response.body.assign(got->bytes.begin(), got->bytes.end());
      response.setHeader("Cache-Control", "private, max-age=3600");
      reply(std::move(response));
    };
    if (media) {
      fetchWebFrameMedia(url, page, answer);
    } else {
      fetchWebFramePicture(url, page, answer);
    }
  });
}

void DisplayRoutes::receiveEvent(const DisplayRequest& request, const DisplayReply& reply) const {
  std::string error;
  auto event = parseDisplayEvent(request.body, &error);
  if (!event) {
    reply(DisplayResponse::json(400, nlohmann::json{{"error", "malformed event: " + error}}.dump()));
    return;
  }
  // A web view's frame speaks with the key of the document we gave it, or not at all. A frame
  // whose document was replaced a moment ago may still speak (a tap as the page changes): what
  // it says is dropped. That is no fault of the page (its session is fine, and the browser
  // would log a refusal as an error): the answer is taken, with the reason it went nowhere.
  if (event->type == DisplayEvent::Type::Web &&
      !session_->assets.isWebFrameKey(event->target, event->key)) {
    DisplayResponse response = DisplayResponse::json(202, "{\"dropped\":\"not the frame's document now\"}");
    response.setHeader(kDroppedHeader, "not the frame's document now");
    reply(std::move(response));
    return;
  }
  session_->onMain([event = std::move(*event)](DisplaySession& session) {
    std::string why;
    if (!deliverDisplayEvent(event, session.builder(), session.pointers, session.lifeCycle, &why)) {
      qlog("display: event not delivered: " + why);
    }
  });
  reply(DisplayResponse::json(202, "{\"ok\":true}"));
}

// A file the person chose over a view that takes one: answered once the view took it or said
// why not.
void DisplayRoutes::receiveFile(const DisplayRequest& request, const DisplayReply& reply) const {
  auto view = decimal(request.param("view"));
  if (!view) {
    reply(DisplayResponse::json(400, "{\"error\":\"no view\"}"));
    return;
  }
  if (request.body.empty()) {
    reply(DisplayResponse::json(400, "{\"error\":\"an empty file\"}"));
    return;
  }
  session_->onMain([view = *view, bytes = request.body, type = request.header("Content-Type"),
                    reply](DisplaySession& session) {
    const DisplayFileOutcome result = deliverDisplayFile(view, bytes, type, session.builder());
    session.refresh();
    DisplayResponse response = DisplayResponse::json(200, "{\"ok\":true}");
    switch (result.status) {
      case DisplayFileOutcome::Status::Taken:
        break;
      case DisplayFileOutcome::Status::NoView:
        response = DisplayResponse::json(404, nlohmann::json{{"error", result.why}}.dump());
        break;
      case DisplayFileOutcome::Status::Refused:
        response = DisplayResponse::json(422, nlohmann::json{{"error", result.why}}.dump());
        break;
    }
    noStore(response);
    reply(std::move(response));
  });
}

}  // namespace qimu
