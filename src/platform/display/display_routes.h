#pragma once
// What the display answers, one named handler per route. Every request first passes the
// access checks (DisplayAccess); then:
//   GET  /?t=TOKEN            hands the token to the browser's cookie and sends it to "/"
//   GET  /                    the page, showing the screen as it is now
//   GET  /api/changes?since=V the changes after version V (long poll)
//   GET  /img/<digest>        a picture the page shows
//   GET  /web/<n>             the document of web view n's frame
//   GET  /web/<n>/picture     a picture of that document (the frame's key stands for the
//                             token: a sandboxed frame sends no cookie)
//   POST /api/event           what the person did (a DisplayEvent)
//   POST /api/file?view=N     a file the person chose over view N
// Handlers run on the server's threads; what touches the application runs on the main thread
// (DisplaySession::onMain), which answers when it is done.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/display/display_http.h"

namespace qimu {

class DisplaySession;

class DisplayRoutes {
 public:
  explicit DisplayRoutes(std::shared_ptr<DisplaySession> session);

  // Answers `request` through `reply` (now or later, from any thread).
  void handle(const DisplayRequest& request, DisplayReply reply) const;

 private:
  // The access checks: the answer refusing the request, or nothing when it may go on.
  std::optional<DisplayResponse> refusal(const DisplayRequest& request) const;

  void handOffToken(const DisplayRequest& request, const DisplayReply& reply) const;
  void servePage(const DisplayReply& reply) const;
  void serveChanges(const DisplayRequest& request, const DisplayReply& reply) const;
  void serveImage(const DisplayRequest& request, const DisplayReply& reply) const;
  void serveWebFrame(uint64_t view, const DisplayReply& reply) const;
  void serveFramePicture(uint64_t view, const DisplayRequest& request,
                         const DisplayReply& reply) const;
  void receiveEvent(const DisplayRequest& request, const DisplayReply& reply) const;
  void receiveFile(const DisplayRequest& request, const DisplayReply& reply) const;

  std::shared_ptr<DisplaySession> session_;
};

}  // namespace qimu
