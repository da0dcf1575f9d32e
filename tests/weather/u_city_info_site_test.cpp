// A city's weather fetched from the sample site, which answers as the weather site does.
#include <gtest/gtest.h>

#include "platform/foundation/app_home.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/time_zone.h"
#include "platform/net/curl_transport.h"
#include "recording_weather_store.h"
#include "sample-site/hosts.h"
#include "sample-site/sample_site_fixture.h"
#include "sample-site/weather_endpoints.h"
#include "weather/zw_queue_manager.h"

namespace qimu {
namespace {

// Runs UCityInfo's two weather requests, current conditions and forecast, against the sample site
// and checks what reaches the city and the delegate. SetUp gives the queue a recording store as
// delegate and enters the site's connect-to list, so requests keep the weather hosts' names but
// arrive at the site. fetch() starts both requests and drives the main run loop until the city
// reports them ended. Tests that change the site's routes do so before the fetch that should see
// them.
class WeatherSiteTest : public sample::SampleSiteTest {
 protected:
  // The members below are built before SetUp runs, so store already exists when it becomes the
  // queue's delegate. ExistClear comes before the delegate is set, so the settings go to the queue
  // the test will use.
  void SetUp() override {
    SampleSiteTest::SetUp();
    HttpTransport::setCurrent(nullptr);
    setConnectToEntries(parseConnectToList(site.connectToSpec()));
    ZWQueueManager::ExistClear();
    ZWQueueManager::defaultCenter()->setMDelegate(store);
    ZWQueueManager::defaultCenter()->setMaxQueueCount(10);
  }
  // The queue is cleared first, then the main loop runs what was already posted to it, while the
  // fixture's members are still alive. Only after that do the connect-to entries and the site go.
  void TearDown() override {
    ZWQueueManager::ExistClear();
    RunLoop::main().runPending();
    setConnectToEntries({});
    SampleSiteTest::TearDown();
  }
  // Requests both kinds of the city and waits until both ended.
  std::shared_ptr<UCityInfo> fetch(const std::string& id) {
    auto city = test::storedCity(id, "城市", store);
    city->StartGetWeatherData(std::nullopt);
    // Results arrive through the main run loop, so it has to be driven here. If the limit of 20
    // passes, the expectation fails with the id, but the unfinished city is still returned and the
    // test goes on.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return city->isUpdateFinish(); }, 20)) << id;
    return city;
  }

  ScopedTestHome home_;
  ScopedDefaultTimeZone zone_{*TimeZone::named("Asia/Shanghai")};
  std::shared_ptr<test::RecordingWeatherStore> store =
      std::make_shared<test::RecordingWeatherStore>();
};

TEST_F(WeatherSiteTest, TheForecastPageAndTheCurrentConditionsAreStored) {
  auto city = fetch("101010100");
  // Each kind has its own flag: 2 after a stored result, 3 after a failed one, as
  // ErrorPagesFailBothKinds shows.
  EXPECT_EQ(city->bUpdataSK, 2);
  EXPECT_EQ(city->bUpdataCM, 2);
  const CWCurrentData& record = *city->mCWData;
  ASSERT_TRUE(record.mSKData);
  EXPECT_EQ(record.mSKData->strFID, "北京");
  EXPECT_EQ(record.mSKData->strSKTemp, "23");
  EXPECT_EQ(record.mSKData->strSD, "40%");
  EXPECT_EQ(record.strYangLiDate, "2014年05月06日");
  EXPECT_EQ(record.mCWDataArray.size(), 5u);
  EXPECT_EQ(record.mLifeIndexs.size(), 3u);
  EXPECT_EQ(store->lastError("SK"), std::nullopt);
  EXPECT_EQ(store->lastError("YuBao"), std::nullopt);

  // What the site saw: the current-conditions request with its time stamp and referer.
  bool sawSK = false, sawForecast = false;
  // The expectations sit inside branches, so they would pass unnoticed if no request matched. The
  // two flags, checked after the loop, rule that out.
  for (const auto& request : site.requests()) {
    if (request.host == sample::hosts::kWeatherData) {
      sawSK = true;
      EXPECT_EQ(request.path, "/sk_2d/101010100.html");
      // rfind with position 0 matches only at the start of the query. The value after "_=" differs
      // from run to run and is not compared.
      EXPECT_EQ(request.query.rfind("_=", 0), 0u) << request.query;
      EXPECT_EQ(request.header("Referer"), "http://weather.example.com/weather1d/101010100.shtml");
    } else if (request.host == sample::hosts::kWeather) {
      sawForecast = true;
      EXPECT_EQ(request.path, "/html/weather/101010100.shtml");
      EXPECT_EQ(request.header("Referer"), "");
    }
  }
  EXPECT_TRUE(sawSK && sawForecast);
}

TEST_F(WeatherSiteTest, AForecastGivenAsJson) {
  auto city = fetch("101020100");
  // A missing temperature does not fail the request: the flag still ends at 2, and only the
  // display text tells the difference.
  EXPECT_EQ(city->bUpdataSK, 2);
  EXPECT_EQ(city->bUpdataCM, 2);
  EXPECT_EQ(city->mCWData->strNongLiDate, "四月初八");
  EXPECT_EQ(city->mCWData->mCWDataArray.size(), 2u);
  // The site has no temperature now: the display text shows it missing.
  EXPECT_EQ(city->weatherSKTemp(true), "    N/A    ");
}

TEST_F(WeatherSiteTest, ErrorPagesFailBothKinds) {
  auto unknown = fetch("101999999");  // the site answers 404
  EXPECT_EQ(unknown->bUpdataSK, 3);
  EXPECT_EQ(unknown->bUpdataCM, 3);
  EXPECT_EQ(store->lastError("SK")->code, -101);
  EXPECT_EQ(store->lastError("YuBao")->code, -102);

  // Only the forecast host is rerouted. The current conditions come from the other host, so the
  // next fetch ends with 2 for one kind and 3 for the other.
  site.route("GET", std::string(sample::hosts::kWeather), "/html/weather/*", [](const auto&) {
    return sample::Response{500, "text/html; charset=UTF-8",
                            "<html><body><h1>服务器错误</h1></body></html>", {}};
  });
  auto city = fetch("101010100");
  EXPECT_EQ(city->bUpdataSK, 2);
  EXPECT_EQ(city->bUpdataCM, 3);
  EXPECT_EQ(store->lastError("YuBao")->code, -102);
  // The record exists because the current conditions were stored. The error page adds no day to
  // it.
  EXPECT_TRUE(city->mCWData->mCWDataArray.empty());
}

// With the weather endpoints, every city is answered with a forecast of today (China time)
// and current conditions of its own, also the cities with a dated page of their own.
TEST_F(WeatherSiteTest, TheWeatherEndpointsAnswerEveryCityForToday) {
  sample::installWeatherEndpoints(site);
  auto city = fetch("101210101");
  EXPECT_EQ(city->bUpdataSK, 2);
  EXPECT_EQ(city->bUpdataCM, 2);
  EXPECT_EQ(city->justtingSetOff(), 0) << "the forecast starts today";
  EXPECT_EQ(city->mCWData->mCWDataArray.size(), 6u);
  // The endpoints derive the temperature from the id, so the expected text comes from the same
  // function and not from a fixed number.
  EXPECT_EQ(city->weatherSKTemp(true), sample::weatherCurrentTemperature("101210101") + "°");
  EXPECT_NE(city->weatherNongliOfIndex(0), "");
  EXPECT_NE(fetch("101280601")->weatherSKTemp(true), "    N/A    ");

  // Without the endpoints these two ids are answered by the pages used in the tests above, the
  // first one dated 2014年05月06日. Offset 0 shows that today's forecast has taken their place.
  for (const char* id : {"101010100", "101020100"}) {
    auto own = fetch(id);
    EXPECT_EQ(own->justtingSetOff(), 0) << id << ": the forecast starts today";
    EXPECT_EQ(own->weatherSKTemp(true), sample::weatherCurrentTemperature(id) + "°") << id;
  }
  // An id the endpoints do not answer still fails, so "every city" does not cover arbitrary text.
  auto unknown = fetch("10121");
  EXPECT_EQ(unknown->bUpdataCM, 3);
}

}  // namespace
}  // namespace qimu
