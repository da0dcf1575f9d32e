#include "platform/display/display_routes.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <mutex>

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
#include "platform/net/http_request.h"

namespace qimu {

namespace {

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

// What an answer that is no page of ours carries, whoever gives it.
void guardHeaders(DisplayResponse& response) {
  response.setHeader("X-Content-Type-Options", "nosniff");
  response.setHeader("Referrer-Policy", "no-referrer");
}

// The first segment of a spare frame's address under /frame/.
constexpr std::string_view kSpareFrameSegment = "spare";

// The next segment of a path ("a/b" -> "a", leaving "b").
std::string_view takeSegment(std::string_view& path) {
  const size_t slash = path.find('/');
  const std::string_view segment = path.substr(0, slash);
  path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  return segment;
}

}  // namespace

namespace {

// A place in the budget of pending files; the budget lives on with the last of them.
class PendingFileHold {
 public:
  PendingFileHold(std::shared_ptr<DisplayPendingFiles> files, uint64_t bytes) : files_(std::move(files)), bytes_(bytes) {}
  ~PendingFileHold() { files_->giveBack(bytes_); }
  PendingFileHold(const PendingFileHold&) = delete;
  PendingFileHold& operator=(const PendingFileHold&) = delete;

 private:
  std::shared_ptr<DisplayPendingFiles> files_;
  uint64_t bytes_;
};

}  // namespace

std::shared_ptr<void> DisplayPendingFiles::hold(uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    if (bytes > capBytes_ - heldBytes_) return nullptr;
    heldBytes_ += bytes;
  }
  return std::make_shared<PendingFileHold>(shared_from_this(), bytes);
}

void DisplayPendingFiles::giveBack(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  heldBytes_ -= bytes;
}

DisplayRoutes::DisplayRoutes(std::shared_ptr<DisplaySession> session)
    : session_(std::move(session)), pendingFiles_(std::make_shared<DisplayPendingFiles>(kMaxPendingFileBytes)) {}

DisplayAdmission DisplayRoutes::admit(const DisplayRequest& head) const {
  return decide(head, true);
}

DisplayAdmission DisplayRoutes::decide(const DisplayRequest& head, bool placeForFile) const {
  const DisplayAccess& access = session_->access;
  if (!access.isAllowedHost(head.header("Host"))) return DisplayAdmission::refused(403);
  if (auto route = access.sessionPath(head.path)) return admitSession(*route, head, placeForFile);
  if (head.method != "GET") return DisplayAdmission::refused(403);
  if (head.path.starts_with("/frame/")) {
    std::string_view path = std::string_view(head.path).substr(7);
    const std::string_view first = takeSegment(path);
    if (first == kSpareFrameSegment) {
      return session_->assets.isSpareFrameKey(takeSegment(path)) ? DisplayAdmission{} : DisplayAdmission::refused(403);
    }
    const auto view = decimal(first);
    if (!view || !session_->assets.webFrameOfKey(*view, takeSegment(path))) return DisplayAdmission::refused(403);
    return {};
  }
  if (auto key = DisplayAccess::oneTimeKeyOf(head.path)) {
    if (session_->oneTimeKeys.isGood(*key)) return {};
    // Refused on its head (the connection gains no place), with the way to the page.
    DisplayResponse used = oneTimeAddressUsed();
    guardHeaders(used);
    return DisplayAdmission::refused(std::move(used));
  }
  return DisplayAdmission::refused(403);
}

DisplayResponse DisplayRoutes::oneTimeAddressUsed() {
  DisplayResponse response =
      DisplayResponse::text(403, "This address was good once, for a minute. Open the address qimu printed.\n");
  noStore(response);
  return response;
}

DisplayAdmission DisplayRoutes::admitSession(std::string_view route, const DisplayRequest& head,
                                             bool placeForFile) const {
  if (head.method == "GET") return {};
  if (head.method != "POST" || !isOwnPost(head)) return DisplayAdmission::refused(403);
  if (route == "api/event") return DisplayAdmission::taken(kMaxEventBytes);
  if (route != "api/file") return DisplayAdmission::refused(404);
  // A file goes to its own file in the home as it comes, within what the files being
  // received may take together (one without a length may take the most a file may).
  const uint64_t size = decimal(head.header("Content-Length")).value_or(kMaxFileBytes);
  if (size > kMaxFileBytes) return DisplayAdmission::refused(413);
  // (A file received already has its place.)
  if (!placeForFile) return DisplayAdmission::taken(static_cast<size_t>(size));
  std::shared_ptr<void> hold = pendingFiles_->hold(size);
  if (!hold) {
    DisplayResponse busy = DisplayResponse::json(
        503, "{\"error\":\"Too many files are being received at once. Send this one again when they are in.\"}");
    busy.setHeader("Retry-After", "5");
    guardHeaders(busy);
    return DisplayAdmission::refused(std::move(busy));
  }
  std::string why;
  std::string path = newDisplayFilePath(head.header("Content-Type"), &why);
  if (path.empty()) {
    qlog("display: no place for a file: " + why);
    return DisplayAdmission::refused(500);
  }
  DisplayAdmission taken = DisplayAdmission::taken(static_cast<size_t>(size), std::move(path));
  taken.bodyFileHold = std::move(hold);
  return taken;
}

void DisplayRoutes::handle(const DisplayRequest& request, DisplayReply reply) const {
  // (The server admitted it; a request handed here by another way is decided the same.)
  if (DisplayAdmission admission = decide(request, false); admission.refusal) {
    if (admission.refusalAnswer) return reply(std::move(*admission.refusalAnswer));
    reply(admission.refusal == 403 ? forbidden() : DisplayResponse::withStatus(admission.refusal));
    return;
  }
  DisplayReply guarded([reply](DisplayResponse response) {
    guardHeaders(response);
    reply(std::move(response));
  });
  if (auto route = session_->access.sessionPath(request.path)) {
    routeSession(*route, request, guarded);
  } else if (request.path.starts_with("/frame/")) {
    routeFrame(std::string_view(request.path).substr(7), request, guarded);
  } else if (auto key = DisplayAccess::oneTimeKeyOf(request.path)) {
    openOnce(*key, guarded);
  } else {
    guarded(forbidden());
  }
}

void DisplayRoutes::routeSession(std::string_view route, const DisplayRequest& request,
                                 const DisplayReply& reply) const {
  if (request.method == "GET") {
    if (route.empty()) return servePage(reply);
    if (route == "api/feed") return serveFeed(request, reply);
    if (route == "api/spare-frame") return serveSpareFrameKey(reply);
    if (route.starts_with("img/")) return serveImage(route, reply);
  } else if (route == "api/event") {
    return receiveEvent(request, reply);
  } else if (route == "api/file") {
    return receiveFile(request, reply);
  }
  reply(DisplayResponse::withStatus(404));
}

// "<n>/<key>" (the frame's document), "<n>/<key>/picture", "<n>/<key>/media", or
// "spare/<key>" (the spare frame's document).
void DisplayRoutes::routeFrame(std::string_view path, const DisplayRequest& request,
                               const DisplayReply& reply) const {
  const std::string_view first = takeSegment(path);
  const std::string_view key = takeSegment(path);
  if (first == kSpareFrameSegment) {
    if (path.empty()) return serveSpareFrame(key, reply);
    return reply(DisplayResponse::withStatus(404));
  }
  const uint64_t view = decimal(first).value_or(0);
  if (path.empty()) return serveWebFrame(view, key, reply);
  if (path == "picture") return serveFramePicture(view, key, request, reply);
  if (path == "media") return serveFrameMedia(view, key, request, reply);
  reply(DisplayResponse::withStatus(404));
}

// The one-time address leads to the page once: its key is used up, and the browser goes on
// to the session's address (in its own address bar, where a reload finds the page again).
void DisplayRoutes::openOnce(std::string_view key, const DisplayReply& reply) const {
  if (!session_->oneTimeKeys.redeem(key)) {
    reply(oneTimeAddressUsed());
    return;
  }
  DisplayResponse response = DisplayResponse::withStatus(303);
  response.setHeader("Location", "/" + session_->access.token() + "/");
  noStore(response);
  reply(std::move(response));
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
  auto frame = session_->assets.webFrameOfKey(view, key);
  if (!frame) {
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

// A key for the page's next spare frame, whose document is then given at /frame/spare/KEY.
void DisplayRoutes::serveSpareFrameKey(const DisplayReply& reply) const {
  DisplayResponse response =
      DisplayResponse::json(200, nlohmann::json{{"key", session_->assets.makeSpareFrameKey()}}.dump());
  noStore(response);
  reply(std::move(response));
}

void DisplayRoutes::serveSpareFrame(std::string_view key, const DisplayReply& reply) const {
  if (!session_->assets.isSpareFrameKey(key)) {
    reply(DisplayResponse::withStatus(404));
    return;
  }
  const std::string nonce = freshNonce();
  DisplayResponse response = DisplayResponse::html(spareWebFrameDocument(nonce, key));
  response.setHeader("Content-Security-Policy", webFramePolicy(nonce, session_->access.port()));
  noStore(response);
  reply(std::move(response));
}

// Only a picture of the document the frame shows, fetched through the application's network.
void DisplayRoutes::serveFramePicture(uint64_t view, std::string_view key,
                                      const DisplayRequest& request, const DisplayReply& reply) const {
  auto resource = frameResource(view, key, request.param("u"), false, reply);
  if (!resource) return;
  session_->onMain([url = resource->first, page = resource->second, reply](DisplaySession&) {
    fetchWebFramePicture(url, page, [reply](std::optional<WebFramePicture> got) {
      if (!got) return reply(DisplayResponse::withStatus(404));
      DisplayResponse response;
      response.contentType = got->mimeType;
      response.sharedBody = std::move(got->bytes);
      response.setHeader("Cache-Control", "private, max-age=3600");
      reply(std::move(response));
    });
  });
}

// Only a video or sound of the document the frame shows, the same way, in parts as the
// browser asks for them; the fetch stops when the browser goes away.
void DisplayRoutes::serveFrameMedia(uint64_t view, std::string_view key,
                                    const DisplayRequest& request, const DisplayReply& reply) const {
  auto resource = frameResource(view, key, request.param("u"), true, reply);
  if (!resource) return;
  // A range no part can answer is refused as a browser's server refuses it.
  const std::optional<WebFrameMediaRange> range = parseWebFrameMediaRange(request.header("Range"));
  if (!range) {
    reply(DisplayResponse::withStatus(416));
    return;
  }
  session_->onMain([url = resource->first, page = resource->second, range = *range,
                    cancellation = request.cancellation, reply](DisplaySession& session) {
    if (cancellation->isCancelled()) return;
    auto fetch = fetchWebFrameMedia(url, page, range, [reply](std::optional<WebFrameMediaPart> got) {
      if (!got) return reply(DisplayResponse::withStatus(404));
      DisplayResponse response = DisplayResponse::withStatus(got->status);
      response.contentType = got->mimeType;
      response.sharedBody = std::move(got->bytes);
      response.setHeader("Accept-Ranges", "bytes");
      if (!got->contentRange.empty()) response.setHeader("Content-Range", got->contentRange);
      response.setHeader("Cache-Control", "private, max-age=3600");
      reply(std::move(response));
    });
    // The request is stopped where it lives, on the main thread (the browser's going is heard
    // on the server's).
    if (!fetch) return;
    cancellation->onCancel([weakFetch = std::weak_ptr<HttpRequest>(fetch), weakSession = session.weak_from_this()] {
      if (auto live = weakSession.lock()) {
        live->onMain([weakFetch](DisplaySession&) {
          if (auto stopped = weakFetch.lock()) stopped->clearDelegatesAndCancel();
        });
      }
    });
  });
}

std::optional<std::pair<std::string, std::string>> DisplayRoutes::frameResource(uint64_t view, std::string_view key,
                                                                                const std::string& written, bool media,
                                                                                const DisplayReply& reply) const {
  auto frame = session_->assets.webFrameOfKey(view, key);
  if (!frame) {
    reply(DisplayResponse::withStatus(404));
    return std::nullopt;
  }
  const auto& addresses = media ? *frame->media : *frame->pictures;
  auto address = addresses.find(written);
  if (address == addresses.end()) {
    reply(DisplayResponse::withStatus(404));
    return std::nullopt;
  }
  return std::make_pair(address->second, frame->page);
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

// A file the person chose over a view that takes one (received into a file of its own):
// answered once the view took it or said why not.
void DisplayRoutes::receiveFile(const DisplayRequest& request, const DisplayReply& reply) const {
  auto view = decimal(request.param("view"));
  if (!view) {
    reply(DisplayResponse::json(400, "{\"error\":\"no view\"}"));
    return;
  }
  struct stat received {};
  if (!request.bodyFile || ::stat(request.bodyFile->path().c_str(), &received) != 0 || received.st_size == 0) {
    reply(DisplayResponse::json(400, "{\"error\":\"an empty file\"}"));
    return;
  }
  session_->onMain([view = *view, file = request.bodyFile, reply](DisplaySession& session) {
    const DisplayFileOutcome result = deliverDisplayFile(view, *file, session.builder());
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
