#pragma once
// The site's new-topic exchange: what the site's new-topic sender (the application delegate)
// does for one send of the composer. It fetches the new-topic form page for its token, has
// the title and the text checked by the site's audit endpoint, and builds the subject
// request that the composer runs; then it reads the site's JSON answer and keeps the new
// thread as the first favourite.
//
// All three requests go to the main board host ("the board origin"), with the session cookies
// of the account logged in (not the shared cookie store's) and compressed responses off. The two POSTs are multipart/form-data bodies built by
// the HTTP client (UTF-8 values, the client's boundary).
//
// Each step answers a SendStep (engine/net/send_step.h). Main thread: the login, the form page
// and the audit request run synchronously.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_topic.h"
#include "engine/net/send_step.h"
#include "platform/foundation/value.h"
#include "platform/net/http_request.h"

namespace qimu {

// What the composer holds when it sends.
struct NewThreadChoice {
  std::optional<std::string> title;
  BBSAreaPtr area;
  BBSTopicPtr topic;
  // The plate chosen for a union post: one entry, plate name -> plate id.
  std::optional<Dictionary> unionInfo;
};

class NewThreadExchange {
 public:
  // The form id sent when the form page names none.
  static constexpr char kDefaultFormId[] = "myForm";

  // "http://" + the main board host.
  static std::string boardOrigin();
  // The current time as whole seconds, twelve digits.
  static std::string dateField();

  // The login step: GoOn when the login centre is logged in; otherwise LoginFailed with the
  // reason, or (after a synchronous login that succeeded) GoOn when now logged in, else
  // InputMissing.
  static SendStep loginStep();
  // A union post: the area is "unionId" or the board is a union board.
  static bool isUnionPost(const NewThreadChoice& choice);
  // The request step: GoOn with the subject request for the text; or no request, with
  // InputMissing (no board, no form token, no audit answer) or Refused (the audit refused;
  // its "msg" is logged, the user sees the composer's own text).
  static SendStep requestStep(const NewThreadChoice& choice, const std::string& text);
  // The subject request's fields, in the order sent.
  static std::shared_ptr<HttpRequest> subjectRequest(const NewThreadChoice& choice,
                                                     const std::string& formToken,
                                                     const std::optional<std::string>& formId);
  // The result step: Done with "发帖成功!" (the new thread added to the favourites when
  // "detail" names it); else Refused with the site's "msg" or "发帖失败".
  static SendStep resultStep(const NewThreadChoice& choice, const HttpRequest& request);
  // The first favourite goes to the application delegate's willPresendThreadWithItem 0.3 s
  // later.
  static void finishStep();
};

}  // namespace qimu
