#include "site/post/reply_exchange.h"

#include "common/text/nsstring_filter.h"
#include "engine/app/settings.h"
#include "platform/foundation/ustring.h"
#include "site/hosts/site_hosts.h"
#include "site/login/bbs_login_center.h"
#include "site/login/kiv_bbs_user.h"
#include "site/model/kiv_bbs_post.h"
#include "site/post/post_message_html.h"

namespace qimu {

namespace {

// The site's answers to a reply.
constexpr char kReplyForbiddenAnswer[] = "你的回复中含有违禁词或多次回复相同内容";
constexpr char kReplyCodeTimeoutAnswer[] = "验证码超时";
constexpr char kReplySuccessMark[] = ":\"1\"";
// A reply with no session to go out under.
constexpr char kReplyWithoutSessionText[] = "尚未登录无法回帖";

OptString replyParam(const Dictionary& params, std::string_view key) {
  const Value& value = params.get(key);
  if (value.isNil()) return std::nullopt;
  return value.stringValue();
}

bool hasAccount() {
  const auto settings = Settings::defaultSetting();
  return settings->username() && !settings->username()->empty() && settings->password() &&
         !settings->password()->empty();
}

}  // namespace

std::string ReplyExchange::replyAddress(const std::optional<std::string>& threadAddress) {
  const std::string second = site::secondBoardHost();
  const bool onSecond = threadAddress && isContainOfString(*threadAddress, second);
  return "http://" + (onSecond ? second : site::boardHost()) + "/ajax/reply/full";
}

SendStep ReplyExchange::requestStep(const ReplyChoice& choice, const std::string& message) {
  const SendStep missing{SendOutcome::InputMissing};
  if (!choice.replyParams) return missing;
  const Dictionary& params = *choice.replyParams;
  const OptString token = replyParam(params, "fmtoken");
  const OptString subject = replyParam(params, "subjectId");
  if (!hasAccount() || !token || !subject) return missing;
  // The reply goes out under the session of the account the person sees, and that one only:
  // the shared cookie store may still hold another account's session (one logged out, or the
  // one before a social login), which the site would take for the author.
  const auto settings = Settings::defaultSetting();
  std::optional<std::vector<HttpCookie>> session = settings->requestUseCustomCookies();
  if (!settings->isLogined() || !session) {
    return SendStep{SendOutcome::Refused, std::string(kReplyWithoutSessionText)};
  }
  OptString formId = replyParam(params, "currformid");
  if (formId && formId->empty()) formId.reset();

  // The page asks for a verification code: the panel waits for the user here. The form token
  // is what the site's code check takes as the subject.
  const OptString needCode = replyParam(params, "needcap");
  const bool codeNeeded = needCode && lowercaseString(*needCode) == "need";
  OptString code;
  OptString codeResult;
  if (codeNeeded) {
    bool cancelled = false;
    std::shared_ptr<BBSLoginCenter> center = BBSLoginCenter::loginCenter();
    code = center->CheckValideCode(&cancelled, token, choice.threadAddress, std::nullopt);
    if (cancelled) return SendStep{SendOutcome::Cancelled};
    if (kivBBSUserPtr user = center->currentSiteUser()) codeResult = user->checkResultVCString();
  }

  std::string text = message;
  if (auto quoted = std::dynamic_pointer_cast<kivBBSPost>(choice.quoted)) {
    text = filterStringToNull(text, quoted->referHideContent());
  }
  // A one-character text is not a reply; nor is a quote heading with nothing written under it.
  if (utf16Length(text) <= 1) return SendStep{SendOutcome::GoOn};

  const std::string html = HandlePostMessageLinToHtml(text).value_or(std::string()) + kPostSignature;
  std::optional<URL> url = URL::parse(replyAddress(choice.threadAddress));
  if (!url) return missing;
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*url);
  request->setRequestMethod("POST");
  request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  if (choice.threadAddress) request->addRequestHeader("Referer", *choice.threadAddress);
  request->addRequestHeader("X-Requested-With", "XMLHttpRequest");
  request->addRequestHeader("Accept-Encoding", "sdch");
  request->setAllowCompressedResponse(false);
  request->setUseCookiePersistence(false);
  request->setRequestCookies(std::move(*session));
  request->addPostValue("giftMp", "");
  request->addPostValue("financialPwd", "");
  request->addPostValue("anonymous", "false");
  request->addPostValue("currformid", formId.value_or(kDefaultFormId));
  request->addPostValue("fmtoken", *token);
  request->addPostValue("content", html);
  request->addPostValue("subjectId", *subject);
  if (codeNeeded) {
    request->addPostValue("needcap", "need");
    request->addPostValue("captcha", code.value_or(std::string()));
    request->addPostValue("encodes", codeResult.value_or(std::string()));
  }
  return SendStep{SendOutcome::GoOn, std::nullopt, request};
}

SendStep ReplyExchange::resultStep(const HttpRequest& request) {
  const std::string answer = request.responseString();
  if (isContainOfString(answer, kReplyForbiddenAnswer)) {
    return SendStep{SendOutcome::Refused,
                    std::string("回复失败，你的回复中含有违禁词或多次回复相同内容！")};
  }
  if (isContainOfString(answer, kReplyCodeTimeoutAnswer)) {
    return SendStep{SendOutcome::Refused, std::string("验证码超时！")};
  }
  if (isContainOfString(answer, "success") && isContainOfString(answer, kReplySuccessMark)) {
    return SendStep{SendOutcome::Done, std::string("回复成功")};
  }
  return SendStep{SendOutcome::Refused, std::string("回复失败")};
}

}  // namespace qimu
