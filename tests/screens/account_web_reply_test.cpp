// The web-form reply: the form loaded with its request, the style sheet added at each load
// start (escaped for its script), the site's script at each load end, and the success pattern
// closing the screen; without a pattern the screen never closes by itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"
#include "platform/web/web_document.h"
#include "screens/account/reply_web_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

// The form's address already has a query, so the second page is asked for with "&page=2".
constexpr char kForm[] = "http://bbs.example.com/reply/form?sid=1";

class AccountWebReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page needs a body, because the style sheet's script appends to document.body. Its own
    // title, "回复", lets a test see whether the custom script has changed it.
    const std::string page =
        "<html><head><title>回复</title></head><body><form id='f'>"
        "<textarea name='content'></textarea></form></body></html>";
    context->transport()->respond("GET", kForm,
                                  FakeResponse::text(page, 200, "text/html; charset=UTF-8"));
    context->transport()->respond("GET", std::string(kForm) + "&page=2",
                                  FakeResponse::text(page, 200, "text/html; charset=UTF-8"));
    context->transport()->respond(
        "GET", "http://bbs.example.com/reply/done?sid=1",
        FakeResponse::text("<html><body>ok</body></html>", 200, "text/html; charset=UTF-8"));
    // Collects the texts posted for the status bar, where the screen reports its success. The
    // observer captures this, so TearDown must remove it before the fixture goes.
    NotificationCenter::defaultCenter().addObserver(
        this, APP_STATUES_BAR_MESSAGENOTIFICATION, nullptr,
        [this](const Notification& n) { strip.push_back(n.object.stringValue()); });
  }
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(this);
    // The window and the presenter let go of the screen before the fixture does. Work still queued
    // then runs while the context, a member that is destroyed later, is alive.
    window.reset();
    presenter.reset();
    screen.reset();
    RunLoop::main().runPending();
  }
  void settle(double seconds = 1) { settleMainLoop(*context->clock(), seconds); }
  // The screen as the reader makes it, presented over a first screen.
  void open(std::optional<std::string> pattern) {
    screen = std::dynamic_pointer_cast<ReplyWebViewController>(
        viewControllerNamed("ReplyWebViewController", ReplyWebViewController::kInterfaceFile));
    ASSERT_TRUE(screen);
    // The form's settings go in through the interface, as they would from a caller that knows no
    // more than WebReplyEditing. They are all set before the presentation, since the load that
    // follows needs the request, the style and the script.
    WebReplyEditing& editing = *screen;
    editing.setReplyRequest(HttpRequest::requestWithURL(*URL::parse(kForm)));
    // The quotes and the line break would end the script's string early if they were not escaped,
    // so each test that opens the form also tries the escaping in a real page.
    editing.setCustomCss(std::string("body{font-family:'x'}\np{color:red}"));
    editing.setCustomJavascript(std::string("document.title = '写回复';"));
    editing.setUrlVerifyReg(std::move(pattern));
    screen->setTopTitleString(std::string("回复帖子"));
    presenter = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    presenter->presentViewController(screen, false);
    settle();
  }

  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<ReplyWebViewController> screen;
  std::shared_ptr<UIViewController> presenter;
  std::shared_ptr<UIWindow> window;
  std::vector<std::string> strip;
};

TEST(AccountWebReplyStatementTest, TheStyleSheetIsEscapedForItsScriptString) {
  EXPECT_EQ(ReplyWebViewController::appendCssStatement("a{content:'x\\\"'}\n</style>\xE2\x80\xA8"),
            "var css = document.createElement('style');css.type = 'text/css';css.innerHTML = "
            "'a{content:\\'x\\\\\\\"\\'}\\n\\x3C/style>\\u2028';document.body.appendChild(css);");
}

TEST_F(AccountWebReplyTest, TheFormLoadsWithItsStyleAndScriptAndTheSuccessAddressCloses) {
  open(std::string("reply/done\\?sid=\\d+"));
  EXPECT_EQ(screen->labTitle()->text(), std::optional<std::string>("回复帖子"));
  EXPECT_FALSE(screen->webView()->keyboardDisplayRequiresUserAction());
  auto document = screen->webView()->document();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->documentURL().absoluteString(), kForm);
  EXPECT_EQ(document->countForXPath("//form[@id='f']"), 1u);
  // The style sheet is in the page that loaded, its text as the site gave it.
  EXPECT_EQ(document->valuesForXPath("//style"),
            std::vector<std::string>{"body{font-family:'x'}\np{color:red}"});
  // The page came with the title "回复"; the new one shows that the custom script ran after the
  // load.
  EXPECT_EQ(document->title(), "写回复");

  // Another page of the form is loaded; the success address closes the screen.
  screen->webView()->clickLink("http://bbs.example.com/reply/form?sid=1&page=2");
  settle();
  // The second page is loaded in full and does not match the pattern, so the screen stays and no
  // message is posted.
  EXPECT_EQ(presenter->presentedViewController(), screen);
  EXPECT_TRUE(strip.empty());
  screen->webView()->clickLink("http://bbs.example.com/reply/done?sid=1");
  settle();
  EXPECT_EQ(strip, std::vector<std::string>{"回复成功！"});
  EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(AccountWebReplyTest, WithoutAPatternTheScreenNeverClosesByItself) {
  open(std::nullopt);
  // This is the address that closed the screen in the test above, so the missing pattern alone
  // makes the difference.
  screen->webView()->clickLink("http://bbs.example.com/reply/done?sid=1");
  settle();
  EXPECT_TRUE(strip.empty());
  EXPECT_EQ(presenter->presentedViewController(), screen);
}

}  // namespace
}  // namespace qimu
