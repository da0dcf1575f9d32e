#include "platform/display/display_routes.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string_view>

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

// A page waits this long for changes before it asks again.
constexpr double kLongPollSeconds = 25;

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

// "/web/<n>" (picture false) or "/web/<n>/picture" (picture true): the web view's number.
struct WebFramePath {
  uint64_t view = 0;
  bool picture = false;
};
std::optional<WebFramePath> webFramePath(std::string_view path) {
  constexpr std::string_view kStart = "/web/", kPicture = "/picture";
  if (!path.starts_with(kStart)) return std::nullopt;
  path.remove_prefix(kStart.size());
  WebFramePath found;
  if (path.ends_with(kPicture)) {
    found.picture = true;
    path.remove_suffix(kPicture.size());
  }
  auto view = decimal(path);
  if (!view) return std::nullopt;
  found.view = *view;
  return found;
}

}  // namespace

DisplayRoutes::DisplayRoutes(std::shared_ptr<DisplaySession> session) : session_(std::move(session)) {}

void DisplayRoutes::handle(const DisplayRequest& request, DisplayReply reply) const {
  if (auto refused = refusal(request)) {
    reply(std::move(*refused));
    return;
  }
  if (request.method == "GET" && request.path == "/" && request.hasParam("t")) {
    handOffToken(request, reply);
    return;
  }
  session_->notePageRequest();
  DisplayReply guarded([reply](DisplayResponse response) {
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    reply(std::move(response));
  });
  const std::string& path = request.path;
  if (request.method == "GET") {
    if (path == "/") return servePage(guarded);
    if (path == "/api/changes") return serveChanges(request, guarded);
    if (path.starts_with("/img/")) return serveImage(request, guarded);
    if (auto frame = webFramePath(path)) {
      if (frame->picture) return serveFramePicture(frame->view, request, guarded);
      return serveWebFrame(frame->view, guarded);
    }
  } else if (request.method == "POST") {
    if (path == "/api/event") return receiveEvent(request, guarded);
    if (path == "/api/file") return receiveFile(request, guarded);
  }
  guarded(DisplayResponse::withStatus(404));
}

// The right Host, then the token (in the address once, in the cookie after that); state
// changes also carry it in their own header and come from our own origin.
std::optional<DisplayResponse> DisplayRoutes::refusal(const DisplayRequest& request) const {
  const DisplayAccess& access = session_->access;
  if (!access.isAllowedHost(request.header("Host"))) return forbidden();
  if (request.method == "GET" && request.path == "/" && request.hasParam("t")) {
    if (!access.isToken(request.param("t"))) return forbidden();
    return std::nullopt;
  }
  // A sandboxed frame sends no cookie: its picture's key stands for the token (checked there).
  const auto frame = request.method == "GET" ? webFramePath(request.path) : std::nullopt;
  const bool framePicture = frame && frame->picture;
  if (!framePicture && !access.isToken(DisplayAccess::tokenFromCookie(request.header("Cookie")))) {
    return forbidden();
  }
  if (request.method != "GET") {
    const bool originOk =
        !request.hasHeader("Origin") || access.isAllowedOrigin(request.header("Origin"));
    if (request.method != "POST" || !originOk ||
        !access.isToken(request.header(DisplayAccess::kTokenHeader))) {
      return forbidden();
    }
  }
  return std::nullopt;
}

// The token moves into the cookie and out of the address bar.
void DisplayRoutes::handOffToken(const DisplayRequest&, const DisplayReply& reply) const {
  DisplayResponse response = DisplayResponse::withStatus(303);
  response.setHeader("Location", "/");
  response.setHeader("Set-Cookie", session_->access.cookieHeader());
  noStore(response);
  reply(std::move(response));
}

// A page shows the screen as it is now: it is looked at first.
void DisplayRoutes::servePage(const DisplayReply& reply) const {
  session_->onMain([reply](DisplaySession& session) {
    session.refresh();
    auto [tree, version] = session.feed.latest();
    const std::string nonce = freshNonce();
    DisplayResponse response =
        DisplayResponse::html(renderDisplayPage(*tree, version, session.access.token(), nonce));
    response.setHeader("Content-Security-Policy", displayPagePolicy(nonce));
    response.setHeader("X-Frame-Options", "DENY");
    noStore(response);
    reply(std::move(response));
  });
}

void DisplayRoutes::serveChanges(const DisplayRequest& request, const DisplayReply& reply) const {
  auto since = decimal(request.param("since"));
  if (!since) {
    reply(DisplayResponse::json(400, "{\"error\":\"since\"}"));
    return;
  }
  DisplayResponse response =
      DisplayResponse::json(200, session_->feed.changesSince(*since, kLongPollSeconds));
  noStore(response);
  reply(std::move(response));
}

void DisplayRoutes::serveImage(const DisplayRequest& request, const DisplayReply& reply) const {
  auto asset = session_->assets.image(request.path);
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

void DisplayRoutes::serveWebFrame(uint64_t view, const DisplayReply& reply) const {
  auto frame = session_->assets.webFrame(view);
  if (!frame) {
    reply(DisplayResponse::withStatus(404));
    return;
  }
  const std::string nonce = freshNonce();
  DisplayResponse response =
      DisplayResponse::html(webFrameDocument(*frame->snapshot, nonce, frame->key, frame->offset));
  response.setHeader("Content-Security-Policy", webFramePolicy(nonce));
  noStore(response);
  reply(std::move(response));
}

// Only a picture of the document the frame shows, fetched through the application's network.
void DisplayRoutes::serveFramePicture(uint64_t view, const DisplayRequest& request,
                                      const DisplayReply& reply) const {
  if (!session_->assets.isWebFrameKey(view, request.param("k"))) {
    reply(forbidden());
    return;
  }
  auto frame = session_->assets.webFrame(view);
  auto picture = frame ? frame->pictures->find(request.param("u")) : WebFramePictures::const_iterator();
  if (!frame || picture == frame->pictures->end()) {
    reply(DisplayResponse::withStatus(404));
    return;
  }
  session_->onMain([url = picture->second, page = frame->page, reply](DisplaySession&) {
    fetchWebFramePicture(url, page, [reply](std::optional<WebFramePicture> got) {
      if (!got) {
        reply(DisplayResponse::withStatus(404));
        return;
      }
      DisplayResponse response;
      response.contentType = got->mimeType;
      response.body.assign(got->bytes.begin(), got->bytes.end());
      response.setHeader("Cache-Control", "private, max-age=3600");
      reply(std::move(response));
    });
  });
}

void DisplayRoutes::receiveEvent(const DisplayRequest& request, const DisplayReply& reply) const {
  std::string error;
  auto event = parseDisplayEvent(request.body, &error);
  if (!event) {
    reply(DisplayResponse::json(400, "{\"error\":\"malformed event\"}"));
    return;
  }
  // A web view's frame speaks with the key of the document we gave it, or not at all. A frame
  // whose document was replaced a moment ago may still speak (a tap as the page changes): what
  // it says is dropped, and the page (whose session is fine) is not told that it was refused.
  if (event->type == DisplayEvent::Type::Web &&
      !session_->assets.isWebFrameKey(event->target, event->key)) {
    reply(DisplayResponse::json(409, "{\"error\":\"not the frame's document now\"}"));
    return;
  }
  session_->onMain([event = std::move(*event)](DisplaySession& session) {
    std::string why;
    if (!deliverDisplayEvent(event, session.builder(), &why)) {
      qlog("display: event not delivered: " + why);
    }
    session.refresh();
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
