/*
 * Tests the photo objects and the full-screen browser that pages through them, from a single load
 * up to sharing, mailing and closing. Loading runs on a background thread and reports through the
 * main run loop, so the tests pump that loop with runUntil, up to a limit in seconds. Layout,
 * fades, the control timer and dismissals follow the context's clock instead and move when a test
 * advances it. A browser test therefore presents, waits for loads, and then checks pages, captions
 * and images. Photos stay shared between test and browser, which lets a test see what the browser
 * loaded or released.
 */
#include "reader/yr_photo_browser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kit/nl_base_alert.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "platform/ui/ui_image_object.h"
#include "platform/services/photo_album.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_window.h"
#include "sample-site/sample_site_fixture.h"

namespace qimu {
namespace {

// Ends in a slash because file names are appended directly: picturePath(2) gives this path
// followed by "2.png".
const std::string kPictures = sample::defaultPagesDir() + "/img.example.com/pic/sample/";
constexpr char kPhotoThread[] = "http://bbs.example.com/10110001_1.html";

std::string picturePath(int n) { return kPictures + std::to_string(n) + ".png"; }

// The file must exist and decode, since the result is dereferenced without a check.
UIImage picture(int n) { return *UIImage::fromFile(picturePath(n)); }

// Counts how loads end. One listener may serve several photos in turn, so its counts add up over a
// test. The counters have no lock, which holds as long as the callbacks arrive on the main thread,
// where the waiting conditions read them.
class RecordingListener : public YRPhotoDelegate {
 public:
  void photoDidFinishLoading(YRPhoto&) override { record(true); }
  void photoDidFailToLoad(YRPhoto&) override { record(false); }
  void record(bool finished) {
    (finished ? finishes : failures)++;
    // Sticky: one callback off the main thread leaves this false, however many correct ones
    // follow.
    onMainThread = onMainThread && isMainThread();
  }
  // Waiting on either outcome lets an unexpected failure end the wait at once; the checks that
  // follow then tell which outcome it was.
  int ends() const { return finishes + failures; }
  int finishes = 0;
  int failures = 0;
  bool onMainThread = true;
};

// Text of the tip now on screen, taken from its first subview. No tip, a tip without subviews, or
// a first subview that is not a label gives "", so a wait can poll this until a tip appears.
std::string tipText() {
  auto tip = NLBaseAlert::currentTip();
  if (!tip || tip->subviews().empty()) return "";
  auto label = std::dynamic_pointer_cast<UILabel>(tip->subviews().front());
  return label ? label->text().value_or("") : "";
}

TEST(YRPhotoTest, AFilePhotoLoadsOnItsOwnThreadAndTellsItsListenerOnceOnTheMainThread) {
  TestContext context;
  auto listener = std::make_shared<RecordingListener>();
  auto photo = YRPhoto::photoWithFilePath(picturePath(2));
  photo->obtainImageInBackgroundAndNotify(listener);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->ends() == 1; }, 5));
  // The listener's call and the end of the background work are awaited separately, because hearing
  // the first does not establish the second. The delegate is checked after both.
  RunLoop::main().runUntil([&] { return !photo->workingInBackground(); }, 5);
  EXPECT_EQ(listener->finishes, 1);
  EXPECT_TRUE(listener->onMainThread);
  EXPECT_EQ(photo->image()->size(), (CGSize{160, 240}));
  EXPECT_EQ(photo->privateDelegate(), nullptr);

  // A picture read from a file is let go; one given at creation stays.
  photo->releasePhoto();
  EXPECT_FALSE(photo->isImageAvailable());
  auto given = YRPhoto::photoWithImage(picture(1));
  given->releasePhoto();
  EXPECT_TRUE(given->isImageAvailable());
  // A photo made from an image in memory has no address to report.
  EXPECT_EQ(given->getPhotoURL(), std::nullopt);

  // Capturing starts before the load does, so a message logged from the loading thread is not
  // missed.
  LogCapture log;
  auto missing = YRPhoto::photoWithFilePath(kPictures + "none.png");
  missing->obtainImageInBackgroundAndNotify(listener);
  // The same listener is used again, so the total to wait for is 2: the earlier finish plus this
  // failure.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->ends() == 2; }, 5));
  EXPECT_EQ(listener->failures, 1);
  EXPECT_TRUE(log.contains("Photo from file error: "));
  // Without this wait the test could return, and destroy its context, while the loading thread is
  // still at work.
  RunLoop::main().runUntil([&] { return !missing->workingInBackground(); }, 5);
}

class YRPhotoSiteTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    // The context is built from the running site's connection details, so the base SetUp has to
    // come first. TearDown goes the other way and drops the context before the site.
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
  }
  void TearDown() override {
    context.reset();
    SampleSiteTest::TearDown();
  }
  std::unique_ptr<TestContext> context;
};

TEST_F(YRPhotoSiteTest, AWebPictureIsFetchedWithTheThreadAsRefererAndAMissingOneFails) {
  auto listener = std::make_shared<RecordingListener>();
  auto photo = YRPhoto::photoWithURL(*URL::parse("http://img.example.com/pic/sample/2.png"));
  photo->setReferURL(std::string(kPhotoThread));
  photo->obtainImageInBackgroundAndNotify(listener);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->ends() == 1; }, 10));
  EXPECT_EQ(listener->finishes, 1);
  EXPECT_TRUE(listener->onMainThread);
  EXPECT_EQ(photo->image()->size(), (CGSize{160, 240}));
  EXPECT_FALSE(photo->synDownloading());
  // Stops the test here if the count is wrong, since the next lines index the first request.
  ASSERT_EQ(site.requests().size(), 1u);
  EXPECT_EQ(site.requests()[0].host, "img.example.com");
  EXPECT_EQ(site.requests()[0].header("Referer"), kPhotoThread);

  // No refer address is set on this photo, so its request, the second one recorded, is expected to
  // carry an empty Referer.
  auto missing = YRPhoto::photoWithURL(*URL::parse("http://img.example.com/pic/sample/9.png"));
  missing->obtainImageInBackgroundAndNotify(listener);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->ends() == 2; }, 10));
  EXPECT_EQ(listener->failures, 1);
  EXPECT_FALSE(missing->isImageAvailable());
  EXPECT_EQ(site.requests()[1].header("Referer"), "");
  // Both photos must be idle before TearDown destroys the context they load through.
  RunLoop::main().runUntil(
      [&] { return !photo->workingInBackground() && !missing->workingInBackground(); }, 5);
}

class YRPhotoBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The browser is presented from this controller, so it has to be the root of a visible key
    // window first.
    root = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  // No load may outlive the test's context.
  void TearDown() override { waitForLoads(created); }

  // Picture files are numbered from 1 while pages count from 0, so page 0 shows 1.png. The photos
  // are also added to created, which TearDown waits on; a test that builds photos by hand assigns
  // created itself.
  std::vector<std::shared_ptr<YRPhoto>> filePhotos(int count) {
    std::vector<std::shared_ptr<YRPhoto>> photos;
    for (int n = 1; n <= count; ++n) photos.push_back(YRPhoto::photoWithFilePath(picturePath(n)));
    created.insert(created.end(), photos.begin(), photos.end());
    return photos;
  }

  // Presents the browser as the reader does and lets its layout run.
  void present(const std::shared_ptr<YRPhotoBrowser>& browser) {
    root->presentViewController(browser, false);
    RunLoop::main().runPending();
    context.clock()->advance(YRPhotoBrowser::kLayoutDelay);
  }

  // Returns once none of the given photos is working, or after 5 seconds without reporting the
  // timeout; the caller's own checks have to catch a load that never ended. An empty list ends the
  // wait immediately.
  void waitForLoads(const std::vector<std::shared_ptr<YRPhoto>>& photos) {
    RunLoop::main().runUntil(
        [&] {
          for (const auto& photo : photos) {
            if (photo->workingInBackground()) return false;
          }
          return true;
        },
        5);
    // Runs what the finished loads may still have queued on the main loop, so pages and captions
    // are up to date for the checks.
    RunLoop::main().runPending();
  }

  // Declared first and so destroyed last, after the photos, the window and the root controller.
  TestContext context;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::vector<std::shared_ptr<YRPhoto>> created;
};

TEST_F(YRPhotoBrowserTest, TheStartingPageIsSetOnlyBeforeLoadingAndOnlyToAPhotoThatExists) {
  auto single = YRPhotoBrowser::create(filePhotos(1));
  // Index 5 is outside a list of one photo, and the page stays at 0.
  single->setInitialPageIndex(5);
  EXPECT_EQ(single->currentPageIndex(), 0u);
  present(single);
  EXPECT_EQ(single->navTitle()->text(), "1 / 1");
  const double width = single->view()->bounds().size.width;
  // One page takes the view's width plus a gap of 20, so a view 320 wide gives a content width of
  // 340.
  EXPECT_EQ(single->pagingScrollView()->contentSize().width, width + 20);
  EXPECT_EQ(single->titleView(), nullptr);
  // Closes the first browser and lets its dismissal run, because the second is presented from the
  // same root controller.
  single->back(nullptr);
  context.clock()->advance(1);

  auto browser = YRPhotoBrowser::create(filePhotos(3));
  browser->setInitialPageIndex(2);
  present(browser);
  EXPECT_EQ(browser->currentPageIndex(), 2u);
  EXPECT_EQ(browser->navTitle()->text(), "3 / 3");
  // Pages lie one strip width (the view's width and 20) apart, 10 points in from their place.
  EXPECT_EQ(browser->pagingScrollView()->contentOffset(), (CGPoint{2 * (width + 20), 0}));
  // With a view 320 wide, page 2 starts at 2 * 340 = 680 and its frame at 690. The neighbouring
  // page is not on screen, so a single page is visible.
  ASSERT_EQ(browser->visiblePages().size(), 1u);
  EXPECT_EQ(browser->visiblePages()[0]->frame(),
            CGRectMake(2 * (width + 20) + 10, 0, width, browser->view()->bounds().size.height));
  // The browser is already loaded, so this call must leave it on page 2.
  browser->setInitialPageIndex(0);
  EXPECT_EQ(browser->currentPageIndex(), 2u);
}

TEST_F(YRPhotoBrowserTest, PagingKeepsOnlyTheNeighboursLoadedAndLoadsThemAhead) {
  auto photos = filePhotos(5);
  // Loads all five pictures up front on the calling thread. The pictures missing later were
  // therefore let go by the browser, not simply never loaded.
  for (const auto& photo : photos) ASSERT_TRUE(photo->obtainImage());
  auto browser = YRPhotoBrowser::create(photos);
  present(browser);
  waitForLoads(photos);

  browser->jumpToPageAtIndex(3);
  waitForLoads(photos);
  EXPECT_EQ(browser->currentPageIndex(), 3u);
  EXPECT_EQ(browser->navTitle()->text(), "4 / 5");
  // Page 3 keeps itself and its neighbours 2 and 4; pages 0 and 1 are released.
  const std::vector<bool> loaded = {false, false, true, true, true};
  for (size_t i = 0; i < photos.size(); ++i) {
    EXPECT_EQ(photos[i]->isImageAvailable(), loaded[i]) << "picture " << i + 1;
  }

  browser->jumpToPageAtIndex(0);
  waitForLoads(photos);
  // Page 0 has a neighbour on one side only. Pictures 0 and 1 were released by the previous jump,
  // so finding them here shows they were loaded again, picture 1 ahead of being shown.
  const std::vector<bool> back = {true, true, false, false, false};
  for (size_t i = 0; i < photos.size(); ++i) {
    EXPECT_EQ(photos[i]->isImageAvailable(), back[i]) << "picture " << i + 1;
  }
  ASSERT_EQ(browser->visiblePages().size(), 1u);
  EXPECT_EQ(browser->visiblePages()[0]->index(), 0u);
  EXPECT_TRUE(browser->visiblePages()[0]->imageView()->image().has_value());
}

TEST_F(YRPhotoBrowserTest, ControlsHideFiveSecondsAfterTheLastTouchAndNoTimerRunsWhileHidden) {
  auto browser = YRPhotoBrowser::create(filePhotos(2));
  present(browser);
  auto application = UIApplication::sharedApplication();
  EXPECT_FALSE(application->isStatusBarHidden());
  EXPECT_EQ(application->statusBarStyle(), UIStatusBarStyle::LightContent);
  context.clock()->advance(4.8);
  EXPECT_FALSE(application->isStatusBarHidden());
  browser->jumpToPageAtIndex(1);  // restarts the timer
  // 9.6 seconds have now passed since the first check, but only 4.8 since the jump. The next 0.3
  // makes it 5.1 and crosses the five-second limit.
  context.clock()->advance(4.8);
  EXPECT_FALSE(application->isStatusBarHidden());
  context.clock()->advance(0.3);
  EXPECT_TRUE(application->isStatusBarHidden());
  EXPECT_TRUE(browser->prefersStatusBarHidden());
  EXPECT_FALSE(browser->hasControlHidingTimer());
  // The status bar is hidden as soon as the timer fires, while the toolbar's alpha reaches 0 only
  // when the fade has run its length.
  context.clock()->advance(YRPhotoBrowser::kControlsFadeDuration);
  EXPECT_EQ(browser->toolbar()->alpha(), 0);

  // Brings the controls back and starts a new hiding timer with them.
  browser->toggleControls();
  EXPECT_FALSE(application->isStatusBarHidden());
  EXPECT_TRUE(browser->hasControlHidingTimer());
  context.clock()->advance(YRPhotoBrowser::kControlsFadeDuration);
  EXPECT_EQ(browser->toolbar()->alpha(), 1);
}

TEST_F(YRPhotoBrowserTest, TheCaptionFollowsThePictureShownAndSaysWhenOneCannotBeHad) {
  // The answer has to be in place before the browser is presented, because showing page 0 starts
  // the fetch.
  context.transport()->respond("GET", "http://img.example.com/pic/sample/1.png",
                               FakeResponse::text("gone", 404));
  auto web = YRPhoto::photoWithURL(*URL::parse("http://img.example.com/pic/sample/1.png"));
  web->setTitle(std::string("网上的图"));
  auto file = YRPhoto::photoWithFilePath(picturePath(2));
  file->setTitle(std::string("文件里的图"));
  auto photos = std::vector<std::shared_ptr<YRPhoto>>{web, file};
  created = photos;
  auto browser = YRPhotoBrowser::create(photos);
  // Asked for before presenting, so that the caption view exists once layout has run; without this
  // call titleView stays null.
  browser->setNeedTitle(true);
  present(browser);
  const CGRect bounds = browser->view()->bounds();
  ASSERT_TRUE(browser->titleView());
  // The caption is a strip 80 points high along the bottom: in a view 480 high it starts at 400.
  EXPECT_EQ(browser->titleView()->frame(),
            CGRectMake(0, bounds.size.height - 80, bounds.size.width, 80));
  EXPECT_EQ(browser->navTitle()->frame(), CGRectMake(0, 0, bounds.size.width, 44));

  // The shown picture's fetch fails: the page and the caption say so.
  RunLoop::main().runUntil(
      [&] { return browser->titleLable()->text() == "该贴图没有可下载的图片."; }, 5);
  waitForLoads(photos);
  ASSERT_EQ(browser->visiblePages().size(), 1u);
  EXPECT_TRUE(browser->visiblePages()[0]->isShowingFailure());
  EXPECT_EQ(browser->titleLable()->text(), "该贴图没有可下载的图片.");
  EXPECT_EQ(browser->titleLable()->textAlignment(), NSTextAlignment::Center);

  // The neighbour loaded ahead; shown, it brings its own caption.
  browser->jumpToPageAtIndex(1);
  waitForLoads(photos);
  EXPECT_TRUE(file->isImageAvailable());
  EXPECT_EQ(browser->titleLable()->text(), "文件里的图");
  EXPECT_TRUE(browser->visiblePages()[0]->imageView()->image().has_value());

  // A memory warning lets go of every picture loaded from a file or an address.
  LogCapture log;
  // The file photo is the page being shown, and even its picture is released. The pool of recycled
  // pages is emptied as well.
  browser->didReceiveMemoryWarning();
  EXPECT_FALSE(file->isImageAvailable());
  EXPECT_TRUE(browser->recycledPages().empty());
  EXPECT_TRUE(log.contains("didReceiveMemoryWarning"));
}

TEST_F(YRPhotoBrowserTest, MoreSharingPostsTheLoadedPictureOnlyAndSavingShowsItsTip) {
  // This request never completes, which keeps the first page's picture unloaded for the first
  // sharing attempt and still pending when the browser closes.
  context.transport()->respond("GET", "http://img.example.com/pic/sample/1.png",
                               FakeResponse::hang());
  auto web = YRPhoto::photoWithURL(*URL::parse("http://img.example.com/pic/sample/1.png"));
  auto photos = std::vector<std::shared_ptr<YRPhoto>>{web, YRPhoto::photoWithFilePath(picturePath(4))};
  created = photos;
  auto browser = YRPhotoBrowser::create(photos);
  present(browser);
  std::vector<Notification> posted;
  NotificationCenter::defaultCenter().addObserver(
      "kw_share_sdk_notification", nullptr, [&](const Notification& n) { posted.push_back(n); });

  browser->sharePhoto(nullptr);
  ASSERT_TRUE(browser->shareSheet());
  // The taps below go by position in this list: 0 saves to the album, 1 mails, 2 is more sharing,
  // 3 cancels.
  EXPECT_EQ(browser->shareSheet()->buttonTitles(),
            (std::vector<std::string>{"保存图片到相册", "邮件转发图片", "更多共享", "取消"}));
  ASSERT_TRUE(browser->shareSheet()->tapButton(2));
  RunLoop::main().runPending();
  EXPECT_TRUE(posted.empty()) << "the picture has not loaded";

  // The same button is tried again on the file photo. Exactly one notification in total shows that
  // the earlier tap posted nothing, even late.
  browser->jumpToPageAtIndex(1);
  waitForLoads(photos);
  browser->sharePhoto(nullptr);
  ASSERT_TRUE(browser->shareSheet()->tapButton(2));
  RunLoop::main().runPending();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(UIImageObject::imageIn(posted[0].object), picture(4));
  EXPECT_EQ(posted[0].userInfo.get("sender").object(), browser->btnShare());
  EXPECT_EQ(posted[0].userInfo.get("rect").stringValue(), "{{0, 0}, {0, 0}}");

  browser->sharePhoto(nullptr);
  ASSERT_TRUE(browser->shareSheet()->tapButton(0));
  // Saving ends some time after the tap, so the tip is polled. On a timeout the text is still ""
  // and the next check fails.
  RunLoop::main().runUntil([] { return !tipText().empty(); }, 5);
  EXPECT_EQ(tipText(), "图片已经保存到相册！");
  ASSERT_EQ(PhotoAlbum::savedPicturePaths().size(), 1u);

  // Closing cancels the picture still on its way, which holds the browser until then.
  browser->back(nullptr);
  context.clock()->advance(1);
  EXPECT_FALSE(web->synDownloading());
  EXPECT_EQ(web->privateDelegate(), nullptr);
}

TEST_F(YRPhotoBrowserTest, MailingAttachesAPngAndKeepsTheBrowserWhileClosingReleasesIt) {
  auto photos = filePhotos(2);
  auto browser = YRPhotoBrowser::create(photos);
  present(browser);
  waitForLoads(photos);
  // The attachment is made from this picture, so the mail is not started until it is known to be
  // loaded.
  ASSERT_TRUE(photos[0]->isImageAvailable());

  browser->sharePhoto(nullptr);
  ASSERT_TRUE(browser->shareSheet()->tapButton(1));
  RunLoop::main().runPending();
  EXPECT_TRUE(browser->showingMailController());
  auto composers = MFMailComposeViewController::presentedComposers();
  ASSERT_EQ(composers.size(), 1u);
  // Plays the user's part by ending the composer as sent; advancing the clock then lets its
  // dismissal finish.
  composers[0]->finish(MFMailComposeResult::Sent);
  RunLoop::main().runPending();
  context.clock()->advance(1);
  EXPECT_EQ(tipText(), "发送完成!");
  EXPECT_TRUE(MFMailComposeViewController::presentedComposers().empty());
  EXPECT_FALSE(browser->showingMailController());
  // The composer covering the browser must not be taken for the browser closing: photos and loaded
  // pictures survive the round trip.
  EXPECT_EQ(browser->photos().size(), 2u);
  EXPECT_TRUE(photos[0]->isImageAvailable());

  const auto sent = MFMailComposeViewController::sentMails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].subject, "");
  EXPECT_EQ(sent[0].body, "\r\n\r\n[发自iPhone客户端 • 栖木漫阅]");
  EXPECT_FALSE(sent[0].isHTML);
  ASSERT_EQ(sent[0].attachments.size(), 1u);
  EXPECT_EQ(sent[0].attachments[0].mimeType, "image/png");
  EXPECT_EQ(sent[0].attachments[0].fileName, "image.png");
  // Decoding the attachment gives the dimensions of picture 1, the page that was shown.
  EXPECT_EQ(UIImage::fromData(sent[0].attachments[0].data)->size(), (CGSize{240, 160}));

  browser->back(nullptr);
  context.clock()->advance(1);
  EXPECT_TRUE(browser->photos().empty());
  // The test's own vector keeps the photo object alive, so this shows that closing released the
  // picture inside it.
  EXPECT_FALSE(photos[0]->isImageAvailable());
  EXPECT_TRUE(browser->visiblePages().empty());
  EXPECT_EQ(browser->pagingScrollView(), nullptr);
  EXPECT_EQ(browser->toolbar(), nullptr);
}

}  // namespace
}  // namespace qimu
