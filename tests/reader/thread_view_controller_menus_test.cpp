// The reader's menus on a fake network and a scripted parser: the tool panel's options and
// its slide in and out, the page menu (choices, the keyboard, rotation), the share sheet,
// the edit menu by context, mail and message forwarding, and the microblog share.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application_delegate.h"
#include "engine/app/settings.h"
#include "engine/parse/bbs_content_parser.h"
#include "engine/store/bbs_com_word_manager.h"
#include "engine/store/favories.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "platform/ui/ui_alert_controller.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_window.h"
#include "reader/inside_web_view_controller.h"
#include "reader/reader_test_helpers.h"
#include "reader/thread_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

using reader_test::AnyPageLink;
using reader_test::pushInKeyWindow;
using reader_test::systemProfile;
using reader_test::threadPageURL;

constexpr char kMenusThread[] = "http://bbs.example.com/abcd/10020001.html";
// Begins with its own line break, so a mail body that already ends in one shows an empty line
// before the signature.
constexpr char kSignature[] = "\r\n[发自iPhone客户端 • 栖木漫阅]";

std::string menusPageURL(uint64_t page) { return threadPageURL(kMenusThread, page); }

// Every page body "page-N" is page N of a thread of 5 pages.
class MenusParser : public BBSContentParser {
 public:
  // Must match the name the reader gives in parserClass() and the one registered in SetUp().
  std::string className() const override { return "MenusParser"; }
  // Takes the page number from the body: "page-3" gives 3 from the sixth character on. A body
  // without the prefix is refused with false, and page_ keeps its value.
  bool initWithGBKData(const Data& data) override {
    const std::string body(data.begin(), data.end());
    if (body.rfind("page-", 0) != 0) return false;
    page_ = std::stoi(body.substr(5));
    return true;
  }
  // The same starter and text on every page, since the menus depend on the links and the title and
  // not on the posts.
  std::shared_ptr<BBSPost> getOwner() override {
    auto post = BBSPost::create();
    post->rpUserName = "楼主";
    post->rpUserID = "1";
    post->mContentString = "<p>正文</p>";
    return post;
  }
  // An empty list rather than no value: the page has no replies, which is different from having no
  // answer.
  std::optional<PostList> getAllPost() override { return PostList{}; }
  // The current page comes from the body just parsed and the total is fixed at 5, which is where
  // the page menu gets its five rows.
  std::shared_ptr<BBSLink> getLinkInfo() override {
    auto link = std::make_shared<AnyPageLink>(kMenusThread);
    link->currentPage = page_;
    link->totalPage = 5;
    return link;
  }
  // Leaves both counters untouched. The title returned here is the one that the mail and microblog
  // tests expect in their texts.
  OptString getPostsTitleAndPostsReplyInfo(uint64_t*, uint64_t*) override { return "山中问答"; }

 private:
  int page_ = 1;
};

class MenusReader : public ThreadViewController {
 public:
  // The reader finds its parser by this name through the class registry, so the fake is used
  // without any other change to the reader.
  std::string parserClass() override { return "MenusParser"; }
  bool isSuppertPostThread() override { return postThread; }
  bool isWeiBoShare() override { return weibo; }
  bool isWordSearch() override { return search; }
  bool isHaveGotoSetting() override { return setting; }
  bool isHaveGotoLocalWebBrowser() override { return localWeb; }
  // The hooks above read these flags on each call, so a test can switch a feature off while the
  // reader is open. The edit menu has to be rebuilt before a change shows in it.
  bool postThread = true, weibo = true, search = true, setting = true, localWeb = true;
};

// The application delegate as far as the reader's share asks it.
class SharingDelegate : public ApplicationDelegate {
 public:
  // The arguments of one share call. Of the image only its presence is kept, as the tests ask for
  // nothing more.
  struct Share {
    std::shared_ptr<UIView> view;
    CGRect rect;
    uint32_t arrow;
    std::optional<std::string> content, url;
    bool hasImage;
  };
  std::vector<Share> shares;

  std::shared_ptr<UINavigationController> navigationController() const override { return nullptr; }
  std::shared_ptr<UIViewController> rootViewController() const override { return nullptr; }
  ObjectPtr bbsObject() const override { return nullptr; }
  // Reports a network, so that a check on the connection does not stop the reader.
  bool isHaveNetWork() const override { return true; }
  void willPresendThreadWithItem(const BBSItemPtr&) override {}
  void postNewThread(const ObjectPtr&) override {}
  void trackCategory(const std::string&) override {}
  // Records the call instead of opening a share panel; the tests then read shares in call order.
  void shareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect, uint32_t arrow,
                        const std::optional<std::string>& content,
                        const std::optional<std::string>& url,
                        const std::optional<UIImage>& image) override {
    shares.push_back({view, rect, arrow, content, url, image.has_value()});
  }
  std::optional<std::string> appID() const override { return std::nullopt; }
  std::optional<std::string> adCenterID() const override { return std::nullopt; }
  std::optional<std::string> nativeInmobiAdCellID() const override { return std::nullopt; }
  std::optional<std::string> nativeInmobiAdWebID() const override { return std::nullopt; }
  std::optional<std::string> nativeGDTAppID() const override { return std::nullopt; }
  std::optional<std::string> nativeGDTAdCellID() const override { return std::nullopt; }
  std::optional<std::string> nativeGDTAdWebID() const override { return std::nullopt; }
};

class ThreadViewControllerMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory makes a new parser each time the reader asks for one, so the page number of one
    // page cannot leak into the next.
    ClassRegistry::shared().registerClass("MenusParser", "BBSContentParser",
                                          [] { return ObjectPtr(std::make_shared<MenusParser>()); });
    for (int page = 1; page <= 5; ++page) {
      // The page number travels in the body, and MenusParser turns it back into the current page.
      // Pages 1 to 5 match the total it reports.
      context->transport()->respond("GET", menusPageURL(page),
                                    FakeResponse::text("page-" + std::to_string(page)));
    }
    // Collects the texts the reader posts for the message strip. The observer is registered under
    // this fixture's address, which is the key TearDown() removes it by.
    NotificationCenter::defaultCenter().addObserver(
        this, "APP_STATUES_BAR_MESSAGENOTIFICATION", nullptr,
        [this](const Notification& n) { strip.push_back(n.object.stringValue()); });
    UIApplication::sharedApplication()->setDelegate(sharing);
  }
  // The observer goes first because its closure writes into this fixture. The screens are released
  // next, and the final settle lets work they left behind run while the test context still exists.
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(this);
    navigation.reset();
    window.reset();
    reader.reset();
    settle(0.5);
  }

  // The seconds are those of the test context's clock, which drives the main loop here.
  void settle(double seconds) { settleMainLoop(*context->clock(), seconds); }

  // The item is set before the push, because showing the reader loads the thread it names. The
  // assertion at the end returns from this helper alone, so a failure there is recorded but does
  // not stop the calling test.
  void open() {
    reader = std::make_shared<MenusReader>();
    auto item = BBSItem::create();
    item->urlString = kMenusThread;
    reader->setMBBSItem(item);
    pushInKeyWindow(reader, navigation, window);
    settle(1);
    ASSERT_EQ(reader->htmlType(), kThreadHtmlThread);
  }

  double height() { return reader->view()->bounds().size.height; }
  double barHeight() { return reader->whiteToolbar()->bounds().size.height; }
  // True when both the bar and the page take touches. A false result therefore says that at least
  // one of them is blocked, not that both are.
  bool touchesOn() {
    return reader->whiteToolbar()->isUserInteractionEnabled() &&
           reader->webView()->isUserInteractionEnabled();
  }
  // The message of the system alert over the reader ("确认" its one button), which is then
  // answered; nothing when none is up.
  std::optional<std::string> answerSystemAlert() {
    // The alert is presented through the main loop, so it is looked for after a wait; another wait
    // after the answer lets it go away before the test continues.
    settle(1);
    auto alert = std::dynamic_pointer_cast<UIAlertController>(reader->presentedViewController());
    if (!alert) return std::nullopt;
    std::optional<std::string> message = alert->message();
    EXPECT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions().front()->title(), "确认");
    EXPECT_TRUE(alert->tapActionAtIndex(0));
    settle(1);
    return message;
  }
  // Addresses in the order they were asked for, so back() is the latest request and an unchanged
  // size means that nothing was fetched.
  std::vector<std::string> requested() {
    std::vector<std::string> urls;
    for (const auto& request : context->transport()->requests()) {
      urls.push_back(request.url.absoluteString());
    }
    return urls;
  }

  // Declared first, so it is built before the other members and destroyed after them; the reader
  // and its window rely on it while they live.
  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<SharingDelegate> sharing = std::make_shared<SharingDelegate>();
  std::shared_ptr<MenusReader> reader;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::vector<std::string> strip;
};

// ---- Tool panel ----

TEST_F(ThreadViewControllerMenusTest, ThePanelSlidesUpOnTheBarAndOutAgainByItsAnswer) {
  open();
  // Goes through the button's control event rather than calling the handler, so the wiring of the
  // bar button is tested as well.
  reader->toolbarButton(ThreadViewController::kShareButtonTag)->sendActionsForControlEvents(
      UIControlEventTouchUpInside);
  std::shared_ptr<ThreadToolBar> panel = reader->toolPanel();
  ASSERT_TRUE(panel);
  const auto& subviews = reader->view()->subviews();
  // Position of a view among the reader's subviews, or their count when it is absent. A lower
  // index is drawn underneath.
  auto at = [&](const UIView* v) {
    return std::find_if(subviews.begin(), subviews.end(),
                        [v](const UIViewPtr& s) { return s.get() == v; }) - subviews.begin();
  };
  EXPECT_LT(at(panel.get()), at(reader->whiteToolbar().get())) << "the panel lies under the bar";
  EXPECT_FALSE(touchesOn());
  EXPECT_TRUE(reader->isShowingAnyPopView());
  settle(0.4);
  // The end position leaves room for the panel's own height and the bar below it, so that the
  // panel's lower edge meets the bar's upper edge.
  EXPECT_EQ(panel->transform().ty, height() - ThreadToolBar::kHeight - barHeight());
  EXPECT_EQ(panel->frame().origin.y + panel->frame().size.height,
            height() - barHeight()) << "it rests on the bar";

  // While it is open the bars stay.
  reader->hideNav();
  EXPECT_TRUE(reader->showToolbar());

  // A font button keeps it open; a second opening is refused while it is.
  panel->f3()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(Settings::defaultSetting()->fontType(), 2);
  reader->sharePage(nullptr);
  // The same pointer shows that the second call made no new panel.
  EXPECT_EQ(reader->toolPanel(), panel);

  // A touch outside slides it out, and only then it goes and the touches come back.
  TouchInjector::tap(CGPointMake(160, 100));
  // At 0.2 s the slide is still running: the panel is in the view and touches stay blocked.
  // Another 0.3 s is enough for it to finish.
  settle(0.2);
  EXPECT_EQ(panel->superview(), reader->view().get());
  EXPECT_FALSE(touchesOn());
  settle(0.3);
  EXPECT_EQ(panel->superview(), nullptr);
  EXPECT_FALSE(panel->hasBlock());
  EXPECT_FALSE(reader->toolPanel());
  EXPECT_TRUE(touchesOn());

  // An option answered 2 removes a new panel at once.
  reader->sharePage(nullptr);
  settle(0.4);
  panel = reader->toolPanel();
  panel->btnWeibo()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  // There is no wait between the touch and this check, so the removal has to happen within the
  // button's action, without a slide.
  EXPECT_EQ(panel->superview(), nullptr);
  EXPECT_TRUE(touchesOn());
  EXPECT_EQ(sharing->shares.size(), 1u);
}

TEST_F(ThreadViewControllerMenusTest, TheOptionsTableAndWhatEachDoes) {
  open();
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  // The panel is made by hand and not shown, so the answers of handleToolEx() can be read
  // directly. As the panel test shows, 1 keeps the panel open and 2 removes it at once.
  auto panel = ThreadToolBar::makeFromInterfaceFile();
  const BBSItemPtr& item = reader->mBBSItem();

  struct Case {
    long option;
    int answer;
    int fontType;
    int64_t background;
  };
  // Each row gives the option, its answer, and the font type and background expected afterwards.
  // The rows build on each other: 8 sets font 2, so every later row still expects 2. Options 14
  // and 99 answer 0 and change nothing, so their rows repeat the state left by 13. Reordering the
  // rows would break these expectations.
  for (const Case& c : {Case{6, 1, 0, 0}, Case{7, 1, 1, 0}, Case{8, 1, 2, 0}, Case{10, 1, 2, 1},
                        Case{11, 1, 2, 2}, Case{12, 1, 2, 3}, Case{13, 1, 2, 0}, Case{14, 0, 2, 0},
                        Case{99, 0, 2, 0}}) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(reader->handleToolEx(*panel, c.option), c.answer);
    EXPECT_EQ(settings->fontType(), c.fontType);
    EXPECT_EQ(settings->threadBKOption(), c.background);
  }
  // The setting already holds the value that option 11 chooses, so what is tested is that the
  // panel takes on the colour that belongs to it.
  settings->setThreadBKOption(2);
  reader->handleToolEx(*panel, 11);
  EXPECT_EQ(panel->backgroundColor(), settings->backgroundColor());

  // Night toggles both ways and the panel follows.
  const bool night = settings->night();
  EXPECT_EQ(reader->handleToolEx(*panel, 9), 1);
  EXPECT_EQ(settings->night(), !night);
  EXPECT_EQ(panel->btnModel()->titleForState(UIControlStateNormal), night ? "夜晚模式" : "白天模式");
  reader->handleToolEx(*panel, 9);
  EXPECT_EQ(settings->night(), night);

  // Favourite toggles, with the reader's own messages.
  strip.clear();
  // The same option adds and removes, so after two calls the thread is no longer a favourite and
  // later checks start clean.
  EXPECT_EQ(reader->handleToolEx(*panel, 2), 0);
  EXPECT_TRUE(Favories::defaultFavories()->isFavor(item));
  EXPECT_EQ(reader->handleToolEx(*panel, 2), 0);
  EXPECT_FALSE(Favories::defaultFavories()->isFavor(item));
  EXPECT_EQ(strip, (std::vector<std::string>{"帖子收藏成功", "去除收藏成功"}));

  // Only-author: to the starter's posts and back.
  strip.clear();
  EXPECT_EQ(reader->handleToolEx(*panel, 1), 0);
  // The view type changes within the call; the wait after it lets the filtered page load before
  // the option is used again.
  EXPECT_EQ(reader->viewType(), kThreadViewStarterFiltered);
  settle(0.5);
  EXPECT_EQ(reader->handleToolEx(*panel, 1), 0);
  EXPECT_EQ(reader->viewType(), kThreadViewAllPosts);
  EXPECT_EQ(strip, (std::vector<std::string>{"只看楼主模式", "全文阅读模式"}));

  // Mail with the title and the page's address; the microblog with both.
  EXPECT_EQ(reader->handleToolEx(*panel, 4), 0);
  auto composers = MFMailComposeViewController::presentedComposers();
  ASSERT_EQ(composers.size(), 1u);
  // Title and address each end in a line break and the signature starts with one, so the expected
  // body has an empty line before it. The microblog text below joins the two with a plain "\n".
  EXPECT_EQ(composers[0]->message().body, std::string("山中问答\r\n") + kMenusThread + "\r\n" + kSignature);
  EXPECT_EQ(reader->handleToolEx(*panel, 5), 2);
  ASSERT_EQ(sharing->shares.size(), 1u);
  EXPECT_EQ(sharing->shares[0].content, std::string("山中问答\n") + kMenusThread);

  // Reply without support: the message, the panel removed at once.
  reader->postThread = false;
  strip.clear();
  EXPECT_EQ(reader->handleToolEx(*panel, 0), 2);
  EXPECT_EQ(strip, std::vector<std::string>{"不支持回帖！"});
}

TEST_F(ThreadViewControllerMenusTest, OnTheSitesOnlyAuthorPagesTheOptionReturnsToTheThread) {
  open();
  // The site's only-author page: view type 2; the option goes back to all posts.
  class AuthorItem : public BBSItem {
   public:
    OptString authorPostUrl() const override { return menusPageURL(1) + "?only=1"; }
  };
  // The item is exchanged after open(), so the thread is already loaded and the option reads the
  // new address when it is used.
  auto item = std::make_shared<AuthorItem>();
  item->urlString = kMenusThread;
  reader->setMBBSItem(item);
  // The body has to be one that MenusParser accepts; it reports page 1.
  context->transport()->respond("GET", menusPageURL(1) + "?only=1", FakeResponse::text("page-1"));
  auto panel = ThreadToolBar::makeFromInterfaceFile();
  reader->handleToolEx(*panel, 1);
  settle(0.5);
  EXPECT_EQ(reader->viewType(), kThreadViewSiteOnlyAuthor);
  reader->handleToolEx(*panel, 1);
  settle(0.5);
  EXPECT_EQ(reader->viewType(), kThreadViewAllPosts);
  // The way back goes to the thread's own address, not to the only-author one.
  EXPECT_EQ(requested().back(), kMenusThread);
}

// ---- Page menu ----

TEST_F(ThreadViewControllerMenusTest, ThePageMenuOpensAPageOrClosesOnAnOutsideTouch) {
  open();
  reader->toolbarButton(ThreadViewController::kPageButtonTag)->sendActionsForControlEvents(
      UIControlEventTouchUpInside);
  std::shared_ptr<MenuView> menu = reader->choosePageMenu();
  ASSERT_TRUE(menu);
  // The rows come from totalPage in the link information that MenusParser supplies.
  EXPECT_EQ(menu->totalRow(), 5);
  EXPECT_FALSE(touchesOn());
  settle(0.4);
  // On a phone the menu sits at a fixed 20 points from the left, with its lower edge on the bar;
  // the tablet test below expects a place that depends on the button.
  EXPECT_EQ(menu->transform().tx, 20);
  EXPECT_EQ(menu->transform().ty, height() - menu->bounds().size.height - barHeight());

  // The button again while it is open changes nothing.
  reader->choosePage(nullptr);
  EXPECT_EQ(reader->choosePageMenu(), menu);

  // A touch outside: -1, the menu goes, no page is asked for.
  const size_t before = requested().size();
  TouchInjector::tap(CGPointMake(300, 100));
  settle(0.4);
  EXPECT_FALSE(reader->choosePageMenu());
  EXPECT_EQ(menu->superview(), nullptr);
  EXPECT_TRUE(touchesOn());
  EXPECT_EQ(requested().size(), before);

  // A row: that page.
  reader->showChoosePageMenu(false);
  menu = reader->choosePageMenu();
  // Rows count from 0 and pages from 1, so row 3 asks for page 4.
  menu->tableViewDidSelectRowAtIndexPath(*menu->tableView(), NSIndexPath::indexPathForRow(3, 0));
  settle(1);
  EXPECT_EQ(requested().back(), menusPageURL(4));
  EXPECT_FALSE(reader->choosePageMenu());
  EXPECT_TRUE(touchesOn());

  // A typed number through the OK button.
  reader->showChoosePageMenu(false);
  menu = reader->choosePageMenu();
  // A typed number is the page itself, with no shift: "2" asks for page 2.
  menu->pageField()->setText("2");
  menu->goToPage(nullptr);
  settle(1);
  EXPECT_EQ(requested().back(), menusPageURL(2));

  // A page link chosen from the old page list.
  reader->didLinkSelected(4);
  settle(1);
  EXPECT_EQ(requested().back(), menusPageURL(5));
  reader->didLinkSelected(-1);
  settle(1);
  EXPECT_EQ(requested().back(), menusPageURL(5));
}

TEST_F(ThreadViewControllerMenusTest, ThePageMenuWaitsForTheLinksAndRisesWithTheKeyboard) {
  reader = std::make_shared<MenusReader>();
  // Loads the view without an item, so no page has been parsed and there are no links to build a
  // menu from.
  reader->view();
  reader->showChoosePageMenu(true);
  EXPECT_FALSE(reader->choosePageMenu()) << "no page links yet";
  reader.reset();

  open();
  reader->showChoosePageMenu(false);
  std::shared_ptr<MenuView> menu = reader->choosePageMenu();
  // The resting centre, read before the keyboard appears; the lift and the return are both
  // measured against it.
  const double y = menu->center().y;
  // Typing a page number brings the keyboard up.
  ASSERT_TRUE(menu->pageField()->becomeFirstResponder());
  settle(0.4);
  // The keyboard is 216 points high here. The menu already stands on the bar, so it rises by the
  // difference: with a bar of 44 points that would be 172.
  EXPECT_EQ(reader->pageMenuOffset(), 216 - barHeight());
  EXPECT_EQ(menu->center().y, y - (216 - barHeight()));
  // A second show or a frame change does not lift it again.
  reader->knWillShowFramKeyboard();
  reader->knWillChangeFramKeyboard();
  settle(0.4);
  EXPECT_EQ(menu->center().y, y - (216 - barHeight()));
  menu->pageField()->resignFirstResponder();
  settle(0.4);
  // The offset returns to zero and the centre to its exact starting value, so opening the keyboard
  // repeatedly does not make the menu drift.
  EXPECT_EQ(reader->pageMenuOffset(), 0);
  EXPECT_EQ(menu->center().y, y);
}

TEST_F(ThreadViewControllerMenusTest, ATabletKeepsThePageMenuOpenAcrossARotation) {
  DeviceProfile pad;
  pad.idiom = UserInterfaceIdiom::Pad;
  pad.model = "iPad";
  // Has to be in force before open(); it restores nothing until the test ends, so the rotation
  // runs on the tablet as well.
  ScopedDeviceProfile tablet{pad};
  open();
  reader->showChoosePageMenu(false);
  std::shared_ptr<MenuView> first = reader->choosePageMenu();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->touchX(), static_cast<long>(first->bounds().size.width / 2 + 20));
  auto button = reader->toolbarButton(ThreadViewController::kPageButtonTag);
  // On a tablet the menu follows its button: the button's centre is converted to the reader's
  // coordinates and 100 is taken off.
  EXPECT_EQ(first->transform().tx,
            button->superview()->convertPointToView(button->center(), reader->view().get()).x - 100);

  // The two rotation callbacks are called by hand, in the system's order. The first marks that the
  // menu has to come back, and the second leads to a new one for the new layout.
  reader->willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft, 0.3);
  EXPECT_TRUE(reader->isPreShowPageMenu());
  reader->didRotateFromInterfaceOrientation(UIInterfaceOrientation::Portrait);
  settle(0.5);
  ASSERT_TRUE(reader->choosePageMenu());
  // The test still holds the old menu, so a new one cannot have the same address and differing
  // pointers do prove a new object.
  EXPECT_NE(reader->choosePageMenu(), first);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(reader->choosePageMenu()->superview(), reader->view().get());
  EXPECT_FALSE(touchesOn());
}

// ---- Share sheet ----

TEST_F(ThreadViewControllerMenusTest, TheShareSheetTitlesFollowTheHooksAndItsItemsAct) {
  open();
  EXPECT_EQ(reader->shareSheetTitles(),
            (std::vector<std::string>{"加入书签", "电子邮件转发", "回复本帖", "快速设置", "原始页面浏览"}));
  // Three hooks off take away the reply, the settings and the original page; the bookmark and the
  // mail do not depend on them.
  reader->postThread = reader->setting = reader->localWeb = false;
  EXPECT_EQ(reader->shareSheetTitles(), (std::vector<std::string>{"加入书签", "电子邮件转发"}));
  EXPECT_EQ(reader->shareSheetTag(), 98711);

  // Built from the shortened titles, so index 0 is the bookmark and index 1 the mail. The click
  // handler is then called directly, without showing the sheet.
  auto sheet = UIActionSheet::create("", {}, "取消", std::nullopt, reader->shareSheetTitles());
  sheet->setTag(98711);
  reader->shareSheetClickedButtonAtIndex(*sheet, 0);
  EXPECT_TRUE(Favories::defaultFavories()->isFavor(reader->mBBSItem()));
  reader->shareSheetClickedButtonAtIndex(*sheet, 1);
  auto composers = MFMailComposeViewController::presentedComposers();
  ASSERT_EQ(composers.size(), 1u);
  EXPECT_EQ(composers[0]->message().body, std::string("山中问答\r\n") + kMenusThread + "\r\n" + kSignature);
}

// ---- Mail and message ----

TEST_F(ThreadViewControllerMenusTest, MailCarriesTheSignatureAndItsResultIsTold) {
  open();
  // Without a title the subject falls back to "好贴推荐", and the body keeps the empty first line
  // where the title would stand.
  reader->gotoForwardEmail(std::nullopt, "<b>正文</b>", true);
  auto composers = MFMailComposeViewController::presentedComposers();
  ASSERT_EQ(composers.size(), 1u);
  const MailMessage& message = composers[0]->message();
  EXPECT_EQ(message.subject, "好贴推荐");
  EXPECT_EQ(message.body, std::string("\r\n<b>正文</b>\r\n") + kSignature);
  EXPECT_TRUE(message.isHTML);
  // Both sides are pointers to the delegate base; the cast picks that part of the reader, whose
  // address may differ from that of the whole object.
  EXPECT_EQ(composers[0]->mailComposeDelegate().get(),
            static_cast<MFMailComposeViewControllerDelegate*>(reader.get()));

  struct Case {
    MFMailComposeResult result;
    std::vector<std::string> strip;
  };
  // Sent and Failed have something to tell the user; Cancelled and Saved must leave the strip
  // empty, though the composer is closed in all four cases.
  for (const Case& c : {Case{MFMailComposeResult::Sent, {"发送完成!"}},
                        Case{MFMailComposeResult::Failed, {"发送失败，请检查你的配置"}},
                        Case{MFMailComposeResult::Cancelled, {}},
                        Case{MFMailComposeResult::Saved, {}}}) {
    reader->gotoForwardEmail("题", "址", false);
    settle(1);
    auto shown = MFMailComposeViewController::presentedComposers();
    ASSERT_FALSE(shown.empty());
    // Cleared just before the result is given, so the comparison sees the messages of this case
    // and not those of the one before.
    strip.clear();
    shown.back()->finish(c.result);
    settle(1);
    EXPECT_EQ(strip, c.strip);
    EXPECT_FALSE(shown.back()->isPresented()) << "dismissed";
  }
  // Four mails were composed in the loop but a single one was finished as Sent.
  EXPECT_EQ(MFMailComposeViewController::sentMails().size(), 1u);

  MFMailComposeViewController::setCanSendMail(false);
  // Earlier composers are still counted, so the test compares with the number before the call and
  // not with zero.
  const size_t before = MFMailComposeViewController::presentedComposers().size();
  reader->gotoForwardEmail("题", "址", false);
  EXPECT_EQ(MFMailComposeViewController::presentedComposers().size(), before);
  EXPECT_EQ(answerSystemAlert(), "你不能发送邮件,请检查你的配置");
}

TEST_F(ThreadViewControllerMenusTest, AMessageCarriesTheSignatureOrSaysWhyNot) {
  open();
  reader->gotoForwardIMessage("看看这个");
  auto composer = std::dynamic_pointer_cast<MFMessageComposeViewController>(
      reader->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->message().body, std::string("看看这个") + kSignature);
  // The composer has to be fully presented before it is finished, as its result also dismisses it.
  settle(1);
  composer->finish(MessageComposeResult::Sent);
  settle(1);
  EXPECT_EQ(strip.back(), "发送完成!");
  EXPECT_FALSE(reader->presentedViewController());

  // With text sending off, the reader shows an alert in place of the composer; answering it clears
  // the screen again.
  MFMessageComposeViewController::setCanSendText(false);
  reader->gotoForwardIMessage("看看这个");
  EXPECT_EQ(answerSystemAlert(), "这个设备不支持短信");
}

TEST_F(ThreadViewControllerMenusTest, BeforeSystem4ThereIsNoMessageComposer) {
  ScopedDeviceProfile before4{systemProfile("3.1")};
  // The reader is not opened here: the system version is checked before anything is presented, so
  // no window is needed.
  reader = std::make_shared<MenusReader>();
  reader->gotoForwardIMessage("看看这个");
  // On this old system the refusal arrives as a UIAlertView, not as the alert controller that
  // answerSystemAlert() looks for.
  ASSERT_EQ(UIAlertView::shownAlerts().size(), 1u);
  EXPECT_EQ(UIAlertView::shownAlerts().back().message, "短信发送需要IOS4.0以后版本");
  EXPECT_TRUE(MFMessageComposeViewController::sentMessages().empty());
}

// ---- Microblog ----

TEST_F(ThreadViewControllerMenusTest, TheMicroblogSharesTheThreadOrASelectionFromTheBar) {
  open();
  reader->postThreadToWeibo();
  ASSERT_EQ(sharing->shares.size(), 1u);
  // A copy and not a reference, because the next share is appended to the vector and may move its
  // elements.
  const SharingDelegate::Share share = sharing->shares[0];
  EXPECT_EQ(share.view, reader->whiteToolbar());
  EXPECT_EQ(share.arrow, 2u);
  EXPECT_EQ(share.content, std::string("山中问答\n") + kMenusThread);
  EXPECT_EQ(share.url, kMenusThread);
  EXPECT_FALSE(share.hasImage);
  ASSERT_TRUE(reader->mThreadShareItem());

  // nil shares the last item again.
  reader->postShareItemToWeibo(nullptr);
  ASSERT_EQ(sharing->shares.size(), 2u);
  EXPECT_EQ(sharing->shares[1].content, share.content);

  reader->webView()->selectContent("山路十八弯");
  reader->customMenuWeiboShare(nullptr);
  ASSERT_EQ(sharing->shares.size(), 3u);
  EXPECT_EQ(sharing->shares[2].content, "山路十八弯");
  // The kept item is replaced by the selection, so it no longer holds the thread's title and
  // address.
  EXPECT_EQ(reader->mThreadShareItem()->mContent(), "山路十八弯");
}

// ---- Edit menu ----

TEST_F(ThreadViewControllerMenusTest, TheEditMenuHoldsTheItemsTheHooksAllowWhileShown) {
  open();
  // Reads the shared menu controller on each call and joins title and action, so one comparison
  // covers the order, the wording and the selector.
  auto titles = [] {
    std::vector<std::string> out;
    for (const auto& item : UIMenuController::sharedMenuController()->menuItems()) {
      out.push_back(item.title + " " + item.action);
    }
    return out;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{
                          "拷贝 customMenuCopy:", "收藏 customMenuFavorToPosterList:",
                          "微博 customMenuWeiboShare:", "搜索 customMenuBaiDuTextSearch:"}));

  // Over a selection of the page the menu shows the reader's items in place of the system's
  // edit commands, and its copy is the reader's.
  reader->webView()->selectContent("山路\t十八弯");
  std::shared_ptr<UIMenuController> menu = UIMenuController::sharedMenuController();
  // The menu is aimed at the web view before it is shown, since the commands on offer depend on
  // the view it belongs to.
  menu->setTargetRect(CGRectMake(10, 10, 50, 20), reader->webView());
  menu->setMenuVisible(true, false);
  std::vector<std::string> shown;
  for (const MenuCommand& command : menu->visibleCommands()) shown.push_back(command.title);
  EXPECT_EQ(shown, (std::vector<std::string>{"拷贝", "收藏", "微博", "搜索"}));
  EXPECT_TRUE(menu->tapCommand("customMenuCopy:"));
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "山路十八弯");
  // Flipping a flag does not touch the menu already built; addCustomWebViewMenu() reads the hooks
  // again. Without posting the phrase item goes, and without search the search item goes.
  reader->postThread = false;
  reader->search = false;
  reader->addCustomWebViewMenu();
  EXPECT_EQ(titles(), (std::vector<std::string>{"拷贝 customMenuCopy:", "微博 customMenuWeiboShare:"}));
  reader->weibo = false;
  reader->addCustomWebViewMenu();
  EXPECT_EQ(titles(), std::vector<std::string>{"拷贝 customMenuCopy:"});

  struct Case {
    const char* action;
    bool can;
  };
  // All three hooks are off by now, yet the reader still answers yes to its own actions. The hooks
  // decide what is put into the menu, while this answer goes by the action's name and refuses the
  // system's edit commands.
  for (const Case& c : {Case{"copy:", false}, Case{"cut:", false}, Case{"paste:", false},
                        Case{"select:", false}, Case{"selectAll:", false}, Case{"delete:", false},
                        Case{"customMenuCopy:", true}, Case{"customMenuFavorToPosterList:", true},
                        Case{"customMenuWeiboShare:", true},
                        Case{"customMenuBaiDuTextSearch:", true}}) {
    EXPECT_EQ(reader->canPerformAction(c.action, nullptr), c.can) << c.action;
  }

  // Leaving the reader empties the menu.
  navigation->popViewControllerAnimated(false);
  settle(0.5);
  EXPECT_TRUE(UIMenuController::sharedMenuController()->menuItems().empty());
}

TEST_F(ThreadViewControllerMenusTest, CopyPutsTheCleanedSelectionOnThePasteboard) {
  open();
  // Nothing remains of this selection after cleaning, so the user gets the message for no content.
  reader->webView()->selectContent("  \t");
  reader->customMenuCopy(nullptr);
  EXPECT_EQ(strip.back(), "无内容");

  reader->webView()->selectContent(" 第一行\r\n第二行\t");
  // Cleaning removes the leading space, the tab and also the line break in the middle, so the two
  // lines are joined into one.
  reader->customMenuCopy(nullptr);
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "第一行第二行");
  EXPECT_EQ(strip.back(), "拷贝到剪切板成功！");
  EXPECT_TRUE(UIAlertView::shownAlerts().empty()) << "no address, no offer";
}

TEST_F(ThreadViewControllerMenusTest, TheSelectionIsKeptAsACommonPhrase) {
  open();
  reader->customMenuFavorToPosterList(nullptr);
  EXPECT_TRUE(strip.empty()) << "nothing selected, nothing said";

  // Twelve characters, to show the cut: the content keeps them all, while the description holds
  // the first ten. The count is in characters, as each of these takes three bytes in UTF-8.
  reader->webView()->selectContent("一二三四五六七八九十十一");
  reader->customMenuFavorToPosterList(nullptr);
  EXPECT_EQ(strip, std::vector<std::string>{"保存到回帖列表成功！"});
  BBSComWordManagerPtr phrases = reader->bbsCustomWordManager();
  ASSERT_TRUE(phrases);
  ASSERT_FALSE(phrases->getWords().empty());
  EXPECT_EQ(phrases->getWords()[0]->content.stringValue(), "一二三四五六七八九十十一");
  EXPECT_EQ(phrases->getWords()[0]->des.stringValue(), "一二三四五六七八九十");
}

// ---- Hand-offs: the in-app browser, the reply and the settings ----

// A settings screen as the reader opens it by name.
class SettingsDouble : public UIViewController {
 public:
  // The name under which the reader asks the class registry for its settings screen.
  std::string className() const override { return "SettingViewController"; }
};

class ThreadViewControllerMenuHandOffsTest : public ThreadViewControllerMenusTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, as these tests also need the parser, the page answers and the
    // delegate.
    ThreadViewControllerMenusTest::SetUp();
    ClassRegistry::shared().registerClass("SettingViewController", "UIViewController", [] {
      return ObjectPtr(std::make_shared<SettingsDouble>());
    });
  }
  // The in-app browser the reader presented (answered by the fake network), then closed.
  std::optional<std::string> browsedAddress() {
    auto browser = std::dynamic_pointer_cast<InsideWebViewController>(
        reader->presentedViewController());
    if (!browser) return std::nullopt;
    // The address is read while the browser is still presented. The waits let its page load and
    // the dismissal finish, so that the next screen can be presented.
    std::optional<std::string> url = browser->url();
    settle(1);
    reader->dismissViewControllerAnimated(false);
    settle(1);
    return url;
  }
  // The screen the reader presented, inside its wrapper when it has one.
  UIViewControllerPtr presentedScreen() {
    // Looks through a navigation controller to the screen inside it, so a test need not know
    // whether the reader wrapped it.
    UIViewControllerPtr presented = reader->presentedViewController();
    if (auto wrapper = std::dynamic_pointer_cast<UINavigationController>(presented)) {
      return wrapper->topViewController();
    }
    return presented;
  }
  // Declared before the scope because the scope's initialiser uses it; it is also destroyed after
  // the scope has ended.
  std::shared_ptr<ScriptedAlertResponder> user = std::make_shared<ScriptedAlertResponder>();
  ScopedAlertResponder scope{user};
};

TEST_F(ThreadViewControllerMenuHandOffsTest, ACopiedAddressIsOfferedToTheInAppBrowser) {
  open();
  const std::string address = "http://www.example.org/a.html";
  context->transport()->respond("GET", address, FakeResponse::text("<html></html>"));
  // The answer is scripted before the copy, as the question is answered without a further step in
  // the test.
  user->tapTitled("打开");
  // The space and the line break around the address must be gone both from the pasteboard and from
  // what the browser opens.
  reader->webView()->selectContent(" " + address + "\n");
  reader->customMenuCopy(nullptr);
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), address);
  ASSERT_EQ(UIAlertView::shownAlerts().size(), 1u);
  EXPECT_EQ(UIAlertView::shownAlerts()[0].message, "使用内部浏览器打开该链接？");
  EXPECT_EQ(UIAlertView::shownAlerts()[0].buttonTitles, (std::vector<std::string>{"取消", "打开"}));
  EXPECT_EQ(browsedAddress(), address);

  // Shorter than 1024 characters is offered, 1024 is not; no scheme, no offer.
  const std::string prefix = "http://www.example.org/";
  // The prefix has 23 characters, so 1000 letters make an address of 1023, which is offered, and
  // 1001 make 1024, which is not.
  user->tapTitled("取消");
  reader->webView()->selectContent(prefix + std::string(1023 - prefix.size(), 'a'));
  reader->customMenuCopy(nullptr);
  EXPECT_EQ(UIAlertView::shownAlerts().size(), 2u);
  reader->webView()->selectContent(prefix + std::string(1024 - prefix.size(), 'a'));
  reader->customMenuCopy(nullptr);
  // Without a scheme the text is not taken for an address, but it is still copied, as the
  // pasteboard check shows.
  reader->webView()->selectContent("www.example.org/a.html");
  reader->customMenuCopy(nullptr);
  EXPECT_EQ(UIAlertView::shownAlerts().size(), 2u);
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "www.example.org/a.html");
  EXPECT_FALSE(reader->presentedViewController());
}

TEST_F(ThreadViewControllerMenuHandOffsTest, SearchedWordsArriveIntact) {
  open();
  const std::string search = "http://m.search.example.com/ssid=0/from=0000/bd_pade_type/s?word=";
  // "&", "+" and "=" have a meaning in a query, so they must be escaped or the word would be split
  // or altered. The Chinese word loses its blanks and becomes two bytes per character, as in GBK;
  // in UTF-8 there would be three.
  for (const auto& [word, escaped] : std::vector<std::pair<std::string, std::string>>{
           {"C&A", "C%26A"}, {"1+1=2", "1%2B1%3D2"}, {" 山路\r\n", "%C9%BD%C2%B7"}}) {
    SCOPED_TRACE(word);
    // The answer is registered for the exact escaped address, which is also the one the browser
    // has to report.
    context->transport()->respond("GET", search + escaped, FakeResponse::text("<html></html>"));
    reader->webView()->selectContent(word);
    reader->customMenuBaiDuTextSearch(nullptr);
    EXPECT_EQ(browsedAddress(), search + escaped);
  }
  reader->webView()->selectContent(" \t");
  reader->customMenuBaiDuTextSearch(nullptr);
  EXPECT_FALSE(reader->presentedViewController()) << "nothing to search";
}

TEST_F(ThreadViewControllerMenuHandOffsTest, TheToolPanelAndTheSheetOpenTheirScreens) {
  open();
  context->transport()->respond("GET", kMenusThread, FakeResponse::text("page-1"));
  auto panel = ThreadToolBar::makeFromInterfaceFile();
  EXPECT_EQ(reader->handleToolEx(*panel, 3), 2);
  EXPECT_EQ(browsedAddress(), kMenusThread) << "the thread's page on the site";
  // With the hook off the option still answers 2, so the panel goes, but no browser is presented.
  reader->localWeb = false;
  EXPECT_EQ(reader->handleToolEx(*panel, 3), 2);
  EXPECT_FALSE(reader->presentedViewController());

  // A reply needs a login first: the question, answered "取消".
  user->tapTitled("取消");
  // Posting is supported here, so option 0 gets past the refusal tested earlier and reaches the
  // question about the login.
  EXPECT_EQ(reader->handleToolEx(*panel, 0), 2);
  ASSERT_EQ(UIAlertView::shownAlerts().size(), 1u);
  EXPECT_EQ(UIAlertView::shownAlerts()[0].message, "尚未登录无法回帖。现在就登录？");

  // The titles stand at other places than in the reader's own sheet, where the reply is third.
  // Index 0 must still lead to the reply, so the handler has to go by the title and not by a fixed
  // position.
  auto sheet = UIActionSheet::create("", {}, "取消", std::nullopt, {"回复本帖", "快速设置", "原始页面浏览"});
  // The tag tells the reader which of its sheets was answered, as the picture sheet reports to it
  // under another one.
  sheet->setTag(reader->shareSheetTag());
  // The login question comes up a second time and needs an answer of its own.
  user->tapTitled("取消");
  reader->actionSheet(*sheet, 0);
  EXPECT_EQ(UIAlertView::shownAlerts().size(), 2u);
  reader->actionSheet(*sheet, 1);
  settle(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<SettingsDouble>(presentedScreen()));
}

}  // namespace
}  // namespace qimu
