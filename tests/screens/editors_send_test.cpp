// The post editor's send: every state code a sender can end with, the login and request steps
// run once, a resend after a verification code at most once, and the empty text.
#include <gtest/gtest.h>

#include "editors_test_support.h"
#include "engine/net/kw_mutable_url_request.h"

namespace qimu::editors_test {
namespace {

class EditorSendTest : public EditorTest {
 protected:
  // Types the text, taps send and lets the send run.
  void send(const std::string& text) {
    type(text);
    editor->sendAction(nullptr);
    settle(1);
  }
};

struct Outcome {
  const char* name;
  bool takesLogin;
  int loginState;
  int requestState;
  bool givesRequest;
  int resultState;
  std::optional<std::string> resultMessage;
  // What the user sees on the message strip; whether the editor is still open.
  std::optional<std::string> shown;
  bool staysOpen;
};

TEST_F(EditorSendTest, EachStateEndsAsTheSenderSays) {
  const std::vector<Outcome> cases = {
      {"taken", false, 1, 1, true, 0, std::string("回复成功"), std::string("回复成功"), false},
      {"refused with the site's text", false, 1, 1, true, -1, std::string("回复失败"),
       std::string("回复失败"), true},
      {"refused without a text", false, 1, 1, true, -1, std::nullopt, std::string("失败!"), true},
      {"no request and the state left at 1", false, 1, 1, false, 0, std::nullopt,
       std::string("不能回复"), true},
      {"input missing", false, 1, 3, false, 0, std::nullopt, std::string("不能回复"), true},
      {"shown like 3", false, 1, 5, false, 0, std::nullopt, std::string("不能回复"), true},
      {"network error", false, 1, 4, false, 0, std::nullopt, std::string("网络错误"), true},
      {"cancelled code: nothing shown", false, 1, 6, false, 0, std::nullopt, std::nullopt, true},
      {"the thread takes no reply", false, 1, 7, false, 0, std::nullopt,
       std::string("帖子不能回复"), true},
      {"login failed without a message", true, 2, 1, true, 0, std::nullopt,
       std::string("登录失败"), true},
      {"login step leaves 3", true, 3, 1, true, 0, std::nullopt, std::string("登录失败"), true},
  };
  for (const Outcome& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    sender = std::make_shared<ScriptedSender>();
    sender->takesLogin = c.takesLogin;
    sender->loginState = c.loginState;
    sender->requestState = c.requestState;
    sender->givesRequest = c.givesRequest;
    sender->resultState = c.resultState;
    sender->resultMessage = c.resultMessage;
    context->transport()->respond("POST", kSendAddress, FakeResponse::text("{}"));
    UIPasteboard::generalPasteboard().setString(std::string("before"));
    show("ReplyTextViewController");
    send("第一行\n第二行");
    EXPECT_EQ(shown(), c.staysOpen);
    if (c.shown) {
      EXPECT_EQ(strip, std::vector<std::string>{*c.shown});
    } else {
      EXPECT_TRUE(strip.empty());
    }
    // A send that did not go through leaves the text for the user to paste again.
    EXPECT_EQ(pasteboard(), c.staysOpen ? "第一行\r\n第二行" : "before");
    EXPECT_EQ(sender->finishCalls, c.staysOpen ? 0 : 1);
    // The login step stops the request step; the request step runs once.
    EXPECT_EQ(sender->requestCalls, c.takesLogin && c.loginState != 1 ? 0 : 1);
    EXPECT_FALSE(editor->mReplyRequest());
    EXPECT_FALSE(editor->mShowView());
  }
}

TEST_F(EditorSendTest, TheRequestCarriesTheTextWithCarriageReturnsAndTheDesktopAgent) {
  show();
  send("a\nb");
  ASSERT_EQ(sender->texts, std::vector<std::string>{"a\r\nb"});
  std::optional<TransportRequest> sent = context->transport()->lastRequestTo(kSendAddress);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->timeoutSeconds, 60);
  EXPECT_EQ(headerValue(sent->headers, "User-Agent"), KWMutableURLRequest::PCUserAgent());
}

TEST_F(EditorSendTest, AVerificationCodeSendsOnceMoreAtMost) {
  sender->requestState = kReplySendNeedsVerifyCode;
  sender->givesRequest = false;
  sender->verifyAgain = true;
  show();
  send("要验证码");
  // One resend for the code; the resend's own state 8 ends the send.
  EXPECT_EQ(sender->requestCalls, 2);
  EXPECT_EQ(sender->verifyCalls, 1);
  EXPECT_TRUE(strip.empty());
  EXPECT_TRUE(shown());

  sender->verifyAgain = false;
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
  EXPECT_EQ(responder->messages, std::vector<std::string>{"回复内容不能为空"});
  EXPECT_EQ(sender->requestCalls, 0);
  EXPECT_TRUE(shown());
}

TEST_F(EditorSendTest, WithoutASenderEverySendCannotReply) {
  sender.reset();
  show();
  send("没有人接收");
  EXPECT_EQ(strip, std::vector<std::string>{"不能回复"});
  EXPECT_EQ(pasteboard(), "没有人接收");
}

}  // namespace
}  // namespace qimu::editors_test
