#pragma once
// The send protocols the reply and report editors talk to: the editor knows no site; its
// sender turns the text into an HTTP request and reads the site's answer, each step answering
// a SendStep (engine/net/send_step.h). The new-topic composer's protocol has the same shape
// (screens/editors/post_new_thread_protocal.h).
//
// Steps a sender does not take part in keep the bodies here: no login step and no picture
// step (std::nullopt: the editor goes on without them), a request step that gives no request
// (the editor ends the send with its "cannot send" text), a result step that refuses.
//
// The editor passes itself as the first argument of each step. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_post_image.h"
#include "engine/net/send_step.h"
#include "platform/foundation/object.h"

namespace qimu {

// The reply's sender (the thread reader of the site).
class ReplyTextThreadProtocal {
 public:
  virtual ~ReplyTextThreadProtocal() = default;

  // `ReplyPost:withHandleLogin:`: the login step; GoOn lets the send go on.
  virtual std::optional<SendStep> ReplyPostWithHandleLogin(Object& /*editor*/) {
    return std::nullopt;
  }
  // `ReplyPost:insertImage:isLocal:andError:`: whether the sender took the picture the user
  // picked; nothing when the sender takes no pictures.
  virtual std::optional<bool> ReplyPostInsertImage(Object& /*editor*/,
                                                   const std::shared_ptr<BBSPostImage>& /*image*/) {
    return std::nullopt;
  }
  // `ReplyPost:requestMessage:withDescription:andError:`: the reply request for the text.
  virtual SendStep ReplyPostRequestMessage(Object& /*editor*/, const std::string& /*text*/) {
    return SendStep{};
  }
  // `ReplyPost:handleResult:result:`: the site's answer to the request that ran.
  virtual SendStep ReplyPostHandleResult(Object& /*editor*/, HttpRequest& /*request*/) {
    return SendStep{SendOutcome::Refused};
  }
  // `ReplyPostCancel:`: the user left the editor without sending.
  virtual void ReplyPostCancel(Object& /*editor*/) {}
  // `ReplyPostFinish:`: the send ended Done.
  virtual void ReplyPostFinish(Object& /*editor*/) {}
  // `getVerifyCode:`: the send ended NeedsVerifyCode; true to send again.
  virtual bool getVerifyCode(Object& /*editor*/) { return false; }
};

// What the report editor says when its sender sends no reports.
inline constexpr char kReportsNotTakenText[] = "暂不支持在客户端举报";

// The report's sender; shaped as the reply's. A sender that sends reports overrides the
// request and result steps; one that does not refuses every report at its request step, at
// once, with kReportsNotTakenText (no login is tried and nothing is sent).
class ReportThreadProtocol {
 public:
  virtual ~ReportThreadProtocol() = default;

  // `ReportPost:withHandleLogin:`.
  virtual std::optional<SendStep> ReportPostWithHandleLogin(Object& /*editor*/) {
    return std::nullopt;
  }
  // `ReportPost:requestMessage:withDescription:andError:`.
  virtual SendStep ReportPostRequestMessage(Object& /*editor*/, const std::string& /*text*/) {
    return SendStep{SendOutcome::Refused, std::string(kReportsNotTakenText), nullptr};
  }
  // `ReportPost:handleResult:result:`.
  virtual SendStep ReportPostHandleResult(Object& /*editor*/, HttpRequest& /*request*/) {
    return SendStep{SendOutcome::Refused};
  }
  virtual void ReportPostCancel(Object& /*editor*/) {}
  virtual void ReportPostFinish(Object& /*editor*/) {}
};

}  // namespace qimu
