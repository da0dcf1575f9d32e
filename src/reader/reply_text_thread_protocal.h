#pragma once
// The send protocols the editor screens talk to: the editor knows no site; its sender turns
// the text into an HTTP request and reads the site's answer. Every step is optional: a sender
// overrides the steps it takes part in, and the bodies here answer as a sender that does not
// (no request, no message, the state left as it was).
//
// State codes (the `state` written through the pointer when it is not null): 0 done, 1 go
// on, 2 login failed, 3 input missing, 4 network error, 5 shown like 3, 6 cancelled by the
// user, 7 the thread cannot be replied to, 8 a verification code is needed; any other value
// (the site's senders use -1) failed, with the sender's message.
//
// The editor passes itself as the first argument of each step.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_post_image.h"
#include "platform/foundation/object.h"

namespace qimu {

class HttpRequest;

// The state codes of a send.
enum ReplySendState : int {
  kReplySendDone = 0,
  kReplySendGoOn = 1,
  kReplySendLoginFailed = 2,
  kReplySendInputMissing = 3,
  kReplySendNetworkError = 4,
  kReplySendInputMissingToo = 5,
  kReplySendCancelled = 6,
  kReplySendCannotReply = 7,
  kReplySendNeedsVerifyCode = 8,
};

// The reply's sender (the thread reader of the site).
class ReplyTextThreadProtocal {
 public:
  virtual ~ReplyTextThreadProtocal() = default;

  // `postReplyContentToServer:error:`: the first step of a send.
  virtual std::shared_ptr<HttpRequest> postReplyContentToServer(const std::string& /*text*/,
                                                                int* /*state*/) {
    return nullptr;
  }
  // `ReplyPost:withHandleLogin:`: the login step; a message for the user or nothing.
  virtual std::optional<std::string> ReplyPost(Object& /*editor*/, int* /*state*/) {
    return std::nullopt;
  }
  // Whether the sender takes part in the login step (the editor offers a picked picture to a
  // sender only then). A sender that overrides the login step answers true.
  virtual bool respondsToReplyPostWithHandleLogin() const { return false; }
  // `ReplyPost:insertImage:isLocal:andError:`: YES when the sender accepts the picture the
  // user picked (isLocal is always YES).
  virtual bool ReplyPost(Object& /*editor*/, const std::shared_ptr<BBSPostImage>& /*image*/,
                         bool /*isLocal*/, int* /*state*/) {
    return false;
  }
  // `ReplyPost:requestMessage:withDescription:andError:`: the reply request for the message,
  // or null; `description` (preset to nothing) may receive a message for the user.
  virtual std::shared_ptr<HttpRequest> ReplyPost(Object& /*editor*/,
                                                 const std::optional<std::string>& /*message*/,
                                                 std::optional<std::string>* /*description*/,
                                                 int* /*state*/) {
    return nullptr;
  }
  // `ReplyPost:handleResult:result:`: the message for the user after the request ran (null
  // when it could not be made to run); the result goes through `result`.
  virtual std::optional<std::string> ReplyPost(Object& /*editor*/, HttpRequest* /*request*/,
                                               int* /*result*/) {
    return std::nullopt;
  }
  // `ReplyPostCancel:`: the user left the editor without sending.
  virtual void ReplyPostCancel(Object& /*editor*/) {}
  // `ReplyPostFinish:`: the send ended with state 0.
  virtual void ReplyPostFinish(Object& /*editor*/) {}
  // `getVerifyCode:`: the send ended with state 8; YES to send again.
  virtual bool getVerifyCode(Object& /*editor*/) { return false; }
};

// The report's sender; shaped as the reply's.
class ReportThreadProtocol {
 public:
  virtual ~ReportThreadProtocol() = default;

  // `ReportPost:withHandleLogin:`.
  virtual std::optional<std::string> ReportPost(Object& /*editor*/, int* /*state*/) {
    return std::nullopt;
  }
  // `ReportPost:requestMessage:withDescription:andError:`.
  virtual std::shared_ptr<HttpRequest> ReportPost(Object& /*editor*/,
                                                  const std::optional<std::string>& /*message*/,
                                                  std::optional<std::string>* /*description*/,
                                                  int* /*state*/) {
    return nullptr;
  }
  // `ReportPost:handleResult:result:`.
  virtual std::optional<std::string> ReportPost(Object& /*editor*/, HttpRequest* /*request*/,
                                                int* /*result*/) {
    return std::nullopt;
  }
  virtual void ReportPostCancel(Object& /*editor*/) {}
  virtual void ReportPostFinish(Object& /*editor*/) {}
};

}  // namespace qimu
