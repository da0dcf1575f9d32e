// The networks' native-ad objects: the second network's items, clicks and rotation with the
// two notifications in order; the first network's content read into its record, its change
// counting and its click.
#include "ads/gdt_native_ad_extended.h"
#include "ads/im_native_extended.h"
#include "ads/native_ad_metadata_reading.h"
#include "ads_test_support.h"
#include "common/app/app_utils.h"
#include "platform/services/url_opener.h"

namespace qimu::ads_test {
namespace {

class NativeAdObjectsTest : public AdsTest {
 protected:
  // `type` is the number the ad puts under "type" in the userInfo of its notifications.
  std::shared_ptr<GDTNativeAdExtended> gdt(int type = 1) {
    return GDTNativeAdExtended::initWithAppkey("1104563532", "2060304000453811", type);
  }
  static Dictionary gdtItem(const std::string& title) {
    return Dictionary{{"title", Value(title)}, {"desc", Value("about " + title)},
                      {"img", Value("http://img.example.com/" + title + ".png")}};
  }
  // A missing item becomes "(none)", so a failed expectation prints a readable difference instead
  // of reading through a null pointer.
  static std::string titleOf(const GDTNativeAdDataPtr& item) {
    return item ? item->properties().get("title").stringValue() : "(none)";
  }
};

// Two loads are followed: the first is answered from a background thread with two items, the
// second with none.
TEST_F(NativeAdObjectsTest, ALoadReplacesTheItemsAndAnnouncesThemInOrderFromAnyThread) {
  auto ad = gdt(1);
  std::vector<std::string> heard;
  // One observer is added for each name and both write to `heard`, so its contents give the order
  // in which the two were posted.
  for (const char* name : {kAdGetNativeAdsLoadFinished, kAdGetNativeAdsLoadFinishedNotification}) {
    NotificationCenter::defaultCenter().addObserver(
        this, name, nullptr, [&heard, ad](const Notification& n) {
          EXPECT_EQ(n.object.object(), ad);
          EXPECT_EQ(n.userInfo.get("type").intValue(), 1);
          heard.push_back(n.name);
        });
  }
  source->script(AdNetwork::GDTNative,
                 itemsAnswer(Array{Value(gdtItem("a")), Value(gdtItem("b"))}, true));
  ad->startAdsUpdate();
  // The answer comes from another thread, so the test runs the main loop until both notifications
  // are in.
  runUntil([&] { return heard.size() == 2; });
  EXPECT_EQ(heard, (std::vector<std::string>{kAdGetNativeAdsLoadFinished,
                                             kAdGetNativeAdsLoadFinishedNotification}));
  EXPECT_TRUE(ad->isReady());

  // The empty answer is scripted before the clock moves. startAdsUpdate was called just once, so
  // the load within these 60.1 seconds comes from the ad's own schedule. It posts both names
  // again, which brings `heard` from 2 to 4.
  source->script(AdNetwork::GDTNative, itemsAnswer(Array{}));
  settle(60.1);
  EXPECT_FALSE(ad->isReady()) << "an empty list empties the items";
  EXPECT_EQ(heard.size(), 4u) << "and is still announced";
  ad->stopAdsUpdate();
  // The observers hold a reference to the local `heard`, so they must be gone before the test
  // returns.
  NotificationCenter::defaultCenter().removeObserver(this);
}

// Rotation is checked first, on the full list, because the clicks afterwards shorten it.
TEST_F(NativeAdObjectsTest, ClicksDropAnItemButNeverTheLastAndRotationWraps) {
  auto ad = gdt();
  source->script(AdNetwork::GDTNative, itemsAnswer(Array{Value(gdtItem("a")), Value(gdtItem("b")),
                                                         Value(gdtItem("c"))}));
  ad->loadAdTimeHandle();
  settle(0.1);
  // The local array keeps hold of all three items, so they can still be clicked after the ad has
  // dropped them from its own list.
  auto items = ad->nativeAdDataArray();
  ASSERT_EQ(items.size(), 3u);

  // Null means no item shown yet and gives the first. An item gives the one after it, and an item
  // the list does not hold, such as "x", starts from the first again.
  EXPECT_EQ(titleOf(ad->nextNativeAdData(nullptr)), "a");
  EXPECT_EQ(titleOf(ad->nextNativeAdData(items[0])), "b");
  EXPECT_EQ(titleOf(ad->nextNativeAdData(items[2])), "a") << "wraps after the last";
  EXPECT_EQ(titleOf(ad->nextNativeAdData(std::make_shared<GDTNativeAdData>(gdtItem("x")))), "a");

  // Clicking b leaves a and c, clicking a leaves c, and clicking c changes nothing because it is
  // the last. All three clicks still reach the source.
  ad->clickAd(items[1]);
  EXPECT_EQ(ad->nativeAdDataArray().size(), 2u);
  ad->clickAd(items[0]);
  ad->clickAd(items[2]);
  ASSERT_EQ(ad->nativeAdDataArray().size(), 1u) << "the last item stays";
  EXPECT_EQ(source->clicks().size(), 3u) << "every click is reported";

  // An ad that never loaded has nothing to rotate through and answers null.
  auto empty = gdt();
  EXPECT_EQ(empty->nextNativeAdData(nullptr), nullptr);
}

// `pushes` goes up with each load, `validPushes` only when the landing address differs from the
// one before. The second step repeats the first address, giving 2 and 1; the third brings tea2,
// giving 3 and 2.
TEST_F(NativeAdObjectsTest, TheFirstNetworksRecordCountsChangesByItsLandingAddress) {
  struct Step {
    const char* content;
    bool changed;
    int pushes;
    int validPushes;
  };
  const Step steps[] = {
      {R"({"title":"Tea","landing_url":"http://shop.example.com/tea"})", true, 1, 1},
      {R"({"title":"Tea","landing_url":"http://shop.example.com/tea"})", false, 2, 1},
      {R"({"title":"Tea","landing_url":"http://shop.example.com/tea2"})", true, 3, 2},
  };
  // One ad serves all steps, because the counts add up from load to load.
  auto ad = IMNativeExtended::initWithAppId("0123456789abcdef0123456789abcdef", 1);
  for (const Step& step : steps) {
    AdAnswer answer;
    answer.items = Array{Value(step.content)};
    source->script(AdNetwork::IMNative, answer);
    ad->load();
    settle(0.1);
    SCOPED_TRACE(step.content);
    EXPECT_EQ(ad->isAdChanged(), step.changed);
    EXPECT_EQ(ad->pushCounts(), step.pushes);
    EXPECT_EQ(ad->pushValidCounts(), step.validPushes);
  }
  ASSERT_TRUE(ad->metadata());
  EXPECT_EQ(*ad->metadata()->title, "Tea");
  // The record can be taken once: the first pop succeeds and the second finds nothing.
  EXPECT_TRUE(ad->pop());
  EXPECT_FALSE(ad->pop());
}

TEST_F(NativeAdObjectsTest, MetadataReadsItsKeysAsTheNetworkNamesThem) {
  // The landing address holds a backslash, "u" and four hex digits as plain characters, which
  // reading turns into 路. `subtitle` wins over `desc`. The icon's address "abcd" is too short to
  // be kept, yet its height of 64 is still read.
  Dictionary d{{"title", Value("Café ©")},
               {"landing_url", Value("http://x.example.com/\\u8DEF")},
               {"subtitle", Value("sub")},
               {"desc", Value("ignored while subtitle is there")},
               {"cta_install", Value("Install")},
               {"icon", Value(Dictionary{{"url", Value("abcd")}, {"h", Value(int32_t(64))}})}};
  auto record = initWithIMNativeDictionary(d);
  ASSERT_TRUE(record);
  EXPECT_EQ(*record->desc, "sub");
  EXPECT_EQ(*record->landing_url, "http://x.example.com/路");
  EXPECT_FALSE(record->img_url && !record->img_url->empty()) << "a 4-character icon is dropped";
  EXPECT_EQ(record->h.intValue(), 64);
  // A landing address is required: without one there is no record at all.
  EXPECT_FALSE(initWithIMNativeDictionary(Dictionary{{"title", Value("no landing")}}));
  // Searching backwards from position 0 can match only at the start, so this fixes the order of
  // the first fields and leaves the rest open.
  EXPECT_EQ(description(*record).rfind("cta:Install,title:Café ©,landing_url:", 0), 0u);

  // Non-ASCII Latin-1 letters survive the network's content (read as UTF-8).
  auto ad = IMNativeExtended::initWithAppId("0123456789abcdef0123456789abcdef");
  AdAnswer answer;
  answer.items = Array{Value(R"({"title":"Café","landing_url":"http://x.example.com/"})")};
  source->script(AdNetwork::IMNative, answer);
  ad->load();
  settle(0.1);
  ASSERT_TRUE(ad->metadata());
  EXPECT_EQ(*ad->metadata()->title, "Café");
}

// The address is built from the application's own store host. The product number is the digits
// after "id" without the query, so "id123?mt=8" loads "123".
TEST_F(NativeAdObjectsTest, AClickOnAStoreAddressOpensTheProductSheetElseTheAddress) {
  auto ad = IMNativeExtended::initWithAppId("0123456789abcdef0123456789abcdef");
  const std::string store = "https://" + AppUtils::storeHost() + "/cn/app/x/id123?mt=8";
  AdAnswer answer;
  answer.items = Array{Value(R"({"title":"App","landing_url":")" + store + R"("})")};
  source->script(AdNetwork::IMNative, answer);
  ad->load();
  settle(0.1);
  int clicks = 0;
  NotificationCenter::defaultCenter().addObserver(this, IMNative::kClickNotification, nullptr,
                                                  [&clicks](const Notification&) { ++clicks; });
  // One click has three effects, checked below: the product sheet loads, the notification is
  // posted and the source records the click.
  ad->handleClick(Dictionary{{"x", Value(1)}});
  settle(0.1);
  EXPECT_EQ(SKStoreProductViewController::loadedProducts(), std::vector<std::string>{"123"});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(source->clicks().size(), 1u);
  // The observer refers to the local `clicks` and must not outlive it.
  NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
}  // namespace qimu::ads_test
