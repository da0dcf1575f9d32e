#pragma once
// What the editor tests share: an editor made by class name with its interface file and shown
// modally in a key window on a manual clock, a scripted sender, and the message strip's texts.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/base_modal_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "platform/net/http_request.h"
#include "support/test_context.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"
#include "reader/reply_text_thread_protocal.h"
#include "screens/editors/reply_text_cell.h"
#include "screens/editors/reply_text_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu::editors_test {

inline constexpr char kSendAddress[] = "http://bbs.example.com/ajax/reply/full";

// A sender whose every step follows the test's script.
class ScriptedSender : public ReplyTextThreadProtocal {
 public:
  // The login step (only when `takesLogin`).
  bool takesLogin = false;
  int loginState = kReplySendGoOn;
  std::optional<std::string> loginMessage;
  // The request step: the state it leaves and whether it gives a request.
  int requestState = kReplySendGoOn;
  bool givesRequest = true;
  // The result step.
  int resultState = kReplySendDone;
  std::optional<std::string> resultMessage = std::string("回复成功");
  // The answer to getVerifyCode.
  bool verifyAgain = false;

  int loginCalls = 0, requestCalls = 0, resultCalls = 0, verifyCalls = 0, cancelCalls = 0,
      finishCalls = 0;
  std::vector<std::string> texts;

  std::optional<std::string> ReplyPost(Object&, int* state) override {
    ++loginCalls;
    *state = loginState;
    return loginMessage;
  }
  bool respondsToReplyPostWithHandleLogin() const override { return takesLogin; }
  using ReplyTextThreadProtocal::ReplyPost;
  std::shared_ptr<HttpRequest> ReplyPost(Object&, const std::optional<std::string>& message,
                                         std::optional<std::string>*, int* state) override {
    ++requestCalls;
    texts.push_back(message.value_or(""));
    *state = requestState;
    if (!givesRequest) return nullptr;
    auto request = HttpRequest::requestWithURL(*URL::parse(kSendAddress));
    request->setRequestMethod("POST");
    request->addPostValue("content", message.value_or(""));
    return request;
  }
  std::optional<std::string> ReplyPost(Object&, HttpRequest* request, int* result) override {
    ++resultCalls;
    EXPECT_TRUE(request);
    *result = resultState;
    return resultMessage;
  }
  void ReplyPostCancel(Object&) override { ++cancelCalls; }
  void ReplyPostFinish(Object&) override { ++finishCalls; }
  bool getVerifyCode(Object&) override {
    ++verifyCalls;
    return verifyAgain;
  }
};

// The presenter of the editor: it dismisses the editor when asked.
class Presenter : public UIViewController, public BaseModalViewControllerDelegate {
 public:
  std::string className() const override { return "EditorPresenter"; }
  void DidDissModalViewController(UIViewController&) override {
    ++dismissals;
    dismissViewControllerAnimated(false);
  }
  int dismissals = 0;
};

// An alert responder that keeps each alert's message and answers by a script.
class RecordingResponder : public ScriptedAlertResponder {
 public:
  RecordingResponder() : ScriptedAlertResponder(0) {}
  std::optional<AlertAnswer> respond(const UIAlertView& alert) override {
    messages.push_back(alert.message().value_or(""));
    return ScriptedAlertResponder::respond(alert);
  }
  std::vector<std::string> messages;
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install();
    context->transport()->respond("POST", kSendAddress, FakeResponse::text("{\"success\":\"1\"}"));
  }
  void TearDown() override {
    dropScreens();
    settleMainLoop(*context->clock(), 1);
  }
  // Lets go of every screen the test made.
  virtual void dropScreens() {
    editor.reset();
    presenter.reset();
    window.reset();
  }
  // What a new context (or a restart) needs: the strip's observer and the alert responder.
  void install() {
    strip.clear();
    NotificationCenter::defaultCenter().addObserver(
        APP_STATUES_BAR_MESSAGENOTIFICATION, nullptr,
        [this](const Notification& n) { strip.push_back(n.object.stringValue()); });
    responder = std::make_shared<RecordingResponder>();
    UIAlertView::setResponder(responder);
  }
  void restart() {
    dropScreens();
    settleMainLoop(*context->clock(), 1);
    context->restart();
    install();
  }

  // The editor of the class, shown modally with the presenter as its dismiss delegate.
  std::shared_ptr<ReplyTextViewController> show(
      const std::string& className = "ReplyTextViewController",
      std::optional<std::string> initContent = std::nullopt) {
    editor = std::dynamic_pointer_cast<ReplyTextViewController>(
        viewControllerNamed(className, ReplyTextViewController::kInterfaceFile));
    EXPECT_TRUE(editor);
    if (!editor) return nullptr;
    editor->setDelegate(sender);
    editor->setInitContent(std::move(initContent));
    presenter = std::make_shared<Presenter>();
    editor->setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate>(presenter));
    window = std::make_shared<UIWindow>();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    presenter->presentViewController(editor, false);
    settle();
    return editor;
  }
  void settle(double seconds = 0.5) { settleMainLoop(*context->clock(), seconds); }
  std::shared_ptr<UITextView> textView() {
    auto cell = editor->replayTextCellFromTableView();
    return cell ? cell->mTextView() : nullptr;
  }
  void type(const std::string& text) {
    ASSERT_TRUE(textView());
    textView()->setText(text);
  }
  bool shown() const { return editor && presenter->presentedViewController() == editor; }
  std::optional<std::string> pasteboard() const {
    return UIPasteboard::generalPasteboard().string();
  }

  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<ScriptedSender> sender = std::make_shared<ScriptedSender>();
  std::shared_ptr<ReplyTextViewController> editor;
  std::shared_ptr<Presenter> presenter;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<RecordingResponder> responder;
  std::vector<std::string> strip;
};

}  // namespace qimu::editors_test
