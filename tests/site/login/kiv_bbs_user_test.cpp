// The site's login protocol: password login, member record, member id cookie, connect login.
#include <gtest/gtest.h>

#include "engine/net/kw_mutable_url_request.h"
#include "kiv_user_support.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/net/http_request.h"
#include "engine/login/login_test_support.h"

namespace qimu::testing {
namespace {

// The fixture answers by method, host and path and records each request, so one login can be
// checked from both ends: first what the account keeps from the answers, then what the transport
// was sent.
TEST_F(KivUserTest, PasswordLoginStoresTheMemberAndItsCookies) {
  // The check-in and union answers must be in place before logIn(), which registers the passport
  // answer itself and then drains the main loop, where the follow-up requests are completed. The
  // errorCode of 1 here is what the open punch state below rests on.
  answer("GET passport.example.com/ajax/punchInfo", answerWith("cb({\"errorCode\":1})"));
  answer("GET union.example.com/union/home", answerWith("<html><body></body></html>"));
  logIn();
  EXPECT_EQ(user->getUserInfoObjectForKey("uid").stringValue(), "10086");
  EXPECT_EQ(user->getUserInfoObjectForKey("name").stringValue(), "alice");
  // Two is the number of Set-Cookie headers on the login page: _xs and _mu. The id on the next
  // line is the part of "10086|alice" before the bar.
  EXPECT_EQ(user->cookies()->count(), 2u);
  EXPECT_EQ(user->getUserIDFromCookie(*user->cookies()), "10086");
  EXPECT_EQ(user->punchState(), kPunchStateOpen);

  // sentTo() matches on the path alone, whatever the host or method, so a size of one also shows
  // that the login was posted once and that nothing else went to a root path.
  std::vector<TransportRequest> posts = sentTo("/");
  ASSERT_EQ(posts.size(), 1u);
  const TransportRequest& login = posts[0];
  EXPECT_EQ(login.url.absoluteString(), "http://passport.example.com/");
  // The whole body is compared, so the order of the form fields counts as well as their values.
  EXPECT_EQ(stringFromData(login.body), "loginName=alice&loginPasswd=secret&auto_login=on");
  EXPECT_EQ(headerValue(login.headers, "Referer"), "http://passport.example.com");
  EXPECT_EQ(headerValue(login.headers, "Origin"), "http://passport.example.com");
  EXPECT_EQ(headerValue(login.headers, "X-Requested-With"), "XMLHttpRequest");
  EXPECT_EQ(headerValue(login.headers, "Accept-Encoding"), "sdch");
  EXPECT_EQ(headerValue(login.headers, "User-Agent"), KWMutableURLRequest::PCUserAgent());
  EXPECT_FALSE(login.acceptCompressed);

  // The check-in status and the union list follow with the session's cookies.
  std::vector<TransportRequest> punch = sentTo("/ajax/punchInfo");
  ASSERT_EQ(punch.size(), 1u);
  EXPECT_EQ(headerValue(punch[0].headers, "Cookie"), "_xs=s1; _mu=10086|alice");
  EXPECT_EQ(headerValue(punch[0].headers, "Referer"), "http://bbs.example.com/");
  EXPECT_EQ(sentTo("/union/home").size(), 1u);
  // logIn() has already run the pending work, so a request still listed here would be one that
  // never left the list on completion.
  EXPECT_EQ(user->subTaskRequestList().count(), 0u);
}

TEST_F(KivUserTest, ALoginAnswerWithoutCookiesTakesTheStoredOnes) {
  // The login answer below carries no Set-Cookie header, so the shared storage is the one place
  // this value can come from.
  HttpCookieStorage::sharedStorage().setCookie(makeCookie("_xs", "stored", "bbs.example.com"));
  answer("POST passport.example.com/", answerWith(memberPage("7", "bob")));
  ASSERT_TRUE(user->startLoginUser("bob", "secret", nullptr, nullptr, true));
  RunLoop::main().runPending();
  ASSERT_TRUE(user->logined());
  ASSERT_TRUE(user->cookies()->cookieForName(std::string("_xs")));
  EXPECT_EQ(user->cookies()->cookieForName(std::string("_xs"))->value(), "stored");
}

TEST_F(KivUserTest, RefusedAndFailedLoginsReportTheirOwnReason) {
  // One account goes through the rows in order, with the site's refusal first, so that a message
  // kept from that attempt would show up in the later rows.
  struct Case {
    const char* what;
    FakeResponse response;
    OptString message;
    long code;  // 0: no error object
  };
  FakeResponse refused = answerWith(
      "<html><body><div class=\"form-area\"><div class=\"error-msg\"><span class=\"tip\">"
      "<span>wrong password</span></span></div></div></body></html>");
  FakeResponse lost = FakeResponse::failure(Error("NSURLErrorDomain", -1004));
  const Case cases[] = {
      {"refused by the site", refused, "wrong password", 0},
      {"server error", answerWith("oops", 500), "登录请求失败：HTTP 500", kBBSUserErrorHTTPStatus},
      {"transfer failure", lost, std::nullopt, kBBSUserErrorTransfer},
  };
  int attempt = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answer("POST passport.example.com/", c.response);
    OptString message;
    std::optional<Error> error;
    bool called = false;
    // The completion writes to locals of this loop pass by reference, so it has to run before the
    // pass ends; the runPending() call below sees to that.
    ASSERT_TRUE(user->startLoginUser("alice", "pass" + std::to_string(++attempt), nullptr,
                                     [&](const BBSUserPtr&, const OptString& m,
                                         const std::optional<Error>& e) {
                                       called = true;
                                       message = m;
                                       error = e;
                                     },
                                     true));
    RunLoop::main().runPending();
    ASSERT_TRUE(called);
    EXPECT_FALSE(user->logined());
    EXPECT_EQ(user->cookies()->count(), 0u);
    // The transfer failure has no expected text in the table. Its message is checked further down,
    // by differing from the refusal and by matching the error's "emsg" entry.
    if (c.message) {
      EXPECT_EQ(message, c.message);
    }
    // Never the site's earlier "wrong password".
    if (c.code != 0) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain, "BBSUserError");
      EXPECT_EQ(error->code, c.code);
      EXPECT_NE(message, "wrong password");
      EXPECT_EQ(error->userInfo.get("emsg").stringValue(), message.value_or(""));
    } else {
      EXPECT_FALSE(error);
    }
  }
}

// A session ends on an answer that speaks against it, such as an error code or a page that is not
// JSON. An empty body or a network failure settles nothing, so the member stays logged in.
TEST_F(KivUserTest, TheMemberRecordDecidesTheSession) {
  struct Case {
    const char* what;
    FakeResponse answer;
    bool valid;
  };
  const Case cases[] = {
      {"member record", answerWith("pJmjko_1({\"mp\":{\"uid\":\"1\"}});"), true},
      {"logged-out record", answerWith("pJmjko_1({\"errorCode\":-1});"), false},
      {"no body", answerWith(""), true},
      {"not JSON", answerWith("<html>login</html>"), false},
      {"network failure", FakeResponse::failure(Error("NSURLErrorDomain", -1001)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answer("GET passport.example.com/ajax/mmInfo", c.answer);
    EXPECT_EQ(user->getUserRecordInformation(), c.valid);
  }
  TransportRequest sent = sentTo("/ajax/mmInfo").back();
  EXPECT_NE(sent.url.query().find("data=%7B%22header%22:%7B%7D%7D"), std::string::npos)
      << sent.url.query();
  // rfind() with position 0 is a prefix test: the callback has to be the first query parameter,
  // while whatever follows the dot is left open.
  EXPECT_EQ(sent.url.query().rfind("callback=pJmjko829797413045377697412_0.", 0), 0u);
  // Without a session jar the check fails at once.
  EXPECT_FALSE(user->backgroundLoginCheckHandle());
}

TEST_F(KivUserTest, MemberIdFromTheCookieOrTheMemberData) {
  struct Case {
    const char* what;
    std::vector<HttpCookie> cookies;
    OptString id;
  };
  // In the first row "12345|abc" gives 12345 although another cookie precedes it and a uid is
  // stored. "x12|abc" contains digits but does not start with one, so the stored 99 is used, as it
  // is when _mu is absent.
  const Case cases[] = {
      {"digits before a bar", {makeCookie("a", "1"), makeCookie("_mu", "12345|abc")}, "12345"},
      {"no leading digits", {makeCookie("_mu", "x12|abc")}, "99"},
      {"no member cookie", {makeCookie("_xs", "1")}, "99"},
  };
  user->setUserInfoKey("uid", Value("99"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BBSCookies jar;
    jar.addSessionCookies(c.cookies);
    EXPECT_EQ(user->getUserIDFromCookie(jar), c.id);
  }

  // An archive without "userid" takes it from the cookie.
  auto stored = kivBBSUser::create("alice", "secret");
  // This account never logs in, so the cookie is its one source for an id; the archive round trip
  // must then turn "555|alice" into 555.
  stored->cookies()->addSessionCookie(makeCookie("_mu", "555|alice"));
  auto restored = unarchiveObjectWithData(*archivedDataWithRootObject(Value(ObjectPtr(stored))))
                      ->objectAs<kivBBSUser>();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->userid(), "555");
}

TEST_F(KivUserTest, ConnectLoginReadsThePartnersCookies) {
  struct Case {
    const char* what;
    std::vector<std::string> setCookies;
    std::string body;
    bool succeeds;
    OptString message, name, id;
  };
  const std::string tail = "; Domain=.partner.example.com; Path=/";
  // The first row puts the auth code ahead of the user id, yet u9 must win, so the choice cannot
  // depend on cookie order. With no user id the auth code "ac" serves as the id. A user id without
  // the authentication cookies fails with a general message, and with no cookies the page's own
  // text is reported.
  const Case cases[] = {
      {"full set, auth code first",
       {"_xauthSG=x1" + tail, "__P_UserName=qq" + tail, "__P_AuthCode=ac" + tail,
        "__P_UserId=u9" + tail},
       "", true, std::nullopt, "qq", "u9"},
      {"auth code only", {"_xauthSG=x1" + tail, "__P_AuthCode=ac" + tail}, "", true, std::nullopt,
       std::nullopt, "ac"},
      {"no authentication", {"__P_UserId=u9" + tail}, "", false, "获取用户相关信息失败",
       std::nullopt, std::nullopt},
      {"no cookies", {}, "<p>获取用户信息失败</p>", false, "获取用户信息失败", std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new account for each row keeps cookies and member data from an earlier success out of the
    // next result.
    auto account = kivBBSUser::create();
    FakeResponse response = answerWith(c.body, 200, "text/html; charset=UTF-8");
    for (const std::string& value : c.setCookies) response.headers.emplace_back("Set-Cookie", value);
    answer("GET login.partner.example.com/connect/callback", response);
    auto request = HttpRequest::requestWithURL(
        *URL::parse("http://login.partner.example.com/connect/callback"));
    // OtherLogin() reads the cookies and body of a finished request, so the request is run to its
    // end first.
    request->startSynchronous();
    OptString message;
    // Cleared for each row because the last check wants exactly one status message, posted by this
    // login.
    strip.clear();
    EXPECT_EQ(account->OtherLogin(1, request, &message), c.succeeds);
    EXPECT_EQ(message, c.message);
    RunLoop::main().runPending();
    EXPECT_EQ(account->logined(), c.succeeds);
    if (!c.succeeds) continue;
    EXPECT_EQ(account->userType(), 1);
    EXPECT_EQ(account->getUserInfoObjectForKey("_xauthSG").stringValue(), "x1");
    EXPECT_EQ(account->getUserInfoObjectForKey("userid").stringValue(), c.id.value_or(""));
    EXPECT_EQ(account->name(), c.name);
    // A connect login has no typed password; the member's id is stored in its place, so both are
    // compared with the same column.
    EXPECT_EQ(account->password(), c.id);
    EXPECT_EQ(strip, std::vector<std::string>{"登录成功"});
  }
  EXPECT_FALSE(kivBBSUser::create()->OtherLogin(1, nullptr, nullptr));
}

TEST_F(KivUserTest, FixedAddresses) {
  EXPECT_EQ(user->EULA(), "http://help.example.com/contract.jsp");
  EXPECT_EQ(user->userRegLinker(), "http://passport.example.com/register");
  EXPECT_EQ(user->QQRedirectURI(),
            "http://passport.example.com/connect/callback?connectType=tencent&connectSource=inner"
            "&url=http://bbs2.example.com/");
  EXPECT_EQ(user->SinaWeiboRedirectURI(),
            "http://passport.example.com/connect/callback?connectType=weibo&connectSource=inner"
            "&url=http://bbs2.example.com/");
  // The ids are pinned by length alone, and reading the size requires that a value is present. The
  // last platform has no id at all.
  EXPECT_EQ(user->QQAppId()->size(), 6u);
  EXPECT_EQ(user->SinaWeiboAppId()->size(), 10u);
  EXPECT_FALSE(user->QQWeiboAppId());
}

}  // namespace
}  // namespace qimu::testing
