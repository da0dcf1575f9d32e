// A city's weather requests through the weather queue, against a scripted transport.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "recording_weather_store.h"
#include "weather/u_city_info.h"
#include "weather/wd_utility.h"
#include "weather/zw_queue_manager.h"

namespace qimu {
namespace {

// 2014-05-06 02:00 UTC, 10:00 in China: 421034400 seconds after 2001-01-01.
constexpr double kNow = 1399341600.0;
// The number in the query is kNow counted from 2001, 1399341600 - 978307200 = 421034400. The
// address therefore matches only while the manual clock stands at kNow; a request started after an
// advance would ask for another one.
constexpr char kSKURL[] = "http://data.weather.example.com/sk_2d/101010100.html?_=421034400";
constexpr char kForecastURL[] = "http://weather.example.com/html/weather/101010100.shtml";
// The reply is a script assignment and not bare JSON, so the object has to be taken out of the
// line before it can be parsed.
constexpr char kSKLine[] = "var dataSK = {\"city\":\"北京\",\"temp\":\"23\",\"time\":\"09:30\"}\n";
// The adjacent literals join into one JSON text. Its table describes a single day, day part and
// then night part, which is why the tests expect one entry in mCWDataArray.
constexpr char kForecastJSON[] =
    R"({"cityid":"101010100","today":"今天是2014年5月6日 星期二","Table_0":["周二","白天","晴",)"
    R"({"高温":"25"},"北风","3级","夜间","晴",{"低温":"14"},"北风","微风"]})";

// Wires one city, the recording store and the shared queue to a fake transport. A request goes
// from the city through the queue to the transport; its result comes back to the store, which
// hands it to the city, and the city reports the finish to the store again. In the city's flags
// the tests read 0 as cancelled, 1 as running, 2 as succeeded and 3 as failed.
class WeatherRequestTest : public testing::Test {
 protected:
  // The clearing comes first because it discards the shared queue together with its delegate; done
  // last, it would leave the test with a queue that reports to nobody.
  void SetUp() override {
    ZWQueueManager::ExistClear();
    HttpTransport::setCurrent(fake);
    ZWQueueManager::defaultCenter()->setMDelegate(store);
  }
  // The queue is dropped before the run loop is drained, and the fake stays current until that
  // pending work has run.
  void TearDown() override {
    ZWQueueManager::ExistClear();
    RunLoop::main().runPending();
    HttpTransport::setCurrent(nullptr);
  }
  void answerBoth() {
    fake->respond("GET", kSKURL, FakeResponse::text(kSKLine));
    fake->respond("GET", kForecastURL, FakeResponse::text(kForecastJSON));
  }
  std::shared_ptr<ZWQueueManager> queue() { return ZWQueueManager::defaultCenter(); }

  ScopedTestHome home_;
  ScopedManualClock clock_{kNow};
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  std::shared_ptr<test::RecordingWeatherStore> store =
      std::make_shared<test::RecordingWeatherStore>();
  // Built from store, so it must stay declared after it: members are initialised in declaration
  // order.
  std::shared_ptr<UCityInfo> city = test::storedCity("101010100", "北京", store);
};

TEST_F(WeatherRequestTest, EachKindIsRequestedOnceWhileRunningAndAgainAfterItsResult) {
  answerBoth();
  city->StartGetWeatherData(std::nullopt);
  // Both kinds are still running, so this second call must add neither a start nor a request.
  city->StartGetWeatherData(true);
  EXPECT_EQ(store->starts, (std::vector<std::string>{"SK", "YuBao"}));
  EXPECT_EQ(city->bUpdataSK, 1);
  EXPECT_EQ(city->bUpdataCM, 1);
  ASSERT_EQ(fake->requestCount(), 2u);

  // The requests: GET, 25 s, the referer only on current conditions.
  auto sk = fake->lastRequestTo(kSKURL);
  auto forecast = fake->lastRequestTo(kForecastURL);
  ASSERT_TRUE(sk && forecast);
  EXPECT_EQ(sk->method, "GET");
  EXPECT_EQ(sk->timeoutSeconds, 25);
  EXPECT_EQ(headerValue(sk->headers, "Referer"),
            "http://weather.example.com/weather1d/101010100.shtml");
  EXPECT_EQ(headerValue(forecast->headers, "Referer"), std::nullopt);
  EXPECT_EQ(headerValue(sk->headers, "Cookie"), std::nullopt);
  auto queued = queue()->operations();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0]->cachePolicy(), CachePolicy::DoNotReadFromCache);
  EXPECT_EQ(queued[0]->userInfo().size(), 1u);
  // The option travels with the request under "name". Its mSrcHost is the city, which is how the
  // store finds where a result belongs.
  auto option = queued[0]->userInfo()["name"].objectAs<ZWQueueOption>();
  ASSERT_TRUE(option);
  EXPECT_EQ(option->mSrcHost, std::static_pointer_cast<ZASIOptionURLProtocal>(city));

  ASSERT_TRUE(RunLoop::main().runUntil([&] { return city->isUpdateFinish(); }, 5));
  EXPECT_EQ(city->bUpdataSK, 2);
  EXPECT_EQ(city->bUpdataCM, 2);
  EXPECT_EQ(city->mCWData->mSKData->strSKTemp, "23");
  EXPECT_EQ(city->mCWData->mCWDataArray.size(), 1u);
  ASSERT_EQ(store->finishes.size(), 2u);
  EXPECT_EQ(store->lastError("SK"), std::nullopt);
  EXPECT_EQ(store->lastError("YuBao"), std::nullopt);
  // The end of the queue may be reported after the city has finished, so pending work is run
  // before counting it.
  RunLoop::main().runPending();
  EXPECT_EQ(store->queueEnds, 1);

  // A finished kind does not block a new round: two more requests make four.
  city->StartGetWeatherData(std::nullopt);
  EXPECT_EQ(fake->requestCount(), 4u);
}

TEST_F(WeatherRequestTest, QueuedWithoutRunningTheyWaitForGo) {
  answerBoth();
  queue()->suspended();
  city->StartGetWeatherData(false);
  EXPECT_EQ(queue()->operationCount(), 2u);
  EXPECT_EQ(fake->requestCount(), 0u);
  // Draining the run loop shows that the queued requests do not start by themselves later.
  RunLoop::main().runPending();
  EXPECT_EQ(fake->requestCount(), 0u);
  queue()->go();
  EXPECT_EQ(fake->requestCount(), 2u);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return city->isUpdateFinish(); }, 5));
}

TEST_F(WeatherRequestTest, ATimedOutRequestFailsItsKind) {
  FakeResponse late = FakeResponse::text(kSKLine);
  // Far beyond the 25 s timeout, so the request ends by timing out and this answer is never used.
  late.delay = 60;
  fake->respond("GET", kSKURL, late);
  fake->respond("GET", kForecastURL, FakeResponse::text(kForecastJSON));
  city->StartGetWeatherData(std::nullopt);
  RunLoop::main().runPending();
  EXPECT_EQ(city->bUpdataCM, 2);
  EXPECT_EQ(city->bUpdataSK, 1);
  // 24 s is still inside the 25 s limit and the flag stays at 1; the 2 s added below make 26 s and
  // the request fails.
  clock_.advance(24);
  RunLoop::main().runPending();
  EXPECT_EQ(city->bUpdataSK, 1);
  clock_.advance(2);
  RunLoop::main().runPending();
  EXPECT_EQ(city->bUpdataSK, 3);
  auto error = store->lastError("SK");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, kHttpRequestTimedOutError);
  // The record made for the first result keeps what the forecast brought.
  EXPECT_EQ(city->mCWData->mSKData, nullptr);
  EXPECT_EQ(city->mCWData->mCWDataArray.size(), 1u);
  EXPECT_EQ(store->queueEnds, 1);
}

TEST_F(WeatherRequestTest, ACityWithoutIdSendsNothingAndFails) {
  auto nameless = test::storedCity(std::nullopt, "无名", store);
  // Index 0 is current conditions, 1 the forecast and 2 the chart; without an id none of them has
  // an address.
  EXPECT_EQ(nameless->optionURLFrom(0), std::nullopt);
  EXPECT_EQ(nameless->optionURLFrom(1), std::nullopt);
  EXPECT_EQ(nameless->optionURLFrom(2), std::nullopt);
  EXPECT_EQ(nameless->optionRefererURLFrom(0), std::nullopt);
  nameless->StartGetWeatherData(std::nullopt);
  // The city counts as running at first, since the failure is delivered only when the main run
  // loop runs.
  EXPECT_EQ(nameless->bUpdataSK, 1);
  RunLoop::main().runPending();
  EXPECT_EQ(fake->requestCount(), 0u);
  EXPECT_EQ(nameless->bUpdataSK, 3);
  EXPECT_EQ(nameless->bUpdataCM, 3);
  ASSERT_TRUE(store->lastError("SK"));
  EXPECT_EQ(store->lastError("SK")->code, kHttpUnableToCreateRequestError);
  EXPECT_EQ(store->lastError("YuBao")->code, kHttpUnableToCreateRequestError);
  // The exact number of queue ends is left open for requests that never go out; at least one must
  // be reported.
  EXPECT_GE(store->queueEnds, 1);
  // Asked again, it fails again.
  nameless->StartGetWeatherData(std::nullopt);
  RunLoop::main().runPending();
  // Two kinds fail in each of the two rounds, which makes four.
  EXPECT_EQ(store->finishes.size(), 4u);
}

TEST_F(WeatherRequestTest, ResultsThatDoNotReadFailWithTheirOwnErrors) {
  // Both transfers succeed here; it is the content that fails, an array in place of an object and
  // a page in place of JSON. Each kind must then report its own code, -101 or -102.
  fake->respond("GET", kSKURL, FakeResponse::text("var dataSK = [1,2]\n"));
  fake->respond("GET", kForecastURL, FakeResponse::text("<html><body>维护中</body></html>"));
  city->StartGetWeatherData(std::nullopt);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return city->isUpdateFinish(); }, 5));
  EXPECT_EQ(city->bUpdataSK, 3);
  EXPECT_EQ(city->bUpdataCM, 3);
  auto sk = store->lastError("SK");
  auto yubao = store->lastError("YuBao");
  ASSERT_TRUE(sk && yubao);
  EXPECT_EQ(*sk, Error("UCityInfo", -101, Dictionary{{"des", Value("Parser SKData failed!")}}));
  EXPECT_EQ(*yubao,
            Error("UCityInfo", -102, Dictionary{{"des", Value("Parser YuBaoData failed!")}}));
  // An empty record was made before the updates were tried.
  ASSERT_TRUE(city->mCWData);
  EXPECT_EQ(city->mCWData->strCityID, "101010100");  // the header of the page still applied
}

TEST_F(WeatherRequestTest, ACityOutsideTheDatabaseTakesNoResult) {
  answerBoth();
  city->bDBFlag = false;
  city->StartGetWeatherData(std::nullopt);
  RunLoop::main().runPending();
  // Both results reach the store, but it returns at its bDBFlag check without updating the city,
  // so the flags stay at 1 until CancelUpdate sets them to 0.
  EXPECT_EQ(store->results, 2);
  EXPECT_EQ(city->bUpdataSK, 1);
  EXPECT_EQ(city->bUpdataCM, 1);
  city->CancelUpdate();
  EXPECT_EQ(city->bUpdataSK, 0);
  EXPECT_EQ(city->bUpdataCM, 0);
  // Cancelled is not finished: with both flags at 0 the city has no outcome to report.
  EXPECT_FALSE(city->isUpdateFinish());
}

TEST_F(WeatherRequestTest, AfterExistClearTheQueueIsNewAndHasNoDelegate) {
  // Holding the old queue keeps its address from being reused, so the comparison with the new one
  // means something.
  auto before = queue();
  before->setMaxQueueCount(10);
  ZWQueueManager::ExistClear();
  EXPECT_EQ(before->mDelegate(), nullptr);
  auto after = queue();
  EXPECT_NE(after, before);
  EXPECT_EQ(after->mDelegate(), nullptr);
  EXPECT_NE(after->networkQueue()->maxConcurrentOperationCount(), 10);
  // With this off, one failed request does not take the others in the queue down with it.
  EXPECT_FALSE(after->networkQueue()->shouldCancelAllRequestsOnFailure());
}

TEST(WeatherAddresses, BuiltFromTheConfiguredHosts) {
  // This test has no fixture, and the current conditions address contains the time, so it needs a
  // clock of its own.
  ScopedManualClock clock{kNow};
  EXPECT_EQ(WDUtility::WeatherChinaSKLink("101010100")->absoluteString(), kSKURL);
  EXPECT_EQ(WDUtility::WeatherChinaCommonLink("101010100")->absoluteString(), kForecastURL);
  EXPECT_EQ(WDUtility::WeatherChinaChartLink("101010100")->absoluteString(),
            "http://chart.weather.example.com/sk2/101010100.xml");
  EXPECT_EQ(WDUtility::WeatherChinaMAPI("101010100")->absoluteString(),
            "http://m.weather.example.com/data/101010100.html");
  // The functions share one signature, which the braced list needs in order to form a single type.
  for (const auto& link : {WDUtility::WeatherChinaSKLink, WDUtility::WeatherChinaWebAPI,
                           WDUtility::WeatherChinaChartLink, WDUtility::WeatherChinaMAPI}) {
    EXPECT_EQ(link(std::nullopt), std::nullopt);
  }

  // The hosts are looked up on each call: the links above used the defaults, and those below must
  // follow the new values in the same process.
  setenv("QIMU_HOST_WEATHER", "wx.test", 1);
  setenv("QIMU_HOST_WEATHER_DATA", "127.0.0.1:8080", 1);
  setenv("QIMU_HOST_WEATHER_CHART", "", 1);  // empty counts as unset
  UCityInfo city(3);
  city.mCityID = "101020100";
  // The override replaces the whole host part, port included, and leaves the path and query as
  // they were.
  EXPECT_EQ(city.optionURLFrom(0)->absoluteString(),
            "http://127.0.0.1:8080/sk_2d/101020100.html?_=421034400");
  EXPECT_EQ(city.optionURLFrom(1)->absoluteString(), "http://wx.test/html/weather/101020100.shtml");
  EXPECT_EQ(city.optionURLFrom(2)->absoluteString(),
            "http://chart.weather.example.com/sk2/101020100.xml");
  EXPECT_EQ(city.optionURLFrom(3), std::nullopt);
  EXPECT_EQ(city.optionRefererURLFrom(0), "http://wx.test/weather1d/101020100.shtml");
  EXPECT_EQ(city.optionRefererURLFrom(1), std::nullopt);
  EXPECT_EQ(city.optionRefererURLFrom(2), std::nullopt);
  // The environment belongs to the whole process, so values left set would change the addresses
  // other tests expect.
  unsetenv("QIMU_HOST_WEATHER");
  unsetenv("QIMU_HOST_WEATHER_DATA");
  unsetenv("QIMU_HOST_WEATHER_CHART");
}

TEST(UCityInfoRecord, MadeFromADatabaseCityAndComparedById) {
  CityInfo source(7);
  source.mCityName = "北京";
  source.mCityPinYin = "beijing";
  source.mCityID = "101010100";
  source.mZipID = "010";
  auto city = UCityInfo::initWithCityInfo(source);
  EXPECT_EQ(city->mKey(), 7);
  EXPECT_EQ(city->mCityName, "北京");
  EXPECT_EQ(city->mCityPinYin, "beijing");
  EXPECT_EQ(city->mZipID, "010");
  EXPECT_EQ(city->mSortID(), 0);
  EXPECT_FALSE(city->bDBFlag);
  EXPECT_EQ(city->mCWData, nullptr);
  EXPECT_EQ(city->mCityZSInfo(), std::nullopt);
  city->setMKey(9);
  EXPECT_EQ(city->mKey(), 9);
  // The parts are joined without separators, and the value after "ID:" is mZipID, 010, not
  // mCityID.
  EXPECT_EQ(city->description(), "Key:9Name:北京EName:beijingID:010SortID:0");

  UCityInfo same, other, none;
  same.mCityID = "101010100";
  other.mCityID = "101020100";
  EXPECT_TRUE(city->isEqualUCityInfo(&same));
  EXPECT_FALSE(city->isEqualUCityInfo(&other));
  EXPECT_FALSE(city->isEqualUCityInfo(&none));
  EXPECT_FALSE(city->isEqualUCityInfo(nullptr));
  // A missing id equals nothing, so a record without one does not even match itself.
  EXPECT_FALSE(none.isEqualUCityInfo(&none));

  // Chart data is kept as the raw bytes, and success sets its own flag, bUpdataCQT, to 2.
  city->updateSKChartData(Data{1, 2}, std::nullopt);
  EXPECT_EQ(city->bUpdataCQT, 2);
  EXPECT_EQ(city->mSKQTData, (Data{1, 2}));
}

}  // namespace
}  // namespace qimu
