// The site account's member services against a fake site.
#include <gtest/gtest.h>

#include "kiv_user_support.h"
#include "platform/foundation/log.h"
#include "platform/net/http_request.h"
#include "site/model/kiv_union_bbs_topic.h"

namespace qimu::testing {
namespace {

// A small union page with one entry, id 301. It keeps the nesting and class names of the list,
// which the test that reads the page relies on.
constexpr char kUnionPage[] =
    "<html><body><div class='un-main'><div class='leftWrapper'><ul class='ml20'>"
    "<li class='fl'><input type='hidden' value='301'><a href='/union/301'><img src='/b.png'></a>"
    "<p><a href='/union/301'>驴友联盟</a></p><p class='lh20'>等级：5</p>"
    "<p class='lh20'>人数：12</p></li></ul></div></div></body></html>";

// The id comes first here but second in the call below, so take care not to swap the two strings.
std::shared_ptr<BBSTopic> unionRecord(const std::string& id, const std::string& name) {
  return BBSTopic::initWithValueIndex<kivUnionBBSTopic>(name, id);
}

// What a callback was told. calls separates "no answer yet" from "answered with failure", since
// succeeded is false in both cases.
struct Result {
  int calls = 0;
  int tag = 0;
  bool succeeded = false;
  std::optional<Error> error;
};

// The callback writes into the caller's Result, which therefore has to outlive the request.
kivBBSUser::ResultBlock recordInto(Result& result) {
  return [&result](const kivBBSUserPtr&, int tag, bool ok, const std::optional<Error>& e) {
    ++result.calls;
    result.tag = tag;
    result.succeeded = ok;
    result.error = e;
  };
}

// Runs the main loop until the first answer, or gives up at the limit and returns false. A Result
// that was already answered makes it return at once, so each request that is waited for needs a
// new one.
bool waitFor(const Result& result) {
  return RunLoop::main().runUntil([&] { return result.calls > 0; }, 10);
}

TEST_F(KivUserTest, CheckInStatusFollowsTheAnswer) {
  logIn();
  struct Case {
    const char* what;
    std::string body;
    int before, after;
  };
  // The JSON sits inside a callback call that has to be taken off before parsing, and the code may
  // be a number or text. An answer that is not JSON ends in the done state, while an empty one
  // leaves the state alone: 1 stays 1.
  const Case cases[] = {
      {"open", "pJmjko_1({\"errorCode\":1});", 0, kPunchStateOpen},
      {"open as text", "pJmjko_1({\"errorCode\":\"1\"});", 0, kPunchStateOpen},
      {"done", "pJmjko_1({\"errorCode\":-7});", 0, kPunchStateDone},
      {"not JSON", "<html>login</html>", 1, kPunchStateDone},
      {"empty answer", "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answer("GET passport.example.com/ajax/punchInfo", answerWith(c.body));
    user->setPunchState(c.before);
    user->getUserPunchableStatus(false);
    // This method takes no callback, so the request list shows its progress: one entry while the
    // request runs, none when it has finished.
    EXPECT_EQ(user->subTaskRequestList().count(), 1u);
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return user->subTaskRequestList().count() == 0; }, 10));
    EXPECT_EQ(user->punchState(), c.after);
  }
}

TEST_F(KivUserTest, CheckInSucceedsOnlyOnItsOwnAnswer) {
  logIn();
  // The status test reads code -7 as done. For the check-in itself the same code is a failure.
  answer("GET passport.example.com/ajax/punch", answerWith("cb({\"errorCode\":\"-7\"})"));
  user->setPunchState(kPunchStateDone);
  Result refused;
  user->setUserPunchCallBack(recordInto(refused));
  ASSERT_TRUE(waitFor(refused));
  EXPECT_FALSE(refused.succeeded);
  EXPECT_EQ(refused.tag, 100);
  // A failure is told to the callback alone.
  EXPECT_TRUE(strip.empty());

  answer("GET passport.example.com/ajax/punch", answerWith("cb({\"errorCode\":\"1\"})"));
  user->setPunchState(kPunchStateOpen);
  Result done;
  user->setUserPunchCallBack(recordInto(done));
  ASSERT_TRUE(waitFor(done));
  EXPECT_TRUE(done.succeeded);
  EXPECT_EQ(user->punchState(), kPunchStateDone);
  // On success the strip shows its message even though a callback was given.
  EXPECT_EQ(strip, std::vector<std::string>{"打卡成功"});
}

TEST_F(KivUserTest, JoiningAndLeavingUnions) {
  logIn();
  int saves = 0;
  user->setChangedBlock([&](const BBSUserPtr&) { ++saves; });
  // The fake site reads this variable at each request, so assigning to it later changes the answer
  // without registering a new one.
  std::string result = "success";
  answer("POST union.example.com/v/join",
         [&](const TransportRequest&) { return answerWith("{\"result\":\"" + result + "\"}"); });
  // The two requests have different marks of success: "success" for joining and "2" for leaving.
  answer("POST union.example.com/v/quit", answerWith("{\"result\":\"2\"}"));

  auto hikers = unionRecord("301", "驴友联盟");
  Result first;
  // The return value is false even for a join that is sent and succeeds. The callback, the strip
  // or the number of requests has to tell what happened.
  EXPECT_FALSE(user->JoinUnionOption(true, hikers, recordInto(first)));
  ASSERT_TRUE(waitFor(first));
  EXPECT_TRUE(first.succeeded);
  EXPECT_TRUE(user->isAddedUnionId(std::string("301")));
  // The record that was passed in is marked as well, not only the user's own list.
  EXPECT_TRUE(hikers->favor);
  EXPECT_EQ(saves, 1);
  TransportRequest sent = sentTo("/v/join").back();
  std::string body = stringFromData(sent.body);
  // unionName goes out empty although the record has a name. Only the first digits of the date are
  // compared.
  EXPECT_EQ(body.rfind("unionId=301&unionName=&date=13", 0), 0u) << body;
  EXPECT_EQ(headerValue(sent.headers, "Referer"), "http://union.example.com/union/301");
  EXPECT_EQ(headerValue(sent.headers, "Origin"), "http://bbs.example.com");

  // The same union again: the request goes, the list stays as it is.
  Result again;
  user->JoinUnionOption(true, unionRecord("301", "驴友联盟"), recordInto(again));
  ASSERT_TRUE(waitFor(again));
  EXPECT_EQ(user->userUnions().size(), 1u);
  EXPECT_EQ(saves, 1);

  // A refused join changes nothing; without a callback the strip tells.
  result = "fail";
  user->JoinUnionOption(true, unionRecord("302", "摄影联盟"), nullptr);
  // Without a callback the strip is the only sign that the request has finished.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !strip.empty(); }, 10));
  EXPECT_EQ(strip.back(), "加入联盟摄影联盟失败");
  EXPECT_FALSE(user->isAddedUnionId(std::string("302")));

  user->JoinUnionOption(false, unionRecord("301", "驴友联盟"), nullptr);
  // strip keeps its earlier message, so the second one is awaited by count.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return strip.size() == 2; }, 10));
  EXPECT_EQ(strip.back(), "推出联盟驴友联盟成功");
  EXPECT_TRUE(user->userUnions().empty());
  // One save for the join and one for the leave. The repeated join and the refused one add none.
  EXPECT_EQ(saves, 2);

  // Refused before sending: no id, no record, not logged in.
  size_t before = transport->requestCount();
  EXPECT_FALSE(user->JoinUnionOption(true, nullptr, recordInto(first)));
  EXPECT_FALSE(user->JoinUnionOption(true, std::make_shared<kivUnionBBSTopic>(), nullptr));
  user->logout();
  EXPECT_FALSE(user->JoinUnionOption(true, hikers, nullptr));
  EXPECT_EQ(transport->requestCount(), before);
}

TEST_F(KivUserTest, TheUnionListIsReplacedOnlyByThePage) {
  logIn();
  // This old entry is the marker: it must survive a failed request and disappear when a real page
  // arrives.
  user->addUnionTopic(unionRecord("999", "旧联盟"));
  answer("GET union.example.com/union/home", answerWith("busy", 503));
  Result failed;
  user->backgroundGetUnionList(false, recordInto(failed));
  ASSERT_TRUE(waitFor(failed));
  EXPECT_FALSE(failed.succeeded);
  EXPECT_TRUE(user->isAddedUnionId(std::string("999")));

  answer("GET union.example.com/union/home",
         answerWith(kUnionPage, 200, "text/html; charset=UTF-8"));
  Result page;
  user->backgroundGetUnionList(false, recordInto(page));
  ASSERT_TRUE(waitFor(page));
  EXPECT_TRUE(page.succeeded);
  ASSERT_EQ(user->userUnions().size(), 1u);
  EXPECT_EQ(user->userUnions()[0]->name, "驴友联盟");
  EXPECT_FALSE(user->isAddedUnionId(std::string("999")));
  // A missing id counts as not joined.
  EXPECT_FALSE(user->isAddedUnionId(std::nullopt));

  answer("GET union.example.com/union/home", answerWith("<html><body></body></html>"));
  Result none;
  user->backgroundGetUnionList(false, recordInto(none));
  ASSERT_TRUE(waitFor(none));
  // A page without unions removes the entry from the login data altogether instead of leaving the
  // old list there.
  EXPECT_FALSE(user->mLoginInfo()->contains("user_union"));
}

TEST_F(KivUserTest, FollowingAThread) {
  logIn();
  struct Case {
    const char* what;
    bool follow;
    FakeResponse response;
    bool succeeded;
  };
  // Following succeeds on "1", while for unfollowing "0" is a success. With status 500 even a "1"
  // fails.
  const Case cases[] = {
      {"follow answered 1", true, answerWith("1"), true},
      {"follow answered 0", true, answerWith("0"), false},
      {"unfollow answered 0", false, answerWith("0"), true},
      {"server error", true, answerWith("1", 500), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answer(std::string("GET bbs.example.com/ajax/subject/") +
               (c.follow ? "add-favorite" : "del-favorite"),
           c.response);
    Result result;
    // The space in the id is there to show the escaping: "88 9" has to arrive as 88%209. The
    // return value is false here too, although the request goes out.
    EXPECT_FALSE(user->FocusOption(c.follow, std::string("88 9"),
                                   std::string("http://bbs.example.com/t/889"), recordInto(result)));
    ASSERT_TRUE(waitFor(result));
    EXPECT_EQ(result.succeeded, c.succeeded);
  }
  TransportRequest sent = sentTo("/ajax/subject/del-favorite").back();
  EXPECT_EQ(sent.url.query(), "subjectId=88%209");
  EXPECT_EQ(headerValue(sent.headers, "Referer"), "http://bbs.example.com/t/889");
  // Without an id or a referer the callback is not called at all, so a caller must not wait for
  // one.
  Result never;
  EXPECT_FALSE(user->FocusOption(true, std::nullopt, std::string("r"), recordInto(never)));
  EXPECT_FALSE(user->FocusOption(true, std::string("1"), std::nullopt, recordInto(never)));
  RunLoop::main().runPending();
  EXPECT_EQ(never.calls, 0);
}

TEST_F(KivUserTest, VerificationCodeRequestsAndAnswers) {
  auto panel = KWAscView::loadPanel();
  ASSERT_TRUE(panel);
  panel->setRequestReferer(std::string("http://bbs.example.com/t/1"));
  // The token and the code below hold characters that have a meaning in a query: "&", "=", a space
  // and "#".
  user->setTmpSid(std::string("1&sid=2"));
  panel->mTextField().setText(std::string("a b#"));

  // The panel's event only builds the request. It is started later, by the startSynchronous calls
  // below.
  auto image = user->KWAscViewStartHttpRequestEvent(*panel, kKWAscViewEventGetCode);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->originalURL().host(), "captcha.example.com");
  EXPECT_EQ(image->originalURL().path(), "/captcha/getCaptcha.do");
  const std::string& imageQuery = image->originalURL().query();
  EXPECT_EQ(imageQuery.rfind("__t=", 0), 0u);
  EXPECT_EQ(imageQuery.substr(imageQuery.size() - 3), "656");
  EXPECT_EQ(image->timeOutSeconds(), 60);
  EXPECT_TRUE(image->useCookiePersistence());
  EXPECT_EQ(image->requestHeaders().get("Referer").stringValue(), "http://bbs.example.com/t/1");

  // The form token and the typed code cannot add parameters of their own.
  auto submit = user->KWAscViewStartHttpRequestEvent(*panel, kKWAscViewEventSubmit);
  ASSERT_TRUE(submit);
  EXPECT_EQ(submit->requestMethod(), "POST");
  const std::string& query = submit->originalURL().query();
  // "1&sid=2" becomes 1%26sid%3D2 and "a b#" becomes a%20b%23. Left raw, the "&" would begin a
  // second sid and the "#" would end the query early.
  EXPECT_EQ(query.rfind("sid=1%26sid%3D2&captcha=a%20b%23&needcap=need&t=", 0), 0u) << query;
  // An event other than the two used above gives no request, so the result has to be checked
  // before use.
  EXPECT_FALSE(user->KWAscViewStartHttpRequestEvent(*panel, 4));

  struct Case {
    const char* what;
    std::string body;
    bool accepted;
    OptString answer;
  };
  // The accepted answer gives the text after "code: " without the line end, so "abc code:
  // 1234\r\n" yields 1234. "needcode" is a refusal although it contains the word.
  const Case cases[] = {
      {"refused", "needcode", false, std::nullopt},
      {"accepted", "abc code: 1234\r\n", true, "1234"},
      {"something else", "<html>error</html>", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that a code found afterwards can only come from this answer.
    user->setCheckResultVCString(std::nullopt);
    answer("POST bbs.example.com/checkReplyForbid.do", answerWith(c.body));
    auto request = user->KWAscViewStartHttpRequestEvent(*panel, kKWAscViewEventSubmit);
    request->startSynchronous();
    EXPECT_EQ(user->KWAscViewHandleSubmitVerityCodeRequest(*panel, *request), c.accepted);
    EXPECT_EQ(user->checkResultVCString(), c.answer);
  }
  // An image answer without bytes is no image.
  answer("GET captcha.example.com/captcha/getCaptcha.do", answerWith(""));
  image->startSynchronous();
  EXPECT_FALSE(user->KWAscViewHandleGetVerityCodeRequest(*panel, *image));
  // No form token: no wait at all.
  bool cancelled = false;
  EXPECT_FALSE(user->CheckValideCode(&cancelled, std::nullopt, std::string("r"), std::nullopt));
  // The flag stays untouched, which keeps this false return apart from one where the wait was
  // cancelled.
  EXPECT_FALSE(cancelled);
}

TEST_F(KivUserTest, ALogoutCancelsTheRunningMemberRequests) {
  logIn();
  // Neither request gets an answer, so both are still running when the logout comes.
  answer("GET passport.example.com/ajax/punchInfo", FakeResponse::hang());
  answer("GET bbs.example.com/ajax/subject/add-favorite", FakeResponse::hang());
  user->getUserPunchableStatus(false);
  Result result;
  user->FocusOption(true, std::string("1"), std::string("r"), recordInto(result));
  // Both kinds of member request are kept in the same list, which is how one logout can reach them
  // all.
  EXPECT_EQ(user->subTaskRequestList().count(), 2u);
  user->logout();
  // The loop runs once more so that a late callback would show up in the checks below.
  RunLoop::main().runPending();
  EXPECT_EQ(user->subTaskRequestList().count(), 0u);
  EXPECT_EQ(transport->cancelCount(), 2u);
  // A cancelled request does not call back, so callers get no answer after a logout.
  EXPECT_EQ(result.calls, 0);
}

}  // namespace
}  // namespace qimu::testing
