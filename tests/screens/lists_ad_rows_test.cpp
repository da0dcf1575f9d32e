// Native-ad rows in a topic list: where the placeholders go (one first, then one every
// spacing - 1 threads), the rows they make, their height and taps, the picture row before them,
// and nothing at all without an ad ready.
#include <gtest/gtest.h>

#include "engine/app/ad_center_services.h"
#include "engine/app/native_ad_row_services.h"
#include "lists_test_support.h"
#include "screens/lists/item_cell.h"
#include "screens/lists/pic_item_cell.h"

namespace qimu::lists_test {
namespace {

// The ad centre made by name: an ad is ready when the test says so; it counts the loads.
class ListAdCenterDouble : public Object, public AdCenterServices {
 public:
  std::string className() const override { return "AdCenter"; }
  void setMGLicense(const std::optional<std::string>&) override {}
  void setCellAdsID(const std::optional<std::string>&) override {}
  void setWebAdsID(const std::optional<std::string>&) override {}
  void setGdtAppId(const std::optional<std::string>&) override {}
  void setGdtCellAdsId(const std::optional<std::string>&) override {}
  void setGdtWebAdsId(const std::optional<std::string>&) override {}
  void setAppRootViewController(const std::shared_ptr<UIViewController>&) override {}
  void setRootViewController(const std::shared_ptr<UIViewController>&) override {}
  void initMoGoNativeAds() override {}
  void load() override {}
  void startAdRequest() override {}
  void releaseCenter() override {}
  std::shared_ptr<UIView> getContainerView() override { return nullptr; }
  bool isLoadAd() override { return false; }
  std::shared_ptr<GDTNativeAdExtendedServices> getGDTNativeAdsForType(int) override { return nullptr; }
  bool isLoadNativeAds() override { return true; }
  // The count is the one trace that a list asked for ads, since nothing is fetched here.
  void loadNativeAds() override { ++loads; }
  bool nativeAdReady() override { return ready; }
  // There is never an ad object behind a row: rows are made with a null item, so a test can tell
  // them apart by index alone.
  MGNativeAdItemPtr getNativeAdForIndex(long) override { return nullptr; }

  // Read through nativeAdReady(); a test that wants no ads has to clear it before the screen is
  // shown.
  bool ready = true;
  int loads = 0;
};

// The ad row made by name: it keeps the ad number it was made for.
class AdRowDouble : public UITableViewCell, public NativeAdRowServices {
 public:
  AdRowDouble() : UITableViewCell(UITableViewCellStyle::Default, kClassName) {}
  std::string className() const override { return kClassName; }
  // Stands in for building the ad's views: it takes the frame and keeps the index, and ignores the
  // item, which is null with the ad centre above.
  void initLoadNativeView(const CGRect& frame, const MGNativeAdItemPtr&, long index) override {
    setFrame(frame);
    adIndex = index;
  }
  void setDataInfo(const MGNativeAdItemPtr&) override {}
  MGNativeAdItemPtr dataInfo() const override { return nullptr; }
  void willShow() override { ++shows; }
  bool isReady() const override { return true; }
  // Starts at -1 so that a row whose initLoadNativeView was never called cannot pass for ad 0.
  long adIndex = -1;
  int shows = 0;
};

class ListAdRowsTest : public ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    // The factory hands out the fixture's own centre instead of a new one, so a test can change
    // ready and read loads on the very object the list uses. The captured shared_ptr keeps it
    // alive for as long as it stays registered.
    ClassRegistry::shared().registerClass("AdCenter", "", [center = center] { return ObjectPtr(center); });
    ClassRegistry::shared().registerClass<AdRowDouble>(NativeAdRowServices::kClassName, "UITableViewCell");
  }
  static std::vector<std::string> rows(int count) {
    std::vector<std::string> titles;
    for (int i = 0; i < count; ++i) titles.push_back("帖" + std::to_string(i));
    return titles;
  }
  // The indexes count elements of the data source, not table rows; with a picture row on top the
  // table row is one higher.
  static std::vector<long> placeholderRows(TopicViewController& screen) {
    std::vector<long> at;
    const auto& shown = screen.itemsNativeDataSource();
    for (size_t i = 0; i < shown.size(); ++i) {
      if (std::dynamic_pointer_cast<AdNull>(shown[i])) at.push_back(static_cast<long>(i));
    }
    return at;
  }
  std::shared_ptr<ListAdCenterDouble> center = std::make_shared<ListAdCenterDouble>();
};

// The rows are checked twice on one screen, first with 40 threads and then after a reload with 10,
// so the second half also shows that old placeholders do not survive a reload.
TEST_F(ListAdRowsTest, FortyThreadsGetAdRowsAtZeroFifteenAndThirtyAndTenThreadsOneAtZero) {
  script(1, ScriptedListPage(rows(40)));
  auto screen = std::make_shared<ScriptedList>();
  show(screen);
  EXPECT_GT(center->loads, 0);
  // A screen 400 points high: 5.7 rows, at most 6 cells in view, so the spacing is the least.
  screen->view()->setFrame(CGRectMake(0, 0, 320, 400));
  // The frame has to be set before reloadData, because the spacing depends on how many rows fit
  // into the height.
  table(*screen).setFrame(CGRectMake(0, 0, 320, 400));
  table(*screen).reloadData();
  table(*screen).layoutIfNeeded();
  ASSERT_EQ(screen->adCellSetoff(), 15);
  // With spacing 15, a placeholder is followed by 14 threads: 0, then threads 0 to 13 in 1 to 14,
  // 15, then threads 14 to 27 in 16 to 29, 30, and the last 12 threads in 31 to 42. That makes 40
  // + 3 = 43 elements.
  EXPECT_EQ(placeholderRows(*screen), (std::vector<long>{0, 15, 30}));
  EXPECT_EQ(screen->itemsNativeDataSource().size(), 43u);

  // Scripting page 1 again replaces its body, and startLoading fetches it anew. Ten threads end
  // before index 15, so one placeholder remains and the size is 10 + 1 = 11.
  script(1, ScriptedListPage(rows(10)));
  screen->startLoading();
  settle();
  EXPECT_EQ(placeholderRows(*screen), (std::vector<long>{0}));
  EXPECT_EQ(screen->itemsNativeDataSource().size(), 11u);

  auto row = std::dynamic_pointer_cast<AdRowDouble>(cellAt(*screen, 0));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->adIndex, 0);
  // At least one, since laying the table out again may announce the same row more than once.
  EXPECT_GE(row->shows, 1);
  EXPECT_EQ(table(*screen).rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height,
            NativeAdRowServices::CellHeight());
  // The ad row takes its own taps: nothing opens.
  tapRow(*screen, 0);
  EXPECT_EQ(navigation->topViewController(), screen);
  // The placeholder at 0 pushes the threads down by one, so thread 0 is in row 1.
  auto first = std::dynamic_pointer_cast<ItemCell>(cellAt(*screen, 1));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->titleLabel()->text(), "帖0");
}

TEST_F(ListAdRowsTest, WithThePictureRowRowRShowsElementRMinusOne) {
  ScriptedListPage page(rows(10));
  page.pictures = {"图一", "图二"};
  script(1, page);
  auto screen = std::make_shared<ScriptedList>();
  show(screen);
  UITableView& list = table(*screen);
  // One picture row, 11 elements (10 threads and one placeholder) and the load-more row, which the
  // default next link of the page brings.
  ASSERT_EQ(list.numberOfRowsInSection(0), 1 + 11 + 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<PicItemCell>(cellAt(*screen, 0)));
  EXPECT_EQ(list.rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height, 180);
  EXPECT_TRUE(std::dynamic_pointer_cast<AdRowDouble>(cellAt(*screen, 1)));
  EXPECT_EQ(list.rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).size.height,
            NativeAdRowServices::CellHeight());
  // Row 3 less the picture row is element 2; element 0 is the placeholder, so this is thread 1.
  auto third = std::dynamic_pointer_cast<ItemCell>(cellAt(*screen, 3));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->titleLabel()->text(), "帖1");
  // The tap has to use the same shift as the drawing, or the reader would open a neighbour of the
  // thread shown.
  tapRow(*screen, 3);
  auto reader = std::dynamic_pointer_cast<ThreadViewController>(navigation->topViewController());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->mBBSItem()->urlString, threadURL("帖1"));
}

TEST_F(ListAdRowsTest, WithoutAnAdReadyTheListHasNoAdRows) {
  // Set before show(), as the first load already decides about the placeholders.
  center->ready = false;
  script(1, ScriptedListPage(rows(40)));
  auto screen = std::make_shared<ScriptedList>();
  show(screen);
  EXPECT_TRUE(placeholderRows(*screen).empty());
  EXPECT_EQ(screen->itemsNativeDataSource().size(), 40u);
}

}  // namespace
}  // namespace qimu::lists_test
