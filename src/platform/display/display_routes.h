#pragma once
// What the display answers, one named handler per route. Every request names the server in
// its Host header (DisplayAccess); the session's routes lie under its token, "/TOKEN/":
//   GET  /TOKEN/                     the page, showing the screen as it is now
//   GET  /TOKEN/api/feed?since=V     the change feed after version V (server-sent events)
//   GET  /TOKEN/api/spare-frame      a key for the page's next spare frame (DisplayAssets)
//   GET  /TOKEN/img/<digest>         a picture the page shows
//   POST /TOKEN/api/event            what the person did (a DisplayEvent, small)
//   POST /TOKEN/api/file?view=N      a file the person chose over view N (up to 32 MB; the
//                                    files being received hold 64 MB at most together)
// and each web view's frame under its own random key, which stands for the token there (the
// frame shows a post's content: it never sees the token):
//   GET  /frame/<n>/<key>            the document of web view n's frame
//   GET  /frame/<n>/<key>/picture?u= a picture of that document (or a video's poster)
//   GET  /frame/<n>/<key>/media?u=   a video or sound of that document (in parts, as the
//                                    browser asks for them with Range)
//   GET  /frame/spare/<key>          the document of the page's spare frame, kept ready for
//                                    the next web view (empty, with our script)
// and the one-time address handed to a browser by another program, which leads to the page:
//   GET  /open/<key>                 once, within a minute of being made (display_access.h);
//                                    used or expired, it says to open the address printed
// A request is decided on its head (admit: Host, credential, method, route, its body's size)
// before its body is read; a file is written to the home's temporary folder as it comes.
// Handlers run on the server's thread and never wait: what touches the application runs on
// the main thread (DisplaySession::onMain), which answers when it is done.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/display/display_http.h"

namespace qimu {

class DisplaySession;

// What the files being received (an upload's file, from its head until its request is done)
// may hold together. Any thread.
class DisplayPendingFiles : public std::enable_shared_from_this<DisplayPendingFiles> {
 public:
  explicit DisplayPendingFiles(uint64_t capBytes) : capBytes_(capBytes) {}
  // A hold of `bytes`, given back when its last copy goes; null when they would pass the cap.
  std::shared_ptr<void> hold(uint64_t bytes);
  // A hold's end.
  void giveBack(uint64_t bytes);

 private:
  std::mutex mutex_;
  const uint64_t capBytes_;
  uint64_t heldBytes_ = 0;
};

class DisplayRoutes {
 public:
  // The largest body of an event, and of a file.
  static constexpr size_t kMaxEventBytes = 1024 * 1024;
  static constexpr size_t kMaxFileBytes = 32 * 1024 * 1024;
  // What the files being received may take together: a file beyond it is refused (503) until
  // they are in.
  static constexpr uint64_t kMaxPendingFileBytes = 2 * kMaxFileBytes;
  // Names why an event that was taken went nowhere (a web view's frame that speaks for a
  // document it no longer shows).
  static constexpr const char* kDroppedHeader = "X-Qimu-Dropped";

  explicit DisplayRoutes(std::shared_ptr<DisplaySession> session);

  // Decides on a request's head: refused (403 for a wrong Host or credential or method,
  // 404 for no such route), or taken with the largest body it may carry (0 for everything
  // but the two POSTs) and, for a file, where its body goes.
  DisplayAdmission admit(const DisplayRequest& head) const;
  // Answers `request` (admitted) through `reply` (now or later, from any thread).
  void handle(const DisplayRequest& request, DisplayReply reply) const;

 private:
  void routeSession(std::string_view route, const DisplayRequest& request,
                    const DisplayReply& reply) const;
  void routeFrame(std::string_view path, const DisplayRequest& request,
                  const DisplayReply& reply) const;
  // admit(), taking a place for a file's body (and a path for it) only with `placeForFile`:
  // a request being answered is decided again without.
  DisplayAdmission decide(const DisplayRequest& head, bool placeForFile) const;
  // The admission of a request under the session's token ("" the page, "api/event" ...).
  DisplayAdmission admitSession(std::string_view route, const DisplayRequest& head, bool placeForFile) const;
  void openOnce(std::string_view key, const DisplayReply& reply) const;
  // The answer to a one-time address used or expired: the way to the page.
  static DisplayResponse oneTimeAddressUsed();
  // Whether a state change carries the token in its header and comes from our own origin.
  bool isOwnPost(const DisplayRequest& request) const;

  void servePage(const DisplayReply& reply) const;
  void serveFeed(const DisplayRequest& request, const DisplayReply& reply) const;
  void serveImage(std::string_view route, const DisplayReply& reply) const;
  void serveWebFrame(uint64_t view, std::string_view key, const DisplayReply& reply) const;
  void serveSpareFrameKey(const DisplayReply& reply) const;
  void serveSpareFrame(std::string_view key, const DisplayReply& reply) const;
  void serveFramePicture(uint64_t view, std::string_view key, const DisplayRequest& request,
                         const DisplayReply& reply) const;
  void serveFrameMedia(uint64_t view, std::string_view key, const DisplayRequest& request,
                       const DisplayReply& reply) const;
  // The address a picture (or, with `media`, a video or sound) of the frame's document
  // resolves to, by the address the document writes, with the page's own address; nothing
  // (answered 404) when it is none of them.
  std::optional<std::pair<std::string, std::string>> frameResource(uint64_t view, std::string_view key,
                                                                   const std::string& written, bool media,
                                                                   const DisplayReply& reply) const;
  void receiveEvent(const DisplayRequest& request, const DisplayReply& reply) const;
  void receiveFile(const DisplayRequest& request, const DisplayReply& reply) const;

  std::shared_ptr<DisplaySession> session_;
  std::shared_ptr<DisplayPendingFiles> pendingFiles_;
};

}  // namespace qimu
