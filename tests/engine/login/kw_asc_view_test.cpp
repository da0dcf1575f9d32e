// The verification-code panel as a person sees and uses it: laid over the window, the code
// image in its web view, taps on its buttons and typing into its field, the state line.
#include "engine/login/kw_asc_view.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "code_site_delegate.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "platform/net/http_request.h"
#include "support/test_context.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"
#include "platform/web/ui_web_view.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

// The tests here put a real panel into a window and answer its requests from the test context's
// fake transport. PanelDelegate turns the panel's events into the image fetch and the code check,
// and the fixture's handler judges the posted code. Time passes only as settle() moves the
// context's clock, so the delays of the answers and the settle times are chosen together. Results
// are read back from the state line, the panel's cookies and the delegate's event counts.
constexpr const char* kAscImageUrl = testing::kCodeImageUrl;
constexpr const char* kAscCheckUrl = testing::kCodeCheckUrl;

// Fetches the image and sends the typed code; the site takes "k7m2".
class PanelDelegate : public testing::CodeSiteDelegate<KWAscViewHandleDelegate> {
 public:
  bool KWAscViewAutoGetCode(KWAscView&) override { return true; }
  bool KWAscViewNeedSubmit(KWAscView&) override { return needSubmit; }
  // When false, submit() takes the typed code as right without asking the delegate for a check
  // request.
  bool needSubmit = true;
};

class KWAscViewPanelTest : public ::testing::Test {
 protected:
  // The delay is in seconds of the test clock. The _cap cookie marks this answer, so a test can
  // tell from the panel's cookies whether the image's answer was taken in.
  static FakeResponse imageAnswer(double delay) {
    FakeResponse answer = FakeResponse::text("PNG", 200, "image/png");
    answer.headers.emplace_back("Set-Cookie", "_cap=c1; Path=/");
    answer.delay = delay;
    return answer;
  }
  std::vector<std::string> cookieNames() {
    std::vector<std::string> names;
    for (const HttpCookie& cookie : panel->verityCookies()) names.push_back(cookie.name());
    return names;
  }
  void SetUp() override {
    context.transport()->respond("GET", kAscImageUrl, imageAnswer(0));
    // Speaks only for the check address and returns nullopt for the rest. Every check answer sets
    // _checked, whether the body is "ok" or "no".
    context.transport()->setHandler([](const TransportRequest& r) -> std::optional<FakeResponse> {
      if (r.url.absoluteString() != kAscCheckUrl) return std::nullopt;
      FakeResponse answer = FakeResponse::text(stringFromData(r.body) == "k7m2" ? "ok" : "no");
      answer.headers.emplace_back("Set-Cookie", "_checked=1; Path=/");
      // Longer than the 0.1 s that tap() settles, so a test can still see the submitting text
      // right after tapping the button.
      answer.delay = 0.15;
      return answer;
    });
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    panel = KWAscView::loadPanel();
    ASSERT_TRUE(panel);
    panel->setDelegate(delegate);
  }
  // The panel and window go first, then half a second is run so that work they left behind ends
  // while the transport and clock still exist.
  void TearDown() override {
    panel.reset();
    window.reset();
    settle(0.5);
  }
  void settle(double seconds) { settleMainLoop(*context.clock(), seconds); }
  // A tap in the middle of one of the panel's views.
  void tap(const UIViewPtr& view) {
    // The injector takes window coordinates, so the view's bounds are converted first. The panel
    // must therefore already be laid over the window with addToHost().
    CGRect frame = view->convertRectToView(view->bounds(), window.get());
    TouchInjector::tap(window.get(), CGPoint{frame.origin.x + frame.size.width / 2,
                                             frame.origin.y + frame.size.height / 2});
    TouchInjector::runUntilIdle();
    settle(0.1);
  }
  std::string stateLine() { return panel->mStateLabel()->text().value_or(""); }

  // Declared first, so it is built before the window and panel objects and destroyed after them.
  TestContext context;
  std::shared_ptr<UINavigationController> navigation =
      std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<PanelDelegate> delegate = std::make_shared<PanelDelegate>();
  KWAscViewPtr panel;
};

TEST_F(KWAscViewPanelTest, ThePanelCoversTheWindowWithAFramedInnerPanel) {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  EXPECT_EQ(panel->frame(), CGRectMake(0, 0, screen.size.width, screen.size.height));
  const auto& inner = panel->mPanelView();
  EXPECT_EQ(inner->frame().origin.y, KWAscView::kPhonePanelTop);
  EXPECT_TRUE(inner->layer()->masksToBounds());
  EXPECT_EQ(inner->layer()->cornerRadius(), 8);
  EXPECT_EQ(inner->layer()->borderWidth(), 2);
  EXPECT_EQ(inner->layer()->borderColor(),
            UIColor::colorWithRed(230 / 255.0, 230 / 255.0, 230 / 255.0, 1));
  for (const UIViewPtr& view : std::vector<UIViewPtr>{
           panel->mWebView(), panel->mStateLabel(), panel->refreshButton(), panel->submitButton(),
           panel->cancelButton()}) {
    EXPECT_EQ(view->superview(), inner.get());
  }
  EXPECT_EQ(panel->mWebView()->backgroundColor(), UIColor::clearColor());

  // The session lays it over the window's last view, lifted on small screens.
  panel->addToHost(-20);
  ASSERT_TRUE(panel->hasSuperview());
  // Read after addToHost(): the panel hangs under the window's last subview, not directly under
  // the window.
  UIView* host = window->subviews().back().get();
  EXPECT_EQ(panel->superview(), host);
  // The argument moves only the origin. With -20 the panel starts 20 points higher but keeps the
  // host's full size.
  EXPECT_EQ(panel->frame(), CGRectMake(0, -20, host->bounds().size.width, host->bounds().size.height));
  EXPECT_EQ(panel->window(), window.get());
  panel->removeFromSuperview();
  EXPECT_FALSE(panel->hasSuperview());
}

TEST_F(KWAscViewPanelTest, APersonFetchesAnImageTypesACodeAndIsToldWhatHappened) {
  panel->addToHost(0);
  tap(panel->refreshButton());
  // Exactly one, from the tap: laying the panel over the window asked for no image by itself.
  EXPECT_EQ(delegate->events[kKWAscViewEventGetCode], 1);
  settle(0.3);
  ASSERT_TRUE(panel->imagePath());
  std::optional<NSMutableURLRequest> shown = panel->mWebView()->request();
  ASSERT_TRUE(shown);
  // The web view shows the image from a local file, not from the site's address.
  EXPECT_EQ(shown->URLValue().absoluteString(), "file://" + *panel->imagePath());
  EXPECT_EQ(stateLine(), "");

  // Nothing typed: the submit button does nothing.
  tap(panel->submitButton());
  EXPECT_EQ(delegate->events[kKWAscViewEventSubmit], 0);

  // A wrong code: refused, the field emptied, a new image half a second later.
  tap(std::static_pointer_cast<UIView>(panel->mTextField().shared_from_this()));
  TouchInjector::typeText("zzzz");
  TouchInjector::runUntilIdle();
  tap(panel->submitButton());
  // The tap has used 0.1 s of the check's 0.15 s, so the answer is still on its way. The next 0.2
  // s pass it, and the refusal shows at 0.3 s.
  EXPECT_EQ(stateLine(), "提交验证信息。。。");
  settle(0.2);
  EXPECT_EQ(stateLine(), "提交验证失败");
  EXPECT_EQ(panel->mTextField().text(), "");
  // The refusal came at 0.15 s, so the new image is due at about 0.65 s. This settle ends at 0.8
  // s.
  settle(0.5);
  EXPECT_EQ(delegate->events[kKWAscViewEventGetCode], 2);

  // The right code, sent with the keyboard's return key.
  TouchInjector::typeText("k7m2");
  TouchInjector::pressReturn();
  TouchInjector::runUntilIdle();
  settle(0.3);
  EXPECT_EQ(stateLine(), "提交验证成功");
  EXPECT_TRUE(panel->isVeritySuccess());
  // The image's cookie and the accepted check's, side by side.
  EXPECT_EQ(cookieNames(), (std::vector<std::string>{"_cap", "_checked"}));
}

TEST_F(KWAscViewPanelTest, ACodeSubmittedWhileTheImageLoadsDropsTheImageRequest) {
  // Slow enough that the image is still loading when the code is submitted in the same turn, with
  // no settling in between.
  context.transport()->respond("GET", kAscImageUrl, imageAnswer(0.3));
  panel->addToHost(0);
  panel->refrush();
  // Kept here because submit() replaces the panel's current request with the check's.
  std::shared_ptr<HttpRequest> image = panel->currentRequest();
  ASSERT_TRUE(image);
  panel->mTextField().setText(std::string("k7m2"));
  panel->submit();
  EXPECT_TRUE(image->isCancelled());
  // Runs past both the check's answer at 0.15 s and the moment the image's would have come, 0.3 s,
  // so a late image answer would show up below.
  settle(0.5);
  // The image's answer never came to be judged as the check's.
  EXPECT_FALSE(panel->imagePath());
  EXPECT_EQ(stateLine(), "提交验证成功");
  EXPECT_EQ(cookieNames(), (std::vector<std::string>{"_checked"}));
}

TEST_F(KWAscViewPanelTest, ADelegateThatNeedsNoCheckTakesTheTypedCodeAtOnce) {
  delegate->needSubmit = false;
  panel->addToHost(0);
  // The blanks around the code are there to be stripped: userInputMessage() gives "k7m2".
  panel->mTextField().setText(std::string(" k7m2\n"));
  panel->submit();
  // Checked without settling, since success is set inside submit() itself.
  EXPECT_TRUE(panel->isVeritySuccess());
  EXPECT_EQ(panel->userInputMessage(), "k7m2");
  EXPECT_EQ(delegate->events[kKWAscViewEventSubmit], 0);
  EXPECT_FALSE(panel->currentRequest());
}

TEST_F(KWAscViewPanelTest, TheCancelButtonStopsTheRequestUnderWay) {
  // This answer never comes, so only the cancel button can end the request.
  context.transport()->respond("GET", kAscImageUrl, FakeResponse::hang());
  panel->addToHost(0);
  panel->refrush();
  ASSERT_TRUE(panel->isDownloading());
  // The panel drops its own pointer on cancel, so the test holds one to see that the request
  // itself was cancelled.
  std::shared_ptr<HttpRequest> running = panel->currentRequest();
  tap(panel->cancelButton());
  EXPECT_TRUE(panel->isCancel());
  EXPECT_FALSE(panel->currentRequest());
  EXPECT_TRUE(running->isCancelled());
}

}  // namespace
}  // namespace qimu
