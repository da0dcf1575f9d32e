// The in-app browser on a fake network and the manual clock: its first request's headers, the
// loading counts and the spinner (frames, a reload while loading), the error notice, the
// layout in its two presentations, the address sheet, the selection menu, and the desktop
// User-Agent it holds while it lives.
#include "reader/inside_web_view_controller.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/net/kw_mutable_url_request.h"
#include "engine/store/bbs_com_word_manager.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "platform/ui/application_url_opener.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_tree_dump.h"
#include "reader/reader_test_helpers.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

using reader_test::pushInKeyWindow;

constexpr char kPage[] = "http://www.example.org/a.html";

// The browser, remembering the load errors it was told of.
class RecordingBrowser : public InsideWebViewController {
 public:
  using InsideWebViewController::webView;
  // Declaring this overload hides the base class's other webView functions, so the
  // using-declaration above keeps the plain accessor callable. The error is stored before the base
  // handles it, so a cancelled load is recorded too, although the screen shows no notice for it.
  void webView(UIWebView& web, const Error& error) override {
    errors.push_back(error);
    InsideWebViewController::webView(web, error);
  }
  std::vector<Error> errors;
};

// The result of fromProperties is dereferenced unchecked, so the properties must make a valid
// cookie. The domain is the host of kPage.
HttpCookie cookie(const std::string& name, const std::string& value) {
  return *HttpCookie::fromProperties(Dictionary{{kHTTPCookieName, Value(name)},
                                                {kHTTPCookieValue, Value(value)},
                                                {kHTTPCookieDomain, Value("www.example.org")}});
}

// Stands in for the system's opener: it accepts any address and writes it down, so a test can read
// what would have left the app, and in which order.
class Opener : public ApplicationURLOpener {
 public:
  bool canOpenURL(const URL&) override { return true; }
  bool openURL(const URL& url) override {
    opened.push_back(url.absoluteString());
    return true;
  }
  std::vector<std::string> opened;
};

// Holds one browser at a time, with the context whose transport and clock drive it. A test
// registers its responses, makes the browser, sets its options, shows it, then moves the clock
// with settle. Options have to come before show, because showing the browser sends the first
// request.
class InsideWebViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed agent for the web view, different from the desktop one, so that the two can be told
    // apart in a request's headers.
    KWMutableURLRequest::setWebViewAgentReader([] { return std::optional<std::string>("WebView/1"); });
  }
  void TearDown() override {
    // The browser goes before the context: close() also runs the work still pending on the main
    // loop, and the transport and clock that work may reach belong to the context.
    close();
    context.reset();
  }

  std::shared_ptr<FakeTransport> fake() { return context->transport(); }
  // Moves the context's manual clock on, so the seconds in these tests are simulated ones and a
  // response delayed by two seconds costs no real waiting.
  void settle(double seconds) { settleMainLoop(*context->clock(), seconds); }
  // A browser of the address as the window's screen, its first page loaded.
  void open(const std::string& address = kPage, double seconds = 1) {
    // The response for the address must already be registered, since the load starts here.
    make(address);
    show(seconds);
  }
  // A browser of the address, not shown yet.
  void make(const std::string& address = kPage) {
    browser = std::make_shared<RecordingBrowser>();
    browser->setUrl(address);
  }
  // Shows the browser as the window's screen and lets it load for `seconds`.
  void show(double seconds = 1) {
    window = std::make_shared<UIWindow>();
    window->setRootViewController(browser);
    window->makeKeyAndVisible();
    settle(seconds);
  }
  void close() {
    // The window and the navigation controller hold the browser as well, so its own pointer alone
    // would not free it. The loop runs once the pointers are dropped, to finish what their release
    // left queued. A second call finds null pointers and does no harm, so a test may close halfway
    // and TearDown can close again.
    window.reset();
    browser.reset();
    navigation.reset();
    RunLoop::main().runPending();
  }
  // Up means attached to the browser's own view, not hidden and animating, all at once. Before a
  // spinner has been made the pointer is null and the answer is false.
  bool spinnerUp() const {
    const auto& spinner = browser->mActivityView();
    return spinner && spinner->superview() == browser->view().get() && !spinner->isHidden() &&
           spinner->isAnimating();
  }
  // Addresses in the order the transport received them, so back() is the latest request and the
  // size shows whether a step sent one.
  std::vector<std::string> requested() const {
    std::vector<std::string> urls;
    for (const auto& r : context->transport()->requests()) urls.push_back(r.url.absoluteString());
    return urls;
  }

  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<RecordingBrowser> browser;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UINavigationController> navigation;
};

TEST_F(InsideWebViewControllerTest, IsMadeByNameFromItsInterfaceFileWithTheAgentLeftToTheLoad) {
  // The registry returns a general object pointer. The cast fails with null if the name is
  // registered to another class, and the assertion then stops the test before the pointer is used.
  ObjectPtr made = ClassRegistry::shared().create("InsideWebViewController");
  auto screen = std::dynamic_pointer_cast<InsideWebViewController>(made);
  ASSERT_TRUE(screen);
  // Automatic choice is on while the desktop flag is off, which leaves the agent undecided until
  // loading. The next test sets neither, and its first request goes out with the desktop agent.
  EXPECT_TRUE(screen->autoUserAgent());
  EXPECT_FALSE(screen->mPCUserAgent());
  EXPECT_EQ(screen->nibName(), "InsideWebViewController");
}

// The referrer and cookies belong to the request the screen builds itself. Following a link is a
// load the web view builds, so they must be gone there, while the desktop agent has to stay.
TEST_F(InsideWebViewControllerTest, OnlyTheFirstRequestCarriesTheCallersHeaders) {
  fake()->respond("GET", kPage,
                  FakeResponse::text("<html><head><title>第一页</title></head><body>"
                                     "<a href=\"b.html\">b</a></body></html>",
                                     200, "text/html; charset=UTF-8"));
  fake()->respond("GET", "http://www.example.org/b.html", FakeResponse::text("<p>b</p>"));
  make();
  browser->setUrlRef(std::string("http://bbs.example.com/1.html"));
  browser->setMDefaultCookies({cookie("a", "1"), cookie("b", "2")});
  show();

  auto first = fake()->lastRequestTo(kPage);
  ASSERT_TRUE(first);
  EXPECT_EQ(headerValue(first->headers, "User-Agent"), KWMutableURLRequest::PCUserAgent());
  EXPECT_EQ(headerValue(first->headers, "Referer"), "http://bbs.example.com/1.html");
  EXPECT_EQ(headerValue(first->headers, "Cookie"), "a=1; b=2");
  // Reading one value would not reveal a second Cookie header. Counting the names without regard
  // to case shows that both cookies were joined into a single header.
  EXPECT_EQ(std::count_if(first->headers.begin(), first->headers.end(),
                          [](const auto& h) { return strcasecmp(h.first.c_str(), "cookie") == 0; }),
            1);
  // The page's title names the screen.
  EXPECT_EQ(browser->title(), "第一页");
  EXPECT_EQ(browser->mTopTitleLabel()->text(), "第一页");

  // A link of the page: the web view's own load, with the desktop agent it was given.
  browser->webView()->clickLink("b.html");
  settle(1);
  auto second = fake()->lastRequestTo("http://www.example.org/b.html");
  ASSERT_TRUE(second);
  EXPECT_EQ(headerValue(second->headers, "Cookie"), std::nullopt);
  // This rules out just the caller's referrer. The web view remains free to send one of its own,
  // such as the address of the page holding the link.
  EXPECT_NE(headerValue(second->headers, "Referer"), "http://bbs.example.com/1.html");
  EXPECT_EQ(headerValue(second->headers, "User-Agent"), KWMutableURLRequest::PCUserAgent());
  EXPECT_TRUE(browser->mBarBtnBackItem()->isEnabled());
  EXPECT_FALSE(browser->mBarBtnNextItem()->isEnabled());
  // Going back from b.html leaves a page ahead, so the next button becomes enabled, and the title
  // must return to that of the first page.
  browser->prePage(nullptr);
  settle(1);
  EXPECT_TRUE(browser->mBarBtnNextItem()->isEnabled());
  EXPECT_EQ(browser->title(), "第一页");
}

TEST_F(InsideWebViewControllerTest, WithoutOptionsNoRefererCookieOrDesktopAgentIsSent) {
  fake()->respond("GET", kPage, FakeResponse::text("<p>a</p>"));
  make();
  // Switching the automatic choice off before showing keeps the browser from turning on the shared
  // agent override, which is checked below along with the header itself.
  browser->setAutoUserAgent(false);
  show();

  auto first = fake()->lastRequestTo(kPage);
  ASSERT_TRUE(first);
  EXPECT_EQ(headerValue(first->headers, "Referer"), std::nullopt);
  EXPECT_EQ(headerValue(first->headers, "Cookie"), std::nullopt);
  EXPECT_NE(headerValue(first->headers, "User-Agent"), KWMutableURLRequest::PCUserAgent());
  EXPECT_FALSE(KWMutableURLRequest::isUserAgentOverwrite());
  // The screen's title stays its own when the page has none.
  EXPECT_EQ(browser->title(), InsideWebViewController::kTitle);
  // The space in the host makes the address invalid, and gotoURL reports that through its result.
  EXPECT_FALSE(browser->gotoURL("http://bad host/"));
}

// The page and its two frames are three loads, each counted at its start and its end, and the
// spinner may go only when the two counts meet. With frame delays of 1 and 2 seconds, the checks
// at 0.5, 1.5 and 3 seconds fall before the first frame, between the two, and after both.
TEST_F(InsideWebViewControllerTest, TheSpinnerStaysUntilTheLastFrameEnds) {
  fake()->respond("GET", kPage,
                  FakeResponse::text("<html><body><iframe src=\"f1.html\"></iframe>"
                                     "<iframe src=\"f2.html\"></iframe></body></html>"));
  FakeResponse f1 = FakeResponse::text("<p>1</p>");
  f1.delay = 1;
  FakeResponse f2 = FakeResponse::text("<p>2</p>");
  f2.delay = 2;
  fake()->respond("GET", "http://www.example.org/f1.html", f1);
  fake()->respond("GET", "http://www.example.org/f2.html", f2);
  open(kPage, 0.5);
  EXPECT_GE(browser->startCounts(), 1u);
  EXPECT_TRUE(spinnerUp());
  settle(1);
  // At 1.5 seconds the first frame has ended and the second has not, so the counts still differ.
  EXPECT_NE(browser->startCounts(), browser->endCounts());
  EXPECT_TRUE(spinnerUp()) << "a frame is still loading";
  settle(1.5);
  EXPECT_EQ(browser->startCounts(), 3u);
  EXPECT_EQ(browser->endCounts(), 3u);
  EXPECT_FALSE(spinnerUp());
  // The spinner is taken out of the view tree at the end, not just hidden.
  EXPECT_EQ(browser->mActivityView()->superview(), nullptr);
}

TEST_F(InsideWebViewControllerTest, AReloadWhileLoadingStartsCountingAgain) {
  fake()->respond("GET", kPage, FakeResponse::text("<p>a</p>"));
  fake()->respond("GET", "http://www.example.org/slow.html", FakeResponse::hang());
  open();
  ASSERT_TRUE(browser->gotoURL("http://www.example.org/slow.html"));
  settle(0.5);
  // The first page gave one start and one end, and the hanging load adds a start with no end: 2
  // against 1.
  ASSERT_EQ(browser->startCounts(), 2u);
  ASSERT_EQ(browser->endCounts(), 1u);
  ASSERT_TRUE(spinnerUp());

  // The reload sets both counts to zero at once, before the loop runs again. If the stopped load's
  // cancellation were then counted as an end, the new load would finish at 1 start and 2 ends, and
  // the spinner's test for equal counts would fail.
  browser->reflush(nullptr);
  EXPECT_EQ(browser->startCounts(), 0u);
  EXPECT_EQ(browser->endCounts(), 0u);
  EXPECT_FALSE(spinnerUp()) << "hidden before the new load starts";
  settle(1);
  // The page shown is loaded again; the stopped load's cancellation is not counted against it.
  EXPECT_EQ(requested().back(), kPage);
  EXPECT_EQ(browser->startCounts(), 1u);
  EXPECT_EQ(browser->endCounts(), 1u);
  EXPECT_FALSE(spinnerUp());
  EXPECT_TRUE(UIAlertView::shownAlerts().empty()) << "a cancelled load says nothing";
}

// The first answer hangs, so the web view has no page to load again. The reload must therefore
// repeat the screen's own first request, referrer included, and the second answer completes it.
TEST_F(InsideWebViewControllerTest, AReloadBeforeTheFirstPageCameAsksForItAgain) {
  fake()->respondInTurn("GET", kPage, {FakeResponse::hang(), FakeResponse::text("<p>a</p>")});
  make();
  browser->setUrlRef(std::string("http://bbs.example.com/1.html"));
  show(0.5);
  ASSERT_TRUE(spinnerUp());

  browser->reflush(nullptr);
  settle(1);
  ASSERT_EQ(requested(), (std::vector<std::string>{kPage, kPage}));
  EXPECT_EQ(headerValue(fake()->requests()[1].headers, "Referer"), "http://bbs.example.com/1.html");
  EXPECT_EQ(browser->startCounts(), 1u);
  EXPECT_EQ(browser->endCounts(), 1u);
  EXPECT_FALSE(spinnerUp());
  EXPECT_EQ(browser->webView()->request()->URLValue().absoluteString(), kPage);
}

TEST_F(InsideWebViewControllerTest, AFailedLoadIsReportedAfterAMomentACancelledOneNever) {
  ScopedAlertResponder user(std::make_shared<ScriptedAlertResponder>(0));
  fake()->respond("GET", kPage,
                  FakeResponse::failure(Error(kNSURLErrorDomain, kNSURLErrorCannotConnectToHost)));
  // The load fails almost at once. The steps of 0.1, 0.15 and 0.1 seconds put the two checks for
  // the notice at 0.25 and 0.35 seconds, one on each side of the 0.3 second wait.
  open(kPage, 0.1);
  ASSERT_EQ(browser->errors.size(), 1u);
  settle(0.15);
  EXPECT_FALSE(browser->presentedViewController()) << "not before 0.3 s";
  settle(0.1);
  EXPECT_TRUE(browser->presentedViewController());
  settle(1);
  auto alerts = UIAlertView::shownAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, browser->errors[0].localizedDescription());
  EXPECT_EQ(alerts[0].buttonTitles, std::vector<std::string>{"确认"});
  // A failed load counts as ended too. Otherwise the spinner would stay up behind the notice.
  EXPECT_EQ(browser->startCounts(), browser->endCounts());
  EXPECT_FALSE(spinnerUp());

  // A load stopped by the next address ends as cancelled: nothing is said.
  fake()->respond("GET", "http://www.example.org/slow.html", FakeResponse::hang());
  fake()->respond("GET", "http://www.example.org/c.html", FakeResponse::text("<p>c</p>"));
  ASSERT_TRUE(browser->gotoURL("http://www.example.org/slow.html"));
  settle(0.2);
  ASSERT_TRUE(browser->gotoURL("http://www.example.org/c.html"));
  settle(1);
  // The cancellation does reach the screen as a second error, so the unchanged number of alerts
  // shows that the screen itself chose to keep quiet.
  ASSERT_EQ(browser->errors.size(), 2u);
  EXPECT_EQ(browser->errors[1].code, kNSURLErrorCancelled);
  EXPECT_EQ(UIAlertView::shownAlerts().size(), 1u);
  EXPECT_EQ(browser->startCounts(), browser->endCounts());
}

TEST_F(InsideWebViewControllerTest, TheBarsMakeRoomForTheStatusBarOrTheNavigationBar) {
  fake()->respond("GET", kPage, FakeResponse::text("<p>a</p>"));
  // Presented modally: the top bar and the page move down under the status bar.
  auto root = std::make_shared<UIViewController>();
  window = std::make_shared<UIWindow>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  make();
  root->presentViewController(browser, false, nullptr);
  settle(1);
  const double height = browser->view()->bounds().size.height;
  EXPECT_EQ(browser->mNavigationView()->frame().origin.y, 20);
  EXPECT_EQ(browser->webView()->frame().origin.y, 64);
  // The page loses 44 for the top bar, 44 kept free below it and 20 for the status bar. In a view
  // 480 high that leaves 372, starting at 20 + 44 = 64.
  EXPECT_EQ(browser->webView()->frame().size.height, height - 44 - 44 - 20);
  // The view behind the status bar follows the status bar.
  browser->setStatusBarHidden(true, false);
  EXPECT_TRUE(browser->statusBarBackgroundView()->isHidden());
  browser->setStatusBarHidden(false, false);
  EXPECT_FALSE(browser->statusBarBackgroundView()->isHidden());
  // The modal browser and its window are released first, so that the pushed case starts with a new
  // browser and no layout left over.
  close();

  // Pushed: the navigation bar stands in for the top bar, and the page takes its place.
  make();
  pushInKeyWindow(browser, navigation, window);
  settle(1);
  const double pushedHeight = browser->view()->bounds().size.height;
  EXPECT_TRUE(browser->mNavigationView()->isHidden());
  EXPECT_EQ(browser->webView()->frame().origin.y, 0);
  // With its own top bar hidden, the page starts at 0 and gives up just the 44 below it.
  EXPECT_EQ(browser->webView()->frame().size.height, pushedHeight - 44);
  EXPECT_TRUE(browser->navigationItem()->leftBarButtonItem());
  // No view behind the status bar is made for it.
  const size_t subviews = browser->view()->subviews().size();
  browser->setStatusBarHidden(false, false);
  EXPECT_EQ(browser->view()->subviews().size(), subviews);
}

TEST_F(InsideWebViewControllerTest, TheAddressSheetCopiesOrOpensThePageShown) {
  auto opener = std::make_shared<Opener>();
  UIApplication::sharedApplication()->setURLOpener(opener);
  // A known text on the pasteboard lets the test tell "nothing was copied" from "something empty
  // was copied".
  UIPasteboard::generalPasteboard().setString(std::string("before"));
  // No page yet: the sheet comes up, but there is no address to copy.
  fake()->respond("GET", kPage, FakeResponse::hang());
  open(kPage, 0.2);
  // The load hangs and is then stopped, which leaves a web view that has no page address at all.
  browser->webView()->stopLoading();
  settle(0.2);
  browser->saveAction(nullptr);
  auto sheet = browser->addressSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitles(),
            (std::vector<std::string>{"复制链接", "在Safari打开", "取消"}));
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  EXPECT_EQ(sheet->title(), "");
  EXPECT_EQ(sheet->actionSheetStyle(), UIActionSheetStyle::Default);
  EXPECT_EQ(sheet->shownInView(), browser->webView());
  ASSERT_TRUE(sheet->tapButton(0));
  settle(0.1);
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "before");
  close();

  fake()->respond("GET", kPage, FakeResponse::text("<p>a</p>"));
  open();
  Settings::defaultSetting()->setNight(true);
  // Each round opens a new sheet and taps one button: copy, open, cancel. The checks after the
  // loop see the sum of the three, so the single opened address also shows that copy and cancel
  // opened nothing.
  for (long button : {0L, 1L, 2L}) {
    browser->saveAction(nullptr);
    ASSERT_TRUE(browser->addressSheet());
    EXPECT_EQ(browser->addressSheet()->actionSheetStyle(), UIActionSheetStyle::BlackTranslucent);
    ASSERT_TRUE(browser->addressSheet()->tapButton(button));
    settle(0.1);
  }
  // The setting is shared, so night mode is switched back before the test goes on.
  Settings::defaultSetting()->setNight(false);
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), kPage);
  EXPECT_EQ(opener->opened, std::vector<std::string>{kPage});
  EXPECT_TRUE(NLBaseAlert::currentTip() == nullptr) << "copying the address says nothing";
}

TEST_F(InsideWebViewControllerTest, TheSelectionMenuCopiesKeepsAndSearches) {
  fake()->respond("GET", kPage, FakeResponse::text("<p>a</p>"));
  open();
  auto menu = UIMenuController::sharedMenuController();
  std::vector<std::string> titles;
  for (const auto& item : menu->menuItems()) titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"拷贝", "收藏", "搜索"}));
  // The standard editing commands are refused, which leaves just the screen's three items in the
  // menu over a selection.
  for (const char* refused : {"copy:", "cut:", "paste:", "select:", "selectAll:", "delete:"}) {
    EXPECT_FALSE(browser->canPerformAction(refused, nullptr)) << refused;
  }
  for (const char* own : {InsideWebViewController::kCopyAction, InsideWebViewController::kFavorAction,
                          InsideWebViewController::kSearchAction}) {
    EXPECT_TRUE(browser->canPerformAction(own, nullptr)) << own;
  }

  // Copy, from the menu over a selection: the selection as it stands.
  browser->webView()->setSelectedText(" 山 水\n");
  menu->setTargetRect(CGRectMake(10, 10, 40, 20), browser->webView());
  menu->setMenuVisible(true, false);
  EXPECT_EQ(menu->visibleCommands(),
            (std::vector<MenuCommand>{{"拷贝", InsideWebViewController::kCopyAction},
                                      {"收藏", InsideWebViewController::kFavorAction},
                                      {"搜索", InsideWebViewController::kSearchAction}}));
  ASSERT_TRUE(menu->tapCommand(InsideWebViewController::kCopyAction));
  // Copying keeps the blanks and the line break around the selection, unlike the search below,
  // which cleans them off.
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), " 山 水\n");
  ASSERT_TRUE(NLBaseAlert::currentTip());
  EXPECT_NE(dumpViewTree(*NLBaseAlert::currentTip()).find("拷贝到剪切板成功！"), std::string::npos);
  settle(3);

  // Keep: a phrase at the front of the user's list.
  browser->webView()->setSelectedText("一二三四五六七八九十十一");
  browser->customMenuFavorToPosterList(nullptr);
  ASSERT_TRUE(NLBaseAlert::currentTip());
  EXPECT_NE(dumpViewTree(*NLBaseAlert::currentTip()).find("保存到回帖列表成功！"), std::string::npos);
  // The list is read through a manager created here from the path, so the phrase must have been
  // saved there and not merely held by the screen. Index 0 is the front of the list.
  auto phrases = BBSComWordManager::initWithPath(BBSComWordManager::customComWordsPath());
  ASSERT_TRUE(phrases);
  ASSERT_FALSE(phrases->getWords().empty());
  EXPECT_EQ(phrases->getWords()[0]->des.stringValue(), "一二三四五六七八九十");
  settle(3);

  // Search: the word escaped whole, loaded here.
  fake()->setHandler([](const TransportRequest&) { return FakeResponse::text("<p>s</p>"); });
  // The tab and the line break are dropped and the ampersand is escaped as %26. Left as it is, it
  // would end the query item, and the engine would read the word as C.
  browser->webView()->setSelectedText("\tC&A\n");
  browser->customMenuBaiDuTextSearch(nullptr);
  settle(1);
  EXPECT_EQ(requested().back(), "http://m.search.example.com/ssid=0/from=0000/bd_pade_type/s?word=C%26A");
  // Nothing left after cleaning: nothing searched, nothing said.
  const size_t before = requested().size();
  browser->webView()->setSelectedText("\r\n\t");
  browser->customMenuBaiDuTextSearch(nullptr);
  settle(1);
  EXPECT_EQ(requested().size(), before);
  EXPECT_TRUE(UIAlertView::shownAlerts().empty());

  // Leaving the screen takes the items away.
  window->setRootViewController(std::make_shared<UIViewController>());
  settle(0.5);
  EXPECT_TRUE(menu->menuItems().empty());
}

TEST_F(InsideWebViewControllerTest, BrowsersOpenAtOnceKeepTheDesktopAgentUntilTheLastCloses) {
  fake()->setHandler([](const TransportRequest&) { return FakeResponse::text("<p>x</p>"); });
  const std::string desktop = KWMutableURLRequest::PCUserAgent();
  auto first = std::make_shared<InsideWebViewController>();
  first->setUrl(std::string(kPage));
  // Asking for the view loads it, and that is when a browser takes its hold on the desktop agent.
  // No window is needed, and two loaded browsers make two holders.
  first->view();
  auto second = std::make_shared<InsideWebViewController>();
  second->setUrl(std::string(kPage));
  second->view();
  settle(0.5);
  EXPECT_EQ(KWMutableURLRequest::userAgentOverwriteHolders(), 2);

  second.reset();
  settle(0.1);
  EXPECT_TRUE(KWMutableURLRequest::isUserAgentOverwrite());
  // The page's own script must still see the desktop agent after the other browser has let go of
  // it.
  EXPECT_EQ(first->webView()->stringByEvaluatingJavaScriptFromString("navigator.userAgent"), desktop);
  first.reset();
  settle(0.1);
  EXPECT_FALSE(KWMutableURLRequest::isUserAgentOverwrite());

  // The login's replay switched it on while a browser was open: the browser closing leaves it.
  auto third = std::make_shared<InsideWebViewController>();
  third->setUrl(std::string(kPage));
  third->view();
  // This switches the override on apart from the browsers' holds. When the third browser goes, the
  // holders fall to 0, yet the override stays on.
  KWMutableURLRequest::setupUserAgentOverwrite();
  third.reset();
  settle(0.1);
  EXPECT_TRUE(KWMutableURLRequest::isUserAgentOverwrite());

  // A browser never loaded holds nothing and lets go of nothing.
  auto unloaded = std::make_shared<InsideWebViewController>();
  unloaded.reset();
  EXPECT_TRUE(KWMutableURLRequest::isUserAgentOverwrite());
  // The view was never asked for, so no hold was taken. Releasing one anyway would bring the count
  // below zero.
  EXPECT_EQ(KWMutableURLRequest::userAgentOverwriteHolders(), 0);
}

}  // namespace
}  // namespace qimu
