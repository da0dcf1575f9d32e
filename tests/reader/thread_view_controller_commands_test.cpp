// The reader's command links, clicked and opened as windows on the rendered page: what each
// one does, what the page may still load, the link alert, the reply and report roads with
// their login check, and the in-app browser's cookies.
#include <gtest/gtest.h>

#include <functional>

#include "kit/base_modal_view_controller.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/services/store_product_view_controller.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_device.h"
#include "reader/ad_doubles.h"
#include "reader/reader_screen_fixture.h"
#include "reader/thread_command_links.h"
#include "reader/yr_photo_browser.h"

namespace qimu::reader_test {
namespace {

// Adds two kinds of helper to the shared screen fixture: post ids read from the page now parsed,
// so links can be built without fixed ids, and direct questions to the reader's navigation
// delegate. The id helpers need a loaded page, since they go through the reader's post list and
// first post.
class ThreadCommandsTest : public ReaderScreenTest {
 public:
  // The id of reply n of the page (0-based) and of the first post.
  std::string replyId(size_t n) { return reader->postList().at(n)->postID().value_or(""); }
  // A post without an id gives an empty string here, so a link built from it would simply carry no
  // id; the first post itself must exist, because it is dereferenced.
  std::string firstPostId() { return reader->poster()->postID().value_or(""); }
  // The web view's answer to a navigation, asked the way the page asks it.
  bool allows(const std::string& url, UIWebViewNavigationType type) {
    return reader->webView(*reader->webView(), NSMutableURLRequest(*URL::parseLenient(url)), type);
  }
  bool allowsLink(const std::string& url) {
    return allows(url, UIWebViewNavigationType::LinkClicked);
  }
  bool allowsWindow(const std::string& url) { return allows(url, UIWebViewNavigationType::Other); }
};

TEST_F(ThreadCommandsTest, EveryCommandLinkRunsItsCommandAndLoadsNothing) {
  // Each link is clicked on page 2 of a fresh reader; `check` looks at what it did, given the
  // pages requested before the click.
  using Check = std::function<void(ThreadCommandsTest&, size_t before)>;
  // The checks get the fixture as an argument because the table is built before the loop opens a
  // reader; they read `t.reader` when they run, so they see the reader of their own round.
  const struct {
    std::string href;
    Check check;
  } cases[] = {
      {"http://next",
       [](ThreadCommandsTest& t, size_t) { EXPECT_EQ(t.requested().back(), pageURL(3)); }},
      {"http://last",
       [](ThreadCommandsTest& t, size_t) {
         // From page 2 both "next" and "last" arrive at page 3, the thread's last, so this case
         // also asks the reader which page it is loading.
         EXPECT_EQ(t.requested().back(), pageURL(3));
         EXPECT_EQ(t.reader->loadingPage(), 3);
       }},
      {"http://refresh",
       [](ThreadCommandsTest& t, size_t before) {
         // The count is what proves the reload: page 2 was already the latest request before the
         // click, so the address alone would match even if nothing had been fetched.
         EXPECT_EQ(t.requested().size(), before + 1);
         EXPECT_EQ(t.requested().back(), pageURL(2));
       }},
      {"http://toguser",
       [](ThreadCommandsTest& t, size_t before) {
         EXPECT_EQ(t.reader->viewType(), kThreadViewStarterFiltered);
         EXPECT_EQ(t.requested().size(), before) << "filtered on the device";
       }},
      {"http://back",
       [](ThreadCommandsTest& t, size_t) {
         // One controller left means the stack is back at its root. The fixture's `reader` pointer
         // still holds the popped reader, which is why the loop can go on to read its web view.
         EXPECT_EQ(t.navigation->viewControllers().size(), 1u) << "the reader was popped";
       }},
      {"http://author:103",
       [](ThreadCommandsTest& t, size_t) {
         // The link carries just the id 103; name, account and face have to come from that
         // member's post on the page. A failed ASSERT in here leaves the lambda alone, so the loop
         // still makes its own check and moves on to the next link.
         auto page = t.pushed<MemberPageDouble>();
         ASSERT_TRUE(page && page->author);
         EXPECT_EQ(page->author->author_id, "103");
         EXPECT_EQ(page->author->author_name, "网友3");
         EXPECT_EQ(page->author->author_account, "account3");
         EXPECT_EQ(page->author->author_face, "http://img.example.com/face3.jpg");
         EXPECT_TRUE(t.reader->isPushOtherViewController());
       }},
      {"http://msg:hello",
       [](ThreadCommandsTest& t, size_t before) {
         EXPECT_EQ(t.reader->presentedViewController(), nullptr);
         EXPECT_EQ(t.requested().size(), before);
       }},
      {"http://showimg/p1",
       [](ThreadCommandsTest& t, size_t before) {
         // Clicked as a link, this address neither shows a picture nor falls through to the alert
         // that offers other links to the browser.
         EXPECT_EQ(t.reader->presentedViewController(), nullptr);
         EXPECT_TRUE(UIAlertView::shownAlerts().empty());
         EXPECT_EQ(t.requested().size(), before);
       }},
  };
  // A fresh reader for each link keeps one command's effect, such as a popped reader or a filtered
  // view, out of the next case. The reopened thread may start on page 2 or elsewhere, so page 2 is
  // requested only when it isn't the current one, and the ASSERT confirms the starting point.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    closeReader();
    open();  // where the last case left the thread
    if (reader->nextLinks()->currentPage != 2) reader->goToPage(2);
    settle(1);
    ASSERT_EQ(requested().back(), pageURL(2));
    // Taken before the click, to show afterwards that the command address did not replace the page
    // in the web view.
    const URL shown = reader->webView()->request()->URLValue();
    const size_t before = requested().size();
    reader->webView()->clickLink(c.href);
    settle(1.5);
    c.check(*this, before);
    // The web view still holds the page the reader writes into.
    EXPECT_EQ(reader->webView()->request()->URLValue(), shown);
  }
}

TEST_F(ThreadCommandsTest, TheDispatchAnswersWhatThePageMayLoad) {
  open();
  EXPECT_EQ(reader->htmlType(), kThreadHtmlThread);
  // Command links and their windows are refused; a window on a command does nothing.
  EXPECT_FALSE(allowsLink("http://next/"));
  // The delegate refused the navigation, yet page 2 was requested: false means that the web view
  // must not load the address, not that the reader ignored it.
  settle(1);
  EXPECT_EQ(requested().back(), pageURL(2));
  EXPECT_FALSE(allowsWindow("http://next/"));
  settle(1);
  // Two requests are page 1 from opening and page 2 from the click above; a third would mean that
  // the window had turned the page as well.
  EXPECT_EQ(requested().size(), 2u) << "a window on a command link pages nothing";
  // The page shown may load itself; other windows may not.
  ASSERT_TRUE(reader->currentURL());
  // The address is asked for as a window, the type under which the page's own load arrives.
  // Refusing it would keep the reader from showing its page, while the next address, equally a
  // window, is refused for being foreign.
  EXPECT_TRUE(allowsWindow(*reader->currentURL()));
  EXPECT_FALSE(allowsWindow("http://ads.example.net/frame.html"));
  // The template and the bundle pages load what they hold.
  reader->loadErrorPage();
  // Once the error page is up, the rule for windows changes: an address that is not the page's own
  // is now allowed, where the thread page refused one just above.
  EXPECT_TRUE(allowsWindow("http://img.example.com/a.jpg"));
}

TEST_F(ThreadCommandsTest, AnyNavigationCancelsAPendingSingleTap) {
  open();
  ASSERT_TRUE(reader->showToolbar());
  reader->singleTapOnWeb(*reader->webView(), CGPointMake(200, 300));
  // The answer doesn't matter here. This command has no visible effect of its own, so the
  // cancelled tap is the one thing that can keep the bars in place.
  allowsLink("http://msg:x");
  settle(0.5);
  EXPECT_TRUE(reader->showToolbar()) << "the tap was a link's: the bars stay";
  // The same tap with no navigation after it. It hides the bars within the same 0.5 s, which
  // proves that the first tap was cancelled and not merely still waiting.
  reader->singleTapOnWeb(*reader->webView(), CGPointMake(200, 300));
  settle(0.5);
  EXPECT_FALSE(reader->showToolbar());
}

TEST_F(ThreadCommandsTest, OtherLinksAreOfferedToTheInAppBrowserOtherThreadsOpenInANewReader) {
  // No tap is scripted, so the alerts stay up and the test presses their buttons itself.
  ScopedAlertResponder responder(std::make_shared<ScriptedAlertResponder>());
  open();
  reader->webView()->clickLink("/abcd/10020002.html");
  settle(1);
  auto other = pushed<ThreadViewController>();
  ASSERT_TRUE(other && other != reader) << "another thread of the site opens on top";
  EXPECT_EQ(other->mBBSItem()->urlString, "http://bbs.example.com/abcd/10020002.html");
  navigation->popViewControllerAnimated(false);
  settle(1);

  reader->webView()->clickLink("../tie/9.html?a=1");
  settle(0.1);
  auto alert = UIAlertView::topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), ThreadViewController::kLinkAlertTag);
  EXPECT_EQ(alert->message(), "使用内部浏览器打开该链接？");
  EXPECT_EQ(alert->title(), std::nullopt);
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "打开"}));
  EXPECT_EQ(reader->openURL(), "http://bbs.example.com/tie/9.html?a=1")
      << "resolved against the thread's address";
  // Button 0 is "取消" and button 1 is "打开", in the order of the titles checked above.
  alert->tapButton(0);
  settle(1);
  EXPECT_EQ(reader->presentedViewController(), nullptr) << "cancelled";

  // A new click raises a new alert, so the earlier cancel must leave nothing behind that would
  // stop this one from opening the browser.
  reader->webView()->clickLink("http://other.org/page");
  settle(0.1);
  UIAlertView::topAlert()->tapButton(1);
  settle(1);
  auto browser = presented<InsideWebViewController>();
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->url(), "http://other.org/page");
  EXPECT_EQ(browser->urlRef(), std::nullopt);
  EXPECT_TRUE(browser->mPCUserAgent());
  EXPECT_TRUE(browser->autoUserAgent());
  EXPECT_TRUE(browser->mDefaultCookies().empty()) << "another site gets no cookies";
  EXPECT_TRUE(reader->isPushOtherViewController());
}

TEST_F(ThreadCommandsTest, APictureWaitingWhenTheAlertComesIsOfferedBesideTheLink) {
  open();
  // The page's showImage opens a window, then the picture's enclosing link is clicked.
  EXPECT_FALSE(allowsWindow("showimg:http://img.example.com/big.jpg"));
  // The window only parks the picture's address at first. The click that follows comes before the
  // pause has run out, so the alert can take the picture over as its third button.
  EXPECT_EQ(reader->shouldPushImageURL(), "http://img.example.com/big.jpg");
  reader->webView()->clickLink("http://other.org/big.html");
  settle(1);
  auto alert = UIAlertView::topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "打开", "浏览图片"}));
  // A full second has passed, longer than the pause after which a picture opens by itself, so the
  // pending opening really was called off by the alert.
  EXPECT_EQ(reader->presentedViewController(), nullptr) << "the picture waits for the answer";
  // Index 2 is "浏览图片". Choosing it opens the picture and clears the parked address, so a later
  // alert would not offer the same picture again.
  alert->tapButton(2);
  settle(1);
  auto browser = presented<YRPhotoBrowser>();
  ASSERT_TRUE(browser);
  EXPECT_EQ(reader->shouldPushImageURL(), std::nullopt);
}

TEST_F(ThreadCommandsTest, AShowImageWindowOpensThePictureBrowserAfterAPause) {
  open();
  reader->webView()->geometry().setImageSize("http://img.example.com/a.jpg", {400, 300});
  EXPECT_FALSE(allowsWindow("showimg:http://img.example.com/a.jpg"));
  // The two waits bracket the pause: nothing at 0.2 s, the browser by 0.4 s. The pause leaves time
  // for the click on an enclosing link to arrive and raise its alert instead.
  settle(0.2);
  EXPECT_EQ(reader->presentedViewController(), nullptr);
  settle(0.2);
  EXPECT_TRUE(presented<YRPhotoBrowser>());
  EXPECT_EQ(reader->shouldPushImageURL(), std::nullopt);
}

TEST_F(ThreadCommandsTest, OnTheHelpAndErrorPagesLinksLeaveTheApplication) {
  // The failed load has to be set up before `open()`, because opening requests the page at once
  // and the error page is the result.
  fake()->respond("GET", kThread,
                  FakeResponse::failure(Error::withDescription("NSURLErrorDomain", -1004, "no")));
  open();
  ASSERT_EQ(reader->htmlType(), kThreadHtmlError);
  // Refused by the web view and handed to the system instead, with no alert in between. On a
  // thread page the same kind of link would be offered to the in-app browser.
  EXPECT_FALSE(allowsLink("http://help.example.com/faq.html"));
  EXPECT_EQ(URLOpener::openedURLs(), std::vector<std::string>{"http://help.example.com/faq.html"});
  // Command links still act.
  serve(1, ScriptedPage{});
  // Page 1 is served again just before this, so the refresh succeeds and the reader returns from
  // the error page to the thread.
  EXPECT_FALSE(allowsLink("http://refresh/"));
  settle(1);
  EXPECT_EQ(reader->htmlType(), kThreadHtmlThread);
}

TEST_F(ThreadCommandsTest, ARepliedPostOpensTheEditorAfterTheLoginCheck) {
  ScopedAlertResponder responder(std::make_shared<ScriptedAlertResponder>());
  // The responder was created inside the scope object's argument, so it is fetched back from the
  // alert view to script its answers. The cast relies on the line above having installed exactly
  // this type.
  auto script = std::static_pointer_cast<ScriptedAlertResponder>(UIAlertView::responder());
  open();
  // Not logged in: asked to log in; "取消" leaves it, "确认" opens the login screen.
  script->tap(0);
  reader->webView()->clickLink("http://reply:" + replyId(1));
  settle(1);
  EXPECT_EQ(reader->presentedViewController(), nullptr);
  EXPECT_EQ(script->askedTitles().size(), 1u);
  EXPECT_EQ(UIAlertView::shownAlerts().back().message, "尚未登录无法回帖。现在就登录？");
  script->tap(1);
  reader->webView()->clickLink("http://reply:" + replyId(1));
  settle(1);
  auto login = pushed<PlainScreenDouble>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->className(), "AddUserViewController");
  EXPECT_TRUE(reader->isPushOtherViewController());
  // The login screen is taken off before the next part, so that the reader is the one on screen
  // when it has to present the editor.
  navigation->popViewControllerAnimated(false);
  settle(1);

  // Logged in: the editor gets the thread, the reader as its sender, no quote of its own.
  logIn();
  reader->webView()->clickLink("http://reply:" + replyId(1));
  // The editor comes after a delay of 0.3 s: nothing may show at 0.2 s, and by 0.7 s it must be
  // there.
  settle(0.2);
  EXPECT_EQ(reader->presentedViewController(), nullptr) << "after 0.3 s";
  settle(0.5);
  auto editor = presented<ReplyEditorDouble>();
  ASSERT_TRUE(editor);
  // The editor gets the same thread item as the reader. The two delegate checks compare raw
  // pointers, so the reader is first cast to the matching interface: with several base classes
  // each one may have a different address inside the object.
  EXPECT_EQ(editor->item, reader->mBBSItem());
  EXPECT_EQ(editor->delegate.lock().get(), static_cast<ReplyTextThreadProtocal*>(reader.get()));
  // The content is empty both when the setter was never called and when it was called with
  // nothing, so a separate flag tells the two apart.
  EXPECT_TRUE(editor->contentSet);
  EXPECT_EQ(editor->content, std::nullopt);
  EXPECT_EQ(editor->dissDelegate().get(),
            static_cast<BaseModalViewControllerDelegate*>(reader.get()));
  EXPECT_TRUE(reader->isPushOtherViewController());
}

TEST_F(ThreadCommandsTest, AReportedPostReachesTheReportEditor) {
  logIn();
  open();
  // Ids compare without case; the first post is asked first.
  std::string id = firstPostId();
  // Changes the case of the id, where it has letters, so that it matches only if case is ignored.
  // The step through `unsigned char` is needed because `std::tolower` is undefined for negative
  // values.
  for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  reader->webView()->clickLink("http://report:" + id);
  settle(1);
  auto editor = presented<ReportEditorDouble>();
  ASSERT_TRUE(editor);
  // The editor must receive the very post object the reader holds as the thread's first post, not
  // another post with a similar id.
  EXPECT_EQ(editor->post, reader->poster());
  EXPECT_EQ(editor->delegate.lock().get(), static_cast<ReportThreadProtocol*>(reader.get()));
}

TEST_F(ThreadCommandsTest, ReplyAndReportLinksOfNoPostOrBeforeAPageDoNothing) {
  logIn();
  ScopedAlertResponder responder(std::make_shared<ScriptedAlertResponder>(0));
  open();
  // An id that no post has gives null, while a real one gives the post itself. Checking both shows
  // that the links below do nothing for lack of a post, not because lookup is broken.
  EXPECT_EQ(reader->getPostFromPara("http://reply:no-such-post"), nullptr);
  EXPECT_EQ(reader->getPostFromPara("http://reply:" + replyId(2)), reader->postList()[2]);
  reader->webView()->clickLink("http://reply:no-such-post");
  reader->webView()->clickLink("http://report:no-such-post");
  settle(1);
  EXPECT_EQ(reader->presentedViewController(), nullptr);

  // Without a parsed page the editors stay closed (the page failed to load).
  fake()->respond("GET", pageURL(2),
                  FakeResponse::failure(Error::withDescription("NSURLErrorDomain", -1001, "slow")));
  const std::string id = replyId(0);
  // Page 2 is set to fail, so after this the reader has no parser. The two calls below then go to
  // the editors directly, without a link or a post to stop them earlier.
  reader->nextPage(nullptr);
  settle(1);
  ASSERT_EQ(reader->contentParser(), nullptr);
  reader->private_gotoReplyViewController(std::nullopt);
  reader->gotoReportViewController(nullptr);
  settle(1);
  EXPECT_EQ(reader->presentedViewController(), nullptr);
  // No alert at all: the link alert, the login question and an error message are each ruled out,
  // not just an editor.
  EXPECT_TRUE(UIAlertView::shownAlerts().empty());
}

TEST_F(ThreadCommandsTest, TheSessionsCookiesGoOnlyToTheSitesOwnHosts) {
  logIn();
  open();
  // The session's cookies go to example.com and to hosts ending in ".example.com". The refused
  // hosts each show a looser match that would be wrong: the name at the start
  // ("example.com.evil.net"), the name at the end without a dot before it ("evilexample.com"), and
  // the name in the path.
  const struct {
    const char* link;
    bool cookies;
  } cases[] = {
      {"http://bbs.example.com/abcd/x.html", true},
      {"http://my.example.com/space/1", true},
      {"http://example.com/", true},
      {"http://example.com.evil.net/steal", false},
      {"http://evilexample.com/", false},
      {"http://other.org/example.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    reader->webWillRequestURL(c.link, true);
    settle(1);
    auto browser = presented<InsideWebViewController>();
    ASSERT_TRUE(browser);
    if (c.cookies) {
      // The size is asserted first because `front()` on an empty list is undefined.
      ASSERT_EQ(browser->mDefaultCookies().size(), 1u);
      EXPECT_EQ(browser->mDefaultCookies().front().name(), "sid");
    } else {
      EXPECT_TRUE(browser->mDefaultCookies().empty());
    }
    // Each browser is dismissed before the next round; otherwise the lookup could find the
    // previous one and check the wrong link's cookies.
    reader->dismissViewControllerAnimated(false);
    settle(1);
  }
}

TEST_F(ThreadCommandsTest, TheOriginalPageOpensInTheBrowserWithTheSharedStoresCookies) {
  open();
  // Nobody is logged in: the shared store's cookies for the address go along.
  HttpCookieStorage::sharedStorage().setCookies(
      {*HttpCookie::fromProperties(Dictionary{{kHTTPCookieName, Value("visit")},
                                              {kHTTPCookieValue, Value("v1")},
                                              {kHTTPCookieDomain, Value("bbs.example.com")},
                                              {kHTTPCookiePath, Value("/")}})},
      *URL::parse(kThread));
  EXPECT_FALSE(allowsWindow("http://weborg/"));
  settle(1);
  auto browser = presented<InsideWebViewController>();
  ASSERT_TRUE(browser);
  // The browser gets the thread's own address, not the command's, and the cookie set above for
  // that host comes with it.
  EXPECT_EQ(browser->url(), kThread);
  ASSERT_EQ(browser->mDefaultCookies().size(), 1u);
  EXPECT_EQ(browser->mDefaultCookies().front().value(), "v1");
}

TEST_F(ThreadCommandsTest, PresentingAScreenMarksTheReturnAndTheLoginGoesToSettingsWithoutAStack) {
  open();
  reader->gotoSettingViewController(nullptr);
  settle(1);
  auto wrapper = presented<UINavigationController>();
  // The settings screen is wrapped in a navigation controller of its own, so the class name and
  // the sheet style are read from the wrapper's first controller.
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(wrapper->viewControllers().front()->className(), "SettingViewController");
  EXPECT_EQ(wrapper->viewControllers().front()->modalPresentationStyle(),
            UIModalPresentationStyle::PageSheet);
  EXPECT_TRUE(reader->isPushOtherViewController());
  // Dismissing makes the reader appear again, and that clears the mark. The next check therefore
  // starts from a cleared flag, and the mark it finds can only come from the second presentation.
  reader->dismissViewControllerAnimated(false);
  settle(1);
  EXPECT_FALSE(reader->isPushOtherViewController()) << "cleared when the reader appears again";

  // A screen presented through the kit's or the platform's older calls counts too.
  static_cast<BaseModalViewController&>(*reader).kwPresentModalViewController(
      std::make_shared<UIViewController>(), false);
  settle(1);
  EXPECT_TRUE(reader->isPushOtherViewController());
}

TEST_F(ThreadCommandsTest,
       AMembersPageFindsThePostWhateverTheViewShowsAndComesModallyWithoutAStack) {
  open();
  // Filters the view to the thread starter, so that member 104's reply is hidden when the lookup
  // runs.
  reader->swithAuthor();
  settle(1);
  ASSERT_EQ(reader->viewType(), kThreadViewStarterFiltered);
  reader->showAuthor("http://author:104/");
  settle(1);
  auto page = pushed<MemberPageDouble>();
  ASSERT_TRUE(page && page->author);
  EXPECT_EQ(page->author->author_name, "网友4") << "found among the replies the view hides";
  navigation->popViewControllerAnimated(false);
  settle(1);

  // An id nobody on the page has: the member without a post; no id: nothing.
  reader->showAuthor("http://author:999/");
  // An id with no post still opens a page, but only the id is known: 999 is passed on and the name
  // stays empty.
  settle(1);
  page = pushed<MemberPageDouble>();
  ASSERT_TRUE(page && page->author);
  EXPECT_EQ(page->author->author_id, "999");
  EXPECT_EQ(page->author->author_name, std::nullopt);
  navigation->popViewControllerAnimated(false);
  settle(1);
  // "x" is not a usable id, so nothing is pushed and the reader stays on top.
  reader->showAuthor("http://author:x/");
  settle(1);
  EXPECT_EQ(navigation->topViewController(), reader);

  // A reader shown without a navigation stack presents the page as a form sheet.
  closeReader();
  // Built by hand and made the window's root, since this part needs a reader with no navigation
  // controller around it. The member page cannot be pushed there and has to be presented.
  reader = std::make_shared<TestReader>();
  auto item = BBSItem::create();
  item->urlString = kThread;
  reader->setMBBSItem(item);
  window = std::make_shared<UIWindow>();
  window->setRootViewController(reader);
  window->makeKeyAndVisible();
  settle(1);
  reader->showAuthor("http://author:103/");
  settle(1);
  page = presented<MemberPageDouble>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->modalPresentationStyle(), UIModalPresentationStyle::FormSheet);
}

TEST_F(ThreadCommandsTest, OnATabletTheEditorsAndBrowserComeInTheirSheets) {
  // In force before the reader is opened and until the test ends, so every style below is the
  // tablet's.
  ScopedDeviceProfile profile(tabletProfile());
  logIn();
  open();
  reader->private_gotoReplyViewController("回复内容");
  settle(1);
  auto editor = presented<ReplyEditorDouble>();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->content, "回复内容");
  // Three screens, three styles: the editor as a page sheet, the browser full screen, the settings
  // as a form sheet. Each is dismissed before the next is presented.
  EXPECT_EQ(editor->modalPresentationStyle(), UIModalPresentationStyle::PageSheet);
  reader->dismissViewControllerAnimated(false);
  settle(1);

  reader->webWillRequestURL("http://other.org/");
  settle(1);
  auto browser = presented<InsideWebViewController>();
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->modalPresentationStyle(), UIModalPresentationStyle::FullScreen);
  reader->dismissViewControllerAnimated(false);
  settle(1);

  reader->gotoSettingViewController(nullptr);
  settle(1);
  auto wrapper = presented<UINavigationController>();
  ASSERT_TRUE(wrapper);
  // The style is read from the wrapping navigation controller here, because that is the controller
  // being presented.
  EXPECT_EQ(wrapper->modalPresentationStyle(), UIModalPresentationStyle::FormSheet);
}

TEST_F(ThreadCommandsTest, TheMoreAppsButtonShowsTheStoreSheetOrTheStoresPage) {
  open();
  EXPECT_FALSE(allowsWindow("http://vlet/"));
  settle(1);
  auto sheet = presented<SKStoreProductViewController>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->productIdentifier(), "1000000001");
  // The sheet only reports that the user closed it; taking it off the screen is the reader's work,
  // which the next check confirms.
  sheet->userClose();
  settle(1);
  EXPECT_EQ(reader->presentedViewController(), nullptr) << "closed by the reader";

  // A product that does not load only takes the overlay away.
  SKStoreProductViewController::setLoadFailure(
      "1000000001", Error::withDescription(SKErrorDomain, SKErrorStoreProductNotAvailable, "no"));
  reader->gotoDownloadVlet();
  settle(1);
  EXPECT_EQ(reader->presentedViewController(), nullptr);

  SKStoreProductViewController::setAvailable(false);
  // With the sheet unavailable the reader opens the store's address at once, hence no wait.
  // Comparing the whole list also proves that the two earlier attempts, including the product that
  // failed to load, did not open the address.
  reader->gotoDownloadVlet();
  EXPECT_EQ(URLOpener::openedURLs(),
            std::vector<std::string>{"https://store.example.com/app/id1000000001"});
}

// The system's version is read once per process.
constexpr char kStoreLink[] = "https://store.example.com/cn/app/id123456789?mt=8";

TEST_F(ThreadCommandsTest, StoreLinksLeaveTheApplicationOnOldSystems) {
  // Set before the reader opens, because the version is kept after its first reading; a later
  // change would come too late.
  ScopedDeviceProfile profile(systemProfile("5.1.1"));
  open();
  reader->webWillRequestURL(kStoreLink);
  settle(1);
  EXPECT_EQ(URLOpener::openedURLs(), std::vector<std::string>{kStoreLink});
  EXPECT_EQ(reader->presentedViewController(), nullptr);
}

TEST_F(ThreadCommandsTest, StoreLinksOpenInTheBrowserOnLaterSystems) {
  open();
  // The same link as in the test above, with no old system set: now it stays inside the
  // application and nothing is handed to the system.
  reader->webWillRequestURL(kStoreLink);
  settle(1);
  auto browser = presented<InsideWebViewController>();
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->url(), kStoreLink);
  EXPECT_TRUE(URLOpener::openedURLs().empty());
}

TEST_F(ThreadCommandsTest, WithoutAnAddressOfTheThreadTheOriginalPageIsAnInvalidLink) {
  show(std::make_shared<TestReader>());
  // A reader given no thread item has no page to load and shows its help template, which is the
  // state this case needs.
  ASSERT_EQ(reader->htmlType(), kThreadHtmlHelpTemplate);
  reader->gotoLocalWebBrowser();
  settle(1);
  ASSERT_FALSE(UIAlertView::shownAlerts().empty());
  EXPECT_EQ(UIAlertView::shownAlerts().back().message, "链接无效！");
  EXPECT_EQ(presented<InsideWebViewController>(), nullptr);
  ASSERT_TRUE(UIAlertView::topAlert());
  // Closes the alert so that it does not outlive the test.
  UIAlertView::topAlert()->tapButton(0);
  settle(1);
}

// A site that replies through its own web form.
class WebFormReader : public TestReader {
 public:
  bool haveWebReply() override { return true; }
  std::optional<std::string> getReplyCustomCss() override { return "p{}"; }
  // Puts the text between the quotes as it is: "你好" gives "fill('你好');", and no text gives
  // "fill('');".
  std::optional<std::string> getReplyJavascript(const std::optional<std::string>& text) override {
    return "fill('" + text.value_or("") + "');";
  }
  // The doubled backslash is C++ escaping. The pattern itself is `done\.html`, where the dot
  // matches a real dot only.
  std::optional<std::string> getUrlVerifyReg() override { return "done\\.html"; }
};

// Stands in for the web form screen and records what the reader hands over. `requestSet` is there
// because a null request is a valid value: without it, a setter called with null would look the
// same as one never called.
class WebReplyDouble : public BaseModalViewController, public WebReplyEditing {
 public:
  std::string className() const override { return "ReplyWebViewController"; }
  void setReplyRequest(std::shared_ptr<HttpRequest> r) override {
    request = std::move(r);
    requestSet = true;
  }
  void setCustomCss(std::optional<std::string> c) override { css = std::move(c); }
  void setCustomJavascript(std::optional<std::string> j) override { script = std::move(j); }
  void setUrlVerifyReg(std::optional<std::string> p) override { pattern = std::move(p); }
  std::shared_ptr<HttpRequest> request;
  bool requestSet = false;
  std::optional<std::string> css, script, pattern;
};

TEST_F(ThreadCommandsTest, ASiteWithAWebFormRepliesThroughIt) {
  // The reader gets its reply screen by class name, so registering the double under that name,
  // before the reply starts, puts it in the real screen's place.
  ClassRegistry::shared().registerClass<WebReplyDouble>("ReplyWebViewController",
                                                        "UIViewController");
  logIn();
  auto webForm = std::make_shared<WebFormReader>();
  webForm->setMBBSItem(threadItem());
  show(webForm);
  reader->private_gotoReplyViewController("你好");
  settle(1);
  auto form = presented<WebReplyDouble>();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->requestSet);
  // The setter was called, but with no request; this site relies on its style, script and pattern
  // instead.
  EXPECT_EQ(form->request, nullptr);
  EXPECT_EQ(form->css, "p{}");
  EXPECT_EQ(form->script, "fill('你好');");
  EXPECT_EQ(form->pattern, "done\\.html");
  EXPECT_EQ(presented<ReplyEditorDouble>(), nullptr);
}

TEST_F(ThreadCommandsTest, AReportWhileLoggedOutAsksToLogInFirst) {
  // Presses button 1, "确认", on the login question, so the report leads to the login screen and not
  // to the report editor.
  ScopedAlertResponder responder(std::make_shared<ScriptedAlertResponder>(1));
  open();
  reader->webView()->clickLink("http://report:" + replyId(0));
  settle(1);
  ASSERT_FALSE(UIAlertView::shownAlerts().empty());
  EXPECT_EQ(UIAlertView::shownAlerts().back().message, "尚未登录无法举报。现在就登录？");
  EXPECT_EQ(UIAlertView::shownAlerts().back().buttonTitles,
            (std::vector<std::string>{"取消", "确认"}));
  auto login = pushed<PlainScreenDouble>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->className(), "AddUserViewController");
  EXPECT_EQ(presented<ReportEditorDouble>(), nullptr);
}

TEST_F(ThreadCommandsTest, TheAdBlocksLinksAreClicksOnTheirAds) {
  auto center = std::make_shared<AdCenterDouble>();
  center->gdt->ads = {std::make_shared<GDTNativeAdData>(Dictionary{{"title", Value("广告")}})};
  // Registered before `open()`, since the reader takes its ads while opening. The lambda hands out
  // the same object each time, so the test can read the clicks recorded in it.
  ClassRegistry::shared().registerClass("AdCenter", "", [center] { return ObjectPtr(center); });
  open();
  ASSERT_EQ(reader->nativeGDTAds(), center->gdt);
  auto im = std::make_shared<IMAdsDouble>();
  reader->setNativeAds(im);
  reader->webView()->clickLink("http://clickads_gdt");
  EXPECT_EQ(center->gdt->clicked.size(), 1u);
  EXPECT_EQ(im->clicks, 0);
  reader->webView()->clickLink("http://clickads");
  EXPECT_EQ(im->clicks, 1);
  EXPECT_EQ(center->gdt->clicked.size(), 1u);
  settle(1);
  EXPECT_EQ(requested().size(), 1u);
}

// A post's links are links, whatever their addresses read: only the page's own links (the
// footer, a post's author, reply and report links, the ad blocks) are commands. Each post link
// tapped is offered to the in-app browser, and nothing else happens.
TEST_F(ThreadCommandsTest, APostsLinksAreLinksNotCommands) {
  ScopedAlertResponder responder(std::make_shared<ScriptedAlertResponder>());
  logIn();
  auto center = std::make_shared<AdCenterDouble>();
  center->gdt->ads = {std::make_shared<GDTNativeAdData>(Dictionary{{"title", Value("广告")}})};
  ClassRegistry::shared().registerClass("AdCenter", "", [center] { return ObjectPtr(center); });
  open();
  auto im = std::make_shared<IMAdsDouble>();
  reader->setNativeAds(im);
  WebDocument& page = *reader->webView()->document();
  const std::vector<WebElement> contents = page.elementsForXPath("//div[@class='postcontent']");
  ASSERT_FALSE(contents.empty());
  // These copy the page's commands, plus an ordinary address that merely contains "clickads_gdt"
  // in its query. The test logs in first so that a report or reply link wrongly taken as a command
  // would open its editor and not stop at the login question.
  const std::string hrefs[] = {"http://back/", "http://ads.example.org/go?clickads_gdt",
                               "http://report:" + replyId(0), "http://reply:" + replyId(1),
                               "http://author:103", "http://next", "http://clickads"};
  std::string links;
  for (const std::string& href : hrefs) links += "<a href=\"" + href + "\">" + href + "</a> ";
  page.setInnerHTML(contents.front(), "<p>" + links + "</p>");
  for (const std::string& href : hrefs) {
    SCOPED_TRACE(href);
    // Named as the tapped element, and as an address alone.
    std::optional<WebElement> tapped;
    for (WebElement link : page.elementsForXPath("//div[@class='postcontent']//a")) {
      if (page.attribute(link, "href") == href) tapped = link;
    }
    ASSERT_TRUE(tapped);
    const std::string address = page.resolve(href)->absoluteString();
    EXPECT_TRUE(ThreadCommandLinks::isPostContentLink(page, address, *tapped));
    EXPECT_TRUE(ThreadCommandLinks::isPostContentLink(page, address));

    const size_t requestsBefore = requested().size();
    const size_t alertsBefore = UIAlertView::shownAlerts().size();
    reader->webView()->clickLink(href);
    settle(1);
    EXPECT_EQ(navigation->viewControllers().back(), reader) << "the reader is still shown";
    EXPECT_EQ(presented<ReportEditorDouble>(), nullptr);
    EXPECT_EQ(pushed<MemberPageDouble>(), nullptr);
    EXPECT_EQ(requested().size(), requestsBefore) << "no page was fetched";
    EXPECT_TRUE(center->gdt->clicked.empty());
    EXPECT_EQ(im->clicks, 0);
    // The list of shown alerts keeps growing over the loop, so exactly one more is expected for
    // each link. The alert is then cancelled, leaving the screen clear for the next one.
    ASSERT_EQ(UIAlertView::shownAlerts().size(), alertsBefore + 1) << "the link alert";
    EXPECT_EQ(UIAlertView::shownAlerts().back().message, "使用内部浏览器打开该链接？");
    if (auto alert = UIAlertView::topAlert()) alert->tapButton(0);
    settle(0.5);
  }
  // The page's own links stay commands: the footer's, named or not.
  for (WebElement link : page.elementsForXPath("//a[@href='http://next']")) {
    const bool inPost = ThreadCommandLinks::isPostContentLink(page, "http://next/", link);
    // The copies were inserted as a link in a paragraph in the post's block, so a copy's
    // grandparent has the class "postcontent" and a footer link's does not. This gives the
    // expected answer without using the function under test.
    EXPECT_EQ(inPost, page.attribute(page.parent(page.parent(link)), "class") == "postcontent");
  }
  page.setInnerHTML(contents.front(), "<p>正文</p>");
  reader->webView()->clickLink("http://next");
  settle(1);
  EXPECT_EQ(requested().back(), pageURL(2));
}

// A tap that names the link it hit (its place among the page's links, as the display tells
// it) decides by that link: a post copying the footer's "next" address leaves the footer's own
// link a command, and the post's copy stays a plain link. A stale place (the page changed
// since) names no link and falls back to the address alone.
TEST_F(ThreadCommandsTest, ANamedTapTellsThePagesOwnLinkFromAPostsCopy) {
  ScopedAlertResponder responder(std::make_shared<ScriptedAlertResponder>());
  logIn();
  open();
  WebDocument& page = *reader->webView()->document();
  const std::vector<WebElement> contents = page.elementsForXPath("//div[@class='postcontent']");
  ASSERT_FALSE(contents.empty());
  page.setInnerHTML(contents.front(), "<p><a href=\"http://next\">下一页</a></p>");
  std::optional<size_t> postCopy, footerNext;
  // The position in this list is what a tap names, so the query must count the page's links in the
  // same way as the web view does.
  const std::vector<WebElement> links = page.elementsForXPath("//a[@href]");
  for (size_t i = 0; i < links.size(); ++i) {
    if (page.attribute(links[i], "href") != "http://next") continue;
    const bool inPost = ThreadCommandLinks::isPostContentLink(page, "http://next/", links[i]);
    (inPost ? postCopy : footerNext) = i;
  }
  ASSERT_TRUE(postCopy);
  ASSERT_TRUE(footerNext);

  // The post's copy, named: the link alert, no page.
  size_t requestsBefore = requested().size();
  size_t alertsBefore = UIAlertView::shownAlerts().size();
  // The index names the post's copy, so the reader offers the link to the browser and turns no
  // page.
  reader->webView()->clickLink("http://next", postCopy);
  settle(1);
  EXPECT_EQ(requested().size(), requestsBefore);
  ASSERT_EQ(UIAlertView::shownAlerts().size(), alertsBefore + 1);
  if (auto alert = UIAlertView::topAlert()) alert->tapButton(0);
  settle(0.5);
  EXPECT_FALSE(reader->webView()->clickedLink()) << "named only while the delegate decides";

  // A place that reads another address names nothing: the address alone decides (a post
  // holds it, so it is a link).
  requestsBefore = requested().size();
  alertsBefore = UIAlertView::shownAlerts().size();
  reader->webView()->clickLink("http://next", size_t{0});
  settle(1);
  EXPECT_EQ(requested().size(), requestsBefore);
  ASSERT_EQ(UIAlertView::shownAlerts().size(), alertsBefore + 1);
  if (auto alert = UIAlertView::topAlert()) alert->tapButton(0);
  settle(0.5);

  // The footer's own link, named: the next page, though a post copies its address.
  alertsBefore = UIAlertView::shownAlerts().size();
  reader->webView()->clickLink("http://next", footerNext);
  settle(1);
  // The post's copy is still on the page here, so by address alone this would have been a link;
  // only the named footer element makes it a command.
  EXPECT_EQ(requested().back(), pageURL(2));
  EXPECT_EQ(UIAlertView::shownAlerts().size(), alertsBefore);
}

// These are static functions that need no reader, hence a plain test without the fixture.
TEST(ThreadTextOperationsTest, EscapesAndDictionaryReads) {
  EXPECT_EQ(ThreadViewController::AddPercentString(std::nullopt), "");
  // Non-ASCII characters are escaped by their GBK bytes here: "图" becomes %CD%BC and the space
  // %20, while ":" and "/" stay, so a whole address can be passed in.
  EXPECT_EQ(ThreadViewController::AddPercentString("http://a.com/图 1.jpg"),
            "http://a.com/%CD%BC%201.jpg");
  // This one uses UTF-8 and is meant for a single value, so "&", "=", "/", ":" and "?" are escaped
  // too, but "#" is left. The curly quote becomes its three bytes %E2%80%99, while the plain
  // apostrophe in the next check is kept.
  EXPECT_EQ(ThreadViewController::urlEncodeValue("a b&c=d/e:f?g#h’"),
            "a%20b%26c%3Dd%2Fe%3Af%3Fg%23h%E2%80%99");
  EXPECT_EQ(ThreadViewController::urlEncodeValue("中-_.~'"), "%E4%B8%AD-_.~'");
  const Dictionary values{{"name", Value("图")}, {"count", Value(3)}};
  EXPECT_EQ(ThreadViewController::objectAtdictionary(values, "name"), "图");
  // A missing key and a missing dictionary both read as an empty string, so callers need no check
  // of their own.
  EXPECT_EQ(ThreadViewController::objectAtdictionary(values, "none"), "");
  EXPECT_EQ(ThreadViewController::objectAtdictionary(std::nullopt, "name"), "");
  // The two steps combined: the value "图" is read first, then escaped in the GBK form.
  EXPECT_EQ(ThreadViewController::objectAddPercentAtdictionary(values, "name"), "%CD%BC");
}

}  // namespace
}  // namespace qimu::reader_test
