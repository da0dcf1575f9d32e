#pragma once
// The new-topic composer's sender: it turns the composer's title, board and text into the
// site's request and reads the answer, each step answering a SendStep, shaped as the reply's
// sender (reader/reply_text_thread_protocal.h). The composer passes itself as the first
// argument. The request and result steps are required; the others keep the bodies here when
// the sender does not take part in them.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_post_image.h"
#include "engine/net/send_step.h"
#include "platform/foundation/object.h"

namespace qimu {

class PostNewThreadProtocal {
 public:
  virtual ~PostNewThreadProtocal() = default;

  // `PostNewThread:withHandleLogin:`: the login step; GoOn lets the send go on.
  virtual std::optional<SendStep> PostNewThreadWithHandleLogin(Object& /*editor*/) {
    return std::nullopt;
  }
  // `PostNewThread:insertImage:isLocal:andError:`: whether the sender took the picture;
  // nothing when it takes no pictures.
  virtual std::optional<bool> PostNewThreadInsertImage(
      Object& /*editor*/, const std::shared_ptr<BBSPostImage>& /*image*/) {
    return std::nullopt;
  }
  // `PostNewThread:requestMessage:withDescription:andError:`: the request for the text.
  virtual SendStep PostNewThreadRequestMessage(Object& editor, const std::string& text) = 0;
  // `PostNewThread:handleResult:result:`: the site's answer to the request that ran.
  virtual SendStep PostNewThreadHandleResult(Object& editor, HttpRequest& request) = 0;
  // `PostNewThreadCancel:`: the user left without sending.
  virtual void PostNewThreadCancel(Object& /*editor*/) {}
  // `PostNewThreadFinish:`: the send ended Done.
  virtual void PostNewThreadFinish(Object& /*editor*/) {}
};

}  // namespace qimu
