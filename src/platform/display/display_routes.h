#pragma once
// What the display answers, one named handler per route. Every request names the server in
// its Host header (DisplayAccess); the session's routes lie under its token, "/TOKEN/":
//   GET  /TOKEN/                     the page, showing the screen as it is now
//   GET  /TOKEN/api/feed?since=V     the change feed after version V (server-sent events)
//   GET  /TOKEN/img/<digest>         a picture the page shows
//   POST /TOKEN/api/event            what the person did (a DisplayEvent, small)
//   POST /TOKEN/api/file?view=N      a file the person chose over view N (up to 32 MB)
// and each web view's frame under its own random key, which stands for the token there (the
// frame shows a post's content: it never sees the token):
//   GET  /frame/<n>/<key>            the document of web view n's frame
//   GET  /frame/<n>/<key>/picture?u= a picture of that document (or a video's poster)
//   GET  /frame/<n>/<key>/media?u=   a video or sound of that document
// Handlers run on the server's thread and never wait: what touches the application runs on
// the main thread (DisplaySession::onMain), which answers when it is done.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/display_http.h"

namespace qimu {

class DisplaySession;

class DisplayRoutes {
 public:
  // The largest body of an event, and of a file.
  static constexpr size_t kMaxEventBytes = 1024 * 1024;
  static constexpr size_t kMaxFileBytes = 32 * 1024 * 1024;
  // Names why an event that was taken went nowhere (a web view's frame that speaks for a
  // document it no longer shows).
  static constexpr const char* kDroppedHeader = "X-Qimu-Dropped";

  explicit DisplayRoutes(std::shared_ptr<DisplaySession> session);

  // Answers `request` through `reply` (now or later, from any thread).
  void handle(const DisplayRequest& request, DisplayReply reply) const;
  // The largest body a request may carry (0 for everything but the two POSTs).
  static size_t bodyLimit(std::string_view method, std::string_view path);

 private:
  void routeSession(std::string_view route, const DisplayRequest& request,
                    const DisplayReply& reply) const;
  void routeFrame(std::string_view path, const DisplayRequest& request,
                  const DisplayReply& reply) const;
  // Whether a state change carries the token in its header and comes from our own origin.
  bool isOwnPost(const DisplayRequest& request) const;

  void servePage(const DisplayReply& reply) const;
  void serveFeed(const DisplayRequest& request, const DisplayReply& reply) const;
  void serveImage(std::string_view route, const DisplayReply& reply) const;
  void serveWebFrame(uint64_t view, std::string_view key, const DisplayReply& reply) const;
  void serveFramePicture(uint64_t view, std::string_view key, const DisplayRequest& request,
                         const DisplayReply& reply) const;
  void serveFrameMedia(uint64_t view, std::string_view key, const DisplayRequest& request,
                       const DisplayReply& reply) const;
  // A picture (or, with `media`, a video or sound) of the frame's document by the address
  // the document writes.
  void serveFrameResource(uint64_t view, std::string_view key, const std::string& written, bool media,
                          const DisplayReply& reply) const;
  void receiveEvent(const DisplayRequest& request, const DisplayReply& reply) const;
  void receiveFile(const DisplayRequest& request, const DisplayReply& reply) const;

  std::shared_ptr<DisplaySession> session_;
};

}  // namespace qimu
