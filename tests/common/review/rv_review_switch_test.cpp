/*
 * Checks the switch that tells whether the app is in review, and the word filter that depends on
 * it, against a fake network. A first read answers YES and sends a request for the configuration;
 * a usable answer then sets the switch and posts a notification, while a failed or malformed one
 * leaves it at YES. The fixture writes a small bundle into a temporary home, and launch() rebuilds
 * the process-wide state on it. Tests register the response first, read the switch to start the
 * request, and call settle() before they look at the outcome.
 */
#include "common/review/rv_review_switch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "common/app/utility.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"

namespace qimu {
namespace {

constexpr const char* kConfURL = "http://conf.example.com/apps/org.qimu.test/conf.plist";

std::string confPlist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + entries +
         "</plist>";
}

// The answer of the configuration server with "review" and "review_v".
FakeResponse answer(bool review, const std::string& version) {
  // The Boolean becomes an element name, so true and "2.3" give a true element for review and the
  // string 2.3 for review_v. The first operand is a std::string so that + joins text rather than
  // pointers.
  return FakeResponse::text(
      confPlist(std::string("<dict><key>review</key><") + (review ? "true" : "false") +
                "/><key>review_v</key><string>" + version + "</string></dict>"),
      200, "application/x-plist");
}

// A bundle at version 2.3 whose word list is "ab,cd, ef,,x y" (a space starts " ef"; one
// word is empty), a fake network and a count of the change notifications.
class ReviewSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources = std::filesystem::path(home.path()) / "resources";
    std::filesystem::create_directories(resources);
    writeFile("Info.plist",
              confPlist("<dict><key>CFBundleShortVersionString</key><string>2.3</string>"
                        "<key>CFBundleIdentifier</key><string>org.qimu.test</string></dict>"));
    writeSpamList("ab,cd, ef,,x y");
    // The fake network is made once per test and outlives each launch, so its request count runs
    // on across launches.
    fake = std::make_shared<FakeTransport>();
    launch();
  }
  // The observer captures the fixture, so outstanding answers must land while it still exists.
  void TearDown() override { settle(); }
  // A new process on the home: the switch back at its launch state, the same bundle and
  // network, the change notifications counted and its log captured.
  void launch() {
    log.reset();
    // The old context goes before the new one is built; a plain assignment would construct the new
    // one first and have both alive at once.
    run_.reset();
    run_ = std::make_unique<AppContext>();
    log.emplace();
    AppHome::setRoot(home.path());
    Bundle::main().setResourcePath(resources.string());
    HttpTransport::setCurrent(fake);
    // Each launch registers again because the observers of the earlier one are gone with its
    // context: the case table launches once per row and still counts 1 post.
    NotificationCenter::defaultCenter().addObserver(
        kAppReviewChangeNotification, nullptr, [this](const Notification& n) {
          ++posts;
          EXPECT_TRUE(n.object.isAbsent());
        });
  }
  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(resources / name, std::ios::binary) << text;
  }
  void writeSpamList(const std::string& words) {
    writeFile("spam.plist",
              confPlist("<dict><key>spam</key><string>" + words + "</string></dict>"));
  }
  // Lets every answer of the fake network reach the switch.
  void settle() {
    // An empty network is not enough: work already queued on the run loop still has to run, hence
    // the second call.
    RunLoop::main().runUntil([&] { return fake->pendingCount() == 0; }, 5);
    RunLoop::main().runPending();
  }

  ScopedTestHome home;
  std::filesystem::path resources;
  std::shared_ptr<FakeTransport> fake;
  int posts = 0;
  std::unique_ptr<AppContext> run_;
  // Declared last, so destroyed first: the capture ends before the context, the same order as in
  // launch().
  std::optional<LogCapture> log;
};

TEST_F(ReviewSwitchTest, AnswersOfTheConfigurationServer) {
  const std::string html404 = "<html><body>Not Found</body></html>";
  struct Case {
    const char* name;
    FakeResponse response;
    bool inReview;
    // Expected notifications: 1 for an answer with both entries in a readable form, 0 for the
    // other rows, since only a usable answer is announced.
    int posts;
  } cases[] = {
      {"review on for this version", answer(true, "2.3"), true, 1},
      {"review on for another version", answer(true, "2.2"), false, 1},
      {"review off", answer(false, "2.3"), false, 1},
      {"version given as a number",
       FakeResponse::text(confPlist("<dict><key>review</key><true/><key>review_v</key>"
                                    "<real>2.3</real></dict>")),
       true, 1},
      {"review_v missing", FakeResponse::text(confPlist("<dict><key>review</key><false/></dict>")),
       true, 0},
      {"review missing",
       FakeResponse::text(confPlist("<dict><key>review_v</key><string>2.3</string></dict>")), true,
       0},
      {"review_v not a text",
       FakeResponse::text(confPlist("<dict><key>review</key><false/><key>review_v</key>"
                                    "<array/></dict>")),
       true, 0},
      {"root not a dictionary", FakeResponse::text(confPlist("<array><false/></array>")), true, 0},
      {"error page", FakeResponse::text(html404, 404), true, 0},
      {"truncated property list", FakeResponse::text(confPlist("<dict><key>review</key>")), true,
       0},
      {"unreachable",
       FakeResponse::failure(httpError(kHttpConnectionFailureError, "connection refused")), true,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launch();
    posts = 0;
    // Counted from here because earlier rows used the same fake network: the third row starts at 2
    // and must end at 3.
    const size_t before = fake->requestCount();
    fake->respond("GET", kConfURL, c.response);

    EXPECT_TRUE(RVReviewSwitch::isInReview());  // YES until the answer arrives
    ASSERT_EQ(fake->requestCount(), before + 1);
    settle();
    EXPECT_EQ(RVReviewSwitch::isInReview(), c.inReview);
    EXPECT_EQ(RVReviewSwitch::isInReview(), c.inReview);
    EXPECT_EQ(posts, c.posts);
    EXPECT_EQ(log->contains("review status change.."), c.posts > 0);
    log->clear();
    // Holds for the failed rows too: later reads in the same stay do not retry the fetch.
    EXPECT_EQ(fake->requestCount(), before + 1) << "asked once per stay in the foreground";
  }
}

TEST_F(ReviewSwitchTest, RequestIsAPlainGetOfTheBundlesConfiguration) {
  fake->respond("GET", kConfURL, answer(true, "2.3"));
  RVReviewSwitch::isInReview();
  settle();
  ASSERT_EQ(fake->requestCount(), 1u);
  EXPECT_EQ(fake->requests()[0].method, "GET");
  EXPECT_EQ(fake->requests()[0].url.absoluteString(), kConfURL);

  launch();
  // Only the host is replaced; the path still comes from the bundle identifier.
  RVReviewSwitch::setConfigHost("conf.test.example.com");
  RVReviewSwitch::isInReview();
  settle();
  EXPECT_EQ(fake->requests().back().url.absoluteString(),
            "http://conf.test.example.com/apps/org.qimu.test/conf.plist");
}

TEST_F(ReviewSwitchTest, AnotherVersionKeepsTheSwitchOffWithoutAskingAgain) {
  // The bundle is 2.3, so an answer for 2.2 settles the question for this process: resetConf()
  // does not bring YES back, unlike after an answer of review off for 2.3.
  fake->respond("GET", kConfURL, answer(true, "2.2"));
  RVReviewSwitch::isInReview();
  settle();
  ASSERT_FALSE(RVReviewSwitch::isInReview());

  for (int stay = 0; stay < 3; ++stay) {
    RVReviewSwitch::resetConf();                 // background
    EXPECT_FALSE(RVReviewSwitch::isInReview());  // foreground: NO at once
    settle();
  }
  EXPECT_EQ(fake->requestCount(), 1u);
  EXPECT_EQ(posts, 1);
}

TEST_F(ReviewSwitchTest, ReviewOffReadsYesAfterResetUntilTheNewAnswer) {
  // Two answers serve three fetches: the last one is given again for the third.
  fake->respondInTurn("GET", kConfURL, {answer(false, "2.3"), answer(true, "2.3")});
  RVReviewSwitch::isInReview();
  settle();
  ASSERT_FALSE(RVReviewSwitch::isInReview());

  RVReviewSwitch::resetConf();
  EXPECT_TRUE(RVReviewSwitch::isInReview());
  EXPECT_EQ(fake->requestCount(), 2u);
  settle();
  EXPECT_TRUE(RVReviewSwitch::isInReview());
  EXPECT_EQ(posts, 2);

  // The same answer again still posts: the notification tells of an answer, not a change.
  RVReviewSwitch::resetConf();
  RVReviewSwitch::isInReview();
  settle();
  EXPECT_TRUE(RVReviewSwitch::isInReview());
  EXPECT_EQ(posts, 3);
}

TEST_F(ReviewSwitchTest, FailedFetchLeavesTheSwitchOnAndTheFilterMasking) {
  fake->respond("GET", kConfURL,
                FakeResponse::failure(httpError(kHttpConnectionFailureError, "unreachable")));
  // The filter asks the switch itself, so this call sends the one request counted below. "ab",
  // "cd" and "ab" each become "xx".
  EXPECT_EQ(RVReviewSwitch::filterString("abcdab"), "xxxxxx");
  settle();
  EXPECT_TRUE(RVReviewSwitch::isInReview());
  EXPECT_EQ(RVReviewSwitch::filterString("abcdab"), "xxxxxx");
  EXPECT_EQ(fake->requestCount(), 1u);
}

TEST_F(ReviewSwitchTest, FilterMasksWordsOnlyInReview) {
  // A word is replaced by a fixed "xx", not by one x per character: " ef" has three characters,
  // yet "a ef" becomes "axx".
  struct Case {
    const char* text;
    const char* masked;
  } cases[] = {
      {"abcdab", "xxxxxx"},
      {"ABCD", "ABCD"},           // case-sensitive
      {"a ef", "axx"},            // " ef" keeps its space
      {"ef", "ef"},               // ... so "ef" alone is no word
      {"x y and x", "xx and x"},  // a word may hold a space; the empty word masks nothing
      {"", ""},
      {"中文ab文字", "中文xx文字"},
  };
  fake->respond("GET", kConfURL, FakeResponse::failure(httpError(kHttpConnectionFailureError, "")));
  for (const Case& c : cases) EXPECT_EQ(RVReviewSwitch::filterString(c.text), c.masked) << c.text;

  launch();
  fake->respond("GET", kConfURL, answer(false, "2.3"));
  RVReviewSwitch::isInReview();
  // Without this the switch would still read YES and the words would be masked.
  settle();
  for (const Case& c : cases) EXPECT_EQ(RVReviewSwitch::filterString(c.text), c.text) << c.text;
}

TEST_F(ReviewSwitchTest, WordListIsLookedForAgainUntilFoundThenKept) {
  fake->respond("GET", kConfURL,
                FakeResponse::failure(httpError(kHttpConnectionFailureError, "unreachable")));
  // In review but with no list, the text passes unchanged; the miss is not remembered.
  std::filesystem::remove(resources / "spam.plist");
  EXPECT_EQ(RVReviewSwitch::filterString("abcd"), "abcd");
  writeFile("spam.plist", confPlist("<dict><key>other</key><string>ab</string></dict>"));
  EXPECT_EQ(RVReviewSwitch::filterString("abcd"), "abcd");  // no "spam" entry
  writeSpamList("cd");
  EXPECT_EQ(RVReviewSwitch::filterString("abcd"), "abxx");
  writeSpamList("ab");
  EXPECT_EQ(RVReviewSwitch::filterString("abcd"), "abxx");  // loaded once per process
}

// The application delegate and the screens reach the switch through Utility.
TEST_F(ReviewSwitchTest, UtilityNamesReachTheSameSwitch) {
  fake->respond("GET", kConfURL, answer(false, "2.3"));
  EXPECT_TRUE(Utility::isInReview());
  EXPECT_EQ(Utility::filterString("abcd"), "xxxx");
  settle();
  EXPECT_FALSE(Utility::isInReview());
  EXPECT_EQ(Utility::filterString("abcd"), "abcd");
  Utility::resetConf();
  // Reset through one class and read through the other, which shows that both use one state.
  EXPECT_TRUE(RVReviewSwitch::isInReview());
  settle();
  EXPECT_EQ(fake->requestCount(), 2u);
}

TEST(ReviewSwitchResource, ShippedWordListReads) {
  auto root = propertyListFromFile(std::string(QIMU_SOURCE_DIR) + "/app/resources/spam.plist");
  ASSERT_TRUE(root && root->isDictionary());
  const std::string* words = (*root)["spam"].string();
  ASSERT_NE(words, nullptr);
  EXPECT_FALSE(words->empty());
  // The shipped list must hold no empty word between commas or after the last one.
  EXPECT_EQ(words->find(",,"), std::string::npos);
  EXPECT_NE(words->back(), ',');
}

}  // namespace
}  // namespace qimu
