#pragma once
// The site's reply exchange: what the site's reply sender (the site's thread reader) does for
// one send of the reply editor. It builds the site's reply form from the page's reply form
// (with the verification code when the page asks for one), and reads the site's answer.
//
// The reply goes to "/ajax/reply/full" on the host of the thread (the second board host, else
// the main one) as a form POST with the page as referer and compressed responses off; it
// carries the session cookies of the logged-in account (all of them, a social login's
// partner cookies too) and nothing of the shared cookie store, so it is the account the
// person sees that replies. Each step answers a SendStep
// (engine/net/send_step.h). Main thread: the verification-code panel turns the main loop while
// it waits for the user.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_post.h"
#include "engine/net/send_step.h"
#include "platform/foundation/value.h"
#include "platform/net/http_request.h"

namespace qimu {

// What the reader holds when the editor sends.
struct ReplyChoice {
  // The page's reply form ("fmtoken", "subjectId", "currformid", "needcap"); none without a
  // parsed page.
  std::optional<Dictionary> replyParams;
  // The thread page's address.
  std::optional<std::string> threadAddress;
  // The post being quoted, whose hidden quote heading is taken out of the text.
  std::shared_ptr<BBSPost> quoted;
};

class ReplyExchange {
 public:
  // The form id a reply is sent under when the page gives none.
  static constexpr char kDefaultFormId[] = "fmRpley";

  // The address a reply to the thread goes to.
  static std::string replyAddress(const std::optional<std::string>& threadAddress);
  // The request step: GoOn with the reply request; InputMissing when the page or the account
  // lacks what a reply needs; Refused, saying so, when nobody is logged in; Cancelled when
  // the user gave up the verification code. A text of
  // one character, or one that is empty once the quote heading is taken out, gives GoOn
  // without a request (the editor says it cannot send).
  static SendStep requestStep(const ReplyChoice& choice, const std::string& text);
  // The result step: Done with "回复成功" for a reply taken; Refused with the reason otherwise.
  static SendStep resultStep(const HttpRequest& request);
};

}  // namespace qimu
