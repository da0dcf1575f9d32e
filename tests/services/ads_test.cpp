// The ad networks: off unless a source is installed, and the scripted source's answers
// reaching each network's delegate on the main loop or from a background thread.
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/json.h"
#include "platform/services/ad_source.h"
#include "platform/services/file_ad_source.h"
#include "platform/services/gdt_native_ad.h"
#include "platform/services/im_native.h"
#include "platform/services/mg_banner_view.h"
#include "platform/services/mg_interstitial.h"
#include "platform/services/mg_native_ads.h"
#include "platform/services/mg_splash.h"
#include "platform/ui/ui_window.h"
#include "services_test_support.h"

namespace qimu::test {
namespace {

// The description and package name are derived from the title, so two items can be told apart in
// any field a test picks: "b" gives "desc of b" and "pkg.b". The three URLs are the same for all
// titles.
Dictionary mediationItem(const std::string& title) {
  return Dictionary{{"title", title},        {"desc", "desc of " + title},
                    {"imageUrl", "http://127.0.0.1/i.png"},
                    {"iconUrl", "http://127.0.0.1/c.png"},
                    {"linkUrl", "http://127.0.0.1/l"}, {"pname", "pkg." + title}};
}

// An empty list passed here is still a list, unlike a default AdAnswer, whose items are not set.
// The tests rely on the difference: the first is heard as "loaded 0", the second as "loaded nil".
// The delay is measured on the test clock, so a delayed answer needs clock_.advance() before the
// loop is run.
AdAnswer items(Array list, double after = 0, bool background = false) {
  AdAnswer answer;
  answer.items = std::move(list);
  answer.afterSeconds = after;
  answer.fromBackgroundThread = background;
  return answer;
}

// Leaves the items unset, so the code alone makes the answer a failure; it reaches a delegate
// unchanged, as in "failed -7" for failure(-7).
AdAnswer failure(int code, bool background = false) {
  AdAnswer answer;
  answer.errorCode = code;
  answer.fromBackgroundThread = background;
  return answer;
}

class AdsTest : public ServicesTest {
 protected:
  // Installs a new source as the current one and shares it with the test, which queues answers on
  // it beforehand and reads back the requests and clicks afterwards. A test that wants ads off
  // must not call this.
  std::shared_ptr<ScriptedAdSource> script() {
    auto source = std::make_shared<ScriptedAdSource>();
    AdSources::setCurrent(source);
    return source;
  }
  // Runs the main loop until `done`, for answers coming from background threads.
  static void runUntil(const std::function<bool()>& done) {
    // A fatal assertion needs a function returning void, and it leaves this helper but not the
    // calling test, so after a timeout the caller's own checks still run.
    ASSERT_TRUE(RunLoop::main().runUntil(done, 10));
  }
};

// Both delegates write to one list, so the order of banner events relative to browser events can
// be checked. There is no lock, because the banner answers scripted here are not marked as coming
// from a background thread.
struct BannerRecorder : MGBannerViewDelegate, MGBrowserDelegate {
  std::vector<std::string> events;
  void bannerRequestStarted(MGBannerView&) override { events.push_back("started"); }
  void bannerDidReceiveAd(MGBannerView&) override { events.push_back("received"); }
  void bannerDidFailToReceiveAd(MGBannerView&, const Error& error) override {
    events.push_back("failed " + std::to_string(error.code));
  }
  void bannerClicked(MGBannerView&) override { events.push_back("clicked"); }
  void bannerClosed(MGBannerView&) override { events.push_back("closed"); }
  void browserWillAppear() override { events.push_back("browser will appear"); }
  void browserDidAppear() override { events.push_back("browser did appear"); }
  void browserWillClose() override { events.push_back("browser will close"); }
  void browserDidClose() override { events.push_back("browser did close"); }
  void browserShare() override { events.push_back("browser share"); }
};

// Hears native-ad answers on whatever thread they come, noting whether it was the main one.
struct NativeRecorder : MGNativeAdsDelegate, GDTNativeAdDelegate, IMNativeDelegate {
  // Guards the fields below: a background answer may be writing them while the main thread polls
  // count().
  std::mutex mutex;
  std::vector<std::string> events;
  // Runs parallel to events: entry i tells whether event i was heard on the main thread.
  std::vector<bool> onMain;
  std::optional<std::vector<MGNativeAdItemPtr>> mediationItems;
  std::optional<std::vector<GDTNativeAdDataPtr>> gdtItems;

  // Both lists grow under one lock, so they keep equal lengths and count() cannot see an event
  // whose thread is not yet noted.
  void note(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
    onMain.push_back(isMainThread());
  }
  // Polled while the main loop runs. Taking the lock also makes whatever was noted before visible
  // to the main thread once the expected count is reached.
  size_t count() {
    std::lock_guard lock(mutex);
    return events.size();
  }
  void nativeAdsDidLoad(std::optional<std::vector<MGNativeAdItemPtr>> list) override {
    {
      // The lock is released before note() takes it again, since std::mutex is not recursive. The
      // list is stored first, so a test that waited for the count finds it already there.
      std::lock_guard lock(mutex);
      // The first list that arrives is kept; later lists and nil answers do not replace it.
      if (list && !mediationItems) mediationItems = list;
    }
    note(list ? "loaded " + std::to_string(list->size()) : "loaded nil");
  }
  void nativeAdsDidFail(int code) override { note("failed " + std::to_string(code)); }
  void nativeAdSuccessToLoad(std::optional<std::vector<GDTNativeAdDataPtr>> list) override {
    {
      std::lock_guard lock(mutex);
      // Overwritten by each answer, nil included, so this holds the latest result, unlike
      // mediationItems.
      gdtItems = list;
    }
    note(list ? "loaded " + std::to_string(list->size()) : "loaded nil");
  }
  void nativeAdFailToLoad(int code) override { note("failed " + std::to_string(code)); }
  // Reads the content back from the ad instead of taking it from the call, so the content must
  // already be set when the delegate is told.
  void nativeAdDidFinishLoading(IMNative& ad) override { note("finished " + *ad.adContent()); }
  void nativeAdDidFailToLoad(IMNative&, const Error& error) override {
    note("failed " + std::to_string(error.code));
  }
};

// Starts one ad of each sort with no source installed. The objects must still be created and
// accept their calls, staying silent instead of reporting a failure.
TEST_F(AdsTest, WithoutASourceNothingIsRequestedAndNothingShows) {
  auto recorder = std::make_shared<BannerRecorder>();
  auto banner = MGBannerView::create("key", 1, recorder, true);
  auto native = std::make_shared<NativeRecorder>();
  MGNativeAds::shared().setUp("key", native, 108);
  MGNativeAds::shared().load();
  auto gdt = std::make_shared<GDTNativeAd>("1234567890", "1234567890123456");
  gdt->setDelegate(native);
  gdt->loadAd(1);
  auto im = std::make_shared<IMNative>("placement", native);
  im->load();
  auto interstitial = MGInterstitialManager::shared().interstitialForKey("key", false);
  auto window = std::make_shared<UIWindow>(CGRect{0, 0, 320, 480});
  // The empty weak pointer means there is no delegate to hear the splash, so the window's subviews
  // are what would betray one.
  auto splash = std::make_shared<MGSplash>("key", std::weak_ptr<MGSplashDelegate>(), window);
  splash->requestSplash();

  // An hour on the test clock brings any delayed answer due, so the empty results below mean that
  // nothing was coming, not that it had yet to arrive.
  clock_.advance(3600);
  RunLoop::main().runPending();
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_FALSE(banner->hasAd());
  EXPECT_EQ(native->count(), 0u);
  EXPECT_FALSE(interstitial->show(false));
  EXPECT_TRUE(window->subviews().empty());
}

TEST_F(AdsTest, BannerReceivesFailsAndReportsItsClicksAndBrowser) {
  auto source = script();
  // Answers are handed out in the order they were queued: the first banner gets the failure, the
  // second gets the item two seconds later.
  source->script(AdNetwork::MediationBanner, failure(-7));
  source->script(AdNetwork::MediationBanner, items({mediationItem("banner")}, 2));
  auto recorder = std::make_shared<BannerRecorder>();

  // There is no separate load call; creating the banner is enough to send its request.
  auto failed = MGBannerView::create("key", 1, recorder, true);
  RunLoop::main().runPending();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "failed -7"}));
  EXPECT_FALSE(failed->hasAd());

  // The same recorder serves both banners, so the first one's events are removed before the second
  // begins.
  recorder->events.clear();
  auto banner = MGBannerView::create("key", 1, recorder, true);
  banner->setBrowserDelegate(recorder);
  // The banner needs a parent for the check at the end, that closing the ad takes it out of its
  // superview, to mean something.
  auto container = std::make_shared<UIView>(CGRect{0, 0, 320, 50});
  container->addSubview(banner);
  RunLoop::main().runPending();
  // The answer is due in two seconds, so running the loop now yields the start and nothing more.
  EXPECT_EQ(recorder->events, std::vector<std::string>{"started"});
  clock_.advance(2);
  RunLoop::main().runPending();
  ASSERT_TRUE(banner->hasAd());
  EXPECT_EQ(banner->ad().get("title").stringValue(), "banner");
  // The banner shows what it received.
  ASSERT_TRUE(banner->adText());
  EXPECT_EQ(banner->adText()->text(), "banner\ndesc of banner");
  EXPECT_EQ(banner->adText()->superview(), banner.get());
  // One request per banner created; index 1 belongs to the second, and its type is the 1 given to
  // create().
  ASSERT_EQ(source->requests().size(), 2u);
  EXPECT_EQ(source->requests()[1].appKey, "key");
  EXPECT_EQ(source->requests()[1].type, 1);

  recorder->events.clear();
  // The click both reports itself and opens the browser, giving three events from one call.
  // Sharing and closing the browser come next because they act on that open browser; closeAd()
  // then adds "closed" and drops the ad.
  banner->click();
  banner->shareFromBrowser();
  banner->closeBrowser();
  banner->closeAd();
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"clicked", "browser will appear", "browser did appear",
                                      "browser share", "browser will close",
                                      "browser did close", "closed"}));
  ASSERT_EQ(source->clicks().size(), 1u);
  EXPECT_EQ(source->clicks()[0].second.get("linkUrl").stringValue(), "http://127.0.0.1/l");
  EXPECT_EQ(banner->superview(), nullptr);
  EXPECT_FALSE(banner->hasAd());
}

TEST_F(AdsTest, MediationNativeAdsArriveFromABackgroundThread) {
  auto source = script();
  // The three answers cover a list, a failure and a default answer. The first two come from a
  // background thread, the last does not, which is why the expected thread flags are false, false,
  // true.
  source->script(AdNetwork::MediationNative,
                 items({mediationItem("a"), mediationItem("b")}, 0, true));
  source->script(AdNetwork::MediationNative, failure(3, true));
  source->script(AdNetwork::MediationNative, AdAnswer{});
  auto recorder = std::make_shared<NativeRecorder>();

  // Without a key nothing is asked.
  MGNativeAds::shared().load();
  EXPECT_TRUE(source->requests().empty());

  MGNativeAds::shared().setUp("key", recorder, 108);
  MGNativeAds::shared().load();
  // Waits for each background answer before the next load; with two under way at once, their
  // threads could note them in either order.
  runUntil([&] { return recorder->count() == 1; });
  MGNativeAds::shared().load();
  runUntil([&] { return recorder->count() == 2; });
  MGNativeAds::shared().load();
  // The default answer comes on the main loop, so draining it once is enough.
  RunLoop::main().runPending();

  EXPECT_EQ(recorder->events, (std::vector<std::string>{"loaded 2", "failed 3", "loaded nil"}));
  EXPECT_EQ(recorder->onMain, (std::vector<bool>{false, false, true}));
  ASSERT_EQ(source->requests().size(), 3u);
  EXPECT_EQ(source->requests()[0].type, 108);

  // The list's items carry the service's keys; binding and clicks reach the network.
  ASSERT_TRUE(recorder->mediationItems);
  // The list comes from the first load, since the recorder keeps that one; index 1 is the item
  // titled "b".
  MGNativeAdItemPtr second = (*recorder->mediationItems)[1];
  for (const char* key : {"title", "desc", "imageUrl", "iconUrl", "linkUrl", "pname"}) {
    // Compared with a newly built item, so the fields must arrive unchanged from the source.
    EXPECT_EQ(second->context().get(key), mediationItem("b").get(key)) << key;
  }
  auto row = std::make_shared<UIView>(CGRect{0, 0, 320, 70});
  second->attachToView(row);
  EXPECT_EQ(second->attachedView(), row);
  second->reportClick();
  EXPECT_EQ(second->clickCount(), 1);
  ASSERT_EQ(source->clicks().size(), 1u);
  EXPECT_EQ(source->clicks()[0].first, AdNetwork::MediationNative);
  EXPECT_EQ(source->clicks()[0].second.get("pname").stringValue(), "pkg.b");
}

TEST_F(AdsTest, MediationAnswersToAClearedDelegateAreDropped) {
  auto source = script();
  // The one-second delay leaves room to clear the delegate after the request is sent but before
  // its answer comes.
  source->script(AdNetwork::MediationNative, items({mediationItem("a")}, 1));
  auto recorder = std::make_shared<NativeRecorder>();
  MGNativeAds::shared().setUp("key", recorder, 308);
  MGNativeAds::shared().load();
  MGNativeAds::shared().clearDelegate();
  EXPECT_EQ(MGNativeAds::shared().delegate(), nullptr);
  clock_.advance(1);
  RunLoop::main().runPending();
  // The recorder is still held by the test, so the silence comes from clearDelegate() and not from
  // a delegate that has died.
  EXPECT_EQ(recorder->count(), 0u);
}

TEST_F(AdsTest, SecondNetworkLoadsAttachesAndReportsClicks) {
  auto source = script();
  Dictionary first{{"title", "t1"}, {"desc", "d1"}, {"img", "http://127.0.0.1/1.png"}};
  Dictionary second{{"title", "t2"}, {"desc", "d2"}, {"img", "http://127.0.0.1/2.png"}};
  // Four outcomes in order: two items, an empty list, a failure and an answer with no list. An
  // empty list counts as a load of 0, while no list at all is passed on as nil.
  source->script(AdNetwork::GDTNative, items({first, second}, 0, true));
  source->script(AdNetwork::GDTNative, items({}, 0, true));
  source->script(AdNetwork::GDTNative, failure(5001, true));
  source->script(AdNetwork::GDTNative, AdAnswer{});
  auto recorder = std::make_shared<NativeRecorder>();
  auto ad = std::make_shared<GDTNativeAd>("1234567890", "1234567890123456");
  ad->setDelegate(recorder);

  // Asks for one ad but is scripted two, and the event is "loaded 2": the count travels with the
  // request and the ad does not trim the answer to it.
  ad->loadAd(1);
  runUntil([&] { return recorder->count() == 1; });
  ad->loadAd(1);
  runUntil([&] { return recorder->count() == 2; });
  ad->loadAd(3);
  runUntil([&] { return recorder->count() == 3; });
  ad->loadAd(1);
  RunLoop::main().runPending();

  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"loaded 2", "loaded 0", "failed 5001", "loaded nil"}));
  EXPECT_EQ(recorder->onMain, (std::vector<bool>{false, false, false, true}));
  auto requests = source->requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].appKey, "1234567890");
  EXPECT_EQ(requests[0].placementId, "1234567890123456");
  EXPECT_EQ(requests[0].count, 1);
  EXPECT_EQ(requests[2].count, 3);

  // Items of a further load, bound to a view and clicked.
  source->script(AdNetwork::GDTNative, items({first, second}));
  std::optional<std::vector<GDTNativeAdDataPtr>> loaded;
  {
    std::lock_guard lock(recorder->mutex);
    // Cleared so that the list read below can only come from this load.
    recorder->gdtItems.reset();
  }
  ad->loadAd(1);
  RunLoop::main().runPending();
  {
    std::lock_guard lock(recorder->mutex);
    loaded = recorder->gdtItems;
  }
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 2u);
  EXPECT_EQ((*loaded)[1]->properties().get("img").stringValue(), "http://127.0.0.1/2.png");
  auto page = std::make_shared<UIView>(CGRect{0, 0, 320, 480});
  ad->attachAd((*loaded)[0], page);
  EXPECT_EQ(ad->attachedView((*loaded)[0]), page);
  // Attachment is kept per item: binding the first leaves the second without a view.
  EXPECT_EQ(ad->attachedView((*loaded)[1]), nullptr);
  ad->clickAd((*loaded)[0]);
  ASSERT_EQ(source->clicks().size(), 1u);
  EXPECT_EQ(source->clicks()[0].second.get("title").stringValue(), "t1");
}

TEST_F(AdsTest, ObjectGoneBeforeItsAnswerHearsNothing) {
  auto source = script();
  source->script(AdNetwork::GDTNative, items({Dictionary{{"title", "t"}}}, 5));
  auto recorder = std::make_shared<NativeRecorder>();
  auto ad = std::make_shared<GDTNativeAd>("1234567890", "1234567890123456");
  ad->setDelegate(recorder);
  ad->loadAd(1);
  // Drops the test's reference with the answer still five seconds away. The recorder stays alive,
  // so an event would be noted if the pending load still reached it.
  ad.reset();
  clock_.advance(5);
  RunLoop::main().runPending();
  EXPECT_EQ(recorder->count(), 0u);
}

TEST_F(AdsTest, FirstNetworkContentFailureAndClick) {
  auto source = script();
  // The key is set once for the SDK rather than per ad; it is expected below as the request's app
  // key, with the ad's own placement beside it.
  IMSdk::initWithKey("0123456789abcdef0123456789abcdef");
  // An item may be text or an object. Text is passed through as the content, while the object in
  // the next answer is turned into JSON text, giving {"title":"u"}.
  source->script(AdNetwork::IMNative, items({Value("{\"title\":\"t\"}")}, 0, true));
  source->script(AdNetwork::IMNative, items({Dictionary{{"title", "u"}}}));
  source->script(AdNetwork::IMNative, failure(2));
  // An empty list leaves no content to show and is reported as a failure with code -1, unlike the
  // second network, which reports a load of 0.
  source->script(AdNetwork::IMNative, items({}));
  auto recorder = std::make_shared<NativeRecorder>();
  auto ad = std::make_shared<IMNative>("placement", recorder);

  ad->load();
  runUntil([&] { return recorder->count() == 1; });
  // All three loads are started before the loop runs, so their answers must come in the order they
  // were asked for.
  for (int i = 0; i < 3; ++i) ad->load();
  RunLoop::main().runPending();
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"finished {\"title\":\"t\"}", "finished {\"title\":\"u\"}",
                                      "failed 2", "failed -1"}));
  EXPECT_EQ(recorder->onMain.front(), false);
  // A failed load keeps the content loaded before.
  EXPECT_EQ(ad->adContent(), "{\"title\":\"u\"}");
  EXPECT_EQ(source->requests()[0].appKey, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(source->requests()[0].placementId, "placement");

  auto view = std::make_shared<UIView>();
  ad->attachToView(view);
  EXPECT_EQ(ad->attachedView(), view);
  ad->detachFromView();
  EXPECT_EQ(ad->attachedView(), nullptr);
  // The caller's parameters are nested under "clickParams" in the recorded click, not merged into
  // it.
  ad->reportAdClick(Dictionary{{"x", 1}});
  ASSERT_EQ(source->clicks().size(), 1u);
  EXPECT_EQ(source->clicks()[0].second.get("clickParams").dictionary()->get("x"), Value(1));
}

TEST_F(AdsTest, InterstitialPostsItsStatusAndShowsOnlyWhenReady) {
  auto source = script();
  source->script(AdNetwork::MediationInterstitial, items({Dictionary{{"title", "full"}}}, 1));
  source->script(AdNetwork::MediationInterstitial, failure(9));
  std::vector<std::pair<std::string, int>> statuses;
  // Registered before the interstitial is created, so that no status posted from then on is
  // missed.
  auto token = NotificationCenter::defaultCenter().addObserver(
      MGInterstitial::kStatusNotification, nullptr, [&](const Notification& n) {
        statuses.emplace_back(n.userInfo.get("appKey").stringValue(),
                              static_cast<int>(n.userInfo.get("status").intValue()));
      });
  struct Delegate : MGInterstitialDelegate {
    std::vector<std::string> events;
    void interstitialDidPresent(MGInterstitial&) override { events.push_back("present"); }
    void interstitialDidDismiss(MGInterstitial&) override { events.push_back("dismiss"); }
  };
  auto delegate = std::make_shared<Delegate>();

  auto ad = MGInterstitialManager::shared().interstitialForKey("key", false);
  // The same key and flag return the same object, so this second call must not use up another
  // scripted answer.
  EXPECT_EQ(MGInterstitialManager::shared().interstitialForKey("key", false), ad);
  ad->setDelegate(delegate);
  // The answer is still a second away, so showing is refused, and no status or delegate event is
  // added for the attempt.
  EXPECT_FALSE(ad->show(false));
  clock_.advance(1);
  RunLoop::main().runPending();
  EXPECT_TRUE(ad->show(false));
  ad->cancel();
  // A repeated cancel has no effect: the expected lists hold a single 0 and a single "dismiss".
  ad->cancel();
  // The same key with the other flag is a separate ad with its own request, which takes the queued
  // failure. The flag is sent as type 1.
  auto video = MGInterstitialManager::shared().interstitialForKey("key", true);
  RunLoop::main().runPending();
  EXPECT_FALSE(video->show(false));
  // The observer writes to a local vector by reference, so it has to be removed before the test
  // returns.
  NotificationCenter::defaultCenter().removeObserver(token);

  // In order: 1 when the answer arrives, 2 when the ad is shown, 0 when it is cancelled, and -1
  // for the second ad's failed load. The failed ad posts no 1 before its -1.
  EXPECT_EQ(statuses, (std::vector<std::pair<std::string, int>>{
                          {"key", 1}, {"key", 2}, {"key", 0}, {"key", -1}}));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"present", "dismiss"}));
  EXPECT_EQ(source->requests()[1].type, 1);
}

TEST_F(AdsTest, SplashCoversTheWindowUntilDismissed) {
  auto source = script();
  source->script(AdNetwork::MediationSplash, items({Dictionary{{"title", "s"}}}, 0, true));
  source->script(AdNetwork::MediationSplash, failure(4));
  struct Delegate : MGSplashDelegate {
    std::vector<std::string> events;
    void splashDidPresent(MGSplash&) override { events.push_back("present"); }
    void splashDidFail(MGSplash&, const Error& e) override {
      events.push_back("fail " + std::to_string(e.code));
    }
    void splashDidDismiss(MGSplash&) override { events.push_back("dismiss"); }
  };
  auto delegate = std::make_shared<Delegate>();
  auto window = std::make_shared<UIWindow>(CGRect{0, 0, 320, 480});
  auto splash = std::make_shared<MGSplash>("key", delegate, window);

  splash->requestSplash();
  // The answer starts on a background thread, so the loop runs until the delegate has heard
  // something; a single drain could finish too early.
  runUntil([&] { return !delegate->events.empty(); });
  ASSERT_NE(splash->splashView(), nullptr);
  EXPECT_EQ(splash->splashView()->superview(), window.get());
  splash->dismiss();
  EXPECT_TRUE(window->subviews().empty());
  // The same splash can be requested again after being dismissed. This time it takes the failure,
  // which adds "fail 4" without another "present".
  splash->requestSplash();
  RunLoop::main().runPending();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"present", "dismiss", "fail 4"}));
}

TEST_F(AdsTest, AConfiguredFileAnswersLoadsInTurnAndRecordsClicks) {
  const std::string path = home_.path() + "/ads.json";
  const auto text = jsonString(Value(Dictionary{
      {"MediationNative", Array{mediationItem("a"), mediationItem("b"), mediationItem("c")}},
      {"GDTNative",
       Array{Dictionary{{"title", "g"}, {"desc", "d"}, {"img", "http://127.0.0.1/g.png"}}}},
  }));
  ASSERT_TRUE(text);
  ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(path, Data(text->begin(), text->end())));
  // Must be set before the current source is asked for. No source is installed by hand in this
  // test, so the one in use comes from this file.
  ScopedEnvironment ads("QIMU_ADS", path.c_str());
  auto source = AdSources::current();
  ASSERT_TRUE(source->enabled());
  // Asks the source directly, without a network object between. A request that gets no answer
  // gives an empty list of titles.
  const auto titles = [&](AdNetwork network, int count) {
    std::vector<std::string> out;
    AdRequest request;
    request.network = network;
    request.count = count;
    if (auto answer = source->answer(request)) {
      for (const Value& item : *answer->items) out.push_back(item["title"].stringValue());
    }
    return out;
  };
  // In turn, so that reloads rotate the ads; a kind the file does not list is never answered.
  EXPECT_EQ(titles(AdNetwork::MediationNative, 2), (std::vector<std::string>{"a", "b"}));
  // The place in the list is remembered between requests: after a and b, this one takes c and
  // wraps round to a.
  EXPECT_EQ(titles(AdNetwork::MediationNative, 2), (std::vector<std::string>{"c", "a"}));
  // Asking for more than the file holds gives each ad once, without repeats to fill the count:
  // five asked, one returned.
  EXPECT_EQ(titles(AdNetwork::GDTNative, 5), std::vector<std::string>{"g"});
  EXPECT_TRUE(titles(AdNetwork::MediationBanner, 1).empty());

  // A native ad of the second network loads from it and its click is recorded.
  auto delegate = std::make_shared<NativeRecorder>();
  auto ad = std::make_shared<GDTNativeAd>("1234567890", "1234567890123456");
  ad->setDelegate(delegate);
  // The single listed ad was already handed out above, so this load also shows that the turn comes
  // back to it.
  ad->loadAd(1);
  RunLoop::main().runPending();
  ASSERT_TRUE(delegate->gdtItems);
  ASSERT_EQ(delegate->gdtItems->size(), 1u);
  ad->clickAd((*delegate->gdtItems)[0]);
  // Clicks on file ads are written to the outbox under "ad", one line per click, with the
  // network's name and the whole item.
  auto clicks = outboxLines("ad");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0]["network"].stringValue(), "GDTNative");
  EXPECT_EQ(clicks[0]["item"]["title"].stringValue(), "g");
}

TEST_F(AdsTest, AnAdFileThatCannotBeUsedLeavesAdsOff) {
  const std::string folder = home_.path();
  const auto write = [&](const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    // A non-fatal check, because a fatal one cannot be used in a lambda that returns a value.
    EXPECT_TRUE(FileManager::defaultManager().writeFileAtomically(path, Data(text.begin(), text.end())));
    return path;
  };
  struct Case {
    std::string path;
    std::string why;
  };
  // Each case pairs a file with a piece of text its error must contain: the file's name when it
  // cannot be read or parsed, otherwise what is wrong with its contents. The last file is well
  // formed but lists no ads, which is refused too.
  const std::vector<Case> cases = {
      {folder + "/missing.json", "missing.json"},
      {write("text.json", "ads please"), "text.json"},
      {write("list.json", "[]"), "not a JSON object"},
      {write("kind.json", R"({"Popup":[{"title":"a"}]})"), "unknown kind of ad \"Popup\""},
      {write("items.json", R"({"GDTNative":{"title":"a"}})"), "\"GDTNative\" is not a list"},
      {write("item.json", R"({"GDTNative":["a"]})"), "is not an object"},
      {write("empty.json", R"({"GDTNative":[]})"), "no ads in it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto source = FileAdSource::fromFile(c.path);
    // Fatal, because the next line reads the error, which exists only when loading failed.
    ASSERT_FALSE(source);
    EXPECT_NE(source.error().localizedDescription().find(c.why), std::string::npos)
        << source.error().localizedDescription();
    // The same file named through the environment gives a disabled source instead of an error. The
    // variable is scoped to the loop body, so one case's path does not carry over to the next.
    ScopedEnvironment ads("QIMU_ADS", c.path.c_str());
    EXPECT_FALSE(AdSources::sourceFromEnvironment()->enabled());
  }
}

}  // namespace
}  // namespace qimu::test
