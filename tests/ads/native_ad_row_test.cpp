// The native-ad row the topic lists show: made by name, filled from the ad centre's items, laid
// out by the picture rule, tinted by the ad's source, and tapped through to the ad's link.
#include "ads/ad_center.h"
#include "ads/kw_ad_nc_base_cell.h"
#include "ads_test_support.h"
#include "common/drawing/uicolor_ex.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu::ads_test {
namespace {

class NativeAdRowTest : public AdsTest {
 protected:
  // Makes the row through the same service the lists use, then casts it to the concrete cell. The
  // cast gives null for a row of another class, which is why willShow is guarded and callers may
  // receive null. A null `item` is allowed.
  std::shared_ptr<KWAdNCBaseCell> row(const MGNativeAdItemPtr& item, double width = 320) {
    auto cell = std::dynamic_pointer_cast<KWAdNCBaseCell>(
        NativeAdRowServices::makeRow(CGRectMake(0, 0, width, 70), item, 0));
    EXPECT_TRUE(cell) << "the row is registered by its class name";
    if (cell) cell->willShow();
    return cell;
  }
  static MGNativeAdItemPtr item(Dictionary context) {
    return std::make_shared<MGNativeAdItem>(std::move(context));
  }
};

// A description hides the picture even when an image address is given; without one, either
// `imageUrl` or `iconUrl` brings it up. The picture moves the title from 8 to 56 and narrows it
// from 292 to 244, so its right edge stays at 300 in a row 320 wide.
TEST_F(NativeAdRowTest, APictureShowsOnlyForAnAdWithoutDescription) {
  struct Case {
    Dictionary context;
    bool picture;
    double titleX, titleWidth;
  };
  const Case cases[] = {
      {Dictionary{{"title", Value("t")}, {"desc", Value("d")}, {"imageUrl", Value("http://i.example.com/p.png")}},
       false, 8, 292},
      {Dictionary{{"title", Value("t")}, {"imageUrl", Value("http://i.example.com/p.png")}}, true, 56, 244},
      {Dictionary{{"title", Value("t")}, {"iconUrl", Value("http://i.example.com/c.png")}}, true, 56, 244},
      {Dictionary{{"title", Value("t")}}, false, 8, 292},
  };
  for (const Case& c : cases) {
    auto cell = row(item(c.context));
    ASSERT_TRUE(cell);
    EXPECT_EQ(!cell->iconImageView()->isHidden(), c.picture);
    EXPECT_EQ(cell->title()->frame().origin.x, c.titleX);
    EXPECT_EQ(cell->title()->frame().size.width, c.titleWidth);
    EXPECT_EQ(*cell->title()->text(), "t");
  }
  EXPECT_EQ(NativeAdRowServices::CellHeight(), 70);
}

// Just the one name has a tint of its own; another name and no name at all share the default. The
// label's text is 推广 and not the network's name.
TEST_F(NativeAdRowTest, TheSourceLabelIsTintedByTheNetworksName) {
  EXPECT_EQ(KWAdNCBaseCell::adSourceBackgroundColorFor("广点通"), kw_colorWithString("CACACAFF"));
  EXPECT_EQ(KWAdNCBaseCell::adSourceBackgroundColorFor("other"), kw_colorWithString("ABABABFF"));
  EXPECT_EQ(KWAdNCBaseCell::adSourceBackgroundColorFor(std::nullopt), kw_colorWithString("ABABABFF"));
  auto cell = row(item(Dictionary{{"pname", Value("广点通")}}));
  EXPECT_EQ(*cell->adsource()->text(), "推广");
  EXPECT_EQ(cell->adsource()->backgroundColor(), kw_colorWithString("CACACAFF"));
}

// The first tap goes through the button's control event, the later ones call the action directly.
TEST_F(NativeAdRowTest, ATapOpensTheLinkAndReportsTheClick) {
  auto ad = item(Dictionary{{"title", Value("t")}, {"linkUrl", Value("http://ads.example.com/land")}});
  auto cell = row(ad);
  cell->downloadBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(URLOpener::openedURLs(), std::vector<std::string>{"http://ads.example.com/land"});
  EXPECT_EQ(ad->clickCount(), 1);

  auto broken = item(Dictionary{{"linkUrl", Value("not a url")}});
  row(broken)->clickAction(nullptr);
  // The list still holds just the link opened above, so the broken address added nothing to it.
  EXPECT_EQ(URLOpener::openedURLs().size(), 1u);
  EXPECT_EQ(broken->clickCount(), 1) << "an address that opens nothing still counts";

  // No ads are loaded in this test, so the row has no item to fall back on: it is not ready and
  // keeps the default tint.
  auto empty = row(nullptr);
  empty->clickAction(nullptr);  // no item: nothing happens
  EXPECT_FALSE(empty->isReady());
  EXPECT_EQ(empty->adsource()->backgroundColor(), kw_colorWithString("ABABABFF"));
}

// The answer is scripted before the centre loads, so loadNativeAds finds both items.
TEST_F(NativeAdRowTest, ARowWithoutItemTakesOneFromTheCentreCountingOnlyNumberedRows) {
  Array items{Value(mediationItem("a")), Value(mediationItem("b"))};
  source->script(AdNetwork::MediationNative, itemsAnswer(items));
  auto center = AdCenter::defaultCenter();
  center->setMGLicense("d3b07384d113edec49eaa6238ad5ff00");
  center->setRootViewController(std::make_shared<UIViewController>());
  center->initMoGoNativeAds();
  center->loadNativeAds();
  settle(0.1);
  ASSERT_EQ(center->nativeInfoAds().size(), 2u);

  // Row -1 takes the first item, a, and moves it to the back, leaving [b, a]. The item is not
  // recorded as shown.
  auto rotated = std::dynamic_pointer_cast<KWAdNCBaseCell>(
      NativeAdRowServices::makeRow(CGRectMake(0, 0, 320, 70), nullptr, -1));
  EXPECT_EQ(rotated->dataInfo()->context().get("title").stringValue(), "a");
  EXPECT_TRUE(center->didShowNativeInfoAds().empty());

  // Row 3 picks by position: 3 modulo 2 is 1, the second of [b, a], which is a again. This time
  // the item is recorded as shown.
  auto numbered = std::dynamic_pointer_cast<KWAdNCBaseCell>(
      NativeAdRowServices::makeRow(CGRectMake(0, 0, 320, 70), nullptr, 3));
  EXPECT_EQ(numbered->dataInfo()->context().get("title").stringValue(), "a")
      << "3 modulo 2 of [b, a]";
  EXPECT_EQ(center->didShowNativeInfoAds().size(), 1u);
}

}  // namespace
}  // namespace qimu::ads_test
