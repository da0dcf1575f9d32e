/*
 * Posts a new thread in steps, each telling the caller by a SendStep whether to go on. loginStep
 * makes sure an account is logged in; requestStep reads the form's token, has the title and text
 * checked, and hands back the topic request unsent. Once that request has been answered,
 * resultStep reads the answer and records the new thread in the favourites, whose first item
 * finishStep then opens. The steps share no members: what passes between them is the returned
 * request, the settings and the favourites list.
 */
#include "site/post/new_thread_exchange.h"

#include <cstdio>

#include "common/app/utility.h"
#include "common/text/icu_regex.h"
#include "engine/app/application_delegate.h"
#include "engine/app/settings.h"
#include "engine/store/favories.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "site/login/bbs_login_center.h"
#include "site/model/kiv_bbs_item.h"
#include "site/model/kiv_union_bbs_topic.h"
#include "site/parse/kiv_post_thread_parser.h"
#include "site/post/post_message_html.h"
#include "site/hosts/site_hosts.h"

namespace qimu {

namespace {

bool isFilled(const OptString& text) { return text && !text->empty(); }

// The headers every request of the exchange carries; the POSTs also name the form they come
// from.
void addExchangeHeaders(HttpRequest& request, bool withReferer) {
  const std::string origin = NewThreadExchange::boardOrigin();
  request.addRequestHeader("Origin", origin);
  request.addRequestHeader("Accept-Encoding", "sdch");
  if (withReferer) request.addRequestHeader("Referer", origin + "/topic/prePost.do?pid=0");
  request.setAllowCompressedResponse(false);
  // The session of the account logged in goes with the topic, and nothing of the shared
  // cookie store, which may still hold another account's session (one logged out, or the one
  // before a social login): the topic is by the account the person sees.
  request.setUseCookiePersistence(false);
  // With no cookies stored the list is empty, and the request goes out without a session.
  request.setRequestCookies(
      Settings::defaultSetting()->requestUseCustomCookies().value_or(std::vector<HttpCookie>()));
}

// Gives null when origin and path do not parse as a URL, so callers test the result before adding
// fields. The request is only prepared here, not sent.
std::shared_ptr<HttpRequest> exchangeForm(const std::string& path) {
  std::optional<URL> url = URL::parse(NewThreadExchange::boardOrigin() + path);
  if (!url) return nullptr;
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*url);
  request->setRequestMethod("POST");
  request->setPostFormat(PostFormat::Multipart);
  addExchangeHeaders(*request, true);
  return request;
}

// The answer's JSON object; nothing for a text that is not one.
const Dictionary* jsonAnswer(const Value& parsed) { return parsed.dictionary(); }

// Only a JSON boolean true counts as yes; a missing answer, the string "true" or the number 1 is a
// no.
bool answerSaysYes(const Dictionary* answer) {
  return answer && answer->get("result").isBool() && answer->get("result").boolValue();
}

OptString answerText(const Dictionary* answer, const char* key) {
  if (!answer) return std::nullopt;
  if (const std::string* text = answer->get(key).string()) return *text;
  return std::nullopt;
}

}  // namespace

std::string NewThreadExchange::boardOrigin() { return "http://" + site::boardHost(); }

std::string NewThreadExchange::dateField() {
  char text[32];
  // The seconds lose their fraction and are padded with zeros to 12 digits: 1700000000.9 becomes
  // "001700000000".
  std::snprintf(text, sizeof text, "%012llu",
                static_cast<unsigned long long>(Date::now().timeIntervalSince1970()));
  return text;
}

SendStep NewThreadExchange::loginStep() {
  std::shared_ptr<BBSLoginCenter> center = BBSLoginCenter::loginCenter();
  // A live login skips the network and password checks below.
  if (center->isLogined()) return SendStep{SendOutcome::GoOn};
  std::shared_ptr<ApplicationDelegate> application = ApplicationDelegate::shareAppDelegate();
  // Without an application object the network state cannot be asked, and the login is tried
  // anyway.
  if (application && !application->isHaveNetWork()) {
    return SendStep{SendOutcome::LoginFailed, std::string("没有可用的网络连接，请检查你的网络！")};
  }
  const auto settings = Settings::defaultSetting();
  if (!isFilled(settings->username()) || !isFilled(settings->password())) {
    return SendStep{SendOutcome::LoginFailed, std::string("帐号密码不能为空")};
  }
  if (!center->synRunLogin()) return SendStep{SendOutcome::LoginFailed, std::string("登录失败")};
  // The login call may succeed while the center still reports nobody logged in; the exchange then
  // stops, with no message.
  return SendStep{center->isLogined() ? SendOutcome::GoOn : SendOutcome::InputMissing};
}

// Either sign is enough: the area's index, or the topic being a kivUnionBBSTopic whatever the area
// says.
bool NewThreadExchange::isUnionPost(const NewThreadChoice& choice) {
  if (choice.area && choice.area->index == "unionId") return true;
  return std::dynamic_pointer_cast<kivUnionBBSTopic>(choice.topic) != nullptr;
}

// Runs two blocking requests in a fixed order, since the topic request needs the token from the
// form page. InputMissing covers a missing choice, token or reply; Refused is kept for an audit
// that answered without a yes.
SendStep NewThreadExchange::requestStep(const NewThreadChoice& choice, const std::string& text) {
  const SendStep missing{SendOutcome::InputMissing};
  if (!choice.area || !choice.topic || !choice.topic->index) return missing;
  const std::string body = HandlePostMessageLinToHtml(text).value_or(std::string()) + kPostSignature;

  // The form page and its token.
  std::optional<URL> formURL = URL::parse(boardOrigin() + "/subject/add");
  if (!formURL) return missing;
  std::shared_ptr<HttpRequest> form = HttpRequest::requestWithURL(*formURL);
  addExchangeHeaders(*form, false);
  form->startSynchronous();
  std::optional<Dictionary> params;
  // A failed or empty page, or one the parser cannot take, leaves params unset and ends in the
  // token test below.
  if (!form->error() && !form->responseData().empty()) {
    if (auto parser = BBSHtmlParser::parserWithGBKData<kivPostThreadParser>(form->responseData())) {
      params = parser->postThreadParams();
    }
  }
  // token points into params, which has to live until subjectRequest has used it. The token is
  // required, while the form id may be absent.
  const std::string* token = params ? params->get("fmtoken").string() : nullptr;
  if (!token) return missing;
  OptString formId;
  if (const std::string* id = params->get("currformid").string()) formId = *id;

  // The site checks the title and the text first.
  std::shared_ptr<HttpRequest> audit = exchangeForm("/ajax/audit/subject-add");
  if (!audit) return missing;
  audit->addPostValue("title", choice.title.value_or(std::string()));
  audit->addPostValue("body", body);
  audit->addPostValue("date", dateField());
  audit->startSynchronous();
  const std::string auditText = audit->responseString();
  if (auditText.empty()) return missing;
  const Value parsed = Utility::ParserJSONString(auditText);
  const Dictionary* answer = jsonAnswer(parsed);
  if (!answerSaysYes(answer)) {
    // The reason goes to the log only, as the raw reply when there is no "msg"; the caller gets
    // Refused without a text.
    qlog(answerText(answer, "msg").value_or(auditText));
    return SendStep{SendOutcome::Refused};
  }
  std::shared_ptr<HttpRequest> subject = subjectRequest(choice, *token, formId);
  if (!subject) return missing;
  return SendStep{SendOutcome::GoOn, std::nullopt, subject};
}

// Dereferences choice.topic without a test, so the caller must have checked it, as requestStep
// does.
std::shared_ptr<HttpRequest> NewThreadExchange::subjectRequest(const NewThreadChoice& choice,
                                                               const std::string& formToken,
                                                               const std::optional<std::string>& formId) {
  std::shared_ptr<HttpRequest> request = exchangeForm("/ajax/subject/add");
  if (!request) return nullptr;
  const BBSTopic& topic = *choice.topic;
  request->addPostValue("attr", "普通");
  if (isUnionPost(choice)) {
    // "1" stands unless the union info has an entry; then the value of its first entry is used,
    // whatever its key.
    std::string plate = "1";
    if (choice.unionInfo && !choice.unionInfo->empty()) {
      plate = choice.unionInfo->begin()->second.stringValue();
    }
    request->addPostValue("mainPlateId", plate);
    request->addPostValue("union", topic.index.value_or("0"));
    request->addPostValue("unionName", topic.name.value_or(std::string()));
  } else {
    request->addPostValue("union", "0");
    request->addPostValue("unionName", "非联盟帖");
    request->addPostValue("mainPlateId", topic.sectionid.value_or(std::string()));
  }
  // Sent for both kinds of post, so for a union topic of index "42" both "union" and "subPlateId"
  // are "42".
  request->addPostValue("subPlateId", topic.index.value_or(std::string()));
  request->addPostValue("title", choice.title.value_or(std::string()));
  request->addPostValue("tag", ",");
  request->addPostValue("isHidden", "0");
  request->addPostValue("imgUrl", "");
  request->addPostValue("isVideo", "n");
  request->addPostValue("topic", choice.title.value_or(std::string()));
  request->addPostValue("fmtoken", formToken);
  request->addPostValue("currformid", formId.value_or(kDefaultFormId));
  request->addPostValue("date", dateField());
  return request;
}

// Expects a request that has already been answered. An empty reply, one that is not a JSON object
// and one without a yes all end as Refused, with the site's own "msg" shown when it has one.
SendStep NewThreadExchange::resultStep(const NewThreadChoice& choice, const HttpRequest& request) {
  const std::string text = request.responseString();
  if (text.empty()) return SendStep{SendOutcome::Refused, std::string("发帖失败")};
  const Value parsed = Utility::ParserJSONString(text);
  const Dictionary* answer = jsonAnswer(parsed);
  if (answerSaysYes(answer)) {
    if (OptString detail = answerText(answer, "detail")) {
      // Compiled once and kept for later calls. The number is the run of digits after "com/": a
      // detail ending in "com/12345.html" gives "12345". Without a match no favourite is added,
      // but the post still counts as done.
      static const std::optional<IcuRegex> kThreadNumber = IcuRegex::compile(R"(com/(\d+).html)");
      std::optional<IcuRegex::Match> match =
          kThreadNumber ? kThreadNumber->firstMatch(*detail) : std::nullopt;
      if (match && (*match)[1].matched()) {
        auto item = kivBBSItem::create();
        item->title = choice.title;
        item->urlString = *detail;
        // The one captured number serves as both ids of the item.
        item->threadID = (*match)[1].text;
        item->mItemSID = (*match)[1].text;
        item->setMReplyNumber(0);
        Favories::defaultFavories()->addFavor(item);
      }
    }
    return SendStep{SendOutcome::Done, std::string("发帖成功!")};
  }
  if (OptString message = answerText(answer, "msg")) {
    qlog(*message);
    return SendStep{SendOutcome::Refused, message};
  }
  return SendStep{SendOutcome::Refused, std::string("发帖失败")};
}

void NewThreadExchange::finishStep() {
  const std::vector<BBSItemPtr>& list = Favories::defaultFavories()->list();
  if (list.empty()) return;
  // The item is held by its own pointer, because the delayed block runs after this method has
  // returned and the list may have changed by then.
  BBSItemPtr first = list.front();
  RunLoop::main().performAfter(0.3, nullptr, [first] {
    // The application is looked up when the block runs, 0.3 seconds later, and nothing is opened
    // if it is gone.
    if (auto application = ApplicationDelegate::shareAppDelegate()) {
      application->willPresendThreadWithItem(first);
    }
  });
}

}  // namespace qimu
