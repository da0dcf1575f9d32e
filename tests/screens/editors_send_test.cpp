// The editors' one send: every outcome a sender can end with, as the reply editor, the
// new-topic composer and the report editor show it; the login and request steps run once, a
// resend after a verification code at most once, and the empty text.
#include <gtest/gtest.h>

#include "editors_test_support.h"
#include "engine/app/settings.h"
#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/user_defaults.h"

namespace qimu::editors_test {
namespace {

class EditorSendTest : public EditorTest {
 protected:
  // Types the text, taps send and lets the send run.
  void send(const std::string& text) {
    // The assertion inside type() returns only from type(), so a missing text row is reported as a
    // failure while the send still goes on.
    type(text);
    editor->sendAction(nullptr);
    settle(1);
  }
};

// The three editors that send, each with its own sender protocol and its own texts.
enum EditorKind { kReply, kComposer, kReport };

// One scripted send and what must come of it. The rows fill the fields by position, so reordering
// the fields silently changes the meaning of rows whose types still fit.
struct OutcomeCase {
  const char* name;
  // The login step (none: the sender takes no part in it).
  std::optional<SendStep> login;
  // Separate from givesRequest, because a step may say GoOn and still hand back no request; that
  // pair ends as "cannot reply" and not as a success.
  SendOutcome requestOutcome;
  bool givesRequest;
  // The site's answer to the request.
  FakeResponse site;
  SendOutcome resultOutcome;
  std::optional<std::string> resultMessage;
  // What each editor shows (reply on the message strip, the composer and the report in an
  // alert; none: nothing), and whether the post counted.
  std::optional<std::string> shown[3];
  // True only if the site took the post. It decides whether the editor closes, the sender is told
  // to finish and the draft is removed.
  bool done;
};

TEST_F(EditorSendTest, EachOutcomeEndsTheSameWayInEveryEditorWithItsOwnTexts) {
  using O = SendOutcome;
  const FakeResponse ok = FakeResponse::text("{}");
  const std::string cannotReply = "不能回复", cannotPost = "不能发帖", reportFailed = "举报失败";
  const std::string failed = "失败!", reportFailedHard = "举报失败!";
  // Each row follows login, request, site answer and result in that order, and the first step that
  // fails decides the text. In the last two rows the result step says Done with "成功了", yet the
  // failed connection or the status 500 wins and "网络错误" is shown. Only the reply editor has its
  // own words for CannotReply; for an unanswered code the reply editor and the composer stay
  // silent while the report editor says it failed.
  const std::vector<OutcomeCase> cases = {
      {"taken", std::nullopt, O::GoOn, true, ok, O::Done, std::string("成功了"),
       {"成功了", "成功了", "成功了"}, true},
      {"refused with the site's text", std::nullopt, O::GoOn, true, ok, O::Refused,
       std::string("已经说过了"), {"已经说过了", "已经说过了", "已经说过了"}, false},
      {"refused without a text", std::nullopt, O::GoOn, true, ok, O::Refused, std::nullopt,
       {failed, failed, reportFailedHard}, false},
      {"no request and nothing said", std::nullopt, O::GoOn, false, ok, O::Done, std::nullopt,
       {cannotReply, cannotPost, reportFailed}, false},
      {"done without a request: nothing reached the site", std::nullopt, O::Done, false, ok,
       O::Done, std::nullopt, {cannotReply, cannotPost, reportFailed}, false},
      {"input missing", std::nullopt, O::InputMissing, false, ok, O::Done, std::nullopt,
       {cannotReply, cannotPost, reportFailed}, false},
      {"network error from the request step", std::nullopt, O::NetworkError, false, ok, O::Done,
       std::nullopt, {"网络错误", "网络错误", "网络错误"}, false},
      {"cancelled: nothing shown", std::nullopt, O::Cancelled, false, ok, O::Done, std::nullopt,
       {std::nullopt, std::nullopt, std::nullopt}, false},
      {"the thread takes no reply", std::nullopt, O::CannotReply, false, ok, O::Done,
       std::nullopt, {"帖子不能回复", failed, reportFailedHard}, false},
      {"a code wanted and no second send", std::nullopt, O::NeedsVerifyCode, false, ok, O::Done,
       std::nullopt, {std::nullopt, std::nullopt, reportFailedHard}, false},
      {"login failed without a message", SendStep{O::LoginFailed}, O::GoOn, true, ok, O::Done,
       std::nullopt, {"登录失败", "登录失败", "登录失败"}, false},
      {"login step leaves input missing", SendStep{O::InputMissing}, O::GoOn, true, ok, O::Done,
       std::nullopt, {"登录失败", "登录失败", "登录失败"}, false},
      {"a login step cannot end the send", SendStep{O::Done}, O::GoOn, true, ok, O::Done,
       std::nullopt, {"登录失败", "登录失败", "登录失败"}, false},
      {"login failed with its own text", SendStep{O::LoginFailed, std::string("帐号密码不能为空")},
       O::GoOn, true, ok, O::Done, std::nullopt,
       {"帐号密码不能为空", "帐号密码不能为空", "帐号密码不能为空"}, false},
      {"logged in", SendStep{O::GoOn}, O::GoOn, true, ok, O::Done, std::string("成功了"),
       {"成功了", "成功了", "成功了"}, true},
      {"a network failure the result step calls done", std::nullopt, O::GoOn, true,
       FakeResponse::failure(Error("NSURLErrorDomain", -1004, {})), O::Done, std::string("成功了"),
       {"网络错误", "网络错误", "网络错误"}, false},
      {"a server error the result step calls done", std::nullopt, O::GoOn, true,
       FakeResponse::text("busy", 500), O::Done, std::string("成功了"),
       {"网络错误", "网络错误", "网络错误"}, false},
  };
  const char* kEditorNames[] = {"reply editor", "composer", "report editor"};
  // These names also go into the draft key, so they must be the class names the editors use for
  // their cache keys.
  const char* kEditorClasses[] = {"ReplyTextViewController", "BBSNewThreadViewController",
                                  "ReportThreadViewController"};
  for (const OutcomeCase& c : cases) {
    for (const EditorKind kind : {kReply, kComposer, kReport}) {
      SCOPED_TRACE(std::string(c.name) + ", " + kEditorNames[kind]);
      // Every pair of row and editor starts with no screens and with empty message lists. Stored
      // defaults outlive this, which is why the draft is written afresh below.
      restart();
      // A new sender starts its call counters at zero. It has to exist before the editor is shown,
      // because the editor is given its delegate at that point.
      sender = std::make_shared<ScriptedSender>();
      sender->login = c.login;
      sender->requestOutcome = c.requestOutcome;
      sender->givesRequest = c.givesRequest;
      sender->resultOutcome = c.resultOutcome;
      sender->resultMessage = c.resultMessage;
      context->transport()->respond("POST", kSendAddress, c.site);
      // A marker that must survive a successful send, since only a failed one may overwrite the
      // pasteboard.
      UIPasteboard::generalPasteboard().setString(std::string("before"));
      const std::string draftKey =
          std::string("_global_") + kEditorClasses[kind] + "_initContent_post_cache_";
      // Stored before the editor exists, so that a draft is there to be removed or kept.
      UserDefaults::standard().setObject(Value(std::string("草稿")), draftKey);
      std::vector<std::string> asked;
      switch (kind) {
        case kReply:
          show("ReplyTextViewController");
          break;
        case kComposer:
          // The area list and the title are in place before the send, so that the outcome depends
          // on the scripted sender and not on an unfilled form.
          Settings::defaultSetting()->setBbsArray(BBSAreaList{
              BBSArea::initWithValue(std::string("生活"), std::string("1"))});
          pushComposer();
          composer->postTitleTextCellFromTableView()->mTextFiled()->setText(std::string("标题"));
          break;
        case kReport:
          showReport();
          // The report editor asks for confirmation before sending. The tap is scripted ahead, and
          // the question's text goes first into the expected messages.
          responder->tapTitled("继续");
          asked.push_back("请确保举报信息属实，确认提交？");
          break;
      }
      ASSERT_TRUE(editor);
      // Stops here if the editor uses another key; the draft checks below would otherwise look at
      // an entry the editor never touches.
      ASSERT_EQ(editor->cacheKeyFor("initContent"), draftKey);
      // The sends are counted as a difference, so requests made while the editor was being shown
      // do not matter.
      const size_t requestsBefore = context->transport()->requestCount();
      send("第一行\n第二行");

      const std::optional<std::string>& expected = c.shown[kind];
      if (kind == kReply) {
        EXPECT_EQ(strip, expected ? std::vector<std::string>{*expected} : std::vector<std::string>{});
        EXPECT_EQ(responder->messages, asked);
      } else {
        // The outcome follows the confirmation, so a report that was taken expects the question
        // and then "成功了", in that order. The composer expects the outcome alone.
        if (expected) asked.push_back(*expected);
        EXPECT_EQ(responder->messages, asked);
        EXPECT_TRUE(strip.empty()) << "said in alerts";
      }
      EXPECT_EQ(shown(), !c.done) << "the editor stays unless the post counted";
      EXPECT_EQ(sender->finishCalls, c.done ? 1 : 0);
      // A send that did not go through keeps the draft and leaves the text for pasting.
      EXPECT_EQ(pasteboard(), c.done ? "before" : "第一行\r\n第二行");
      EXPECT_EQ(UserDefaults::standard().stringForKey(draftKey),
                c.done ? std::nullopt : std::optional<std::string>("草稿"));
      // The login step stops the request step; the request step runs once, and its request
      // reaches the site.
      const bool loginLetItGo = !c.login || c.login->outcome == SendOutcome::GoOn;
      EXPECT_EQ(sender->requestCalls, loginLetItGo ? 1 : 0);
      // The request step can run without anything reaching the site: a row that wants a code has
      // one request call and zero requests sent.
      EXPECT_EQ(context->transport()->requestCount() - requestsBefore,
                loginLetItGo && c.givesRequest ? 1u : 0u);
      // Checked for failures too, as a request or overlay left behind on an early exit would
      // outlive the send.
      EXPECT_FALSE(editor->mReplyRequest());
      EXPECT_FALSE(editor->mShowView()) << "the overlay is gone";
    }
  }
}

TEST_F(EditorSendTest, TheRequestCarriesTheTextWithCarriageReturnsAndTheDesktopAgent) {
  show();
  send("a\nb");
  // The sender already gets the converted text, so senders need not turn line feeds into "\r\n"
  // themselves.
  ASSERT_EQ(sender->texts, std::vector<std::string>{"a\r\nb"});
  std::optional<TransportRequest> sent = context->transport()->lastRequestTo(kSendAddress);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->timeoutSeconds, 60);
  // The scripted sender sets only the method and the content of its request, so the agent and the
  // time limit above are not its doing.
  EXPECT_EQ(headerValue(sent->headers, "User-Agent"), KWMutableURLRequest::PCUserAgent());
}

TEST_F(EditorSendTest, AVerificationCodeSendsOnceMoreAtMost) {
  // The request step asks for a code every time, so without a limit the send would go round
  // forever: request, code, request, code.
  sender->requestOutcome = SendOutcome::NeedsVerifyCode;
  sender->givesRequest = false;
  sender->verifyAgain = true;
  show();
  send("要验证码");
  // One resend for the code; the resend's own NeedsVerifyCode ends the send.
  EXPECT_EQ(sender->requestCalls, 2);
  EXPECT_EQ(sender->verifyCalls, 1);
  EXPECT_TRUE(strip.empty());
  EXPECT_TRUE(shown());

  sender->verifyAgain = false;
  // The counters restart for a second send from the same editor, whose text is still in place.
  // With the code answered false there is no resend, so one request is enough. The code being
  // asked for again shows that the limit belongs to one send and not to the editor.
  sender->requestCalls = sender->verifyCalls = 0;
  editor->sendAction(nullptr);
  settle(1);
  EXPECT_EQ(sender->requestCalls, 1);
  EXPECT_EQ(sender->verifyCalls, 1);
  EXPECT_TRUE(strip.empty());
}

TEST_F(EditorSendTest, AnEmptyTextIsNotSent) {
  show();
  send("");
  // The reply editor reports send outcomes on the strip, but this refusal comes as an alert,
  // before the sender is asked for anything.
  EXPECT_EQ(responder->messages, std::vector<std::string>{"回复内容不能为空"});
  EXPECT_EQ(sender->requestCalls, 0);
  EXPECT_TRUE(shown());
}

TEST_F(EditorSendTest, WithoutASenderEverySendCannotReply) {
  // Must come before show(), which hands the sender to the editor as its delegate.
  sender.reset();
  show();
  send("没有人接收");
  // A missing sender ends like one that gives no request: the same text on the strip, and the
  // user's words left on the pasteboard.
  EXPECT_EQ(strip, std::vector<std::string>{"不能回复"});
  EXPECT_EQ(pasteboard(), "没有人接收");
}

}  // namespace
}  // namespace qimu::editors_test
