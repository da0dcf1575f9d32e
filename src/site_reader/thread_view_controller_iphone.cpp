#include "site_reader/thread_view_controller_iphone.h"

#include "common/text/nsstring_filter.h"
#include "engine/app/settings.h"
#include "engine/parse/bbs_content_parser.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/ustring.h"
#include "platform/ui/view_controller_by_name.h"
#include "site/login/bbs_login_center.h"
#include "site/login/kiv_bbs_user.h"
#include "site/model/kiv_bbs_item.h"
#include "site/model/kiv_bbs_post.h"
#include "site/post/post_message_html.h"
#include "site/hosts/site_hosts.h"

namespace qimu {

namespace {

// The site's answers to a reply.
constexpr char kForbiddenAnswer[] = "你的回复中含有违禁词或多次回复相同内容";
constexpr char kCodeTimeoutAnswer[] = "验证码超时";
constexpr char kSuccessMark[] = ":\"1\"";

void setCode(int* state, int code) {
  if (state) *state = code;
}

OptString stringParam(const Dictionary& params, std::string_view key) {
  const Value& value = params.get(key);
  if (value.isNil()) return std::nullopt;
  return value.stringValue();
}

}  // namespace

std::string ThreadViewController_iPhone::customCss() {
  return "blockquote{margin-left:5px;padding-left:2px;border-left:2px solid #ccc;color:#444;"
         "font-size:80%;}\n"
         "body.night blockquote{border-left:solid #333;}\n"
         "font[size=\"7\"]{font-size: 95%;}\n"
         "font[size=\"6\"]{font-size: 95%;}\n"
         "font[size=\"5\"]{font-size: 95%;}\n"
         "font[size=\"4\"]{font-size: 95%;}\n"
         ".yyhf{margin-left:5px;font-size:80%;}\n";
}

std::string ThreadViewController_iPhone::customFloorText(const std::shared_ptr<BBSPost>& post) {
  if (post && post->mFloor) return *post->mFloor + "&nbsp;&nbsp;";
  return ThreadViewController::customFloorText(post);
}

// ---- Favourites on the site ----

bool ThreadViewController_iPhone::customFavoryThread(const BBSItemPtr& item) {
  if (!item) return false;
  OptString sid = item->threadID;
  if (!sid) {
    auto siteItem = std::dynamic_pointer_cast<kivBBSItem>(item);
    if (siteItem) sid = siteItem->mItemSID;
  }
  if (!sid) return false;
  return BBSLoginCenter::loginCenter()->FocusOption(true, sid, item->urlString);
}

bool ThreadViewController_iPhone::removeFavoryThread(const BBSItemPtr& item) {
  auto siteItem = std::dynamic_pointer_cast<kivBBSItem>(item);
  if (!siteItem) return false;
  if (!siteItem->mItemSID) {
    std::optional<Dictionary> params =
        contentParser() ? contentParser()->getReplyParams() : std::nullopt;
    OptString sid = params ? stringParam(*params, "sid") : std::nullopt;
    if (!sid) return false;
    siteItem->mItemSID = sid;
  }
  return BBSLoginCenter::loginCenter()->FocusOption(false, siteItem->mItemSID,
                                                    siteItem->urlString);
}

// ---- Replies ----

std::optional<std::string> ThreadViewController_iPhone::doCustomReply(
    const std::shared_ptr<BBSPost>& post) {
  mReplyCancelled_ = false;
  setMReplyPost(post);
  if (!post) return std::nullopt;
  return post->referContent();
}

void ThreadViewController_iPhone::doCustomReport(const std::shared_ptr<BBSPost>&) {
  webWillRequestURL(feedbackAddress(), isLogin());
}

UIViewControllerPtr ThreadViewController_iPhone::replyViewController() {
  return viewControllerNamed(kReplyEditorClass, kReplyEditorInterfaceFile);
}

std::string ThreadViewController_iPhone::replyAddress() const {
  const std::string second = site::secondBoardHost();
  const bool onSecond = currentURL() && isContainOfString(*currentURL(), second);
  return "http://" + (onSecond ? second : site::boardHost()) + "/ajax/reply/full";
}

std::string ThreadViewController_iPhone::feedbackAddress() {
  return "http://" + site::helpHost() + "/feedback/add.page";
}

std::shared_ptr<HttpRequest> ThreadViewController_iPhone::ReplyPost(
    Object&, const std::optional<std::string>& message, std::optional<std::string>*, int* state) {
  std::optional<Dictionary> params =
      contentParser() ? contentParser()->getReplyParams() : std::nullopt;
  if (!params) {
    setCode(state, 3);
    return nullptr;
  }
  const auto settings = Settings::defaultSetting();
  const bool account = settings->username() && !settings->username()->empty() &&
                       settings->password() && !settings->password()->empty();
  const OptString token = stringParam(*params, "fmtoken");
  const OptString subject = stringParam(*params, "subjectId");
  if (!account || !token || !subject) {
    setCode(state, 3);
    return nullptr;
  }
  OptString formId = stringParam(*params, "currformid");
  if (formId && formId->empty()) formId.reset();

  // The page asks for a verification code: the panel waits for the user here. The form token
  // is what the site's code check takes as the subject.
  const OptString needCode = stringParam(*params, "needcap");
  const bool codeNeeded = needCode && lowercaseString(*needCode) == "need";
  OptString code;
  OptString codeResult;
  if (codeNeeded) {
    bool cancelled = false;
    std::shared_ptr<BBSLoginCenter> center = BBSLoginCenter::loginCenter();
    code = center->CheckValideCode(&cancelled, token, currentURL(), std::nullopt);
    if (cancelled) {
      mReplyCancelled_ = true;
      setCode(state, 6);
      return nullptr;
    }
    if (kivBBSUserPtr user = center->currentSiteUser()) codeResult = user->checkResultVCString();
  }

  std::string text = message.value_or(std::string());
  if (auto quoted = std::dynamic_pointer_cast<kivBBSPost>(mReplyPost())) {
    text = filterStringToNull(text, quoted->referHideContent());
  }
  // A one-character text is not a reply; nor is a quote heading with nothing written under it.
  if (utf16Length(text) <= 1) return nullptr;

  const std::string html = HandlePostMessageLinToHtml(text).value_or(std::string()) + kReplySignature;
  std::optional<URL> url = URL::parse(replyAddress());
  if (!url) {
    setCode(state, 3);
    return nullptr;
  }
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*url);
  request->setRequestMethod("POST");
  request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  if (currentURL()) request->addRequestHeader("Referer", *currentURL());
  request->addRequestHeader("X-Requested-With", "XMLHttpRequest");
  request->addRequestHeader("Accept-Encoding", "sdch");
  request->setAllowCompressedResponse(false);
  request->addPostValue("giftMp", "");
  request->addPostValue("financialPwd", "");
  request->addPostValue("anonymous", "false");
  request->addPostValue("currformid", formId.value_or(kDefaultReplyFormId));
  request->addPostValue("fmtoken", *token);
  request->addPostValue("content", html);
  request->addPostValue("subjectId", *subject);
  if (codeNeeded) {
    request->addPostValue("needcap", "need");
    request->addPostValue("captcha", code.value_or(std::string()));
    request->addPostValue("encodes", codeResult.value_or(std::string()));
  }
  setCode(state, 1);
  return request;
}

std::optional<std::string> ThreadViewController_iPhone::ReplyPost(Object&, HttpRequest* request,
                                                                  int* result) {
  const std::string answer = request ? request->responseString() : std::string();
  if (isContainOfString(answer, kForbiddenAnswer)) {
    setCode(result, -1);
    return std::string("回复失败，你的回复中含有违禁词或多次回复相同内容！");
  }
  if (isContainOfString(answer, kCodeTimeoutAnswer)) {
    setCode(result, -1);
    return std::string("验证码超时！");
  }
  if (isContainOfString(answer, "success") && isContainOfString(answer, kSuccessMark)) {
    setCode(result, 0);
    return std::string("回复成功");
  }
  setCode(result, -1);
  return std::string("回复失败");
}

void ThreadViewController_iPhone::ReplyPostCancel(Object&) {
  mReplyCancelled_ = true;
  setMReplyPost(nullptr);
}

void ThreadViewController_iPhone::ReplyPostFinish(Object&) {
  mReplyCancelled_ = true;
  setMReplyPost(nullptr);
}

}  // namespace qimu
