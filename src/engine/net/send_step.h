#pragma once
// What one step of a send to the site answers: a reply, a new topic or a report goes through
// a login step, a request step (which builds the request the editor runs) and a result step
// (which reads the site's answer). The site's exchanges (site/post/) answer it, the send
// protocols of the editors (reader/reply_text_thread_protocal.h) pass it on, and the editor's
// one send turns it into what the user sees.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/net/http_request.h"

namespace qimu {

// How a step ended.
enum class SendOutcome {
  // The site took the post.
  Done,
  // The step let the send go on to the next one.
  GoOn,
  // No session, and none could be had.
  LoginFailed,
  // The page, the account or the editor lacks what the post needs.
  InputMissing,
  NetworkError,
  // The user gave up (the verification code was not entered): nothing is shown.
  Cancelled,
  // The thread takes no reply.
  CannotReply,
  // The site wants a verification code; the editor may send once more.
  NeedsVerifyCode,
  // The site, or the sender, said no; the message says why.
  Refused,
};

// One step's answer: its outcome, a message for the user when it has one, and the request
// the request step built (none from the other steps).
struct SendStep {
  SendStep() = default;
  explicit SendStep(SendOutcome outcome) : outcome(outcome) {}
  SendStep(SendOutcome outcome, std::optional<std::string> message,
           std::shared_ptr<HttpRequest> request = nullptr)
      : outcome(outcome), message(std::move(message)), request(std::move(request)) {}

  SendOutcome outcome = SendOutcome::GoOn;
  std::optional<std::string> message;
  std::shared_ptr<HttpRequest> request;
};

}  // namespace qimu
