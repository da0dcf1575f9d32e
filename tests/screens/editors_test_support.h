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
#include "platform/ui/ui_navigation_controller.h"
#include "screens/editors/bbs_new_thread_view_controller.h"
#include "screens/editors/reply_text_cell.h"
#include "screens/editors/reply_text_view_controller.h"
#include "screens/editors/report_thread_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu::editors_test {

inline constexpr char kSendAddress[] = "http://bbs.example.com/ajax/reply/full";

// A sender whose every step follows the test's script: the reply's, the new topic's and the
// report's sender alike, so that one script runs through each editor.
class ScriptedSender : public ReplyTextThreadProtocal,
                       public PostNewThreadProtocal,
                       public ReportThreadProtocol {
 public:
  // The login step (none: the sender takes no part in it).
  std::optional<SendStep> login;
  // The request step: its outcome, its message and whether it gives a request.
  SendOutcome requestOutcome = SendOutcome::GoOn;
  std::optional<std::string> requestMessage;
  bool givesRequest = true;
  // The result step.
  SendOutcome resultOutcome = SendOutcome::Done;
  std::optional<std::string> resultMessage = std::string("回复成功");
  // The answer to getVerifyCode.
  bool verifyAgain = false;

  int loginCalls = 0, requestCalls = 0, resultCalls = 0, verifyCalls = 0, cancelCalls = 0,
      finishCalls = 0;
  std::vector<std::string> texts;
  // The composer's title at each request step.
  std::vector<std::string> titles;

  std::optional<SendStep> loginStep() {
    if (login) ++loginCalls;
    return login;
  }
  SendStep requestStep(Object& editor, const std::string& text) {
    ++requestCalls;
    texts.push_back(text);
    if (auto* composer = dynamic_cast<NewThreadViewController*>(&editor)) {
      titles.push_back(composer->postTitle().value_or(""));
    }
    SendStep step{requestOutcome, requestMessage, nullptr};
    if (givesRequest) {
      step.request = HttpRequest::requestWithURL(*URL::parse(kSendAddress));
      step.request->setRequestMethod("POST");
      step.request->addPostValue("content", text);
    }
    return step;
  }
  SendStep resultStep() {
    ++resultCalls;
    return SendStep{resultOutcome, resultMessage, nullptr};
  }

  std::optional<SendStep> ReplyPostWithHandleLogin(Object&) override { return loginStep(); }
  SendStep ReplyPostRequestMessage(Object& editor, const std::string& text) override {
    return requestStep(editor, text);
  }
  SendStep ReplyPostHandleResult(Object&, HttpRequest&) override { return resultStep(); }
  void ReplyPostCancel(Object&) override { ++cancelCalls; }
  void ReplyPostFinish(Object&) override { ++finishCalls; }
  bool getVerifyCode(Object&) override {
    ++verifyCalls;
    return verifyAgain;
  }

  std::optional<SendStep> PostNewThreadWithHandleLogin(Object&) override { return loginStep(); }
  SendStep PostNewThreadRequestMessage(Object& editor, const std::string& text) override {
    return requestStep(editor, text);
  }
  SendStep PostNewThreadHandleResult(Object&, HttpRequest&) override { return resultStep(); }
  void PostNewThreadCancel(Object&) override { ++cancelCalls; }
  void PostNewThreadFinish(Object&) override { ++finishCalls; }

  std::optional<SendStep> ReportPostWithHandleLogin(Object&) override { return loginStep(); }
  SendStep ReportPostRequestMessage(Object& editor, const std::string& text) override {
    return requestStep(editor, text);
  }
  SendStep ReportPostHandleResult(Object&, HttpRequest&) override { return resultStep(); }
  void ReportPostCancel(Object&) override { ++cancelCalls; }
  void ReportPostFinish(Object&) override { ++finishCalls; }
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
    composer.reset();
    report.reset();
    navigation.reset();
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
    editor->setDelegate(std::weak_ptr<ReplyTextThreadProtocal>(sender));
    editor->setInitContent(std::move(initContent));
    presentEditor();
    return editor;
  }
  // The editor shown modally in a key window, with the presenter as its dismiss delegate.
  void presentEditor() {
    presenter = std::make_shared<Presenter>();
    editor->setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate>(presenter));
    window = std::make_shared<UIWindow>();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    presenter->presentViewController(editor, false);
    settle();
  }
  // The composer pushed on a navigation controller, as the application delegate shows it.
  std::shared_ptr<BBSNewThreadViewController> pushComposer() {
    composer = std::make_shared<BBSNewThreadViewController>();
    composer->setMPostDelegate(std::weak_ptr<PostNewThreadProtocal>(sender));
    navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(composer, false);
    settle(1);
    editor = composer;
    return composer;
  }
  // The report editor as the reader opens it: the sender and the reported post (by "网友甲")
  // handed over before the view loads, shown modally with the presenter as its dismiss
  // delegate.
  std::shared_ptr<ReportThreadViewController> showReport() {
    editor = std::dynamic_pointer_cast<ReplyTextViewController>(viewControllerNamed(
        "ReportThreadViewController", ReportThreadViewController::kInterfaceFile));
    report = std::dynamic_pointer_cast<ReportThreadViewController>(editor);
    EXPECT_TRUE(report);
    if (!report) return nullptr;
    auto post = std::make_shared<BBSPost>();
    post->rpUserName = std::string("网友甲");
    report->setReportDelegate(std::weak_ptr<ReportThreadProtocol>(sender));
    report->setReportPoster(post);
    presentEditor();
    return report;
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
  // Whether the editor is still open (on its presenter, or on top of its navigation).
  bool shown() const {
    if (composer) return navigation->topViewController() == composer;
    return editor && presenter->presentedViewController() == editor;
  }
  std::optional<std::string> pasteboard() const {
    return UIPasteboard::generalPasteboard().string();
  }

  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<ScriptedSender> sender = std::make_shared<ScriptedSender>();
  std::shared_ptr<ReplyTextViewController> editor;
  std::shared_ptr<BBSNewThreadViewController> composer;
  std::shared_ptr<ReportThreadViewController> report;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<Presenter> presenter;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<RecordingResponder> responder;
  std::vector<std::string> strip;
};

}  // namespace qimu::editors_test
