// The reader's gestures on the page: taps and their bands, double taps and holds on pictures,
// swipes with their guards and messages, the pull at the top, and the page's picture list.
#include <gtest/gtest.h>

#include "platform/net/http_transport.h"
#include "platform/ui/ca_transition.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_device.h"
#include "reader/reader_screen_fixture.h"

namespace qimu::reader_test {
namespace {

constexpr char kPictureA[] = "http://img.example.com/a.jpg";
constexpr char kPictureB[] = "http://img.example.com/b.jpg";
// The tests expect this address to stay out of the picture list and to open nothing on a double
// tap.
constexpr char kSmiley[] = "http://bbs.example.com/smiles/1.gif";

// Adds a page with pictures to the shared reader fixture. Most tests call the reader's gesture
// handlers directly; the two that use TouchInjector go through the window instead, so they also
// cover the recognisers.
class ThreadGesturesTest : public ReaderScreenTest {
 public:
  // Dereferences both the reader and its web view, so it may be called once open() has built them.
  KWWebView& web() { return *reader->webView(); }
  // A page whose first post holds two pictures (one of them twice), a smiley and a picture
  // not on the web, each big enough for the picture list.
  void openWithPictures() {
    // One test calls this twice, so the scripts are cleared first and page 1 is served afresh each
    // time.
    scriptedPages().clear();
    const std::string html = std::string("<p><img src=\"") + kPictureA + "\"><img src=\"" +
                             kSmiley + "\"><img src=\"file:///tmp/x.png\"><img src=\"" + kPictureB +
                             "\"><img src=\"" + kPictureA + "\"></p>";
    serve(1, ScriptedPage{.ownerHtml = html});
    open();
    // Sizes can be set once open() has made the web view. All four sources get the same size, so a
    // picture kept out of the list is out because of its address, not its dimensions.
    for (const char* src : {kPictureA, kPictureB, kSmiley, "file:///tmp/x.png"}) {
      web().geometry().setImageSize(src, {400, 300});
    }
  }
  std::vector<std::string> addresses(const std::vector<std::shared_ptr<YRPhoto>>& photos) {
    std::vector<std::string> out;
    // A photo without an address becomes "?", which shows up as a mismatch in the comparison
    // instead of throwing.
    for (const auto& photo : photos) out.push_back(photo->getPhotoURL().value_or("?"));
    return out;
  }
};

TEST_F(ThreadGesturesTest, ATapTogglesTheBarsUnlessALinkIsUnderIt) {
  open();
  ASSERT_TRUE(reader->showToolbar());
  // The wait outlasts the delay after which the bars hide, so the tap below starts from hidden
  // bars.
  settle(16);
  ASSERT_FALSE(reader->showToolbar()) << "the bars hide by themselves";
  reader->singleTapOnWeb(web(), CGPointMake(200, 300));
  // The place of the touch is kept at once, while the toggle waits for a short delay; both are
  // checked before the loop is allowed to run on.
  EXPECT_EQ(reader->touchOnWeb(), CGPointMake(200, 300));
  EXPECT_FALSE(reader->showToolbar()) << "after 0.1 s";
  settle(0.2);
  EXPECT_TRUE(reader->showToolbar()) << "a tap brings the bars back";

  // The hit area spans x 150 to 250 and y 250 to 350, so a tap at (200, 300) falls in its middle.
  // The bars are showing by now, so a toggle would hide them and fail the last check.
  web().geometry().addHit(CGRectMake(150, 250, 100, 100), "http://next", "");
  reader->singleTapOnWeb(web(), CGPointMake(200, 300));
  settle(0.2);
  EXPECT_TRUE(reader->showToolbar()) << "the link's own navigation follows";
}

TEST_F(ThreadGesturesTest, TheBottomAndTopBandsAre320PointsWideOnATablet) {
  // The profile has to be in force before open(), so that the reader is built as on a tablet.
  ScopedDeviceProfile profile(tabletProfile());
  open();
  UIScrollView& scroller = web().scrollView();
  // The content is far taller than the view, which leaves room for a whole page down.
  scroller.setContentSize(CGSizeMake(768, 10000));
  const double height = reader->view()->bounds().size.height;
  ASSERT_GT(height, 900);

  // x 500 is beyond the 320 points of the band although y is within 50 points of the bottom, so
  // this counts as an ordinary tap and hides the bars.
  reader->singleTapOnWeb(web(), CGPointMake(500, height - 50));
  settle(0.5);
  EXPECT_EQ(scroller.contentOffset().y, 0) << "right of the band: no paging";
  EXPECT_FALSE(reader->showToolbar()) << "the tap toggled the bars instead";

  // x 100 is inside the band. The bars are still hidden from the tap before, so a second toggle
  // would have brought them back.
  reader->singleTapOnWeb(web(), CGPointMake(100, height - 50));
  settle(0.5);
  EXPECT_GT(scroller.contentOffset().y, 0) << "in the band: one page down";
  EXPECT_FALSE(reader->showToolbar()) << "and no toggle";

  // The offset is above zero after the page down, so reaching 0 here shows that the top band
  // really scrolled.
  reader->singleTapOnWeb(web(), CGPointMake(100, 30));
  settle(0.5);
  EXPECT_EQ(scroller.contentOffset().y, 0) << "the top band goes to the top";
}

TEST_F(ThreadGesturesTest, ATapWhileTheReaderIsCoveredOnlyKeepsItsPlace) {
  open();
  // The settings screen covers the reader, which then reports that its view is not there.
  reader->gotoSettingViewController(nullptr);
  settle(1);
  ASSERT_FALSE(reader->isViewThere());
  reader->singleTapOnWeb(web(), CGPointMake(10, 20));
  // Half a second is well past the 0.1 s delay of a tap, so bars that are still showing mean the
  // toggle was dropped, not merely late.
  settle(0.5);
  EXPECT_EQ(reader->touchOnWeb(), CGPointMake(10, 20));
  EXPECT_TRUE(reader->showToolbar());
}

TEST_F(ThreadGesturesTest, SwipesPageWithTheButtonsGuardsAndSayWhereTheEndsAre) {
  open();
  reader->rightSwipeOnWeb(web());
  EXPECT_EQ(messages, std::vector<std::string>{"亲，这是第一页了,从最左开始滑可以快速返回哦。"});

  reader->leftSwipeOnWeb(web());
  // The transition is looked up before the loop runs, since it is added with the swipe itself and
  // not when the new page arrives.
  EXPECT_EQ(reader->webView()->layer()->animationForKey(kCATransition)->className(),
            "CATransition");
  settle(1);
  EXPECT_EQ(requested().back(), pageURL(2));
  reader->rightSwipeOnWeb(web());
  settle(1);
  EXPECT_EQ(requested().back(), pageURL(1));

  // Selected text and a running request stop both swipes.
  web().setSelectedText("选中");
  // Three requests have gone out so far: the opening, page 2 and page 1 again. The count must stay
  // there while text is selected.
  reader->leftSwipeOnWeb(web());
  settle(1);
  EXPECT_EQ(requested().size(), 3u);
  web().setSelectedText("");

  reader->endPage(nullptr);
  settle(1);
  ASSERT_EQ(reader->nextLinks()->currentPage, 3);
  // The message from the first page is still in the list and would spoil the exact comparison
  // below.
  messages.clear();
  reader->leftSwipeOnWeb(web());
  EXPECT_EQ(messages, std::vector<std::string>{"亲，这是最后一页了。"});
}

TEST_F(ThreadGesturesTest, ARightSwipeAfterAFailedPageStaysOnTheFirstPage) {
  // Code -1001 in this domain is the system's time-out error. It is scripted before the swipe asks
  // for page 2.
  fake()->respond("GET", pageURL(2),
                  FakeResponse::failure(Error::withDescription("NSURLErrorDomain", -1001, "slow")));
  open();
  reader->leftSwipeOnWeb(web());
  settle(1);
  ASSERT_EQ(reader->loadingPage(), 2) << "the page asked for";
  ASSERT_EQ(reader->nextLinks()->currentPage, 1) << "the page shown";
  const size_t before = requested().size();
  // After the failure the page asked for is 2 but the page shown is 1. Counting back from 2 would
  // request page 1 again; counting from the page shown gives the first-page message and no
  // request.
  reader->rightSwipeOnWeb(web());
  settle(1);
  EXPECT_EQ(requested().size(), before) << "no page before the first";
  EXPECT_EQ(messages, std::vector<std::string>{"亲，这是第一页了,从最左开始滑可以快速返回哦。"});
}

TEST_F(ThreadGesturesTest, APullAtTheTopReloadsThePageOnce) {
  open();
  reader->pullFromTop(web());
  // The second pull comes before the delayed reload has started, so both end in a single request.
  reader->pullFromTop(web());
  EXPECT_EQ(requested().size(), 1u) << "after 0.1 s";
  settle(1);
  // One request is the opening and the other the single reload. The pull at the bottom that
  // follows adds none.
  EXPECT_EQ(requested(), (std::vector<std::string>{kThread, kThread}));
  reader->pullFromBottom(web());
  settle(1);
  EXPECT_EQ(requested().size(), 2u);
}

TEST_F(ThreadGesturesTest, ThePicturesOfThePageAreListedOnceWithoutSmilies) {
  openWithPictures();
  auto photos = reader->generatePothos();
  ASSERT_TRUE(photos);
  // The page holds A, the smiley, a file address, B and A again; what is left is A and B in page
  // order.
  EXPECT_EQ(addresses(*photos), (std::vector<std::string>{kPictureA, kPictureB}));
  EXPECT_EQ(photos->front()->referURL(), kThread);

  // The tapped picture opens at its place; one not in the list goes in front.
  reader->presentPhotoBrowserWithCurrentImage(kPictureB);
  settle(1);
  auto browser = presented<YRPhotoBrowser>();
  ASSERT_TRUE(browser);
  EXPECT_EQ(addresses(browser->photos()), (std::vector<std::string>{kPictureA, kPictureB}));
  EXPECT_EQ(browser->currentPageIndex(), 1u);
  EXPECT_FALSE(browser->needTitle());
  // The first reader and its browser are closed before the page is opened a second time.
  closeReader();

  openWithPictures();
  reader->presentPhotoBrowserWithCurrentImage("http://img.example.com/c.jpg");
  settle(1);
  browser = presented<YRPhotoBrowser>();
  ASSERT_TRUE(browser);
  EXPECT_EQ(addresses(browser->photos()),
            (std::vector<std::string>{"http://img.example.com/c.jpg", kPictureA, kPictureB}));
  EXPECT_EQ(browser->currentPageIndex(), 0u);
  // The picture put in front is known by its address alone and carries no referring page, unlike
  // the listed ones.
  EXPECT_EQ(browser->photos().front()->referURL(), std::nullopt);
}

TEST_F(ThreadGesturesTest, ADoubleTapOpensThePictureUnderItButNoSmiley) {
  openWithPictures();
  web().scrollView().setContentSize(CGSizeMake(375, 3000));
  web().scrollView().setContentOffset(CGPointMake(0, 100), false);
  // Image boxes are in document coordinates while taps are in view coordinates, so the scroll
  // offset of 100 has to be added: a tap at y 510 means 610, inside the smiley's 600 to 620.
  web().geometry().setImageBox(kPictureB, CGRectMake(10, 300, 200, 150));
  web().geometry().setImageBox(kSmiley, CGRectMake(10, 600, 20, 20));

  reader->doubleTapOnWeb(web(), CGPointMake(15, 510));  // the smiley, in the document
  settle(1);
  EXPECT_EQ(reader->presentedViewController(), nullptr);

  reader->doubleTapOnWeb(web(), CGPointMake(50, 250));  // 350 in the document
  settle(1);
  auto browser = presented<YRPhotoBrowser>();
  ASSERT_TRUE(browser);
  // Document y 350 lies in B's box from 300 to 450, and B is second in the list, hence index 1.
  EXPECT_EQ(browser->currentPageIndex(), 1u);
}

TEST_F(ThreadGesturesTest, BeforeSystem7AHoldOnAPictureOffersItsSheet) {
  ScopedDeviceProfile profile(systemProfile("6.1"));
  ScopedAlertResponder responder(std::make_shared<ScriptedAlertResponder>());
  open();
  const std::string escaped = "http://img.example.com/%E5%9B%BE%201.jpg";
  web().geometry().addHit(CGRectMake(0, 100, 300, 200), "", kPictureA);
  web().geometry().addHit(CGRectMake(0, 400, 300, 200), "", "");
  web().geometry().addHit(CGRectMake(0, 700, 300, 100), "", escaped);

  reader->singleTapAndHoldOnWeb(web(), CGPointMake(20, 500));
  settle(0.5);
  EXPECT_EQ(UIAlertView::topAlert(), nullptr) << "nothing for no picture";

  reader->singleTapAndHoldOnWeb(web(), CGPointMake(20, 150));
  settle(0.5);
  auto sheet = UIAlertView::topAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->kind(), "UIActionSheet");
  EXPECT_EQ(sheet->tag(), ThreadViewController::kPictureSheetTag);
  EXPECT_EQ(sheet->buttonTitles(),
            (std::vector<std::string>{"保存图片到相册", "邮件转发图片", "全屏查看原图", "取消"}));
  EXPECT_EQ(reader->saveImageURL(), kPictureA);
  // A 404 is enough here, because the test looks at the request that was sent and not at a saved
  // picture.
  fake()->respond("GET", kPictureA, FakeResponse::text("not a picture", 404));
  sheet->tapButton(0);
  settle(1);
  auto sent = fake()->lastRequestTo(kPictureA);
  ASSERT_TRUE(sent) << "the picture is fetched for the album";
  EXPECT_EQ(headerValue(sent->headers, "Referer"), kThread);
  EXPECT_TRUE(sent->publicAddressesOnly) << "a post's picture";

  // An address the page gives escaped is fetched as it is.
  reader->singleTapAndHoldOnWeb(web(), CGPointMake(20, 750));
  settle(0.5);
  // Button 1 is the mail option, which fetches the picture too. Escaping the address again would
  // turn %E5 into %25E5, and no request to the given address would be found.
  UIAlertView::topAlert()->tapButton(1);
  settle(1);
  EXPECT_TRUE(fake()->lastRequestTo(escaped)) << "not escaped twice";
}

TEST_F(ThreadGesturesTest, TouchesOnThePageReachTheReader) {
  open();
  UIWindow* shown = window.get();
  // A swipe to the left pages forward, one to the right back.
  TouchInjector::swipe(shown, CGPointMake(320, 300), CGPointMake(40, 300));
  TouchInjector::runUntilIdle();
  settle(1);
  EXPECT_EQ(requested().back(), pageURL(2));
  // The swipe starts at x 150, away from the left edge, because the reader's own message says that
  // a slide from the far left leaves the reader.
  TouchInjector::swipe(shown, CGPointMake(150, 300), CGPointMake(360, 300));
  TouchInjector::runUntilIdle();
  settle(1);
  EXPECT_EQ(requested().back(), pageURL(1));

  // A tap in the middle hides the bars, another brings them back.
  ASSERT_TRUE(reader->showToolbar());
  TouchInjector::tap(shown, CGPointMake(180, 330));
  TouchInjector::runUntilIdle();
  // The toggle is delayed, so the state is read only after the loop has run; this also separates
  // the two taps in time.
  settle(0.5);
  EXPECT_FALSE(reader->showToolbar());
  TouchInjector::tap(shown, CGPointMake(180, 330));
  TouchInjector::runUntilIdle();
  settle(0.5);
  EXPECT_TRUE(reader->showToolbar());
}

TEST_F(ThreadGesturesTest, BeforeSystem7AHeldFingerOnAPictureBringsItsSheet) {
  ScopedDeviceProfile profile(systemProfile("6.1"));
  ScopedAlertResponder responder(std::make_shared<ScriptedAlertResponder>());
  open();
  web().geometry().addHit(CGRectMake(0, 200, 375, 200), "", kPictureA);
  // The held point lies inside the hit area, which runs from y 200 to 400.
  TouchInjector::longPress(window.get(), CGPointMake(100, 300));
  TouchInjector::runUntilIdle();
  settle(0.5);
  auto sheet = UIAlertView::topAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->tag(), ThreadViewController::kPictureSheetTag);
  // Button 3 is "取消", the last of the sheet's four, so the sheet closes without starting a fetch.
  sheet->tapButton(3);
  settle(0.5);
}

}  // namespace
}  // namespace qimu::reader_test
