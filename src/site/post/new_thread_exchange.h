#pragma once
// The site's new-topic exchange: what the site's new-topic sender (the application delegate)
// does for one send of the composer. It fetches the new-topic form page for its token, has
// the title and the text checked by the site's audit endpoint, and builds the subject
// request that the composer runs; then it reads the site's JSON answer and keeps the new
// thread as the first favourite.
//
// All three requests go to the main board host ("the board origin"), with the shared cookie
// store and compressed responses off. The two POSTs are multipart/form-data bodies built by
// the HTTP client (UTF-8 values, the client's boundary).
//
// State codes as the send protocols use them (1 go on, 0 done, 2 login failed, 3 input
// missing, -1 refused). Main thread: the login, the form page and the audit request run
// synchronously.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_topic.h"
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
  // The paragraph every post ends with.
  static constexpr char kSignature[] = "<p>[发自iPhone客户端 • 栖木漫阅]</p>";
  // The form id sent when the form page names none.
  static constexpr char kDefaultFormId[] = "myForm";

  // "http://" + the main board host.
  static std::string boardOrigin();
  // The current time as whole seconds, twelve digits.
  static std::string dateField();

  // The login step: nothing with state 1 when the login centre is logged in; otherwise state 2
  // and the reason, or (after a synchronous login that succeeded) no message and state 1 when
  // now logged in, else 3.
  static std::optional<std::string> loginStep(int* state);
  // A union post: the area is "unionId" or the board is a union board.
  static bool isUnionPost(const NewThreadChoice& choice);
  // The request step: the subject request for the text, state 1; or nothing, with state 3 (no
  // board, no form token, no audit answer) or -1 (the audit refused; its "msg" is logged).
  static std::shared_ptr<HttpRequest> requestStep(const NewThreadChoice& choice,
                                                  const std::optional<std::string>& text,
                                                  int* state);
  // The subject request's fields, in the order sent.
  static std::shared_ptr<HttpRequest> subjectRequest(const NewThreadChoice& choice,
                                                     const std::string& formToken,
                                                     const std::optional<std::string>& formId);
  // The result step: "发帖成功!" with state 0 (the new thread added to the favourites when
  // "detail" names it); else the site's "msg" or "发帖失败" with state -1.
  static std::optional<std::string> resultStep(const NewThreadChoice& choice,
                                               HttpRequest* request, int* state);
  // The first favourite goes to the application delegate's willPresendThreadWithItem 0.3 s
  // later.
  static void finishStep();
};

}  // namespace qimu
