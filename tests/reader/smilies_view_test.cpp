/*
 * Drives the smiley keyboard, the manager that downloads its icons and single smileys, first
 * against a fake network and then against a served sample site. A test writes a catalogue into a
 * resource folder, may put icons on disk beforehand, creates the keyboard or manager, and then
 * turns the main run loop, because configuration and downloads finish there. Results are read from
 * the views, the icon files, the recorded requests and the recording delegates. The resource path
 * belongs to the shared main bundle, so whoever changes it sets it back before the test ends.
 */
#include "reader/smilies_view.h"

#include <gtest/gtest.h>

#include "common/app/utility.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_transport.h"
#include "support/test_context.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"
#include "sample-site/sample_site_fixture.h"

namespace qimu {
namespace {

// One catalogue entry: icon N of the sample site, stored as "face_N.gif".
Value entry(const std::string& n) {
  // The name, text and address must stay in step with the other helpers: entry("3") is stored as
  // face_3.gif, which smilePath("3") points to, and is fetched from /face/3.gif, whose bytes
  // siteIcon("3") reads.
  return Dictionary{{"name", "face_" + n + ".gif"},
                    {"text", "[face:" + n + "]"},
                    {"url", "http://bbs.example.com/face/" + n + ".gif"}};
}

// Keeps the icons in the order given. The tests count on that order for button tags and frames,
// and for which text a tap inserts.
Value page(std::initializer_list<const char*> icons) {
  Array smilies;
  for (const char* n : icons) smilies.push_back(entry(n));
  return smilies;
}

// The bytes of the sample site's icon N.
Data siteIcon(const std::string& n) {
  // Reads the picture from the sample pages on disk rather than through the transport, so calling
  // it adds nothing to the request counts. The value() call needs the file to exist, so pass only
  // icons the sample site has.
  return FileManager::defaultManager()
      .contentsAtPath(sample::defaultPagesDir() + "/bbs.example.com/face/" + n + ".gif")
      .value();
}

// The path uses the same file name as the catalogue entry, which is why an icon written here
// beforehand counts as already downloaded.
std::string smilePath(const std::string& n) {
  return *Utility::AppDocumentSmileDir() + "/face_" + n + ".gif";
}

// Keeps inserted texts in tap order and counts removals separately, so a test can show that a tap
// inserted its text and deleted nothing.
class RecordingInput : public SmiliesViewInputDelegate {
 public:
  void SmiliesViewInputText(SmiliesView&, const std::string& text) override {
    texts.push_back(text);
  }
  void SmiliesViewRemoveLength(SmiliesView&, unsigned long, bool) override { ++removals; }
  std::vector<std::string> texts;
  int removals = 0;
};

// Counts finishes instead of setting a flag, so a test that starts the same manager twice can wait
// for 1 and then for 2.
class RecordingFinish : public SmilesManagerDelegate {
 public:
  void smilesDownloadFinish(SmiliesManager&) override { ++finishes; }
  int finishes = 0;
};

// A catalogue of the test's own in a resource folder of the test home.
void useCatalogue(const std::string& home, const Value& catalogue) {
  // A failed ASSERT in a void helper returns from the helper only, and the calling test carries
  // on. The failure is still recorded, but the resource path is then left as it was.
  const std::string folder = home + "/bundle";
  ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(folder));
  ASSERT_TRUE(writePropertyListToFile(catalogue, folder + "/SMICONS.plist"));
  Bundle::main().setResourcePath(folder);
}

// Writes the real pictures, not placeholder bytes, because the layout test depends on their sizes.
// It needs a live test context, since the target folder lies in the application's documents.
void storeIcons(std::initializer_list<const char*> icons) {
  for (const char* n : icons) ASSERT_TRUE(writeFileAtomically(smilePath(n), siteIcon(n)));
}

// Takes the stopped activity indicator as the sign that the keyboard is set up. It says nothing
// about success: the indicator also stops when icons failed or the catalogue is missing.
bool configured(const SmiliesView& keyboard) { return !keyboard.activeView()->isAnimating(); }

// Skips subviews that are not buttons and keeps subview order, so index 0 is the first smiley that
// got a button. A smiley without a picture gets none and shortens the list.
std::vector<std::shared_ptr<UIButton>> buttonsOf(const SmilesPanel& panel) {
  std::vector<std::shared_ptr<UIButton>> buttons;
  for (const UIViewPtr& view : panel.subviews()) {
    if (auto button = std::dynamic_pointer_cast<UIButton>(view)) buttons.push_back(button);
  }
  return buttons;
}

// Runs a fresh manager on each catalogue, so pages from one case cannot be mistaken for those of
// the next.
TEST(SmiliesManagerCatalogueTest, MalformedCataloguesGiveNoPagesAndWellFormedOnesKeepTheirOrder) {
  TestContext context;
  struct Case {
    const char* what;
    std::optional<Value> catalogue;
    size_t pages;
  };
  // The third case is a well-formed dictionary whose key is "pages" where the manager reads
  // "sm_pages". The order matters too: the checks after the loop use the folder of the last case.
  const std::vector<Case> cases = {
      {"no file", std::nullopt, 0},
      {"not a dictionary", Value(Array{page({"1"})}), 0},
      {"no pages key", Value(Dictionary{{"pages", Array{page({"1"})}}}), 0},
      {"two pages", Value(Dictionary{{"sm_pages", Array{page({"1", "2", "3"}), page({"4"})}}}), 2},
  };
  for (const Case& c : cases) {
    // Each case has its own folder, named after its description, so the "no file" folder exists
    // but holds no catalogue.
    const std::string folder = context.homePath() + "/" + c.what;
    ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(folder));
    if (c.catalogue) {
      ASSERT_TRUE(writePropertyListToFile(*c.catalogue, folder + "/SMICONS.plist"));
    }
    Bundle::main().setResourcePath(folder);
    SmiliesManager manager;
    manager.getAllSmilePages();
    // Stops the test on a wrong count, because the code after the loop indexes page 0 and its
    // third smiley without checking.
    ASSERT_EQ(manager.smilePages().size(), c.pages) << c.what;
  }
  // The resource path still points at the "two pages" folder here, so this manager loads three
  // smileys on the first page and one on the second.
  SmiliesManager manager;
  manager.getAllSmilePages();
  EXPECT_EQ(manager.smilePages()[0].size(), 3u);
  const Smile& third = *manager.smilePages()[0][2];
  EXPECT_EQ(third.name(), "face_3.gif");
  EXPECT_EQ(third.text(), "[face:3]");
  EXPECT_EQ(third.url(), "http://bbs.example.com/face/3.gif");
  // The entries carry only a name, a text and an address, so the identifier must come back as
  // absent rather than as an empty string.
  EXPECT_EQ(third.idStr(), std::nullopt);
  Bundle::main().setResourcePath("");
}

// The test home itself serves as the resource folder and has no catalogue in it. With nothing to
// wait for, one turn of the run loop must be enough to stop the indicator, with no request sent.
TEST(SmiliesManagerCatalogueTest, AMissingCatalogueFinishesAtOnceAndGivesAnEmptyKeyboard) {
  TestContext context;
  Bundle::main().setResourcePath(context.homePath());
  auto keyboard = SmiliesView::makeFromInterfaceFile();
  RunLoop::main().runPending();
  EXPECT_TRUE(configured(*keyboard));
  EXPECT_EQ(keyboard->smilesManager()->mTotalItem(), 0u);
  EXPECT_TRUE(keyboard->visiblePages().empty());
  EXPECT_EQ(context.transport()->requestCount(), 0u);
  Bundle::main().setResourcePath("");
}

// Provides a catalogue of twelve icons, ten on the first page and two on the second. No icon is
// stored yet, so each test chooses what is on disk, and tests needing another catalogue replace it
// before creating the keyboard.
class SmiliesKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useCatalogue(context.homePath(),
                 Dictionary{{"sm_pages", Array{page({"1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                      "10"}),
                                               page({"11", "12"})}}});
  }
  void TearDown() override { Bundle::main().setResourcePath(""); }

  // The keyboard as the editor loads it, shown at the bottom of a window.
  std::shared_ptr<SmiliesView> showKeyboard() {
    // Returns before the keyboard is configured, so callers must turn the run loop before using
    // its manager or pages. The frame starts at y = 264, and taps are given in window coordinates,
    // so they add 264 to a button's own y.
    auto keyboard = Utility::loadNib<SmiliesView>("SmiliesView");
    auto root = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    keyboard->setFrame(CGRectMake(0, 264, 320, 216));
    root->view()->addSubview(keyboard);
    keyboard->setDelegate(input);
    return keyboard;
  }

  // Declared first and therefore destroyed last, after the window and the input delegate that were
  // used under it.
  TestContext context;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<RecordingInput> input = std::make_shared<RecordingInput>();
};

TEST_F(SmiliesKeyboardTest, WithEveryIconStoredTheKeyboardConfiguresOnItsFirstTurnWithoutRequests) {
  storeIcons({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
  auto keyboard = showKeyboard();
  EXPECT_FALSE(configured(*keyboard));
  // The manager does not exist until the keyboard's first turn of the run loop, so it must not be
  // dereferenced before runPending.
  EXPECT_EQ(keyboard->smilesManager(), nullptr);
  RunLoop::main().runPending();

  ASSERT_TRUE(configured(*keyboard));
  EXPECT_TRUE(keyboard->smilesManager()->isReady());
  EXPECT_FALSE(keyboard->smilesManager()->isDownLoading());
  EXPECT_EQ(context.transport()->requestCount(), 0u);
  EXPECT_FALSE(keyboard->pageController()->isHidden());
  EXPECT_EQ(keyboard->pageController()->numberOfPages(), 2);
  EXPECT_EQ(keyboard->pageController()->currentPage(), 0);
  // Two pages of 320 points each make 640.
  EXPECT_EQ(keyboard->scollView()->contentSize().width, 640);
  // Only the page in view has a panel at first. The second page gets its panel when it is scrolled
  // to.
  ASSERT_EQ(keyboard->visiblePages().size(), 1u);
  EXPECT_EQ(keyboard->visiblePages()[0]->index(), 0);
  EXPECT_EQ(buttonsOf(*keyboard->visiblePages()[0]).size(), 10u);
}

TEST_F(SmiliesKeyboardTest, RowsWrapAtTheRightEdgeAreCentredOnTheirTallestIconAndTheLastRowIsTopAligned) {
  // Icon 4 is 28 points high, icon 6 is 20, the others 24: eight fit the first row.
  storeIcons({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
  auto keyboard = showKeyboard();
  RunLoop::main().runPending();
  const auto buttons = buttonsOf(*keyboard->visiblePages()[0]);
  ASSERT_EQ(buttons.size(), 10u);
  // Icons start at x = 18 with gaps of 12: 18, 54, 90, 126, then 126 + 28 + 12 = 166, 202, 202 +
  // 20 + 12 = 234, and 270. A ninth would span 306 to 330 and pass the 320 edge, so it wraps. The
  // first row starts at y = 12 and is 28 high, which puts a 24-point icon at 12 + 2 = 14 and the
  // 20-point one at 12 + 4 = 16. The next row starts at 12 + 28 + 12 = 52.
  const std::vector<CGRect> expected = {
      CGRectMake(18, 14, 24, 24),  CGRectMake(54, 14, 24, 24),  CGRectMake(90, 14, 24, 24),
      CGRectMake(126, 12, 28, 28), CGRectMake(166, 14, 24, 24), CGRectMake(202, 16, 20, 20),
      CGRectMake(234, 14, 24, 24), CGRectMake(270, 14, 24, 24), CGRectMake(18, 52, 24, 24),
      CGRectMake(54, 52, 24, 24),
  };
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->frame(), expected[i]) << "smiley " << i + 1;
    EXPECT_EQ(buttons[i]->tag(), static_cast<long>(i));
  }
}

TEST_F(SmiliesKeyboardTest, ATapInsertsExactlyTheSmileysTextOnThePageShown) {
  storeIcons({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
  auto keyboard = showKeyboard();
  RunLoop::main().runPending();
  // The x is 18 + 12 = 30, the centre of the first icon, plus 36 to the next one: 66, the middle
  // of the frame from 54 to 78.
  TouchInjector::tap(CGPoint{18 + 12 + 36, 264 + 14 + 12});  // the second smiley
  TouchInjector::runUntilIdle();
  EXPECT_EQ(input->texts, std::vector<std::string>{"[face:2]"});

  // The second page: the first page's panel leaves and is reused for it.
  const std::shared_ptr<SmilesPanel> first = keyboard->visiblePages()[0];
  TouchInjector::scrollTo(keyboard->scollView().get(), CGPoint{320, 0});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(keyboard->currentPageIndex(), 1);
  EXPECT_EQ(keyboard->pageController()->currentPage(), 1);
  ASSERT_EQ(keyboard->visiblePages().size(), 1u);
  EXPECT_EQ(keyboard->visiblePages()[0]->index(), 1);
  // Comparing pointers proves the reuse: a newly made panel would show the same index and buttons.
  // The empty recycling list shows that the panel was taken back out of it.
  EXPECT_EQ(keyboard->visiblePages()[0], first);
  EXPECT_TRUE(keyboard->recycledPages().empty());
  EXPECT_EQ(buttonsOf(*first).size(), 2u);
  // The same screen position as the first smiley of page one. With the content scrolled by 320 it
  // now falls on icon 11.
  TouchInjector::tap(CGPoint{18 + 12, 264 + 14 + 12});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(input->texts, (std::vector<std::string>{"[face:2]", "[face:11]"}));
  EXPECT_EQ(input->removals, 0);
}

// The page count of 0 is the point here: with a single page the control is left untouched, not set
// to 1.
TEST_F(SmiliesKeyboardTest, OnePageLeavesThePageControlAsTheInterfaceFileMadeIt) {
  useCatalogue(context.homePath() + "/one", Dictionary{{"sm_pages", Array{page({"1", "2"})}}});
  storeIcons({"1", "2"});
  auto keyboard = showKeyboard();
  RunLoop::main().runPending();
  ASSERT_TRUE(configured(*keyboard));
  EXPECT_TRUE(keyboard->pageController()->isHidden());
  EXPECT_EQ(keyboard->pageController()->numberOfPages(), 0);
}

TEST_F(SmiliesKeyboardTest, AnIconThatKeepsTimingOutIsTriedThreeTimesThenTheKeyboardAppearsWithoutIt) {
  useCatalogue(context.homePath() + "/slow", Dictionary{{"sm_pages", Array{page({"1", "2"})}}});
  storeIcons({"1"});
  const std::string slow = "http://bbs.example.com/face/2.gif";
  // Three hanging answers, then the site refuses (the panel asks once more as it lays out).
  context.transport()->respondInTurn(
      "GET", slow,
      {FakeResponse::hang(), FakeResponse::hang(), FakeResponse::hang(),
       FakeResponse::text("missing", 404)});
  LogCapture log;
  auto keyboard = showKeyboard();
  RunLoop::main().runPending();
  // Each pass moves the fake clock by 60.5 seconds so that a hanging request times out, then lets
  // the manager react. The limit of four passes makes a keyboard that never appears fail the next
  // assertion instead of looping for ever.
  for (int i = 0; i < 4 && !configured(*keyboard); ++i) {
    context.clock()->advance(60.5);
    RunLoop::main().runPending();
  }
  ASSERT_TRUE(configured(*keyboard));
  RunLoop::main().runPending();

  EXPECT_EQ(context.transport()->requestCount(), 4u);
  EXPECT_TRUE(log.contains("Download icons failed!"));
  EXPECT_FALSE(keyboard->smilesManager()->isDownLoading());
  EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(smilePath("2")));
  const auto buttons = buttonsOf(*keyboard->visiblePages()[0]);
  // The smiley without a picture is left out of the page, so only icon 1 has a button, with tag 0.
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->tag(), 0);
  const auto sent = context.transport()->requests();
  for (const TransportRequest& request : sent) {
    EXPECT_EQ(request.url.absoluteString(), slow);
  }
  // The header tells the two senders apart: requests from the download queue carry no Referer,
  // while the panel's own request gives the icon's address as its Referer.
  EXPECT_EQ(headerValue(sent[0].headers, "Referer"), std::nullopt);
  EXPECT_EQ(headerValue(sent[3].headers, "Referer"), slow);
}

TEST_F(SmiliesKeyboardTest, ANetworkFailureIsNotRetriedAndTheNextCountQueuesTheIconAgain) {
  useCatalogue(context.homePath() + "/down", Dictionary{{"sm_pages", Array{page({"1", "2"})}}});
  storeIcons({"1"});
  const std::string url = "http://bbs.example.com/face/2.gif";
  context.transport()->respond(
      "GET", url,
      FakeResponse::failure(httpError(kHttpConnectionFailureError, "connection refused")));
  auto manager = std::make_shared<SmiliesManager>();
  auto finish = std::make_shared<RecordingFinish>();
  manager->setDelegate(finish);
  // The call returns false while an icon still has to be fetched, and the outcome arrives through
  // the delegate. It returns true only when nothing is left to download, as the last line of this
  // test checks.
  EXPECT_FALSE(manager->startDownloadIcons());
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return finish->finishes == 1; }, 5));
  // The stored icon 1 counts as current and icon 2 as failed, so together they account for the
  // whole catalogue although the keyboard is not ready.
  EXPECT_EQ(manager->mCurrentItem(), 1u);
  EXPECT_EQ(manager->mFailedItem(), 1u);
  EXPECT_FALSE(manager->isReady());
  EXPECT_EQ(context.transport()->requestCount(), 1u);

  FakeResponse icon;
  icon.body = siteIcon("2");
  context.transport()->respond("GET", url, icon);
  // The same manager is started again on purpose: it must recount the files on disk and queue icon
  // 2 afresh, not remember the earlier failure.
  EXPECT_FALSE(manager->startDownloadIcons());
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return finish->finishes == 2; }, 5));
  EXPECT_EQ(context.transport()->requestCount(), 2u);
  EXPECT_TRUE(manager->isReady());
  EXPECT_EQ(FileManager::defaultManager().contentsAtPath(smilePath("2")).value(), siteIcon("2"));
  EXPECT_TRUE(manager->startDownloadIcons());
}

TEST_F(SmiliesKeyboardTest, OnlyAPictureIsStoredAndAnyOtherAnswerCountsAsFailed) {
  useCatalogue(context.homePath() + "/answers", Dictionary{{"sm_pages", Array{page({"1", "2"})}}});
  storeIcons({"1"});
  const std::string url = "http://bbs.example.com/face/2.gif";
  struct Case {
    const char* what;
    FakeResponse answer;
  };
  const Case cases[] = {
      {"a page that is not a picture", FakeResponse::text("<html>moved</html>")},
      {"an empty answer", FakeResponse::text("")},
      {"a refusal with a body", FakeResponse::text("missing", 404)},
  };
  for (const Case& c : cases) {
    context.transport()->respond("GET", url, c.answer);
    // A new manager for each answer starts its counters afresh, so the expected counts are the
    // same in every case.
    auto manager = std::make_shared<SmiliesManager>();
    auto finish = std::make_shared<RecordingFinish>();
    manager->setDelegate(finish);
    EXPECT_FALSE(manager->startDownloadIcons()) << c.what;
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return finish->finishes == 1; }, 5)) << c.what;
    EXPECT_EQ(manager->mCurrentItem(), 1u) << c.what;
    EXPECT_EQ(manager->mFailedItem(), 1u) << c.what;
    EXPECT_FALSE(manager->isReady()) << c.what;
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(smilePath("2"))) << c.what;
    // The icon fetched by itself, as a keyboard page lays it out: the same rule.
    EXPECT_EQ(manager->smilePages()[0][1]->getSmileImage(), std::nullopt) << c.what;
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(smilePath("2"))) << c.what;
  }
  // Three answers, each asked for twice: once by the queue and once by getSmileImage, 3 × 2 = 6. A
  // single retry would raise the total.
  EXPECT_EQ(context.transport()->requestCount(), 6u) << "a definite failure is not retried";
}

// Folds the callback, the smiley and the thread into one string, such as "failed face_2.gif". A
// callback on the wrong thread adds a suffix, so one comparison of the list checks all three as
// well as the number of calls.
class RecordingSmileListener : public SmileLoadingDelegate {
 public:
  void photoDidFinishLoading(Smile& smile) override { record("loaded", smile); }
  void photoDidFailToLoad(Smile& smile) override { record("failed", smile); }
  void record(const std::string& outcome, Smile& smile) {
    outcomes.push_back(outcome + " " + smile.name().value_or("") +
                       (isMainThread() ? "" : " off the main thread"));
  }
  std::vector<std::string> outcomes;
};

// Covers a smiley already on disk, one the site refuses, and one with no address that is not
// stored either. The last one tells its listener nothing.
TEST_F(SmiliesKeyboardTest, ABackgroundLoadTellsItsListenerOnTheMainThreadOnce) {
  storeIcons({"1"});
  context.transport()->respond("GET", "http://bbs.example.com/face/2.gif",
                               FakeResponse::text("missing", 404));
  struct Case {
    const char* icon;
    bool withAddress;
    std::vector<std::string> outcomes;
  };
  const Case cases[] = {
      {"1", true, {"loaded face_1.gif"}},
      {"2", true, {"failed face_2.gif"}},
      {"3", false, {}},
  };
  for (const Case& c : cases) {
    const Value catalogued = entry(c.icon);
    Dictionary fields = *catalogued.dictionary();
    if (!c.withAddress) fields.remove("url");
    auto smile = Smile::smileWithDictionary(fields);
    auto listener = std::make_shared<RecordingSmileListener>();
    smile->obtainSmileInBackgroundAndNotify(listener);
    smile->obtainSmileInBackgroundAndNotify(listener);  // already working: nothing more
    // Without an address the working mark is never cleared, so waiting for it would only run into
    // the time limit. Pending work is run once instead, to show that no callback was queued.
    if (c.withAddress) {
      ASSERT_TRUE(RunLoop::main().runUntil([&] { return !smile->workingInBackground(); }, 5))
          << c.icon;
    } else {
      RunLoop::main().runPending();
      EXPECT_TRUE(smile->workingInBackground()) << "without an address the mark stays set";
    }
    EXPECT_EQ(listener->outcomes, c.outcomes) << c.icon;
  }
  EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(smilePath("2")));
}

// The context is built from the site's connection details, so it is created after the base SetUp
// and released before the base TearDown. That is why it is held by pointer here and not as a plain
// member.
class SmiliesSiteTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
  }
  void TearDown() override {
    Bundle::main().setResourcePath("");
    context.reset();
    SampleSiteTest::TearDown();
  }
  std::unique_ptr<TestContext> context;
};

// Sets no catalogue of its own, so the one in the bundle's resources is used. Totals are counted
// from the loaded pages rather than written down, apart from the page count of two.
TEST_F(SmiliesSiteTest, TheShippedCatalogueIsFetchedFromTheSiteStoredAndShownOnTwoPages) {
  auto keyboard = SmiliesView::makeFromInterfaceFile();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return configured(*keyboard); }, 20));
  const auto& pages = keyboard->smilesManager()->smilePages();
  ASSERT_EQ(pages.size(), 2u);
  size_t icons = 0;
  for (const SmilePage& p : pages) {
    for (const auto& smile : p) {
      ++icons;
      // Takes the part after the last slash, for example "12.gif". Dropping its last four
      // characters leaves "12", the name siteIcon expects.
      const std::string n = smile->url()->substr(smile->url()->rfind('/') + 1);
      EXPECT_EQ(FileManager::defaultManager().contentsAtPath(*smile->imagePath()).value(),
                siteIcon(n.substr(0, n.size() - 4)))
          << *smile->url();
    }
  }
  EXPECT_EQ(keyboard->smilesManager()->mCurrentItem(), icons);
  const auto requests = site.requests();
  // One request for each icon shows that the panels draw from the stored files and do not fetch
  // again.
  EXPECT_EQ(requests.size(), icons);
  for (const auto& request : requests) {
    EXPECT_EQ(request.host, "bbs.example.com");
    EXPECT_EQ(request.header("Referer"), "");
  }
  EXPECT_EQ(buttonsOf(*keyboard->visiblePages()[0]).size(), pages[0].size());
}

// Both rounds share one test home. Icon 1 is kept from the first round, while icon 99 was never
// stored and must be asked for again.
TEST_F(SmiliesSiteTest, AnErrorPageIsNeitherStoredNorCountedButTheKeyboardAppearsAndTheNextFetchesAgain) {
  useCatalogue(context->homePath(), Dictionary{{"sm_pages", Array{page({"1", "99"})}}});
  for (int round = 1; round <= 2; ++round) {
    auto keyboard = SmiliesView::makeFromInterfaceFile();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return configured(*keyboard); }, 20));
    EXPECT_EQ(keyboard->smilesManager()->mFailedItem(), 1u);
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(smilePath("99")));
    EXPECT_EQ(buttonsOf(*keyboard->visiblePages()[0]).size(), 1u);
    size_t asked = 0;
    // Adds 1 for each matching request. The site's record covers both rounds, so the total is 2
    // after the first and 4 after the second.
    for (const auto& request : site.requests()) asked += request.path == "/face/99.gif";
    // Each keyboard asks for the missing icon twice: its queue, then its panel.
    EXPECT_EQ(asked, 2u * round);
  }
}

}  // namespace
}  // namespace qimu
