// The reply from the reader through the site's reply editor, against the sample site: 回复 in
// a thread opens the editor, the text with a smiley goes to the site and shows on the thread's
// last page; the site's refusal is shown and the text stays for pasting; a thread that asks
// for a verification code takes the reply once the code is typed into the panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/login/kw_asc_view.h"
#include "engine/parse/bbs_content_parser.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "support/wait_on_main_loop.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_window.h"
#include "reader/thread_tool_bar.h"
#include "sample-site/forum_routes.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "screens/editors/reply_text_cell.h"
#include "site/login/bbs_login_center.h"
#include "site/login/kiv_bbs_user.h"
#include "site/model/kiv_bbs_item.h"
#include "site_reader/thread_view_controller_iphone.h"
#include "site_screens/editors/kiv_reply_text_view_controller_iphone.h"

namespace qimu {
namespace {

constexpr char kLastPage[] = "http://bbs.example.com/10110001_3.html";
constexpr char kCodeThread[] = "http://bbs.example.com/10110007.html";

class ReplyEditorEndToEndTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    sample::installForumRoutes(site);
    sample::installMemberEndpoints(site);
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
    NotificationCenter::defaultCenter().addObserver(
        APP_STATUES_BAR_MESSAGENOTIFICATION, nullptr,
        [this](const Notification& n) { strip.push_back(n.object.stringValue()); });
    UIAlertView::setResponder(std::make_shared<ScriptedAlertResponder>(0));
  }
  void TearDown() override {
    if (driver) driver->invalidate();
    editor.reset();
    navigation.reset();
    window.reset();
    reader.reset();
    // What the screens queued as they went runs while their context is still there.
    RunLoop::main().runPending();
    context.reset();
    SampleSiteTest::TearDown();
  }

  void logIn() {
    const std::string name(sample::kSampleMemberName), password(sample::kSampleMemberPassword);
    Settings::defaultSetting()->setUsername(name);
    Settings::defaultSetting()->setPassword(password);
    kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
    bool finished = false;
    Error error;
    ASSERT_TRUE(user->startLoginUser(name, password, &error,
                                     [&](const BBSUserPtr&, const OptString&,
                                         const std::optional<Error>&) { finished = true; }));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished && !user->isLogining(); }, 20));
    RunLoop::main().runPending();
    ASSERT_TRUE(BBSLoginCenter::loginCenter()->isLogined());
  }

  void open(const std::string& url) {
    reader = std::make_shared<ThreadViewController_iPhone>();
    auto item = kivBBSItem::create();
    item->urlString = url;
    reader->setMBBSItem(item);
    navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(reader, false);
    settleReader();
  }
  // Waits for the page asked for last (the reader marks it requested at once) to be read.
  void settleReader() {
    ASSERT_TRUE(waitOnMainLoop(
        [&] { return !reader->isDownloading() && reader->loadStatus() >= kThreadLoadDone; }))
        << "the thread's page did not come";
    RunLoop::main().runPending();
  }

  // 回复 in the reader's tool panel: the site's editor comes up.
  void openEditor() {
    auto panel = ThreadToolBar::makeFromInterfaceFile();
    reader->handleToolEx(*panel, ThreadToolBar::kOptionReply);
    ASSERT_TRUE(waitOnMainLoop([&] {
      editor = std::dynamic_pointer_cast<kivReplyTextViewController_iPhone>(
          reader->presentedViewController());
      return editor && editor->appearanceState() == UIViewController::AppearanceState::Appeared &&
             editor->replayTextCellFromTableView();
    })) << "the reply editor did not show with its text row";
  }
  bool editorShown() const {
    return reader->presentedViewController() == editor &&
           editor->appearanceState() == UIViewController::AppearanceState::Appeared;
  }
  void type(const std::string& text) {
    auto cell = editor->replayTextCellFromTableView();
    ASSERT_TRUE(cell);
    cell->mTextView()->setText(text);
  }
  // Taps send and waits for the message strip: the send's last step (an editor that closes
  // has begun to go by then).
  void sendAndWait() {
    editor->sendAction(nullptr);
    ASSERT_TRUE(waitOnMainLoop([&] { return !strip.empty(); }, 30)) << "the send said nothing";
    RunLoop::main().runPending();
  }
  void waitForTheEditorClosed() {
    ASSERT_TRUE(waitOnMainLoop([&] { return !reader->presentedViewController(); }))
        << "the editor did not close";
  }

  std::vector<std::string> replies() {
    std::vector<std::string> texts;
    for (const auto& post :
         reader->contentParser()->getAllPost().value_or(BBSContentParser::PostList{})) {
      texts.push_back(post->rpUserName.value_or("") + ": " + post->contentText().value_or(""));
    }
    return texts;
  }
  std::vector<sample::RecordedRequest> requestsTo(const std::string& path) {
    std::vector<sample::RecordedRequest> found;
    for (const auto& request : site.requests()) {
      if (request.path == path) found.push_back(request);
    }
    return found;
  }

  std::unique_ptr<TestContext> context;
  std::shared_ptr<ThreadViewController_iPhone> reader;
  std::shared_ptr<kivReplyTextViewController_iPhone> editor;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<Timer> driver;
  std::vector<std::string> strip;
};

TEST_F(ReplyEditorEndToEndTest, AReplyWithASmileyShowsOnTheThreadsLastPage) {
  logIn();
  open(kLastPage);
  const size_t before = replies().size();
  openEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->mBBSPostImages().size(), 0u);
  type("从编辑器回复");
  editor->SmiliesViewInputText(*std::make_shared<SmiliesView>(), "{0002}");
  sendAndWait();
  EXPECT_EQ(strip, std::vector<std::string>{"回复成功"});
  ASSERT_NO_FATAL_FAILURE(waitForTheEditorClosed());

  auto posted = requestsTo("/ajax/reply/full");
  ASSERT_EQ(posted.size(), 1u);
  const std::string content = posted[0].param("content").value_or("");
  // The smiley went in on a line of its own; the text row writes its line ends as CR LF, so
  // the CR the smiley's line brought stays at the end of each line.
  EXPECT_EQ(content,
            "从编辑器回复\r<p><img src=\"http://img.example.com/public/images/face/0002.gif\">\r</p>"
            "<p></p><p>[发自iPhone客户端 • 栖木漫阅]</p>")
      << content;

  reader->refreshCurrentPage();
  settleReader();
  std::vector<std::string> after = replies();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back().rfind(std::string(sample::kSampleMemberName) + ": 从编辑器回复", 0), 0u)
      << after.back();
}

TEST_F(ReplyEditorEndToEndTest, ARefusedReplyKeepsTheEditorAndTheText) {
  logIn();
  open(kLastPage);
  openEditor();
  ASSERT_TRUE(editor);
  const std::string text = "这里" + std::string(sample::kSampleForbiddenWord);
  type(text);
  sendAndWait();
  EXPECT_EQ(strip, std::vector<std::string>{"回复失败，你的回复中含有违禁词或多次回复相同内容！"});
  EXPECT_TRUE(editorShown());
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), text);
}

TEST_F(ReplyEditorEndToEndTest, AThreadAskingForACodeTakesTheReplyOnceTheCodeIsTyped) {
  logIn();
  open(kCodeThread);
  openEditor();
  ASSERT_TRUE(editor);
  kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
  auto typed = std::make_shared<int>(0);
  driver = Timer::scheduled(0.01, true, [user, typed](Timer&) {
    KWAscViewPtr panel = user->topView();
    // A wrong code first, the right one once the panel shows a new image.
    if (!panel || !panel->imagePath() || panel->currentRequest() || *typed == 2) return;
    if (!panel->statusText().empty()) return;
    panel->mTextField().setText(*typed == 0 ? std::string("zzzz")
                                            : std::string(sample::kSampleCaptchaCode));
    ++*typed;
    panel->submit();
  });
  type("要验证码的回复");
  sendAndWait();
  EXPECT_EQ(strip, std::vector<std::string>{"回复成功"});
  EXPECT_EQ(*typed, 2);
  EXPECT_EQ(requestsTo("/checkReplyForbid.do").size(), 2u);
  EXPECT_FALSE(user->topView()) << "the panel is gone";

  reader->refreshCurrentPage();
  settleReader();
  ASSERT_FALSE(replies().empty());
  EXPECT_EQ(replies().back(),
            std::string(sample::kSampleMemberName) + ": 要验证码的回复 [发自iPhone客户端 • 栖木漫阅]");
}

TEST_F(ReplyEditorEndToEndTest, ACancelledCodeSendsNothingAndSaysNothing) {
  logIn();
  open(kCodeThread);
  openEditor();
  ASSERT_TRUE(editor);
  kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
  driver = Timer::scheduled(0.01, true, [user](Timer&) {
    KWAscViewPtr panel = user->topView();
    if (panel && panel->imagePath()) panel->cancel();
  });
  type("取消验证码");
  editor->sendAction(nullptr);
  ASSERT_TRUE(waitOnMainLoop([&] { return reader->mReplyCancelled(); }, 30))
      << "the reply was not cancelled";
  // The send ends in the turn that marks the reply cancelled: what it queued runs, and then it
  // has said all it says.
  RunLoop::main().runPending();
  EXPECT_TRUE(strip.empty());
  EXPECT_TRUE(editorShown());
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "取消验证码");
  EXPECT_TRUE(requestsTo("/ajax/reply/full").empty());
}

}  // namespace
}  // namespace qimu
