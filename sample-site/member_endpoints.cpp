/*
 * Plays the member side of the sample site: login, check-in, unions, replies with their picture
 * code, favourites and the list of threads read. Handlers find the member by turning a session
 * cookie into an account name and that name into an account, all held in one shared MemberState.
 * Handlers that change an account or open a login session save the state before they answer. A
 * reply to the thread that asks for a code takes three requests in order: the picture, the check
 * of the code, then the reply carrying the check's answer. Replies taken are put into thread pages
 * by a page filter as those pages are served.
 */
#include "sample-site/member_endpoints.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "sample-site/captcha_picture.h"
#include "sample-site/generated_forum.h"
#include "sample-site/hosts.h"
#include "sample-site/member_pages.h"
#include "sample-site/site_store.h"
#include "sample-site/social_login_endpoints.h"
#include "sample-site/thread_replies.h"

namespace qimu::sample {

namespace {

// These repeat names from hosts.h. The routes below use both kBoardHost and hosts::kBoard for the
// board, so the two must stay equal or the reply check and the replies end up on different hosts.
constexpr std::string_view kPassportHost = "passport.example.com";
constexpr std::string_view kBoardHost = "bbs.example.com";
constexpr std::string_view kMemberHost = "my.example.com";
constexpr char kSessionCookie[] = "_xs";
// Ties a served code picture to its entry in captchaKeys, so the check knows that a picture was
// fetched first.
constexpr char kCaptchaCookie[] = "_cap";
// Thirty days, as the site's "remember me" login.
constexpr char kCookieTail[] = "; Domain=.example.com; Path=/; Max-Age=2592000";

// A 1 x 1 grey PNG.
constexpr unsigned char kCaptchaPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00,
    0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00, 0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x48, 0xaf, 0xa4, 0x71, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// What the site keeps of one member. The name is not here: it is the key of MemberState::accounts.
// A new field has to be added to both the load and save of MemberState, or it is lost on a
// restart.
struct Account {
  // Empty for an account that cannot log in with a password; the login handler refuses such an
  // account whatever password is sent.
  std::string password;
  std::string id;
  // Union ids. As a set, it makes joining twice or leaving a union never joined change nothing.
  std::set<std::string> unions;
  // Day number from today() of the last check-in. -1 means none yet and equals no real day, so a
  // new member can check in at once.
  long lastPunchDay = -1;
};

// The site's member state (`site.state<MemberState>()`): its accounts, with the unions they
// joined and their last check-in, and its sessions are kept in the site's store ("members"),
// so a member stays logged in and in their unions when the site starts again. Handlers run
// one at a time, so it needs no lock of its own.
struct MemberState {
  // Fills in the two built-in accounts first, then lays the stored ones over them by name. A
  // stored account replaces its built-in one, while a built-in account absent from the store
  // remains.
  explicit MemberState(SampleSite& site)
      : store(site.state<SiteStore>()), replies(site.state<ThreadReplies>()) {
    accounts[std::string(kSampleMemberName)] =
        Account{std::string(kSampleMemberPassword), std::string(kSampleMemberId), {"301"}, -1};
    // The social member has no password of the site's: it signs in only through its platform.
    accounts[std::string(kSocialMemberName)] =
        Account{std::string(), std::string(kSocialMemberId), {}, -1};
    // Everything is read into locals before any member is assigned. A missing or wrongly typed
    // field throws out of the callback with the built-in accounts, the sessions and the counter
    // still as they were.
    store.load("members", [this](const nlohmann::json& stored) {
      std::map<std::string, Account> read = accounts;
      for (const auto& [name, account] : stored.at("accounts").get<std::map<std::string, nlohmann::json>>()) {
        read[name] = Account{account.at("password").get<std::string>(), account.at("id").get<std::string>(),
                             account.at("unions").get<std::set<std::string>>(),
                             account.at("lastPunchDay").get<long>()};
      }
      // Sessions and counter belong together: restoring the sessions without the counter would let
      // token() hand out a name that is still in use, and a new login would take over an older
      // session.
      auto readSessions = stored.at("sessions").get<std::map<std::string, std::string>>();
      counter = stored.at("counter").get<unsigned long>();
      accounts = std::move(read);
      sessions = std::move(readSessions);
    });
  }

  // Keeps the accounts and sessions as they are now.
  void save() const {
    // captchaKeys is left out, so a code picture fetched before a restart can no longer be
    // redeemed after it.
    nlohmann::json stored = {{"sessions", sessions}, {"counter", counter}};
    // Starts as an empty object rather than null, because the load reads it as a map and a null
    // would throw there.
    nlohmann::json& kept = stored["accounts"] = nlohmann::json::object();
    for (const auto& [name, account] : accounts) {
      kept[name] = {{"password", account.password}, {"id", account.id}, {"unions", account.unions},
                    {"lastPunchDay", account.lastPunchDay}};
    }
    store.save("members", stored);
  }

  const SiteStore& store;
  // Keyed by login name. Handlers hold pointers into this map during a request, which std::map
  // keeps valid when other entries are added.
  std::map<std::string, Account> accounts;
  std::map<std::string, std::string> sessions;  // session token -> account name
  // Keys of pictures served and not yet redeemed; a correct code removes its key.
  std::set<std::string> captchaKeys;
  ThreadReplies& replies;
  // The last number token() gave out, shared by all prefixes.
  unsigned long counter = 0;

  // Joins the prefix and the next number, so a login followed by a picture on a fresh site gives
  // "s1" and "c2". Numbers become lasting only with the next save(), which the login does right
  // after taking its own.
  std::string token(std::string_view prefix) { return std::string(prefix) + std::to_string(++counter); }

  // The name of the account whose session the request carries: a password login's "_xs",
  // else a social login's "_xauthSG"; null without one.
  const std::string* sessionOwner(const RecordedRequest& request) const {
    // A cookie whose session is unknown does not end the search: a stale "_xs" still lets a valid
    // social session through. When both are valid, the password login wins.
    for (std::string_view cookie : {std::string_view(kSessionCookie), kSocialSessionCookie}) {
      std::optional<std::string> session = request.cookie(cookie);
      if (!session) continue;
      auto found = sessions.find(*session);
      if (found != sessions.end()) return &found->second;
    }
    return nullptr;
  }

  // The account of the request's session; null without one.
  std::pair<const std::string, Account>* member(const RecordedRequest& request) {
    // Two lookups, token to name and name to account. The result points at the live map entry, so
    // handlers change the account in place and then call save().
    const std::string* owner = sessionOwner(request);
    if (!owner) return nullptr;
    auto account = accounts.find(*owner);
    return account == accounts.end() ? nullptr : &*account;
  }
};

// Days since 1970 in UTC, so the check-in day turns at 00:00 UTC and not at local midnight. For
// example, second 172799 is day 1 and second 172800 is day 2.
long today() {
  return static_cast<long>(std::time(nullptr) / 86400);
}

// The thread of a thread page's path ("/<id>.html", "/<id>_<n>.html"); "" for another path.
std::string threadIdOfPath(std::string_view path) {
  if (!path.starts_with('/') || !path.ends_with(".html")) return {};
  // Drops the leading slash and the five characters of ".html"; the test above guarantees at least
  // six. "/10010001_2.html" has 16 characters, leaving the 10 of "10010001_2", and the cut at '_'
  // gives "10010001".
  std::string_view name = path.substr(1, path.size() - 6);
  name = name.substr(0, name.find('_'));
  const bool digits = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? std::string(name) : std::string();
}

// The reply endpoint's answer.
Response replyAnswer(bool taken, const std::string& message) {
  // Success is the string "1" or "0", not a number or a boolean, and the HTTP status does not tell
  // a refusal from a reply taken.
  return Response::json(
      nlohmann::json{{"success", taken ? "1" : "0"}, {"msg", message}}.dump());
}

// The text of a reply's HTML, tags and white space dropped: a reply of markup alone is empty.
std::string visibleText(const std::string& html) {
  std::string text;
  bool inTag = false;
  for (char c : html) {
    // The order of the three tests matters: the flag is set before the character is considered and
    // cleared after it, so both '<' and '>' of a tag are dropped. "<b>a b</b>" gives "ab", and
    // "<p> </p>" gives "".
    if (c == '<') inTag = true;
    if (!inTag && c != ' ' && c != '\n' && c != '\r' && c != '\t') text += c;
    if (c == '>') inTag = false;
  }
  return text;
}

// Runs the checks in a fixed order and answers with the first that fails; the reply is stored only
// when all have passed, so a refused one leaves no trace and can be sent again.
Response takeReply(MemberState& state, const RecordedRequest& r) {
  auto* member = state.member(r);
  if (!member) return replyAnswer(false, "请先登录");
  const std::string subject = r.param("subjectId").value_or("");
  const std::string token = r.param("fmtoken").value_or("");
  // Content has to be present here but may be empty. An empty one passes on to the check of
  // visible text and gets that message instead of this one.
  if (subject.empty() || token.empty() || !r.param("content")) {
    return replyAnswer(false, "参数错误，请刷新页面后重试");
  }
  const std::string content = *r.param("content");
  if (subject == kSampleCodeSubjectId) {
    if (r.param("needcap").value_or("") != "need" || r.param("captcha").value_or("").empty()) {
      return replyAnswer(false, "请输入验证码");
    }
    // The check of the code answered this for the form's token; anything else is stale.
    if (r.param("captcha") != kSampleCaptchaCode ||
        r.param("encodes") != std::string(kSampleCaptchaAnswerPrefix) + token) {
      return replyAnswer(false, "验证码超时，请重新输入");
    }
  }
  if (visibleText(content).empty()) return replyAnswer(false, "回复内容不能为空");
  // The repeat test compares the raw HTML with what this member last wrote in this thread, so the
  // same text in another thread is accepted.
  if (content.find(kSampleForbiddenWord) != std::string::npos ||
      state.replies.lastContentOf(subject, member->second.id) == content) {
    return replyAnswer(false, "你的回复中含有违禁词或多次回复相同内容");
  }
  state.replies.add(subject, PostedReply{member->second.id, member->first, content, postedDateNow()});
  return replyAnswer(true, "回复成功");
}

// Wraps a JSON object in the call the request names: callback=cb with {"errorCode":-1} gives
// cb({"errorCode":-1});. The object must already be valid JSON text, as it is inserted unchanged.
Response jsonp(const RecordedRequest& request, const std::string& object) {
  Response response;
  response.contentType = "application/javascript; charset=UTF-8";
  response.body = request.param("callback").value_or("callback") + "(" + object + ");";
  return response;
}

// The page after a good login. It shows the member id in the "uid" attribute and the name in the
// "username" element; the session itself travels in the cookies the handler adds.
Response loginPage(const std::string& name, const std::string& id) {
  Response response;
  response.contentType = "text/html; charset=GBK";
  response.body =
      "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=gbk\"><title>welcome</title></head>\n<body>\n<div class=\"header\">\n"
      "  <div class=\"user-info fr\" id=\"hi_user_info\" uid=\"" + id + "\">\n"
      "    <div class=\"username\"> " + name + " </div>\n  </div>\n</div>\n</body>\n</html>\n";
  return response;
}

std::string unionHomePage(const Account& account) {
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>我的联盟</title></head>\n"
      "<body>\n<div class=\"un-main clearfix\">\n  <div class=\"leftWrapper fl\">\n"
      "    <ul class=\"ml20 clearfix\">\n";
  // The set yields ids in text order, which for the ranking's three-digit ids is also number
  // order. An id that the ranking does not know is skipped, so a stored one cannot break the page.
  for (const std::string& id : account.unions) {
    const std::optional<GeneratedUnion> u = generatedUnion(id);
    if (!u) continue;
    std::string link = "http://" + std::string(kUnionHost) + "/union/" + id;
    page += "      <li class=\"fl\">\n        <input type=\"hidden\" value=\"" + id + "\">\n" +
            "        <a href=\"" + link + "\"><img src=\"http://img.example.com/badge/" + id +
            ".png\"></a>\n        <p><a href=\"" + link + "\">" + u->name + "</a></p>\n" +
            "        <p class=\"lh20\">等级：" + std::to_string(u->level) + "</p>\n" +
            "        <p class=\"lh20\">人数：" + std::to_string(u->members) + "</p>\n      </li>\n";
  }
  page += "    </ul>\n  </div>\n</div>\n</body>\n</html>\n";
  return page;
}

// The member home as a browser loads it: a frame of the passport (which completes the
// single sign-on) and the member's avatar. GBK, as the site's pages are.
Response memberSessionPage(const std::string& name, const std::string& id) {
  // Empty name and id stand for a visitor without a session: the title becomes "guest" and the
  // avatar number 0, while the passport frame is still loaded.
  Response response;
  response.contentType = "text/html; charset=GBK";
  response.body =
      "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=gbk\"><title>" + (name.empty() ? std::string("guest") : name) +
      "</title></head>\n<body>\n"
      "<iframe src=\"http://" + std::string(kPassportHost) + "/session-frame.html\" "
      "style=\"display:none\"></iframe>\n"
      "<img class=\"avatar\" src=\"/avatar/" + (id.empty() ? std::string("0") : id) +
      ".png\">\n</body>\n</html>\n";
  return response;
}

}  // namespace

// Lets other endpoints ask who sent a request without seeing MemberState. It returns copies, so
// changing the result does not touch the account.
std::optional<SessionMember> sessionMember(SampleSite& site, const RecordedRequest& request) {
  const auto* member = site.state<MemberState>().member(request);
  if (!member) return std::nullopt;
  return SessionMember{member->second.id, member->first};
}

// Handlers keep a plain pointer to the state, and some a reference to the site, so both have to
// live as long as the routes do.
void installMemberEndpoints(SampleSite& site) {
  MemberState* state = &site.state<MemberState>();
  // The social login makes its own session token and reports it here. Every such token is bound to
  // the one social account, after which sessionOwner() treats it like a password session.
  installSocialLoginEndpoints(site, [state](const std::string& session) {
    state->sessions[session] = std::string(kSocialMemberName);
    state->save();
  });

  site.route("POST", std::string(kPassportHost), "/", [state, &site](const RecordedRequest& r) {
    std::string name = r.param("loginName").value_or("");
    // An unknown name, an account without a password and a wrong password all get the same page.
    // The test for an empty password is needed because a request without "loginPasswd" would
    // otherwise match the social member's empty one.
    auto account = state->accounts.find(name);
    if (account == state->accounts.end() || account->second.password.empty() ||
        account->second.password != r.param("loginPasswd").value_or("")) {
      return site.staticPage(kPassportHost, "/login-error.html");
    }
    // Each login opens a new session and leaves earlier ones in place, so a member can be logged
    // in from several clients at once.
    std::string session = state->token("s");
    state->sessions[session] = name;
    state->save();
    Response response = loginPage(name, account->second.id);
    response.headers.emplace_back("Set-Cookie",
                                  std::string(kSessionCookie) + "=" + session + kCookieTail);
    // A second header, since one Set-Cookie carries one cookie. The handlers here identify the
    // member by the session cookie and do not read "_mu".
    response.headers.emplace_back("Set-Cookie",
                                  "_mu=" + account->second.id + "|" + name + kCookieTail);
    return response;
  });

  // The page a browser-like replay loads: the member home sets "_mh" for a session, and its
  // passport frame sets "_ps" once "_mh" is there.
  site.route("GET", std::string(kMemberHost), "/session.html", [state](const RecordedRequest& r) {
    auto* member = state->member(r);
    if (!member) return memberSessionPage("", "");
    Response response = memberSessionPage(member->first, member->second.id);
    // Its value is not stored, since the frame checks only that the cookie exists. The domain
    // covers all hosts of the site; without it the cookie set by the member host would not reach
    // the passport host.
    response.headers.emplace_back("Set-Cookie", "_mh=" + state->token("h") +
                                                    "; Domain=.example.com; Path=/");
    return response;
  });

  site.route("GET", std::string(kPassportHost), "/session-frame.html",
             [state](const RecordedRequest& r) {
               Response response;
               response.contentType = "text/html; charset=UTF-8";
               response.body = "<html><body></body></html>";
               // Depends on the member home having been answered first. A client that loads the
               // frame on its own, or drops the home's cookie, gets the same empty page but no
               // "_ps".
               if (r.cookie("_mh")) {
                 response.headers.emplace_back(
                     "Set-Cookie", "_ps=" + state->token("p") + "; Domain=.example.com; Path=/");
               }
               return response;
             });

  site.route("GET", std::string(kMemberHost), "/avatar/*", [](const RecordedRequest&) {
    Response response;
    response.contentType = "image/png";
    // The length is passed explicitly because the picture contains zero bytes, at which a plain C
    // string would end.
    response.body.assign(reinterpret_cast<const char*>(kCaptchaPng), sizeof kCaptchaPng);
    return response;
  });

  site.route("GET", std::string(kPassportHost), "/ajax/mmInfo", [state](const RecordedRequest& r) {
    auto* member = state->member(r);
    if (!member) return jsonp(r, "{\"errorCode\":-1}");
    return jsonp(r, "{\"errorCode\":0,\"mp\":{\"uid\":\"" + member->second.id +
                        "\",\"name\":\"" + member->first + "\"}}");
  });

  // Tells whether a check-in is open without making one: 1 for open, -7 for already done today, -1
  // without a session. The codes are numbers here, while /ajax/punch sends the same ones as
  // strings.
  site.route("GET", std::string(kPassportHost), "/ajax/punchInfo",
             [state](const RecordedRequest& r) {
               auto* member = state->member(r);
               if (!member) return jsonp(r, "{\"errorCode\":-1}");
               bool open = member->second.lastPunchDay != today();
               return jsonp(r, open ? "{\"errorCode\":1}" : "{\"errorCode\":-7}");
             });

  site.route("GET", std::string(kPassportHost), "/ajax/punch", [state](const RecordedRequest& r) {
    auto* member = state->member(r);
    if (!member) return jsonp(r, "{\"errorCode\":\"-1\"}");
    if (member->second.lastPunchDay == today()) return jsonp(r, "{\"errorCode\":\"-7\"}");
    // Recorded and saved before the answer, so a second request on the same UTC day gets "-7",
    // even after a restart.
    member->second.lastPunchDay = today();
    state->save();
    return jsonp(r, "{\"errorCode\":\"1\"}");
  });

  site.route("GET", std::string(kUnionHost), "/union/home", [state](const RecordedRequest& r) {
    auto* member = state->member(r);
    if (!member) return Response::text(401, "login required");
    Response response;
    response.contentType = "text/html; charset=UTF-8";
    response.body = unionHomePage(member->second);
    return response;
  });

  // One handler serves both paths; `join` is captured by value because the loop variable is gone
  // by the time a request arrives.
  for (const bool join : {true, false}) {
    site.route("POST", std::string(kUnionHost), join ? "/v/join" : "/v/quit",
               [state, join](const RecordedRequest& r) {
                 auto* member = state->member(r);
                 if (!member) return Response::json("{\"result\":\"nologin\"}");
                 std::string id = r.param("unionId").value_or("");
                 // Accepts ids 301 to 330 (kFirstUnionId and kUnionCount) for leaving as well as
                 // joining. Repeating a join or a quit still answers "success".
                 if (!generatedUnion(id)) return Response::json("{\"result\":\"fail\"}");
                 if (join) {
                   member->second.unions.insert(id);
                 } else {
                   member->second.unions.erase(id);
                 }
                 state->save();
                 return Response::json("{\"result\":\"success\"}");
               });
  }

  // What the member read: the thread pages the member's sessions asked for, the latest first.
  site.route("GET", std::string(kMemberHost), "/ugc/read", [state, &site](const RecordedRequest& r) {
    auto* member = state->member(r);
    if (!member) return Response::text(401, "login required");
    std::vector<std::string> read;
    const std::vector<RecordedRequest> seen = site.requests();
    // Walks the requests from the newest back, so the first sighting of a thread is its latest
    // reading. Reading A, then B, then page 2 of A lists A, B.
    for (auto request = seen.rbegin(); request != seen.rend(); ++request) {
      if (request->method != "GET" || (request->host != hosts::kBoard && request->host != hosts::kSecondBoard)) {
        continue;
      }
      // Compares account names, not tokens, so readings from all of the member's sessions count,
      // including ones from before the latest login.
      const std::string* owner = state->sessionOwner(*request);
      if (!owner || *owner != member->first) continue;
      const std::string id = threadIdOfPath(request->path);
      if (!id.empty() && std::find(read.begin(), read.end(), id) == read.end()) read.push_back(id);
    }
    return threadListPage(site, read, r);
  });

  // Nothing is stored: the answer depends only on the path, "1" for adding and "0" for removing. A
  // missing session or "subjectId" gives "-1", also with status 200, so clients have to read the
  // body.
  for (const bool follow : {true, false}) {
    site.route("GET", std::string(kBoardHost),
               follow ? "/ajax/subject/add-favorite" : "/ajax/subject/del-favorite",
               [state, follow](const RecordedRequest& r) {
                 if (!state->member(r) || !r.param("subjectId")) return Response::text(200, "-1");
                 return Response::text(200, follow ? "1" : "0");
               });
  }

  // Both board hosts feed the same ThreadReplies, which is told the thread's id and not the host.
  for (std::string_view host : {hosts::kBoard, hosts::kSecondBoard}) {
    site.route("POST", std::string(host), "/ajax/reply/full",
               [state](const RecordedRequest& r) { return takeReply(*state, r); });
  }
  // Replies taken show in their threads (thread pages are on the board hosts).
  site.addPageFilter([state](std::string_view host, std::string_view path, std::string_view query,
                             Response& page) {
    if (host != hosts::kBoard && host != hosts::kSecondBoard) return;
    if (!path.ends_with(".html")) return;
    // The added '&' at both ends make the whole parameter match wherever it stands:
    // "page=2&only=1" becomes "&page=2&only=1&" and matches, while "only=10" does not.
    const bool onlyAuthor = std::string("&" + std::string(query) + "&").find("&only=1&") !=
                            std::string::npos;
    page.body = state->replies.showIn(page.body, onlyAuthor);
  });

  // Every request gets the same picture but a new key, and no login is needed. The cookie has no
  // Max-Age, so it lasts only for the browser session.
  site.route("GET", std::string(kCaptchaHost), "/captcha/getCaptcha.do",
             [state](const RecordedRequest&) {
               std::string key = state->token("c");
               state->captchaKeys.insert(key);
               Response response;
               response.contentType = "image/png";
               response.body.assign(reinterpret_cast<const char*>(kCaptchaPicture),
                                    sizeof kCaptchaPicture);
               response.headers.emplace_back(
                   "Set-Cookie", std::string(kCaptchaCookie) + "=" + key +
                                     "; Domain=.example.com; Path=/");
               return response;
             });

  site.route("POST", std::string(kBoardHost), "/checkReplyForbid.do",
             [state](const RecordedRequest& r) {
               std::optional<std::string> key = r.cookie(kCaptchaCookie);
               // The key must come from a picture served since the start and not yet redeemed. A
               // wrong code leaves the key in place, so the member can try again with the same
               // picture.
               if (!key || !state->captchaKeys.count(*key) ||
                   r.param("captcha").value_or("") != kSampleCaptchaCode) {
                 return Response::text(200, "needcode");
               }
               // One picture is good for one correct answer; the next check needs a newly fetched
               // one. The answer's second line is what takeReply() expects back in "encodes": with
               // sid=t7 it is "code:", the prefix and "t7".
               state->captchaKeys.erase(*key);
               return Response::text(200, "ok\r\ncode:" + std::string(kSampleCaptchaAnswerPrefix) +
                                              r.param("sid").value_or("") + "\r\n");
             });
}

}  // namespace qimu::sample
