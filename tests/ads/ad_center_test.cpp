// The ad centre: the banner's request, placement and release; the mediation native ads under
// the show-rate rule; the networks' factories; nothing requested without a key or an ad source.
#include "ads/ad_center.h"

#include "ads/gdt_native_ad_extended.h"
#include "ads/im_native_extended.h"
#include "ads_test_support.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu::ads_test {
namespace {

class AdCenterTest : public AdsTest {
 protected:
  // Sets the two things the request tests rely on, the key and a root controller, on the shared
  // centre. Tests that need another device or a missing key build or configure their centre
  // themselves.
  std::shared_ptr<AdCenter> configuredCenter() {
    auto center = AdCenter::defaultCenter();
    center->setMGLicense("d3b07384d113edec49eaa6238ad5ff00");
    center->setRootViewController(std::make_shared<UIViewController>());
    return center;
  }
  // Native ads set up, holding the given items.
  std::shared_ptr<AdCenter> centerHolding(int count) {
    // The answer is scripted before the load, because the source replies from its script. On
    // return the items are held and none has been shown, which is the starting point for the
    // show-rate figures below.
    Array items;
    for (int i = 0; i < count; ++i) items.emplace_back(mediationItem("ad" + std::to_string(i)));
    source->script(AdNetwork::MediationNative, itemsAnswer(items));
    auto center = configuredCenter();
    center->initMoGoNativeAds();
    center->loadNativeAds();
    settle(0.1);
    EXPECT_EQ(center->nativeInfoAds().size(), static_cast<size_t>(count));
    return center;
  }
  static std::string titleOf(const MGNativeAdItemPtr& item) {
    // A null item gives a readable text, so a failed comparison prints it instead of crashing the
    // test.
    return item ? item->context().get("title").stringValue() : "(none)";
  }
};

TEST_F(AdCenterTest, ContainerAndRequestSizesFollowTheDevice) {
  struct Case {
    UserInterfaceIdiom idiom;
    std::optional<CGSize> mode;
    CGSize container;
    int adType;
  };
  // The phone widths are the pixel widths over the screen scale: 750 / 2 = 375, 1242 / 3 = 414,
  // 640 / 2 = 320. The tablet's 702 is narrower than its 1536 / 2 = 768 points.
  const Case cases[] = {
      {UserInterfaceIdiom::Phone, CGSize{750, 1334}, CGSize{375, 60}, 1},
      {UserInterfaceIdiom::Phone, CGSize{1242, 2208}, CGSize{414, 60}, 1},
      {UserInterfaceIdiom::Phone, CGSize{640, 1136}, CGSize{320, 50}, 1},
      {UserInterfaceIdiom::Pad, CGSize{1536, 2048}, CGSize{702, 110}, 2},
  };
  for (const Case& c : cases) {
    DeviceProfile profile;
    profile.idiom = c.idiom;
    profile.currentModePixelSize = c.mode;
    UIDevice::setCurrent(profile);
    // Made after the profile is set and anew for each case, so no size can carry over from the
    // previous device.
    AdCenter center;
    EXPECT_EQ(center.getContainerViewSize().width, c.container.width);
    EXPECT_EQ(center.getContainerViewSize().height, c.container.height);
    EXPECT_EQ(center.MGRequestViewType(), c.adType);
  }
}

TEST_F(AdCenterTest, AReceivedBannerIsPlacedBottomCentredAndAnnouncedAfterAHundredthOfASecond) {
  AdAnswer banner;
  banner.items = Array{Value(mediationItem("banner"))};
  source->script(AdNetwork::MediationBanner, banner);
  NotificationLog log({kAdGetFinishNotification});
  auto center = configuredCenter();
  center->startAdRequest();
  RunLoop::main().runPending();
  // Half of the 0.01 s delay: the banner is already in place but its notification is still due.
  // The settle further down passes the rest.
  context.clock()->advance(0.005);
  ASSERT_TRUE(center->bannerView());
  EXPECT_TRUE(center->isHaveAdOk());
  EXPECT_TRUE(center->isLoadAd());
  EXPECT_TRUE(log.lines.empty()) << "announced only 0.01 s after the placement";
  settle(0.02);
  EXPECT_EQ(log.lines, std::vector<std::string>{"__AD_GET_FINISH_NOTIFICATION__ 1"});
  const CGSize container = center->getContainerViewSize();
  const CGRect frame = center->bannerView()->frame();
  // Checked by edges and centre, so the test holds for other container sizes: a 320 x 50 banner in
  // a 375 x 60 container would sit at x 27.5, y 10.
  EXPECT_EQ(frame.origin.y + frame.size.height, container.height);
  EXPECT_EQ(frame.origin.x + frame.size.width / 2, container.width / 2);
  EXPECT_EQ(source->requests().size(), 1u);
  EXPECT_EQ(source->requests()[0].type, 1) << "a phone asks for the 320 x 50 type";

  // A second request reuses the banner view.
  center->startAdRequest();
  settle(0.1);
  EXPECT_EQ(source->requests().size(), 1u);

  // A type other than 0 places nothing.
  auto other = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  EXPECT_FALSE(center->showAD(other, 3));
  EXPECT_EQ(other->superview(), nullptr);
}

TEST_F(AdCenterTest, ReleaseTakesTheBannerAndTheContainerDown) {
  AdAnswer banner;
  banner.items = Array{Value(mediationItem("banner"))};
  source->script(AdNetwork::MediationBanner, banner);
  auto center = configuredCenter();
  center->startAdRequest();
  settle(0.1);
  auto screen = std::make_shared<UIView>(CGRectMake(0, 0, 375, 667));
  // The container gets a parent first; otherwise the missing superview at the end would prove
  // nothing.
  screen->addSubview(center->getContainerView());
  ASSERT_EQ(AdCenter::bannerState(), 1);

  // Opened only now, so the log holds the release's notifications and none from the load. Their
  // order matters: -2 comes before -1, and -1 is also the state left behind.
  NotificationLog log({kAdGetRemoveNotification});
  center->releaseAd();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"__AD_GET_REMOVE_NOTIFICATION__ -2",
                                                 "__AD_GET_REMOVE_NOTIFICATION__ -1"}));
  EXPECT_EQ(AdCenter::bannerState(), -1);
  EXPECT_FALSE(center->isHaveAdOk());
  EXPECT_EQ(center->getContainerView()->superview(), nullptr);
}

TEST_F(AdCenterTest, NothingIsRequestedWithoutAKeyATabletBannerOrAnAdSource) {
  auto center = AdCenter::defaultCenter();
  center->setRootViewController(std::make_shared<UIViewController>());
  center->startAdRequest();
  center->initMoGoNativeAds();
  center->load();
  // Longer than the timer's minute, so both the immediate load and the first repeated one would
  // have shown up.
  settle(61);
  EXPECT_FALSE(center->bannerView()) << "no key, no banner";
  EXPECT_TRUE(source->requests().empty()) << "no key, no native load either";

  DeviceProfile pad;
  pad.idiom = UserInterfaceIdiom::Pad;
  UIDevice::setCurrent(pad);
  AdCenter tablet;
  tablet.setMGLicense("d3b07384d113edec49eaa6238ad5ff00");
  tablet.startAdRequest();
  EXPECT_EQ(tablet.getContainerViewSize().width, 702);
  EXPECT_FALSE(tablet.bannerView()) << "tablets show no banner";

  // With the default source (off), a configured centre shows nothing and no row is possible.
  AdSources::setCurrent(nullptr);
  AdCenter::ReleaseCenter();
  auto quiet = configuredCenter();
  quiet->startAdRequest();
  quiet->initMoGoNativeAds();
  quiet->load();
  settle(1);
  EXPECT_FALSE(quiet->isLoadAd());
  EXPECT_FALSE(quiet->nativeAdReady());
  EXPECT_EQ(quiet->getNativeAdForIndex(0), nullptr);
}

TEST_F(AdCenterTest, TheShowRateDecidesWhetherTheNativeAdsReload) {
  // The log is opened before the first load, whose own finish notification is the one line
  // expected next.
  NotificationLog log({kAdGetNativeAdsLoadFinishedNotification});
  auto center = centerHolding(3);
  ASSERT_EQ(log.lines.size(), 1u);

  // Three held, none shown: the rate is 0, the reload is skipped and announced.
  const size_t asked = source->requests().size();
  center->loadNativeAds();
  EXPECT_EQ(source->requests().size(), asked);
  EXPECT_EQ(log.lines.size(), 2u);

  // One shown: still below 0.5, skipped without a notification.
  center->getNativeAdForIndex(0);
  // The figures fit shown / (shown + held): 1 / (1 + 3) = 0.25 here, and 3 / (3 + 3) = 0.5 in the
  // next step.
  center->loadNativeAds();
  EXPECT_EQ(source->requests().size(), asked);
  EXPECT_EQ(log.lines.size(), 2u);

  // Three shown for three held: exactly 0.5, a reload starts.
  center->getNativeAdForIndex(1);
  // Asking for the same index again counts as another show, which brings the total to three with
  // only two different items.
  center->getNativeAdForIndex(1);
  center->loadNativeAds();
  EXPECT_EQ(source->requests().size(), asked + 1);
  // No second answer is scripted, so the load stays open and the flag can be seen set.
  EXPECT_TRUE(center->isNativeLoading());
}

TEST_F(AdCenterTest, ItemsAreHandedOutByIndexAndInRotation) {
  auto center = centerHolding(5);
  // An index past the end wraps round: 7 % 5 = 2, hence the same item as index 2.
  EXPECT_EQ(titleOf(center->getNativeAdForIndex(7)), "ad2");
  EXPECT_EQ(titleOf(center->getNativeAdForIndex(2)), "ad2");
  EXPECT_EQ(center->didShowNativeInfoAds().size(), 2u) << "the same item counts twice";

  // Takes the front item and moves it to the back, leaving the show count alone.
  EXPECT_EQ(titleOf(center->getAbleShowNativeAd()), "ad0");
  std::vector<std::string> order;
  for (const auto& item : center->nativeInfoAds()) order.push_back(titleOf(item));
  EXPECT_EQ(order, (std::vector<std::string>{"ad1", "ad2", "ad3", "ad4", "ad0"}));
  EXPECT_EQ(center->didShowNativeInfoAds().size(), 2u) << "rotation is not a show";
}

TEST_F(AdCenterTest, AFailedOrEmptyReloadKeepsTheItemsAndAnswersFromAnyThreadReachTheMain) {
  auto center = centerHolding(2);
  // Two shows for two held items reach the 0.5 rate; without them the reloads below would be
  // skipped and the answers never used.
  center->getNativeAdForIndex(0);
  center->getNativeAdForIndex(1);

  AdAnswer failed;
  failed.errorCode = 7;
  failed.fromBackgroundThread = true;
  source->script(AdNetwork::MediationNative, failed);
  center->loadNativeAds();
  // The answer comes from another thread, so the test waits for the flag to clear instead of a
  // fixed time.
  runUntil([&] { return !center->isNativeLoading(); });
  EXPECT_EQ(center->nativeInfoAds().size(), 2u);

  AdAnswer none;  // a success without a list
  source->script(AdNetwork::MediationNative, none);
  center->loadNativeAds();
  settle(0.1);
  EXPECT_EQ(center->nativeInfoAds().size(), 2u);
  // The shows are kept along with the items, so the rate still allows the third load.
  EXPECT_EQ(center->didShowNativeInfoAds().size(), 2u);

  source->script(AdNetwork::MediationNative,
                 itemsAnswer(Array{Value(mediationItem("fresh"))}, /*background=*/true));
  center->loadNativeAds();
  runUntil([&] { return center->nativeInfoAds().size() == 1; });
  EXPECT_EQ(titleOf(center->nativeInfoAds()[0]), "fresh");
  // A list that does arrive replaces the items and clears the shows, so the rate starts again from
  // 0.
  EXPECT_TRUE(center->didShowNativeInfoAds().empty());
}

TEST_F(AdCenterTest, TheReloadTimerFiresAtOnceThenEveryMinute) {
  // Every load answers no ads, so each tick of the timer asks again.
  for (int i = 0; i < 3; ++i) source->script(AdNetwork::MediationNative, itemsAnswer(Array{}));
  auto center = configuredCenter();
  center->initMoGoNativeAds();
  center->load();
  settle(0.1);
  EXPECT_EQ(source->requests().size(), 1u) << "the first load at once";
  // The clock stands at 59.9 s after this step, at 60.1 s after the next and at 120.1 s after the
  // third, just either side of the ticks at 60 s and 120 s.
  settle(59.8);
  EXPECT_EQ(source->requests().size(), 1u) << "nothing more within the minute";
  settle(0.2);
  EXPECT_EQ(source->requests().size(), 2u) << "the next a minute after the first";
  settle(60);
  EXPECT_EQ(source->requests().size(), 3u) << "and every minute after";
  center->stopAdsUpdate();
  // Long enough for two more ticks, at 180 s and 240 s, had the timer gone on.
  settle(120);
  EXPECT_EQ(source->requests().size(), 3u) << "none once stopped";
}

TEST_F(AdCenterTest, ALoadStillUnderWayIsNotAskedAgainByTheTimer) {
  auto center = configuredCenter();
  center->initMoGoNativeAds();
  center->load();
  // Counted without turning the run loop: the first request leaves inside load itself.
  EXPECT_EQ(source->requests().size(), 1u);
  // Nothing answers (no script): the load stays under way and the ticks add nothing.
  settle(130);
  // The 130 s cover the ticks at 60 s and 120 s, and neither adds a request.
  EXPECT_EQ(source->requests().size(), 1u);
  center->stopAdsUpdate();
}

TEST_F(AdCenterTest, TheNetworksObjectsNeedTheirIdentifiers) {
  auto center = AdCenter::defaultCenter();
  EXPECT_FALSE(center->getGDTNativeAdsForType(1)) << "no application id";
  center->setGdtAppId("1104563532");
  center->setGdtWebAdsId("4");
  center->setGdtCellAdsId("2060304000453811");
  // Type 1 takes the web placement and type 0 the cell one, so the short web identifier blocks
  // only type 1.
  EXPECT_FALSE(center->getGDTNativeAdsForType(1)) << "a one-character placement";
  auto rows = center->getGDTNativeAdsForType(0);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->placementId(), "2060304000453811");
  // The centre returns the base type; the cast reaches the subclass that records which type was
  // asked for.
  EXPECT_EQ(std::dynamic_pointer_cast<GDTNativeAdExtended>(rows)->type(), 0);

  EXPECT_FALSE(center->getNativeAdsForType(0));
  center->setCellAdsID("0123456789abcdef0123456789abcdef");
  auto first = center->getNativeAdsForType(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->placementKey(), "0123456789abcdef0123456789abcdef");
}

}  // namespace
}  // namespace qimu::ads_test
