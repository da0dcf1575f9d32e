// The prompt centre: the promotion list's format, the kept entries, and the update prompt on
// its schedule (a minute after the look-up found a newer version, at most once a week,
// again for a later version), answered by a scripted person.
#include "ads/app_prompt.h"
#include "ads/app_prompt_center.h"

#include "ads_test_support.h"
#include "common/app/app_utils.h"
#include "common/app/utility.h"
#include "platform/foundation/file_manager.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_view_controller.h"
#include "sample-site/sample_site_fixture.h"

namespace qimu::ads_test {
namespace {

using Records = std::vector<std::vector<std::string>>;

TEST(AppPromptListTest, RecordsAreSplitAsTheConfigurationServerWritesThem) {
  EXPECT_EQ(AppPromptCenter::appsFromConfigureContent(
                "\r\n 123456|app1:// |x| 2.0|名字 | 消息|1;\n654321|a|b|c|d|e|2;no bar;  \n"),
            (Records{{"123456", "app1:// ", "x", " 2.0", "名字 ", " 消息", "1"},
                     {"654321", "a", "b", "c", "d", "e", "2"}}));
  EXPECT_TRUE(AppPromptCenter::appsFromConfigureContent("   \n").empty());
}

// The entry goes through the archiver inside an array and is read back as a separate object, so
// each value checked has passed through the bytes.
TEST(AppPromptArchiveTest, AnEntryRoundTripsAndOlderArchivesReadAsAnyDevice) {
  TestContext context;
  auto entry = std::make_shared<AppPrompt>();
  entry->appid = "884512936";
  entry->appName = "qimu";
  entry->promptType = 1;
  entry->prompDeviceTtype = 2;
  entry->setAppVersion("2.0");
  // The half second is there to show the rounding: 1700000000.5 is written and 1700000000 is read
  // back. lastUpdateDate is left unset and has to come back unset, not as some zero date.
  entry->lastPromptDate = Date::fromTimeIntervalSince1970(1700000000.5);
  entry->canPrompt = false;
  Result<Data> bytes = archivedDataWithRootObject(Value(Array{Value(entry)}));
  ASSERT_TRUE(bytes);
  Result<Value> back = unarchiveObjectWithData(*bytes);
  ASSERT_TRUE(back && back->array());
  auto copy = (*back->array())[0].objectAs<AppPrompt>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy->appid, "884512936");
  EXPECT_EQ(copy->promptType, 1);
  EXPECT_EQ(copy->prompDeviceTtype, 2);
  EXPECT_EQ(*copy->getAppVersion(), "2.0");
  EXPECT_FALSE(copy->canPrompt);
  EXPECT_EQ(copy->lastPromptDate->timeIntervalSince1970(), 1700000000) << "whole seconds";
  EXPECT_FALSE(copy->lastUpdateDate);
}

// Adds a scripted store and promotion list to the ads fixture. The transport handler reads `list`
// and `storeVersion` when a request arrives, so a test can change them between two look-ups, and
// the two counters tell how many requests of each kind were made.
class AppPromptCenterTest : public AdsTest {
 protected:
  AppPromptCenterTest() {
    // The promoted application is not on this device.
    URLOpener::setCanOpenScheme("qimusample", false);
    // The store answers whatever version the test sets; the list holds one promotion.
    context.transport()->setHandler([this](const TransportRequest& request)
                                        -> std::optional<FakeResponse> {
      const std::string url = request.url.absoluteString();
      if (url.find("/download/push_apps.txt") != std::string::npos) {
        ++listFetches;
        return FakeResponse::text(list);
      }
      // Each look-up gets the same answer whatever id it asks for; with storeVersion "2.0" the
      // body is {"results":[{"version":"2.0"}]}.
      if (url.find("/lookup?id=") != std::string::npos) {
        ++lookups;
        return FakeResponse::text(R"({"results":[{"version":")" + storeVersion + R"("}]})");
      }
      return std::nullopt;
    });
  }

  // Settling after the start lets the list fetch and the look-ups finish, so callers can read the
  // counters at once and then move the clock towards the prompt.
  std::shared_ptr<AppPromptCenter> startCenter() {
    auto center = AppPromptCenter::sharedAppPromptCenter();
    center->start(root, std::optional<std::string>("884512936"));
    settle(0.5);
    return center;
  }

  // Moves the clock on and waits a little for an alert (the queue's thread waits on the
  // clock); whether one came up.
  bool alertAfter(double seconds, double realWait = 5) {
    // The count has to be taken before the clock moves: an alert raised by the advance would
    // otherwise already be in it and would not be seen as new.
    const size_t before = UIAlertView::shownAlerts().size();
    context.clock()->advance(seconds);
    return RunLoop::main().runUntil(
        [&] { return UIAlertView::shownAlerts().size() > before; }, realWait);
  }
  // When no alert comes the whole wait is used up, so it is 0.3 here rather than 5.
  bool noAlertAfter(double seconds) { return !alertAfter(seconds, 0.3); }

  std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
  std::shared_ptr<ScriptedAlertResponder> person = std::make_shared<ScriptedAlertResponder>();
  // Declared after `person` because members are initialised in declaration order and this one is
  // built from it; it is also destroyed first.
  ScopedAlertResponder scope{person};
  // One record of seven fields in the format of the list test above. Its scheme is the one the
  // constructor marks as not openable, which makes the promotion count as not installed and be
  // looked up.
  std::string list = "900000001|qimusample://open|0|1.0|示例应用|试试？|0;";
  std::string storeVersion = "2.0";
  int listFetches = 0;
  int lookups = 0;
};

// The answer is scripted before the centre starts, since the alert is answered as soon as it comes
// up.
TEST_F(AppPromptCenterTest, ANewerStoreVersionIsPromptedAMinuteLaterAndRemindedAWeekOn) {
  person->tapTitled("稍后提醒");
  auto center = startCenter();
  EXPECT_EQ(listFetches, 1);
  EXPECT_EQ(lookups, 2) << "the running application and the promotion";
  // 58 seconds are still within the minute's delay; 3 more make 61 and pass it.
  EXPECT_TRUE(noAlertAfter(58));
  ASSERT_TRUE(alertAfter(3));
  const ShownAlert alert = UIAlertView::shownAlerts().back();
  EXPECT_EQ(*alert.title, "温馨提示");
  EXPECT_EQ(*alert.message, "qimu(V2.0)新版本发布了，是否要去更新？");
  EXPECT_EQ(alert.buttonTitles, (std::vector<std::string>{"稍后提醒", "升级"}));
  EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(*Utility::appDocumentsFile("PH")));

  // One alert per foreground period, none within the week.
  center->end();
  center = startCenter();
  // 61 seconds are past the delay, so the silence here comes from the weekly limit and not from
  // waiting too briefly.
  EXPECT_TRUE(noAlertAfter(61));
  center->end();

  // A week on, the reminder comes back.
  context.clock()->advance(7 * 86400);
  person->tapTitled("升级");
  center = startCenter();
  ASSERT_TRUE(alertAfter(61));
  EXPECT_EQ(URLOpener::openedURLs().back(),
            "https://" + AppUtils::storeHost() + "/app/id884512936");
  EXPECT_TRUE(center->prompted());
  center->end();
}

// Follows one entry through three starts: 2.0 is prompted and answered with the upgrade button,
// stays quiet after a restart, and 2.1 is prompted.
TEST_F(AppPromptCenterTest, AfterAnUpgradeAnswerOnlyALaterVersionIsPromptedAgain) {
  person->tapTitled("升级");
  auto center = startCenter();
  ASSERT_TRUE(alertAfter(61));
  center->end();

  context.restart();  // a new process on the same home keeps the entries in "PH"
  // The device profile and the scripted person are put in place again for the restarted context;
  // what the centre knows of the earlier answer comes from the home.
  UIDevice::setCurrent(DeviceProfile{});
  ScopedAlertResponder again{person};
  center = AppPromptCenter::sharedAppPromptCenter();
  // Eight days are more than the week between reminders, so only the earlier answer can keep the
  // alert away.
  context.clock()->advance(8 * 86400);
  center->start(root, std::optional<std::string>("884512936"));
  settle(0.5);
  EXPECT_TRUE(noAlertAfter(61)) << "2.0 was answered";
  center->end();

  // Three more days make eleven since the last alert, so the weekly limit is out of the way and
  // the later version decides.
  storeVersion = "2.1";
  context.clock()->advance(3 * 86400);
  person->tapTitled("稍后提醒");
  center->start(root, std::optional<std::string>("884512936"));
  settle(0.5);
  ASSERT_TRUE(alertAfter(61));
  EXPECT_EQ(*UIAlertView::shownAlerts().back().message, "qimu(V2.1)新版本发布了，是否要去更新？");
  center->end();
}

// Both entries stay in the centre, as the count of 2 shows, though just the running application is
// looked up.
TEST_F(AppPromptCenterTest, AnInstalledPromotionIsLeftAloneAndVersionsCompareByTheirPieces) {
  storeVersion = "1.0";  // the running version: nothing to prompt
  URLOpener::setCanOpenScheme("qimusample", true);
  auto center = startCenter();
  EXPECT_EQ(lookups, 1) << "the installed promotion is not looked up";
  EXPECT_TRUE(noAlertAfter(61));
  ASSERT_EQ(center->count(), 2u);
  center->end();

  auto entry = std::make_shared<AppPrompt>();
  // As text "1.10" sorts before "1.9"; piece by piece 1 equals 1 and 10 is greater than 9, so the
  // store's version is the newer one.
  entry->setAppVersion("1.9");
  entry->appid = "1";
  storeVersion = "1.10";
  entry->update();
  settle(0.5);
  EXPECT_TRUE(entry->isChanged) << "versions compare piece by piece as numbers";
  EXPECT_EQ(*entry->getAppVersion(), "1.10");
}

class AppPromptSampleSiteTest : public sample::SampleSiteTest {};

TEST_F(AppPromptSampleSiteTest, TheStoreStandInAnswersTheVersionLookUp) {
  // This context sends its requests to the sample site in place of the scripted transport, so the
  // look-up is answered by a server.
  TestContext context{TestContext::sampleSite(site.connectToSpec())};
  auto entry = std::make_shared<AppPrompt>();
  entry->appid = "884512936";
  ASSERT_TRUE(entry->update());
  // The entry starts without a version, so having one at all is the sign that the answer has
  // arrived.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return entry->getAppVersion().has_value(); }, 10));
  EXPECT_EQ(entry->getAppVersion(), std::optional<std::string>("1.0"));
  EXPECT_TRUE(entry->isChanged) << "an entry that knew no version learns one";
  EXPECT_FALSE(site.requests().empty());
}

}  // namespace
}  // namespace qimu::ads_test
