// The site account's member services: check-in, unions, following threads and the
// verification-code requests behind the panel.
#include <algorithm>

#include "common/collections/nsdictionary_ex.h"
#include "common/text/nsstring_filter.h"
#include "engine/app/favourite_boards.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"
#include "platform/net/http_request.h"
#include "site/login/jsonp_answer.h"
#include "site/login/kiv_bbs_user.h"
#include "site/login/site_member_hosts.h"
#include "site/parse/kiv_bbs_custom_parser.h"
#include "site/hosts/site_hosts.h"
#include "site/hosts/site_union_host.h"

namespace qimu {

namespace {

// User-info key of the union list. unionList() reads it while addUnionTopicList(), addUnionTopic()
// and removeUnionTopic() write it, so they all depend on the same name.
constexpr char kUnionListKey[] = "user_union";
// The number every member-service callback receives.
constexpr int kMemberResultTag = 100;
// Time-out of the verification-code requests (the panel sets its own afterwards).
constexpr double kCodeRequestTimeout = 60;

// Has no trailing slash, so callers add their own: the check-in requests pass this value plus "/"
// as the referer and the bare value as the origin.
std::string memberBoardOrigin() {
  return site::accountOrigin(site::boardHost());
}

// The check-in requests: the passport's JSONP endpoint with the three time values.
std::string punchAddress(std::string_view endpoint) {
  std::string t1 = site::jsonpTimeValue();
  std::string t2 = site::jsonpTimeValue();
  std::string t3 = site::jsonpTimeValue();
  std::string address = site::accountOrigin(site::passportHost()) + std::string(endpoint) +
                        "?callback=" + site::kJsonpCallbackPrefix + t1 + "&date=" + t2 +
                        "&_=" + t3;
  // An address that cannot be escaped is passed on raw; siteRequest() then returns null if it is
  // not a URL, and the check-in methods stop there.
  return addPercentEscapes(address, kCFStringEncodingUTF8).value_or(address);
}

std::optional<Error> transferError(const HttpRequest& request) {
  return request.error();
}

// Keeps the text of an answer that did not succeed for diagnosis; an empty body writes no line.
void logBody(const HttpRequest& request) {
  std::string body = request.responseString();
  if (!body.empty()) qlog(body);
}

}  // namespace

// Common path of the check-in, union and following requests. The handlers hold the account weakly,
// so a request in flight does not keep it alive; once the account is gone, neither handler does
// anything and no callback is made. `failed` may be null, but `finished` may not, because it is
// called without a test.
void kivBBSUser::sendMemberRequest(const std::shared_ptr<HttpRequest>& request, bool synchronous,
                                   std::function<void(HttpRequest&)> finished,
                                   std::function<void(HttpRequest&)> failed) {
  std::weak_ptr<kivBBSUser> weak = kivSelf();
  request->setCompletionBlock([weak, finished](HttpRequest& r) {
    auto self = weak.lock();
    if (!self) return;
    finished(r);
    // The request leaves the list only after the handler has returned, so it is still listed while
    // the answer is read and the caller is told.
    self->removeSubTask(std::static_pointer_cast<HttpRequest>(r.shared_from_this()));
  });
  request->setFailedBlock([weak, failed](HttpRequest& r) {
    auto self = weak.lock();
    if (!self) return;
    if (failed) failed(r);
    self->removeSubTask(std::static_pointer_cast<HttpRequest>(r.shared_from_this()));
  });
  if (synchronous) {
    sendSynchronousSubTask(request);
  } else {
    // Listing comes before starting, so a handler cannot try to remove the request before it is in
    // the list.
    addSubTask(request);
    request->startAsynchronous();
  }
}

// ---- Check-in ----

void kivBBSUser::getUserPunchableStatus(bool synchronous) {
  // Nothing is reported to the caller: the outcome is read through punchState() afterwards. The
  // null failure handler below means that a failed transfer leaves the earlier state in place.
  std::shared_ptr<HttpRequest> request =
      siteRequest(punchAddress("/ajax/punchInfo"), memberBoardOrigin() + "/", memberBoardOrigin(), true);
  if (!request) return;
  std::weak_ptr<kivBBSUser> weak = kivSelf();
  sendMemberRequest(
      request, synchronous,
      [weak](HttpRequest& r) {
        if (auto self = weak.lock()) self->punchStatusFinished(r);
      },
      nullptr);
}

void kivBBSUser::punchStatusFinished(HttpRequest& request) {
  std::string body = request.responseString();
  // An empty body says nothing about the check-in, so the earlier state stays.
  if (body.empty()) return;
  std::optional<Dictionary> answer = site::jsonpObject(body);
  // Here errorCode 1 means that the check-in is still open, whereas in setUserPunchCallBack() the
  // same 1 means that it has just been made. An answer with errorCode 1 gives kPunchStateOpen, one
  // with errorCode 2 gives kPunchStateDone.
  punchState_ = answer && intValueForKey(*answer, "errorCode") == 1 ? kPunchStateOpen
                                                                     : kPunchStateDone;
}

// Performs the check-in with a synchronous request and reports through `callback`, which may be
// empty. When no request can be built the method returns without calling it, so a caller must not
// count on being called back.
void kivBBSUser::setUserPunchCallBack(ResultBlock callback) {
  std::shared_ptr<HttpRequest> request =
      siteRequest(punchAddress("/ajax/punch"), memberBoardOrigin() + "/", memberBoardOrigin(), true);
  if (!request) return;
  std::weak_ptr<kivBBSUser> weak = kivSelf();
  sendMemberRequest(
      request, true,
      [weak, callback](HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        std::optional<Dictionary> answer = site::jsonpObject(r.responseString());
        // Only this answer's own "1" is a check-in; an earlier state says nothing about it.
        bool checkedIn = answer && answer->get("errorCode").stringValue() == "1";
        if (checkedIn) {
          // Written before the callback runs, so a callback that reads punchState() already sees
          // the check-in as done. A refused check-in leaves the state alone.
          self->punchState_ = kPunchStateDone;
          showStatusBarMessage(Value("打卡成功"));
        }
        if (callback) callback(self, kMemberResultTag, checkedIn, transferError(r));
      },
      [weak, callback](HttpRequest& r) {
        auto self = weak.lock();
        if (self && callback) callback(self, kMemberResultTag, false, transferError(r));
      });
}

// ---- Unions ----

std::optional<std::vector<std::shared_ptr<BBSTopic>>> kivBBSUser::unionList() const {
  // The vector is returned by value, so a change to it reaches the account only when it is written
  // back with updateUserInfoKey().
  return recordListFrom<BBSTopic>(getUserInfoObjectForKey(kUnionListKey));
}

kivBBSUser::UnionList kivBBSUser::userUnions() const {
  // Callers get an empty list where unionList() has no value, so they need no test for a missing
  // one.
  return unionList().value_or(UnionList());
}

bool kivBBSUser::isAddedUnionId(const OptString& unionId) const {
  // A missing id has to be refused here: topic->index is optional too, and two empty optionals
  // compare equal, so a union without an index would otherwise match.
  if (!unionId) return false;
  std::optional<UnionList> list = unionList();
  if (!list) return false;
  return std::any_of(list->begin(), list->end(), [&](const std::shared_ptr<BBSTopic>& topic) {
    return topic && topic->index == unionId;
  });
}

void kivBBSUser::addUnionTopicList(const std::optional<UnionList>& list) {
  // Replaces the whole list rather than merging. A missing list is stored as an empty Value, while
  // a list without entries still goes through recordListValue().
  updateUserInfoKey(kUnionListKey, list ? recordListValue(*list) : Value());
  dataChanged();
}

void kivBBSUser::addUnionTopic(const std::shared_ptr<BBSTopic>& topic) {
  if (!topic) return;
  std::optional<UnionList> list = unionList();
  // isEqual() decides what a duplicate is. A union already listed causes no write and no
  // dataChanged(), and the passed topic keeps its favor flag as it was.
  if (list && std::any_of(list->begin(), list->end(), [&](const std::shared_ptr<BBSTopic>& t) {
        return t && t->isEqual(*topic);
      })) {
    return;
  }
  // Set on the caller's own object, and before the list is converted, so that recordListValue()
  // sees the flag.
  topic->favor = true;
  UnionList updated = list.value_or(UnionList());
  updated.push_back(topic);
  updateUserInfoKey(kUnionListKey, recordListValue(updated));
  dataChanged();
}

void kivBBSUser::removeUnionTopic(const std::shared_ptr<BBSTopic>& topic) {
  if (!topic) return;
  std::optional<UnionList> list = unionList();
  if (!list) return;
  auto equal = [&](const std::shared_ptr<BBSTopic>& t) { return t && t->isEqual(*topic); };
  // Without a match there is nothing to write, so dataChanged() is not called either.
  if (std::none_of(list->begin(), list->end(), equal)) return;
  // Removes each equal entry, not just the first: taking A out of [A, B, A] leaves [B].
  list->erase(std::remove_if(list->begin(), list->end(), equal), list->end());
  updateUserInfoKey(kUnionListKey, recordListValue(*list));
  dataChanged();
}

bool kivBBSUser::JoinUnionOption(bool join, const std::shared_ptr<BBSTopic>& topic,
                                 ResultBlock callback) {
  // These early exits make no callback. The index is tested because it is dereferenced below for
  // the referer and the unionId field.
  if (!logined() || !topic || !topic->index) return false;
  std::string unionOrigin = site::accountOrigin(site::unionHost());
  std::string address = unionOrigin + (join ? "/v/join" : "/v/quit");
  std::shared_ptr<HttpRequest> request =
      siteRequest(addPercentEscapes(address, kCFStringEncodingUTF8).value_or(address),
                  unionOrigin + "/union/" + *topic->index, memberBoardOrigin(), true);
  if (!request) return false;
  request->setRequestMethod("POST");
  request->addPostValue("unionId", *topic->index);
  request->addPostValue("unionName", "");
  request->addPostValue("date", "13" + site::wholeSecondsText());
  Dictionary info;
  // The option and the union travel with the request, so the handlers learn from the request
  // itself what it was for, even when another join or quit is running at the same time.
  info.set("OPTION", Value(join));
  info.set("OPTIONID", Value(ObjectPtr(topic)));
  request->setUserInfo(std::move(info));

  std::weak_ptr<kivBBSUser> weak = kivSelf();
  // Shared by the success and failure handlers. With a callback, telling the user is left to the
  // caller; without one the message strip shows the outcome, so a refused join of a union named X
  // reads "加入联盟X失败".
  auto report = [weak, callback](HttpRequest& r, bool succeeded) {
    auto self = weak.lock();
    if (!self) return;
    if (callback) {
      callback(self, kMemberResultTag, succeeded, transferError(r));
      return;
    }
    bool joining = r.userInfo().get("OPTION").boolValue();
    auto target = r.userInfo().get("OPTIONID").objectAs<BBSTopic>();
    std::string name = target && target->name ? *target->name : std::string();
    showStatusBarMessage(Value(std::string(joining ? "加入联盟" : "推出联盟") + name +
                               (succeeded ? "成功" : "失败")));
  };
  sendMemberRequest(
      request, false,
      [weak, report](HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        bool joining = r.userInfo().get("OPTION").boolValue();
        auto target = r.userInfo().get("OPTIONID").objectAs<BBSTopic>();
        bool succeeded = false;
        if (r.responseStatusCode() == 200) {
          std::optional<Value> answer = jsonParse(r.responseString());
          const Dictionary* object = answer ? answer->dictionary() : nullptr;
          std::string result = object ? object->get("result").stringValue() : std::string();
          // Two answers count as success, "2" and "success". A body that does not parse, or is not
          // an object, leaves `result` empty and so counts as refused.
          succeeded = result == "2" || result == "success";
          // A refused request leaves the member's unions as they were.
          if (succeeded) {
            if (joining) {
              self->addUnionTopic(target);
              // A union joined is a favourite union: the board list's "我的收藏" and the
              // composer's unions list it, as they do one marked on its sheet.
              setFavouriteBoard(target, unionArea(), true);
            } else {
              self->removeUnionTopic(target);
            }
          }
        } else {
          logBody(r);
        }
        // Comes after the list has been changed, so a callback that reads userUnions() gets the
        // updated membership.
        report(r, succeeded);
      },
      [report](HttpRequest& r) { report(r, false); });
  return false;
}

// Fetches the member's union page and replaces the stored list with what the parser finds there.
// If no request can be built, `callback` is not called.
void kivBBSUser::backgroundGetUnionList(bool synchronous, ResultBlock callback) {
  std::shared_ptr<HttpRequest> request =
      siteRequest(site::accountOrigin(site::unionHost()) + "/union/home", std::nullopt,
                  memberBoardOrigin(), true);
  if (!request) return;
  std::weak_ptr<kivBBSUser> weak = kivSelf();
  sendMemberRequest(
      request, synchronous,
      [weak, callback](HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        bool succeeded = false;
        // Only the page itself replaces the list; an error page or a login page does not.
        if (r.responseStatusCode() == 200) {
          auto parser = std::make_shared<kivBBSCustomParser>();
          // The decoded text is tried first and the raw bytes only when the parser refuses it. If
          // both fail, the stored list stays and `succeeded` remains false.
          if (parser->initWithHTMLString(r.responseString()) ||
              parser->initWithHTMLData(r.responseData())) {
            std::optional<kivBBSCustomParser::UnionList> unions = parser->userUnionList();
            std::optional<UnionList> list;
            if (unions) list = UnionList(unions->begin(), unions->end());
            self->addUnionTopicList(list);
            succeeded = true;
          }
        } else {
          logBody(r);
        }
        if (callback) callback(self, kMemberResultTag, succeeded, transferError(r));
      },
      [weak, callback](HttpRequest& r) {
        auto self = weak.lock();
        if (self && callback) callback(self, kMemberResultTag, false, transferError(r));
      });
}

// ---- Following ----

bool kivBBSUser::FocusOption(bool follow, const OptString& threadSID, const OptString& referer,
                             ResultBlock callback) {
  // Leaving here sends nothing and makes no callback. The test is for missing values only; an
  // empty string that is present passes.
  if (!logined() || !referer || !threadSID) return false;
  std::string address = memberBoardOrigin() +
                        (follow ? "/ajax/subject/add-favorite?subjectId="
                                : "/ajax/subject/del-favorite?subjectId=") +
                        *threadSID;
  std::shared_ptr<HttpRequest> request =
      siteRequest(addPercentEscapes(address, kCFStringEncodingUTF8).value_or(address), referer,
                  memberBoardOrigin(), true);
  if (!request) return false;
  std::weak_ptr<kivBBSUser> weak = kivSelf();
  sendMemberRequest(
      request, false,
      [weak, callback, follow](HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        // The body must match the wanted state exactly: following needs status 200 and "1",
        // unfollowing needs status 200 and "0". A follow answered with "0" is therefore reported
        // as failed.
        bool succeeded =
            r.responseStatusCode() == 200 && r.responseString() == (follow ? "1" : "0");
        if (!succeeded) logBody(r);
        if (callback) callback(self, kMemberResultTag, succeeded, transferError(r));
      },
      [weak, callback](HttpRequest& r) {
        auto self = weak.lock();
        if (self && callback) callback(self, kMemberResultTag, false, transferError(r));
      });
  return false;
}

// ---- Verification code ----

OptString kivBBSUser::CheckValideCode(bool* cancelled, const OptString& threadSID,
                                      const OptString& referer, const OptString& code) {
  if (!threadSID) return std::nullopt;
  // Stored before the base check begins, because the submit request reads it through tmpSid() when
  // it builds its address.
  setTmpSid(threadSID);
  return BBSUser::CheckValideCode(cancelled, referer, code);
}

std::shared_ptr<HttpRequest> kivBBSUser::KWAscViewStartHttpRequestEvent(KWAscView& panel,
                                                                        int event) {
  std::string address;
  if (event == kKWAscViewEventGetCode) {
    // The digits are appended as text, not added: a wholeSecondsText() of "1700000000" gives
    // "__t=1700000000656".
    address = site::accountOrigin(site::captchaHost()) + "/captcha/getCaptcha.do?__t=" +
              site::wholeSecondsText() + "656";
  } else if (event == kKWAscViewEventSubmit) {
    // Both values go into the query escaped, so a typed code cannot add or change parameters.
    auto component = [](const OptString& text) {
      return addPercentEscapesToQueryComponent(text.value_or(""), kCFStringEncodingUTF8)
          .value_or(std::string());
    };
    address = memberBoardOrigin() + "/checkReplyForbid.do?sid=" + component(tmpSid()) +
              "&captcha=" + component(panel.userInputMessage()) + "&needcap=need&t=" +
              site::wholeSecondsText() + "553";
  } else {
    // Only the two events above have a request; any other one gets null.
    return nullptr;
  }
  // Unlike the member services, these requests pass false for `sessionCookies`. The cookies that
  // come with the code image are kept separately, through setLatestVCCookies().
  std::shared_ptr<HttpRequest> request =
      siteRequest(address, panel.requestReferer(), memberBoardOrigin(), false);
  if (!request) return nullptr;
  // The values stay in the query although the method is POST; no post field is added here.
  if (event == kKWAscViewEventSubmit) request->setRequestMethod("POST");
  request->setTimeOutSeconds(kCodeRequestTimeout);
  return request;
}

bool kivBBSUser::KWAscViewHandleGetVerityCodeRequest(KWAscView& panel, HttpRequest& request) {
  const Data& image = request.responseData();
  // The cookies are kept only once the panel has accepted the image, so an empty or unreadable one
  // does not replace those of the previous code.
  if (image.empty() || !panel.loadVerityImageData(image)) return false;
  setLatestVCCookies(request.responseCookies());
  return true;
}

bool kivBBSUser::KWAscViewHandleSubmitVerityCodeRequest(KWAscView&, HttpRequest& request) {
  std::string body = request.responseString();
  // The whole body has to equal this word to be taken as a wrong code; other texts go on to the
  // marker search.
  if (body == "needcode") {
    qlog("验证码错误");
    return false;
  }
  constexpr std::string_view kMarker = "code:";
  size_t first = body.find(kMarker);
  if (first != std::string::npos) {
    size_t start = first + kMarker.size();
    size_t next = body.find(kMarker, start);
    // Takes the text from the first marker up to the next one, or to the end when there is no
    // second: "code:ab12" and "code:ab12code:x" both give "ab12". A bare "code:" gives an empty
    // piece, which still counts as an answer.
    std::string piece =
        body.substr(start, next == std::string::npos ? std::string::npos : next - start);
    setCheckResultVCString(filterAllWarningString(piece));
    return true;
  }
  qlog("checkReplyForbid.do: " + body + ", URL:" + request.url().absoluteString());
  return false;
}

}  // namespace qimu
