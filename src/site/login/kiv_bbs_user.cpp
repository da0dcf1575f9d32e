/*
 * Carries one forum account through password login, the later session check and the takeover of a
 * connect login. The first two build their requests with siteRequest and wait for the answer, so
 * they block the calling thread. Both logins collect their cookies in loginTempCookies(), while
 * the session check sends those of requestCookies(). A connect login sends nothing here: it reads
 * the cookies of a request the caller has already run. After a password login or a passed check,
 * the punch status and the union list are fetched again.
 */
#include "site/login/kiv_bbs_user.h"

#include "common/collections/nsdictionary_ex.h"
#include "common/text/icu_regex.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"
#include "platform/net/http_request.h"
#include "platform/net/url.h"
#include "site/hosts/site_hosts.h"
#include "site/login/jsonp_answer.h"
#include "site/login/site_member_hosts.h"
#include "site/parse/kiv_bbs_custom_parser.h"
#include "site/parse/site_scrape.h"

namespace qimu {

namespace {

constexpr char kMemberIdCookie[] = "_mu";

std::string boardOrigin() {
  return site::accountOrigin(site::boardHost());
}

// The Referer form, with the closing slash; an Origin header carries none, hence the two
// functions.
std::string boardRoot() {
  return boardOrigin() + "/";
}

std::string passportOrigin() {
  return site::accountOrigin(site::passportHost());
}

// The site's answer as text, or nothing when it has none.
OptString bodyText(const HttpRequest& request) {
  std::string text = request.responseString();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::shared_ptr<kivBBSUser> kivBBSUser::create(OptString name, OptString password) {
  auto user = std::make_shared<kivBBSUser>();
  user->initWithUser(std::move(name), std::move(password));
  return user;
}

// Starting over with another name also forgets the punch state and the temporary sid, which belong
// to the previous account.
void kivBBSUser::initWithUser(OptString name, OptString password) {
  BBSUser::initWithUser(std::move(name), std::move(password));
  punchState_ = kPunchStateUnknown;
  setTmpSid(std::nullopt);
}

// Returns a copy made under the lock, so the caller's text stays intact when another thread sets a
// new sid.
OptString kivBBSUser::tmpSid() const {
  std::lock_guard lock(sidMutex_);
  return tmpSid_;
}

void kivBBSUser::setTmpSid(OptString sid) {
  std::lock_guard lock(sidMutex_);
  tmpSid_ = std::move(sid);
}

// Gives a request ready to send, or null when the address cannot be parsed; callers must test for
// null. The method stays at its default, so a POST has to be set by the caller.
std::shared_ptr<HttpRequest> kivBBSUser::siteRequest(const std::string& address,
                                                     const OptString& referer,
                                                     const std::string& origin,
                                                     bool sessionCookies) {
  std::optional<URL> url = URL::parse(address);
  if (!url) {
    qlog("not an address: " + address);
    return nullptr;
  }
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*url);
  Dictionary headers;
  headers.set("Content-Type", Value("application/x-www-form-urlencoded"));
  if (referer) headers.set("Referer", Value(*referer));
  headers.set("Origin", Value(origin));
  headers.set("X-Requested-With", Value("XMLHttpRequest"));
  headers.set("Accept-Encoding", Value("sdch"));
  request->setRequestHeaders(std::move(headers));
  request->setAllowCompressedResponse(false);
  setRequestCurrentUserAgent(*request);
  if (sessionCookies) {
    // The account's own cookies are set explicitly in place of the shared store's; an account
    // without cookies sends an empty list.
    request->setUseCookiePersistence(false);
    request->setRequestCookies(requestCookies().value_or(std::vector<HttpCookie>()));
  }
  return request;
}

// ---- Password login ----

bool kivBBSUser::backgroundLoginHandleWithError(std::optional<Error>* error) {
  return handleUserLoginToBBS(error);
}

// Posts the name and password without session cookies, then judges the answer in order: transfer,
// HTTP status, page content. Only a page from which the parser reads the user info counts as a
// login; for another page the site's own message is kept through setLatestErrorMessage.
bool kivBBSUser::handleUserLoginToBBS(std::optional<Error>* error) {
  std::string passport = passportOrigin();
  std::shared_ptr<HttpRequest> request = siteRequest(passport + "/", passport, passport, false);
  if (!request) return false;
  request->setRequestMethod("POST");
  request->addPostValue("loginName", name().value_or(""));
  request->addPostValue("loginPasswd", password().value_or(""));
  request->addPostValue("auto_login", "on");
  setMCurrentRequest(request);
  // A login cancelled before this point is never started and ends in the cancelled branch below.
  if (!isCancelLogin()) request->startSynchronous();
  // Cleared only while it is still this request, so one stored by somebody else in the meantime is
  // not lost.
  if (mCurrentRequest() == request) setMCurrentRequest(nullptr);

  // A login that did not reach the site says so itself, not with an older site message.
  if (isCancelLogin() || request->isCancelled() || !request->isFinished() || request->error()) {
    std::string reason = request->error() ? request->error()->localizedDescription() : "已取消";
    if (error) *error = makeError(kBBSUserErrorTransfer, OptString("登录请求失败：" + reason));
    return false;
  }
  int status = request->responseStatusCode();
  if (status != 200) {
    if (error) {
      *error = makeError(kBBSUserErrorHTTPStatus,
                         OptString("登录请求失败：HTTP " + std::to_string(status)));
    }
    return false;
  }

  bool succeeded = false;
  if (auto parser = BBSHtmlParser::parserWithGBKData<kivBBSCustomParser>(request->responseData())) {
    if (std::optional<Dictionary> info = parser->getLoginUserInfo()) {
      // Only the keys present are copied, so a missing one leaves the stored entry alone; "uid" is
      // what getUserIDFromCookie falls back on.
      for (const char* key : {"uid", "name"}) {
        if (OptString value = safe_stringObjectForKey(*info, key)) {
          setUserInfoKey(OptString(key), Value(*value));
        }
      }
      succeeded = true;
    } else {
      setLatestErrorMessage(parser->getLoginErrorMessage());
    }
  }
  // An address on the member host is enough to keep the cookies, but the result still depends on
  // the user info alone.
  if (succeeded || isContainOfString(request->url().absoluteString(), site::memberHost())) {
    std::vector<HttpCookie> answered = request->responseCookies();
    if (!answered.empty()) {
      loginTempCookies()->addSessionCookies(answered);
    } else if (auto stored = BBSCookies::persistenceCookieAtURL(boardOrigin())) {
      loginTempCookies()->addSessionCookies(*stored);
    }
  }
  if (!succeeded && error && request->error()) *error = request->error();
  return succeeded;
}

void kivBBSUser::backgroundLoginHandleFinished() {
  if (!logined()) return;
  getUserPunchableStatus(true);
  backgroundGetUnionList(true, nullptr);
}

// ---- Session check ----

bool kivBBSUser::getUserRecordInformation() {
  std::string t1 = site::jsonpTimeValue();
  std::string t2 = site::jsonpTimeValue();
  std::string t3 = site::jsonpTimeValue();
  std::string path = "/ajax/mmInfo?callback=" + std::string(site::kJsonpCallbackPrefix) + t1 +
                     "&data={\"header\":{}}&date=" + t2 + "&_=" + t3;
  // The path holds raw braces and quotes, which must be escaped before the address is parsed.
  std::optional<std::string> address =
      addPercentEscapes(passportOrigin() + path, kCFStringEncodingUTF8);
  if (!address) return true;
  std::shared_ptr<HttpRequest> request = siteRequest(*address, boardRoot(), boardOrigin(), true);
  if (!request) return true;
  sendSynchronousSubTask(request);
  OptString body = bodyText(*request);
  // No answer says nothing about the session: a network failure does not log the member out.
  if (!body) return true;
  std::optional<Dictionary> record = site::jsonpObject(*body);
  return record && safe_stringObjectForKey(*record, "mp").has_value();
}

bool kivBBSUser::backgroundLoginCheckHandle() {
  // Tested first, so an account without valid cookies fails without a request being sent.
  if (!cookieValid()) return false;
  if (!getUserRecordInformation()) return false;
  getUserPunchableStatus(true);
  backgroundGetUnionList(true, nullptr);
  return true;
}

OptString kivBBSUser::getUserIDFromCookie(const BBSCookies& jar) {
  // The empty alternative matches at the start of a value that does not begin with a digit, which
  // keeps the first match from reaching digits further in: "12x" captures 12, while for "x12" the
  // group stays unset.
  static const std::optional<IcuRegex> leadingDigits = IcuRegex::compile("(\\d+)|");
  if (std::optional<std::vector<HttpCookie>> cookies = jar.sessionCookies()) {
    for (const HttpCookie& cookie : *cookies) {
      if (cookie.name() != kMemberIdCookie) continue;
      if (OptString id = site::capture(leadingDigits, cookie.value())) return id;
    }
  }
  // Without a usable cookie, the uid saved from the login page answers, provided it was stored as
  // text.
  Value uid = getUserInfoObjectForKey("uid");
  if (const std::string* text = uid.string()) return *text;
  return std::nullopt;
}

// ---- Connect login ----

bool kivBBSUser::OtherLogin(int platform, const std::shared_ptr<HttpRequest>& request,
                            OptString* message) {
  if (!request) return false;
  std::vector<HttpCookie> answered = request->responseCookies();
  if (answered.empty()) {
    qlog("qq login cookie is null");
    if (message && isContainOfString(request->responseString(), "获取用户信息失败")) {
      *message = "获取用户信息失败";
    }
    return false;
  }
  BBSCookiesPtr temp = loginTempCookies();
  temp->addSessionCookies(answered);
  std::string partner = site::partnerCookieDomain();
  OptString auth, userName, userId;
  // Reads the whole jar, not just the new answer, so partner cookies collected earlier count too.
  std::vector<HttpCookie> session = temp->sessionCookies().value_or(std::vector<HttpCookie>());
  for (const HttpCookie& cookie : session) {
    if (!isContainOfString(cookie.domain(), partner)) continue;
    if (cookie.name() == "_xauthSG") {
      auth = cookie.value();
    } else if (cookie.name() == "__P_UserName") {
      userName = cookie.value();
    } else if (cookie.name() == "__P_UserId") {
      userId = cookie.value();
    } else if (cookie.name() == "__P_AuthCode" && !userId) {
      userId = cookie.value();
    }
  }
  if (!auth) {
    qlog("qq login cookie is invalid");
    if (message) *message = "获取用户相关信息失败";
    return false;
  }
  // Reached only once the login is certain, so the old account's data is not dropped for a failed
  // attempt.
  removeUserInfo();
  updateOther(platform, true, session, userName, userId);
  // Written after the account took the partner's name: taking a new name empties the member
  // data, which would lose these entries. The saving callbacks run later on the main loop.
  if (userName) setUserInfoKey(OptString("user"), Value(*userName));
  if (userId) setUserInfoKey(OptString("userid"), Value(*userId));
  setUserInfoKey(OptString("_xauthSG"), Value(*auth));
  showStatusBarMessage(Value("登录成功"));
  return true;
}

// ---- Fixed addresses ----

OptString kivBBSUser::EULA() const {
  return site::accountOrigin(site::helpHost()) + "/contract.jsp";
}

OptString kivBBSUser::userRegLinker() const {
  return passportOrigin() + "/register";
}

OptString kivBBSUser::QQAppId() const {
  return std::string("100001");
}

OptString kivBBSUser::QQRedirectURI() const {
  // The passport receives the callback; the last parameter names the second board's root. The
  // Weibo address below differs only in its connectType.
  return passportOrigin() + "/connect/callback?connectType=tencent&connectSource=inner&url=" +
         site::accountOrigin(site::secondBoardHost()) + "/";
}

OptString kivBBSUser::SinaWeiboAppId() const {
  return std::string("1000000001");
}

OptString kivBBSUser::SinaWeiboRedirectURI() const {
  return passportOrigin() + "/connect/callback?connectType=weibo&connectSource=inner&url=" +
         site::accountOrigin(site::secondBoardHost()) + "/";
}

}  // namespace qimu
