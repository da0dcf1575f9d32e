#pragma once
// The new-topic composer's sender: it turns the composer's title, board and text into the
// site's request and reads the answer, with the state codes of the reply's sender
// (reply_text_thread_protocal.h). The composer passes itself as the first argument and asks
// before each optional step whether the sender takes part in it.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_post_image.h"
#include "platform/foundation/object.h"

namespace qimu {

class HttpRequest;

class PostNewThreadProtocal {
 public:
  virtual ~PostNewThreadProtocal() = default;

  // `PostNewThread:withHandleLogin:` (optional): a message for the user or nothing.
  virtual bool respondsToPostNewThreadWithHandleLogin() const { return false; }
  virtual std::optional<std::string> PostNewThread(Object& /*editor*/, int* /*state*/) {
    return std::nullopt;
  }
  // `PostNewThread:insertImage:isLocal:andError:`: YES when the sender takes the picture.
  virtual bool respondsToPostNewThreadInsertImage() const { return false; }
  virtual bool PostNewThread(Object& /*editor*/, const std::shared_ptr<BBSPostImage>& /*image*/,
                             bool /*isLocal*/, int* /*state*/) {
    return false;
  }
  // `PostNewThread:requestMessage:withDescription:andError:`: the request for the text.
  virtual std::shared_ptr<HttpRequest> PostNewThread(Object& editor,
                                                     const std::optional<std::string>& message,
                                                     std::optional<std::string>* description,
                                                     int* state) = 0;
  // `PostNewThread:handleResult:result:`: the message for the user after the request ran.
  virtual std::optional<std::string> PostNewThread(Object& editor, HttpRequest* request,
                                                   int* result) = 0;
  // `PostNewThreadCancel:` (optional): the user left without sending.
  virtual bool respondsToPostNewThreadCancel() const { return false; }
  virtual void PostNewThreadCancel(Object& /*editor*/) {}
  // `PostNewThreadFinish:` (optional): the send ended with state 0.
  virtual void PostNewThreadFinish(Object& /*editor*/) {}
};

}  // namespace qimu
