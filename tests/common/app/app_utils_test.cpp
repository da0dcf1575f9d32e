/*
 * Exercises the shared AppUtils object and judges it by the traces it leaves: counters in the user
 * defaults, alerts shown, addresses handed to URLOpener and mail composers presented. The fixture
 * gives each test a temporary home with its own Info.plist and a manual clock, so the delayed
 * rating alert comes up when a test moves the time forward. Launcher tests go row by row: mark the
 * record of opened addresses, make the call, compare what was added. The remaining tests compare
 * return values for phone numbers, map queries, URLs, locale names and the text encoding of
 * documents served by a fake transport.
 */
#include "common/app/app_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "support/fake_transport.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_device.h"

namespace qimu {
namespace {

// Ends in "id=", so that appending the escaped store identifier gives the complete address; the
// rating test compares the whole string, parameter order included.
constexpr const char* kReviewPage =
    "https://store.example.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
    "?pageNumber=0&sortOrdering=1&type=Purple+Software&mt=8&id=";

// A fresh home (user defaults), a bundle at version 3.1, the manual clock, alerts left on
// screen until a test taps them, and empty records of opened addresses and composers.
class AppUtilsTest : public ::testing::Test {
 protected:
  // The order matters: an ofstream does not create folders, so without create_directories() the
  // plist would silently not be written, and the bundle is pointed at the folder once its
  // Info.plist is complete.
  void SetUp() override {
    resources = std::filesystem::path(home.path()) / "resources";
    std::filesystem::create_directories(resources);
    writeInfo("3.1", "栖木");
    Bundle::main().setResourcePath(resources.string());
  }
  // Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
  // the plist is on disk on return. Both arguments go into the XML unescaped, so a "<" or "&" in
  // them would break it.
  void writeInfo(const std::string& version, const std::string& name) {
    std::ofstream(resources / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleShortVersionString</key><string>"
        << version << "</string><key>CFBundleDisplayName</key><string>" << name
        << "</string></dict></plist>";
  }
  static AppUtils& utils() { return AppUtils::sharedAppUtils(); }
  static UserDefaults& defaults() { return UserDefaults::standard(); }
  static size_t alertsShown() { return UIAlertView::shownAlerts().size(); }
  // The addresses opened since the last forgetOpened().
  std::vector<std::string> opened() const {
    // Skips the first openedBefore entries of the full record. The record must not have shrunk
    // since the mark was set, or the range would start past its end.
    std::vector<std::string> all = URLOpener::openedURLs();
    return {all.begin() + static_cast<std::ptrdiff_t>(openedBefore), all.end()};
  }
  // Moves the mark to the end of the record; the record itself keeps its entries.
  void forgetOpened() { openedBefore = URLOpener::openedURLs().size(); }

  // Members are built from top to bottom and destroyed in reverse, so the home exists before the
  // clock and the alert responder and outlives both.
  ScopedTestHome home;
  ScopedManualClock clock;
  ScopedAlertResponder responder{std::make_shared<ScriptedAlertResponder>()};
  std::filesystem::path resources;
  // With the initial 0, a test that does not call forgetOpened() sees the whole record.
  size_t openedBefore = 0;
};

// ---- Rating prompt ----

TEST_F(AppUtilsTest, RatingPromptCountsCallsAndAsksAtThe1001st) {
  utils().ShowRatingInfo(std::nullopt);  // no store identifier: nothing at all
  // Absent rather than zero: a call without an identifier must not even write the key.
  EXPECT_TRUE(defaults().objectForKey("APP_STARTUP").isAbsent());

  utils().ShowRatingInfo("12345");
  utils().ShowRatingInfo("12345");
  EXPECT_EQ(defaults().integerForKey("APP_STARTUP"), 2);

  // Stands in for 999 calls. The next call stores 1000 without asking, and the one after it, the
  // 1001st, finds 1000 and prompts.
  defaults().setInteger(999, "APP_STARTUP");
  utils().ShowRatingInfo("12345");
  EXPECT_EQ(defaults().integerForKey("APP_STARTUP"), 1000);
  // Far longer than the 0.3 seconds an alert takes to appear, so none can still be on its way from
  // the 1000th call.
  clock.advance(5);
  EXPECT_EQ(alertsShown(), 0u);

  // The due call sets the counter back to 0 at once, while the alert follows 0.3 seconds later:
  // none after 0.29, one after a further 0.01.
  utils().ShowRatingInfo("12345");
  EXPECT_EQ(defaults().integerForKey("APP_STARTUP"), 0);
  clock.advance(0.29);
  EXPECT_EQ(alertsShown(), 0u);
  clock.advance(0.01);
  ASSERT_EQ(alertsShown(), 1u);
  const ShownAlert shown = UIAlertView::shownAlerts()[0];
  EXPECT_FALSE(shown.title.has_value());
  EXPECT_EQ(shown.message, "如果你喜欢栖木漫阅，来鼓励我们升级做得更好吧！");
  // The position in this list is the index that tapButton() takes in the tests below: 0 puts the
  // rating off, 1 opens the review page.
  EXPECT_EQ(shown.buttonTitles, (std::vector<std::string>{"下次再说", "评分"}));
  EXPECT_EQ(shown.cancelButtonIndex, 0);
  EXPECT_EQ(shown.tag, kRatingAlertTag);
  EXPECT_TRUE(shown.hasDelegate);

  // The counter lives in the user defaults, so it survives a new process.
  home.restart();
  EXPECT_EQ(defaults().integerForKey("APP_STARTUP"), 0);
}

TEST_F(AppUtilsTest, DuePromptWhileTheAlertIsUpShowsNoSecondAlert) {
  // With 1000 stored, the very next call is the due one.
  defaults().setInteger(1000, "APP_STARTUP");
  utils().ShowRatingInfo("12345", "msg one");
  clock.advance(0.3);
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);

  defaults().setInteger(1000, "APP_STARTUP");
  utils().ShowRatingInfo("12345", "msg two");
  EXPECT_EQ(defaults().integerForKey("APP_STARTUP"), 0);  // the counter is still reset
  // Long enough for a second delayed alert to have appeared if one had been scheduled.
  clock.advance(1);
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  // visibleAlerts() counts what is up now, alertsShown() what was ever shown. An alert that
  // replaced the first would leave one visible but two shown, so both counts are needed.
  EXPECT_EQ(alertsShown(), 1u);
  EXPECT_EQ(UIAlertView::topAlert()->message(), "msg one");
}

TEST_F(AppUtilsTest, LaterLeavesTheUserUnratedAndTheAlertComesBack) {
  defaults().setInteger(1000, "APP_STARTUP");
  utils().ShowRatingInfo("12345");
  clock.advance(0.3);
  // ASSERT leaves the test here when no alert is up; the next line would otherwise dereference an
  // empty pointer.
  ASSERT_TRUE(UIAlertView::topAlert());
  ASSERT_TRUE(UIAlertView::topAlert()->tapButton(0));  // "下次再说"

  EXPECT_FALSE(defaults().boolForKey("APP_RATED"));
  EXPECT_TRUE(opened().empty());
  // Counting goes on from the 0 the prompt left behind, so three calls give 3.
  for (int i = 0; i < 3; ++i) utils().ShowRatingInfo("12345");
  EXPECT_EQ(defaults().integerForKey("APP_STARTUP"), 3);

  defaults().setInteger(1000, "APP_STARTUP");
  utils().ShowRatingInfo("12345");
  clock.advance(0.3);
  // Two shown in all but one visible: the tap on the first alert closed it.
  EXPECT_EQ(alertsShown(), 2u);
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
}

TEST_F(AppUtilsTest, RateOpensTheReviewPageAndStopsThePromptForGood) {
  defaults().setInteger(1000, "APP_STARTUP");
  // "&" becomes %26 and the space %20, giving 8%269%20x. Left as it is, the "&" would end the id
  // parameter after "8".
  utils().ShowRatingInfo("8&9 x");  // escaped as the query value it becomes
  clock.advance(0.3);
  ASSERT_TRUE(UIAlertView::topAlert());

  // An alert of another tag tapped through the same delegate changes nothing.
  auto other = UIAlertView::create(std::nullopt, "other", {}, "OK");
  // Index 1 is the same button that rates in the real alert, so the tag is what has to tell the
  // two apart.
  utils().alertView(*other, 1);
  EXPECT_TRUE(opened().empty());

  ASSERT_TRUE(UIAlertView::topAlert()->tapButton(1));  // "评分"
  EXPECT_EQ(opened(),
            std::vector<std::string>{std::string(kReviewPage) + "8%269%20x"});
  // Rating leaves two records, the flag and the version that was rated, here the 3.1 written by
  // SetUp().
  EXPECT_TRUE(defaults().boolForKey("APP_RATED"));
  EXPECT_EQ(defaults().stringForKey("APP_REATEVERSION"), "3.1");

  defaults().setInteger(1000, "APP_STARTUP");
  utils().ShowRatingInfo("12345");
  clock.advance(1);
  // Still 1000 after a call that would have been due: once the rating is recorded, the call
  // neither counts nor resets, and no alert follows.
  EXPECT_EQ(defaults().integerForKey("APP_STARTUP"), 1000);
  EXPECT_EQ(alertsShown(), 1u);
}

// ---- Launchers ----

TEST_F(AppUtilsTest, LaunchersHandTheExpectedAddresses) {
  // The call and message rows need a phone; the next test shows other models being refused.
  ScopedDeviceProfile phone(DeviceProfile{});  // model "iPhone"
  struct Case {
    const char* name;
    // Each row brings its own call, so launchers with different parameters fit into one table.
    std::function<void(AppUtils&)> call;
    // In the order of opening. An empty list means that the launcher must open nothing, as for
    // "**5551234", which has 7 characters left once the asterisks are gone.
    std::vector<std::string> opened;
  } cases[] = {
      {"browser: no scheme gets http",
       [](AppUtils& u) { u.openSafariWithUrl("www.example.com/a"); },
       {"http://www.example.com/a"}},
      {"browser: https kept",
       [](AppUtils& u) { u.openSafariWithUrl("https://s.example.com/x?a=1"); },
       {"https://s.example.com/x?a=1"}},
      {"browser: a scheme inside the query is no scheme",
       [](AppUtils& u) { u.openSafariWithUrl("www.example.com/r?u=http://x"); },
       {"http://www.example.com/r?u=http://x"}},
      {"browser: empty", [](AppUtils& u) { u.openSafariWithUrl(""); }, {}},
      {"application address is escaped once",
       [](AppUtils& u) { u.openApplicationWithUrlStr("http://a.example.com/中 x%20y"); },
       {"http://a.example.com/%E4%B8%AD%20x%20y"}},
      {"mail: fields cannot add fields or cut the body",
       [](AppUtils& u) {
         // A lone "\n" and a "\r\n" both become %0D%0A. In the body, "&", "=" and "#" turn into
         // %26, %3D and %23, so "&cc=" stays text instead of starting a new field. The "+" in the
         // subject becomes %2B, as some readers take a bare plus for a space. The empty copy
         // address leaves the cc field out altogether.
         u.sendCCMailWithAddressStr("a@example.com", "", "Q&A = 1+1?",
                                    "l1\nl2\r\n&cc=evil@example.com#tail");
       },
       {"mailto:a@example.com?subject=Q%26A%20%3D%201%2B1%3F"
        "&body=l1%0D%0Al2%0D%0A%26cc%3Devil@example.com%23tail"}},
      {"mail with copy",
       [](AppUtils& u) { u.sendCCMailWithAddressStr("a@example.com", "b@example.com", "s", "b"); },
       {"mailto:a@example.com?cc=b@example.com&subject=s&body=b"}},
      {"mail without subject",
       [](AppUtils& u) { u.sendCCMailWithAddressStr("a@example.com", "", "", "b"); },
       {}},
      {"html mail",
       [](AppUtils& u) {
         // Markup goes through the same escaping, with "/" kept as it is, while the Chinese
         // subject is escaped byte by byte from its UTF-8 form.
         u.sendHtmlCCMailWithAddressStr("a@example.com", "", "标题",
                                        "<a href=\"/x?y=1&z=2#f\">+</a>");
       },
       {"mailto:a@example.com?subject=%E6%A0%87%E9%A2%98&body=%3Ca%20href%3D%22/x%3Fy%3D1%26z%3D2"
        "%23f%22%3E%2B%3C/a%3E"}},
      {"maps by address",
       [](AppUtils& u) { u.openMapsWithAddressStr("1 Main St", "Springfield", "IL", "62701"); },
       {"https://maps.example.com/maps?q=1+Main+St+Springfield,+IL+62701"}},
      {"maps by coordinates",
       [](AppUtils& u) { u.openMapsWithLatitude(1.5, -2.25); },
       {"https://maps.example.com/maps?ll=1.500000,-2.250000"}},
      {"maps route: destination first",
       [](AppUtils& u) {
         // Without a zip code each address ends at the state, with no trailing plus sign.
         u.openMapsAtStartingAddress("1 A St", "X", "CA", "", "2 B St", "Y", "NY", "");
       },
       {"https://maps.example.com/maps?daddr=2+B+St+Y,+NY&saddr=1+A+St+X,+CA"}},
      {"maps route: incomplete start",
       [](AppUtils& u) {
         // The start lacks its city. The complete destination does not rescue the call: no route
         // is opened, not even one with daddr alone.
         u.openMapsAtStartingAddress("1 A St", "", "CA", "", "2 B St", "Y", "NY", "");
       },
       {}},
      {"call",
       [](AppUtils& u) { u.placeCallWithPhoneNumStr(" (555) 123-4567# "); },
       {"tel:(555)%20123-4567"}},
      {"call: too short once cleaned",
       [](AppUtils& u) { u.placeCallWithPhoneNumStr("**5551234"); },
       {}},
      {"message",
       [](AppUtils& u) { u.sendSmsTextMsgWithPhoneNumStr("5551234567"); },
       {"sms:5551234567"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a new mark for each row, a row would also see the addresses of the rows before it.
    forgetOpened();
    c.call(utils());
    EXPECT_EQ(opened(), c.opened);
  }
}

TEST_F(AppUtilsTest, LaunchersRespectTheDeviceAndWhatTheSystemCanOpen) {
  // The simulator row separates the two checks: calling accepts "iPhone Simulator", messaging does
  // not.
  struct Case {
    const char* model;
    bool calls;
    bool messages;
  } cases[] = {
      {"iPhone", true, true},
      {"iPhone Simulator", true, false},
      {"iPad", false, false},
      {"iPod touch", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    DeviceProfile profile;
    profile.model = c.model;
    // Lives for one pass of the loop, so each row's profile is gone before the next one is set.
    ScopedDeviceProfile device(profile);
    forgetOpened();
    utils().placeCallWithPhoneNumStr("5551234567");
    EXPECT_EQ(opened().size(), c.calls ? 1u : 0u);
    forgetOpened();
    utils().sendSmsTextMsgWithPhoneNumStr("5551234567");
    EXPECT_EQ(opened().size(), c.messages ? 1u : 0u);
  }

  // Addresses the system cannot open are dropped, except where they are opened directly.
  forgetOpened();
  URLOpener::setCanOpenScheme("mailto", false);
  utils().sendCCMailWithAddressStr("a@example.com", "", "s", "b");
  // The general launcher asks as well, so a ready-made mailto address is dropped just like the one
  // built by the mail launcher. Both calls are checked together: either one opening something
  // fails the test.
  utils().openApplicationWithUrlStr("mailto:a@example.com");
  EXPECT_TRUE(opened().empty());
}

// ---- Mail composer ----

class MailScreen : public Object, public MFMailComposeViewControllerDelegate {
 public:
  // No delegate method is overridden; having the delegate interface among its bases is what
  // qualifies this class as a presenting controller.
  std::string className() const override { return "MailScreen"; }
};

// An Object without the composer's delegate interface, hence a controller that has to be refused.
class PlainScreen : public Object {
 public:
  std::string className() const override { return "PlainScreen"; }
};

TEST_F(AppUtilsTest, ComposerIsPresentedByAControllerThatIsItsDelegate) {
  auto screen = std::make_shared<MailScreen>();
  ASSERT_TRUE(utils().sendComposerMailForController(
      screen, {"to@example.com"}, {"cc@example.com"}, {"bcc@example.com"}, "<p>hi</p>", true,
      Data{0x89, 0x50}, "image/png", "image.png", "主题"));
  auto composers = MFMailComposeViewController::presentedComposers();
  ASSERT_EQ(composers.size(), 1u);
  auto composer = composers[0];
  EXPECT_EQ(composer->className(), "KWMFMailComposeViewController");
  EXPECT_EQ(composer->presentingController(), screen);
  EXPECT_TRUE(composer->presentedAnimated());
  // MailScreen has two bases, and the delegate part may lie at another address than the object
  // itself. The cast picks that part, so like is compared with like.
  EXPECT_EQ(composer->mailComposeDelegate().get(),
            static_cast<MFMailComposeViewControllerDelegate*>(screen.get()));
  const MailMessage& m = composer->message();
  EXPECT_EQ(m.toRecipients, std::vector<std::string>{"to@example.com"});
  EXPECT_EQ(m.ccRecipients, std::vector<std::string>{"cc@example.com"});
  EXPECT_EQ(m.bccRecipients, std::vector<std::string>{"bcc@example.com"});
  EXPECT_EQ(m.subject, "主题");
  EXPECT_EQ(m.body, "<p>hi</p>");
  EXPECT_TRUE(m.isHTML);
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0], (MailAttachment{Data{0x89, 0x50}, "image/png", "image.png"}));

  // An attachment needs data, a type and a file name.
  ASSERT_TRUE(utils().sendComposerMailForController(screen, {}, {}, {}, "b", false, Data{1},
                                                    "image/png", "", "s"));
  // The missing file name costs the attachment, not the mail: a second composer is still
  // presented, after the first in the list.
  ASSERT_EQ(MFMailComposeViewController::presentedComposers().size(), 2u);
  EXPECT_TRUE(MFMailComposeViewController::presentedComposers()[1]->message().attachments.empty());
}

TEST_F(AppUtilsTest, ComposerIsRefusedWithoutMailOrAFittingController) {
  // All arguments but the controller are fixed and acceptable, so a refusal comes down to the
  // controller or to mail being unavailable.
  auto send = [](const ObjectPtr& controller) {
    return AppUtils::sharedAppUtils().sendComposerMailForController(
        controller, {"a@example.com"}, {}, {}, "b", false, std::nullopt, "", "", "s");
  };
  EXPECT_FALSE(send(nullptr));
  EXPECT_FALSE(send(std::make_shared<PlainScreen>()));
  // Switched off after the controller checks, which would otherwise fail for this reason instead
  // of their own. The MailScreen below is of the class that the test above presents successfully.
  MFMailComposeViewController::setCanSendMail(false);
  EXPECT_FALSE(utils().canUseMailComposer());
  EXPECT_FALSE(send(std::make_shared<MailScreen>()));
  EXPECT_TRUE(MFMailComposeViewController::presentedComposers().empty());
}

// ---- Texts ----

TEST_F(AppUtilsTest, CleanUpUSPhoneNumber) {
  // The length is tested before "#" and "*" are removed: "#*555*1234#" passes although 7
  // characters remain. In the row with " x89" the "x" stands at 13 after trimming; the cut keeps
  // the 13 characters before it, and the space now at the end is not trimmed again.
  struct Case {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"", std::nullopt},
      {"1234567", std::nullopt},  // 7 characters or fewer
      {"12345678", "12345678"},
      {"55512x3456", "55512x3456"},              // "x" at 5 is kept
      {"12345678901x2", "12345678901x2"},        // at 11 too
      {"555-123-45678x9", "555-123-45678"},      // at 13: cut before it
      {" 555-123-4567 x89\n", "555-123-4567 "},  // trimmed first, then cut
      {"#*555*1234#\n", "5551234"},
      {"\u3000+1 555 123 4567\u3000", "+1 555 123 4567"},  // ideographic space trims too
  };
  for (const Case& c : cases) EXPECT_EQ(utils().cleanUpUSPhoneNumberStr(c.in), c.out) << c.in;
}

TEST_F(AppUtilsTest, BuildMapUrl) {
  // Spaces turn into plus signs and the state follows the city after ",+". Street, city and state
  // are required; the zip code alone may be empty.
  struct Case {
    const char *address, *city, *state, *zip;
    std::optional<std::string> out;
  } cases[] = {
      {"1 Main St", "New York", "NY", "", "1+Main+St+New+York,+NY"},
      {"1 Main St", "Springfield", "IL", "62701", "1+Main+St+Springfield,+IL+62701"},
      {"", "X", "Y", "1", std::nullopt},
      {"A", "", "Y", "1", std::nullopt},
      {"A", "X", "", "1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils().buildMapUrlStr(c.address, c.city, c.state, c.zip), c.out) << c.address;
  }
}

TEST_F(AppUtilsTest, CreateUrlUnescapesThenEscapesOnce) {
  // Unescaping first keeps "a%20b" from ending up as "a%2520b". The lone "%" of "100%" is no valid
  // escape, so there is no URL. A relative path replaces the last part of the base: "page" gives
  // way to "c%20d.html". A base that is no URL fails the whole call.
  struct Case {
    const char* path;
    std::optional<std::string_view> base;
    std::optional<std::string> out;
  } cases[] = {
      {"", std::nullopt, std::nullopt},
      {"http://a.example.com/a b", std::nullopt, "http://a.example.com/a%20b"},
      {"http://a.example.com/a%20b", std::nullopt, "http://a.example.com/a%20b"},
      {"http://a.example.com/100%", std::nullopt, std::nullopt},  // does not unescape
      {"c d.html", "http://a.example.com/dir/page", "http://a.example.com/dir/c%20d.html"},
      {"/x", "%zz", std::nullopt},
  };
  for (const Case& c : cases) {
    auto url = AppUtils::createNSUrlForPathStr(c.path, c.base);
    // Maps a missing URL to nullopt, so one comparison covers both outcomes.
    EXPECT_EQ(url ? std::optional<std::string>(url->absoluteString()) : std::nullopt, c.out)
        << c.path;
  }
}

// ---- Identity and locale ----

TEST_F(AppUtilsTest, ProductNameAndVersionAreReadOnceUntilOneTimeInit) {
  EXPECT_EQ(&AppUtils::sharedAppUtils(), &utils());
  EXPECT_EQ(utils().productName(), "栖木");
  EXPECT_EQ(utils().productVersion(), "3.1");
  writeInfo("3.2", "新名");
  Bundle::main().setResourcePath(resources.string());  // the bundle reads it again
  // The bundle already has 3.2 by now; 3.1 is the copy AppUtils kept, which oneTimeInit() below
  // replaces.
  EXPECT_EQ(utils().productVersion(), "3.1");
  utils().oneTimeInit();
  EXPECT_EQ(utils().productName(), "新名");
  EXPECT_EQ(utils().productVersion(), "3.2");
}

TEST_F(AppUtilsTest, LocaleAnswers) {
  // Metric does not simply mean "outside the US": en_GB is expected to answer false as well.
  struct Case {
    const char* locale;
    bool metric;
    const char* country;
    const char* language;
    const char* englishCountry;
  } cases[] = {
      {"de_DE", true, "DE", "de", "Germany"},
      {"en_GB", false, "GB", "en", "United Kingdom"},
      {"en_US", false, "US", "en", "United States"},
      {"zh_CN", true, "CN", "zh", "China"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ScopedCurrentLocale locale{Locale(c.locale)};
    EXPECT_EQ(utils().isLocaleMetric(), c.metric);
    EXPECT_EQ(utils().isoCountry(), c.country);
    EXPECT_EQ(utils().isoLanguage(), c.language);
    EXPECT_EQ(utils().englishCountry(), c.englishCountry);
  }
  // The display names follow the current locale, so "fr" becomes "Französisch", while the English
  // ones stay English whatever locale is set.
  ScopedCurrentLocale german{Locale("de_DE")};
  EXPECT_EQ(utils().displayCountry(), "Deutschland");
  EXPECT_EQ(utils().displayLanguage(), "Deutsch");
  EXPECT_EQ(utils().displayLanguage("fr"), "Französisch");
  EXPECT_EQ(utils().englishLanguage(), "German");
  EXPECT_EQ(utils().englishLocale().identifier(), "en");
}

// ---- Encoding of a document ----

TEST_F(AppUtilsTest, StringEncodingOfAnHttpDocument) {
  auto fake = std::make_shared<FakeTransport>();
  HttpTransport::setCurrent(fake);
  // The body is plain ASCII and gives no hint, so GBK can come from the charset in the header
  // alone.
  fake->respond("GET", "http://doc.example.com/gbk",
                FakeResponse::text("abc", 200, "text/html; charset=GBK"));
  // No charset here, so the bytes decide: these three form one valid UTF-8 character.
  fake->respond("GET", "http://doc.example.com/plain",
                FakeResponse::text("\xE4\xB8\xAD", 200, "text/plain"));
  // In UTF-8, E9 opens a three-byte sequence, but the text ends there. The bytes are no valid
  // UTF-8, and the answer falls back to Latin-1.
  fake->respond("GET", "http://doc.example.com/latin",
                FakeResponse::text("caf\xE9", 200, "text/plain"));
  fake->respond("GET", "http://doc.example.com/empty", FakeResponse::text("", 200, "text/plain"));
  fake->respond("GET", "http://doc.example.com/down",
                FakeResponse::failure(httpError(kHttpConnectionFailureError, "down")));
  struct Case {
    const char* path;
    bool ok;
    NSStringEncoding encoding;
  } cases[] = {
      {"http://doc.example.com/gbk", true,
       CFStringConvertEncodingToNSStringEncoding(kCFStringEncodingGBK_95)},
      {"http://doc.example.com/plain", true, NSUTF8StringEncoding},
      {"http://doc.example.com/latin", true, NSISOLatin1StringEncoding},
      {"http://doc.example.com/empty", false, 0},
      {"http://doc.example.com/down", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    NSStringEncoding encoding = 0;
    EXPECT_EQ(AppUtils::getStringEncoding(&encoding, c.path), c.ok);
    // After a failure the test leaves open what the output variable holds.
    if (c.ok) {
      EXPECT_EQ(encoding, c.encoding);
    }
  }
  // The same document succeeds above, so the null pointer is the reason for the refusal.
  EXPECT_FALSE(AppUtils::getStringEncoding(nullptr, "http://doc.example.com/gbk"));
  NSStringEncoding unused = 0;
  EXPECT_FALSE(AppUtils::getStringEncoding(&unused, ""));
  // Takes the fake out again for the tests that follow. The checks above are all EXPECT, since a
  // failing ASSERT would return before this line.
  HttpTransport::setCurrent(nullptr);
}

}  // namespace
}  // namespace qimu
