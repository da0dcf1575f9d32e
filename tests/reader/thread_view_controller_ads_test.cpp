// The reader's ads against a registered double of the ad centre: the second network's block
// in the page (asked for once, filled on its object's announcement, kept for later pages,
// escaped), the announcements it ignores, the clicks, the first network's block, the banner
// that takes the bottom bar's place while the bars are hidden, and what the reader lets go
// when it closes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/ad_center_services.h"
#include "engine/app/gdt_native_ad_extended_services.h"
#include "engine/app/im_native_extended_services.h"
#include "engine/parse/bbs_content_parser.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "reader/ad_doubles.h"
#include "reader/reader_test_helpers.h"
#include "reader/thread_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

using reader_test::AdCenterDouble;
using reader_test::AnyPageLink;
using reader_test::GDTAdsDouble;
using reader_test::IMAdsDouble;
using reader_test::pushInKeyWindow;
using reader_test::threadPageURL;

// The served addresses, the opened item and the parser's link all build on this one address, so
// they must stay in step.
constexpr char kAdsThread[] = "http://bbs.example.com/abcd/10020002.html";

std::string adsPageURL(int page) { return threadPageURL(kAdsThread, page); }

// The body names the page and its number of replies: "<page>/<replies>".
class AdsPageParser : public BBSContentParser {
 public:
  std::string className() const override { return "AdsPageParser"; }
  // A body of "1/20" becomes page 1 with 20 replies. Without a slash the parser refuses the data;
  // text that is not a number makes std::stoi throw.
  bool initWithGBKData(const Data& data) override {
    const std::string body(data.begin(), data.end());
    const size_t slash = body.find('/');
    if (slash == std::string::npos) return false;
    page_ = std::stoi(body.substr(0, slash));
    replies_ = std::stoi(body.substr(slash + 1));
    return true;
  }
  std::shared_ptr<BBSPost> getOwner() override { return post("楼主", "正文"); }
  std::optional<PostList> getAllPost() override {
    PostList list;
    for (int i = 1; i <= replies_; ++i) list.push_back(post("网友", "回复" + std::to_string(i)));
    return list;
  }
  std::shared_ptr<BBSLink> getLinkInfo() override {
    auto link = std::make_shared<AnyPageLink>(kAdsThread);
    link->currentPage = page_;
    // Two pages in total give the reader on page 1 a next page to go to.
    link->totalPage = 2;
    return link;
  }
  // Only the title is supplied; the two counters the caller passes in are left untouched.
  OptString getPostsTitleAndPostsReplyInfo(uint64_t*, uint64_t*) override { return "茶馆"; }

 private:
  static std::shared_ptr<BBSPost> post(const std::string& name, const std::string& text) {
    auto post = BBSPost::create();
    post->rpUserName = name;
    post->mContentString = "<p>" + text + "</p>";
    return post;
  }
  int page_ = 1;
  int replies_ = 0;
};

// The overrides replace the parser and the two ad switches. The flags are read at each call, so a
// test can flip them while the reader is open.
class AdsReader : public ThreadViewController {
 public:
  // Must match the name registered in SetUp, or the reader would not get the parser double.
  std::string parserClass() override { return "AdsPageParser"; }
  bool enableWebAd() override { return webAds; }
  bool shuldShowAd() override { return banner; }
  bool webAds = true;
  bool banner = true;
};

GDTNativeAdDataPtr gdtAd(const std::string& title, const std::string& desc,
                         std::optional<std::string> img) {
  Dictionary properties;
  properties.set("title", title);
  properties.set("desc", desc);
  // Without an image the key is left out altogether, which differs from an empty address.
  if (img) properties.set("img", *img);
  return std::make_shared<GDTNativeAdData>(properties);
}

class ThreadViewControllerAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClassRegistry::shared().registerClass("AdsPageParser", "BBSContentParser", [] {
      return ObjectPtr(std::make_shared<AdsPageParser>());
    });
    // The factory looks at centreThere each time it is called, so a test can take the centre away
    // midway. While present, it is the same object each time, which lets a test inspect what the
    // reader asked of it.
    ClassRegistry::shared().registerClass(
        "AdCenter", "", [this] { return centreThere ? ObjectPtr(center) : ObjectPtr(); });
    serve(1, 3);
    serve(2, 3);
  }
  // The fixture's references go first, then the loop runs for half a second while the context, its
  // clock and its transport still exist, so work left pending by the closing reader can finish.
  void TearDown() override {
    navigation.reset();
    window.reset();
    reader.reset();
    settle(0.5);
  }

  // A test may serve a page again before opening it, as the one with 20 replies does, and relies
  // on the later answer being used.
  void serve(int page, int replies) {
    context->transport()->respond(
        "GET", adsPageURL(page),
        FakeResponse::text(std::to_string(page) + "/" + std::to_string(replies)));
  }
  void settle(double seconds) { settleMainLoop(*context->clock(), seconds); }
  // The item is set before the push, because the page starts from it. The ASSERT inside leaves
  // only this helper, not the calling test, so a failed opening is reported and the test body
  // still goes on.
  void open() {
    reader->setMBBSItem(threadItem());
    pushInKeyWindow(reader, navigation, window);
    settle(1);
    ASSERT_EQ(reader->htmlType(), kThreadHtmlThread);
  }
  static BBSItemPtr threadItem() {
    auto item = BBSItem::create();
    item->urlString = kAdsThread;
    return item;
  }
  // Queries the web view's document as it stands at the moment of the call, so results from before
  // a script or page change must not be reused.
  std::vector<std::string> values(const std::string& xpath) {
    return reader->webView()->document()->valuesForXPath(xpath);
  }
  size_t count(const std::string& xpath) {
    return reader->webView()->document()->countForXPath(xpath);
  }

  // First among the members, so it outlives the reader and window; SetUp needs its transport to
  // serve the pages.
  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<AdCenterDouble> center = std::make_shared<AdCenterDouble>();
  bool centreThere = true;
  std::shared_ptr<AdsReader> reader = std::make_shared<AdsReader>();
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
};

TEST_F(ThreadViewControllerAdsTest, TheSecondNetworksAdFillsItsSlotEscapedAndStaysForLaterPages) {
  open();
  std::shared_ptr<GDTAdsDouble> gdt = center->gdt;
  // Opening the page asks the centre exactly once, for type 1.
  EXPECT_EQ(center->askedTypes, std::vector<int>{1});
  EXPECT_EQ(gdt->starts, 1);
  EXPECT_EQ(gdt->controller(), reader);
  // A count of zero would also hold if the slot itself were absent; the filled values checked
  // below prove that it exists.
  EXPECT_EQ(count("//div[@id='nativead_gdt']/*"), 0u) << "no ad before one is loaded";

  // Texts that would break the script literal or the markup arrive as plain text.
  gdt->ads = {
      gdtAd("<b>茶'馆</b>", "新\n品\u2028上市 & \\ 折", "http://img.example.com/a.png?x=1&y=\"2\""),
      gdtAd("第二条", "", std::nullopt)};
  // No settling follows, so the slot must be filled by the time the announcement returns.
  gdt->announce();
  const std::string slot = "//div[@id='nativead_gdt']/a[@class='adc'][@href='http://clickads_gdt']";
  EXPECT_EQ(values(slot + "//div[@class='nadt']"), std::vector<std::string>{"<b>茶'馆</b>"});
  // The title's tags must survive as visible characters and must not become an element.
  EXPECT_EQ(count(slot + "//b"), 0u);
  // The line break is dropped, turning the two halves into one word, whereas U+2028 has to come
  // through unchanged.
  EXPECT_EQ(values(slot + "//div[@class='nads']"),
            std::vector<std::string>{"新品\u2028上市 & \\ 折"});
  EXPECT_EQ(values(slot + "//img/@src"),
            std::vector<std::string>{"http://img.example.com/a.png?x=1&y=\"2\""});
  EXPECT_EQ(values(slot + "//div[@class='ads_gdt']"), std::vector<std::string>{"推广"});
  EXPECT_EQ(gdt->attachedView(gdt->ads[0]), reader->webView());

  // The next page keeps the block; a later appearance asks for no second object.
  reader->nextPage(nullptr);
  settle(1);
  // Makes sure the reader has moved on, so that the next check does not simply read the first
  // page's block again.
  ASSERT_EQ(reader->loadingPage(), 2);
  EXPECT_EQ(values(slot + "//div[@class='nadt']"), std::vector<std::string>{"<b>茶'馆</b>"});
  // Appearing again repeats the step that asks for an ad object; the unchanged counts show that
  // the one already held is reused.
  reader->viewDidAppear(false);
  EXPECT_EQ(center->askedTypes, std::vector<int>{1});
  EXPECT_EQ(gdt->starts, 1);

  // A tap on the block is a click on the ad shown.
  reader->clickGDTWebNativeAd();
  // Guards the index below as well as the number of clicks.
  ASSERT_EQ(gdt->clicked.size(), 1u);
  EXPECT_EQ(gdt->clicked[0], gdt->ads[0]);
}

TEST_F(ThreadViewControllerAdsTest, AnnouncementsThatAreNotThePagesOwnAdsChangeNothing) {
  open();
  std::shared_ptr<GDTAdsDouble> own = center->gdt;
  // The ads are in place before any announcement, so an empty slot in the cases below can only
  // mean that the announcement was ignored.
  own->ads = {gdtAd("自家", "", std::nullopt)};
  // Given an ad of its own, so a reader that failed to compare the sending object would have
  // something to show.
  auto stranger = std::make_shared<GDTAdsDouble>();
  stranger->ads = {gdtAd("别家", "", std::nullopt)};

  struct Case {
    const char* what;
    std::function<void()> post;
  } cases[] = {
      {"a list's ads (type 0)", [&] { own->announce(Value(0)); }},
      {"a type that is a text", [&] { own->announce(Value("1")); }},
      {"no user info",
       [&] {
         NotificationCenter::defaultCenter().post(kAdGetNativeAdsLoadFinishedNotification, own);
       }},
      {"the ad centre's own (no object)",
       [&] { NotificationCenter::defaultCenter().post(kAdGetNativeAdsLoadFinishedNotification); }},
      {"another page's object", [&] { stranger->announce(); }},
      {"web ads switched off",
       [&] {
         reader->webAds = false;
         own->announce();
         reader->webAds = true;
       }},
  };
  // Checks the kept markup as well as the page: a block stored by mistake would otherwise stay
  // unnoticed until a later page was rendered.
  for (const Case& c : cases) {
    c.post();
    EXPECT_EQ(count("//div[@id='nativead_gdt']/*"), 0u) << c.what;
    EXPECT_TRUE(reader->nativeAdsHtmlGdt().empty()) << c.what;
  }
  // The same object with the same ad now fills the slot, which shows that the cases above failed
  // on their announcements and not on the ad.
  own->announce();
  EXPECT_EQ(values("//div[@id='nativead_gdt']//div[@class='nadt']"),
            std::vector<std::string>{"自家"});

  // Nothing is clicked without an ad.
  own->ads.clear();
  // The block was shown earlier, but with the object's list emptied there is no ad to pass on, and
  // the click must end quietly.
  reader->clickGDTWebNativeAd();
  EXPECT_TRUE(own->clicked.empty());
}

TEST_F(ThreadViewControllerAdsTest, WithoutWebAdsOrACentreThePageAsksForNoAdObject) {
  // Switched off before opening, since that is when the ad object is asked for.
  reader->webAds = false;
  open();
  EXPECT_TRUE(center->askedTypes.empty());
  EXPECT_FALSE(reader->nativeGDTAds());
  // Neither network has an object here, so both click handlers must cope with null.
  reader->clickGDTWebNativeAd();
  reader->clickWebNativeAd();

  centreThere = false;
  // Web ads are on again, so the missing centre is now the only reason that no object arrives.
  reader->webAds = true;
  reader->viewDidAppear(false);
  EXPECT_FALSE(reader->nativeGDTAds());
  // Hiding the bars also involves the banner, which comes from the centre; the bars must hide
  // without one.
  reader->hideNav();
  EXPECT_FALSE(reader->showToolbar());
}

TEST_F(ThreadViewControllerAdsTest, TheFirstNetworksBlockWaitsForTheNextRenderingThenFollowsItsAd) {
  serve(1, 20);  // page 1 with 20 replies has the "nativead" slot after the last reply
  auto im = std::make_shared<IMAdsDouble>();
  im->setDelegate(im);
  // Handed to the reader directly before it opens, and not obtained through the centre double.
  reader->setNativeAds(im);
  open();
  ASSERT_EQ(count("//div[@id='nativead']"), 1u);
  auto announce = [&] {
    Dictionary info;
    info.set("type", 1);
    NotificationCenter::defaultCenter().post(kAdGetNativeAdsLoadFinishedNotification, im, info);
  };

  // Content without fields makes no block.
  announce();
  // An announcement without fields still attaches the web view to the ad object, though it leaves
  // no markup.
  EXPECT_TRUE(reader->nativeAdsHtml().empty());
  EXPECT_EQ(im->attachedView(), reader->webView());

  im->fields = std::make_shared<NativeAdMetadata>();
  im->fields->title = "茶'馆";
  im->fields->desc = "<i>新品</i>";
  announce();
  EXPECT_EQ(count("//div[@id='nativead']/*"), 0u) << "the first block is only kept";
  EXPECT_FALSE(reader->nativeAdsHtml().empty());

  // Rendering the page again is what brings the kept block into its slot.
  reader->refreshCurrentPage();
  settle(1);
  const std::string slot = "//div[@id='nativead']/a[@class='adc'][@href='http://clickads']";
  EXPECT_EQ(values(slot + "//div[@class='nadt']"), std::vector<std::string>{"茶'馆"});
  EXPECT_EQ(values(slot + "//div[@class='nads']"), std::vector<std::string>{"<i>新品</i>"});

  // Puts a changed copy in place of the old object, so anything still holding the earlier fields
  // keeps the earlier title.
  im->fields = std::make_shared<NativeAdMetadata>(*im->fields);
  im->fields->title = "新茶";
  // With a block already in the page, the new one replaces it at once, without another refresh.
  announce();
  EXPECT_EQ(values(slot + "//div[@class='nadt']"), std::vector<std::string>{"新茶"});

  reader->clickWebNativeAd();
  EXPECT_EQ(im->clicks, 1);
}

TEST_F(ThreadViewControllerAdsTest, ALoadedBannerTakesTheBottomBarsPlaceWhileTheBarsAreHidden) {
  open();
  const UIViewPtr& root = reader->view();
  // Taken once as the reference for all positions below, which assumes that the view keeps its
  // size throughout the test.
  const CGSize size = root->bounds().size;
  const UIViewPtr& bar = reader->whiteToolbar();
  const std::shared_ptr<UIView>& banner = center->container;

  // No banner loaded: the bar slides away and nothing takes its place.
  reader->hideNav();
  settle(0.5);
  EXPECT_EQ(banner->superview(), nullptr);
  // The bar's centre lies half its height below the view, so its top edge just touches the bottom:
  // a 44-point bar in a 480-point view would be centred at 502.
  EXPECT_DOUBLE_EQ(bar->center().y, size.height + bar->bounds().size.height / 2);

  // A banner placed now, with the bars hidden, shows at once at the bottom.
  center->bannerLoaded = true;
  NotificationCenter::defaultCenter().post(kAdGetFinishNotification, Value(1));
  EXPECT_EQ(banner->superview(), root.get());
  EXPECT_DOUBLE_EQ(banner->center().x, size.width / 2);
  // A centre 25 points above the bottom puts a banner 50 points high flush with the edge.
  EXPECT_DOUBLE_EQ(banner->center().y, size.height - 25);

  // Showing the bars takes it away; a banner placed meanwhile waits.
  reader->showNav();
  settle(0.5);
  EXPECT_EQ(banner->superview(), nullptr);
  EXPECT_DOUBLE_EQ(bar->center().y, size.height - bar->bounds().size.height / 2);
  // The banner is loaded, but visible bars keep it out; the next hideNav picks it up without a
  // further announcement.
  NotificationCenter::defaultCenter().post(kAdGetFinishNotification, Value(1));
  EXPECT_EQ(banner->superview(), nullptr);

  // Hiding the bars lifts it from below the edge, with flexible side and top margins.
  reader->hideNav();
  // Checked before settling: the banner joins the view as the movement starts, and only its final
  // place needs the wait below.
  EXPECT_EQ(banner->superview(), root.get());
  EXPECT_EQ(banner->autoresizingMask(), UIViewAutoresizingFlexibleLeftMargin |
                                            UIViewAutoresizingFlexibleRightMargin |
                                            UIViewAutoresizingFlexibleTopMargin);
  settle(0.5);
  EXPECT_DOUBLE_EQ(banner->center().y, size.height - 25);
  EXPECT_DOUBLE_EQ(bar->center().y, size.height + bar->bounds().size.height / 2);

  // A reader that shows no banner leaves it out.
  reader->showNav();
  reader->banner = false;
  // The switch must hold on both routes, when the bars hide and when a banner is announced
  // afterwards.
  reader->hideNav();
  EXPECT_EQ(banner->superview(), nullptr);
  NotificationCenter::defaultCenter().post(kAdGetFinishNotification, Value(1));
  EXPECT_EQ(banner->superview(), nullptr);

  // Leaving the reader takes a shown banner with it.
  reader->banner = true;
  // The bars are already hidden here, so this shows that a repeated hideNav still puts the banner
  // in place.
  reader->hideNav();
  ASSERT_EQ(banner->superview(), root.get());
  navigation->popViewControllerAnimated(false);
  settle(0.5);
  EXPECT_EQ(banner->superview(), nullptr);
}

TEST_F(ThreadViewControllerAdsTest, ATabletsBannerKeepsToTheBottomAsTheViewResizes) {
  // Created before the page opens, so the reader is built under the tablet profile; it ends with
  // the test's scope.
  ScopedDeviceProfile tablet(DeviceProfile{.idiom = UserInterfaceIdiom::Pad, .model = "iPad"});
  open();
  reader->hideNav();
  const std::shared_ptr<UIView>& banner = center->container;
  // Cleared on purpose, so the mask found later must have been set when the reader placed the
  // banner.
  banner->setAutoresizingMask(UIViewAutoresizingNone);

  center->bannerLoaded = true;
  // The bars were hidden before the banner loaded, so placement here comes from the announcement
  // alone.
  NotificationCenter::defaultCenter().post(kAdGetFinishNotification, Value(1));
  const CGSize size = reader->view()->bounds().size;
  EXPECT_EQ(banner->superview(), reader->view().get());
  EXPECT_DOUBLE_EQ(banner->center().y, size.height - 25);
  EXPECT_EQ(banner->autoresizingMask(), UIViewAutoresizingFlexibleLeftMargin |
                                            UIViewAutoresizingFlexibleRightMargin |
                                            UIViewAutoresizingFlexibleTopMargin);
}

TEST_F(ThreadViewControllerAdsTest, AClosedReaderLetsItsAdObjectsGo) {
  auto im = std::make_shared<IMAdsDouble>();
  im->setDelegate(im);
  reader->setNativeAds(im);
  open();
  std::shared_ptr<GDTAdsDouble> gdt = center->gdt;
  gdt->ads = {gdtAd("茶馆", "", std::nullopt)};
  gdt->announce();
  ASSERT_EQ(gdt->controller(), reader);
  // No announcement is made for this object, so it is attached by hand; otherwise the later check
  // for a null view would prove nothing.
  im->attachToView(reader->webView());

  navigation->popViewControllerAnimated(false);
  settle(0.5);
  // The fixture holds a reference too; without dropping it the reader would outlive the pop and
  // keep its ad objects.
  reader.reset();
  settle(0.5);
  EXPECT_EQ(gdt->controller(), nullptr);
  EXPECT_EQ(gdt->stops, 1);
  EXPECT_EQ(im->stops, 1);
  EXPECT_EQ(im->attachedView(), nullptr);
  EXPECT_EQ(im->delegate(), nullptr);
  // The two are the local copy and the centre's member, so a third would mean that the closed
  // reader or a pending block still keeps the object alive.
  EXPECT_EQ(gdt.use_count(), 2) << "held by the test and the centre only";
}

}  // namespace
}  // namespace qimu
