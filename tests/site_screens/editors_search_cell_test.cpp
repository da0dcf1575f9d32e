// The in-site search's result row: made by name from its interface file, it shows a result's
// title as found, its abstract and its date, clears what a reused row showed before, and
// keeps the abstract grey through a change of theme.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "engine/model/bbs_item.h"
#include "platform/foundation/class_registry.h"
#include "support/test_context.h"
#include "site_screens/editors/kiv_search_cell.h"

namespace qimu {
namespace {

class SearchCellTest : public ::testing::Test {
 protected:
  void SetUp() override { context = std::make_unique<TestContext>(); }
  void TearDown() override {
    Settings::defaultSetting()->setNight(false);
    context.reset();
  }

  // A result as the site's search parser makes it: no reply count (0), no author.
  static BBSItemPtr result(OptString title, OptString abstract, OptString date) {
    auto item = BBSItem::create();
    item->title = std::move(title);
    item->urlString = "http://bbs.example.com/10110001.html";
    item->otherDes = std::move(abstract);
    item->updateDateString = std::move(date);
    item->author = std::string();
    item->setMReplyNumber(0);
    return item;
  }

  std::unique_ptr<TestContext> context;
};

TEST_F(SearchCellTest, IsMadeByNameFromItsInterfaceFile) {
  auto cell = Utility::loadNib<kivSearchCell>("kivSearchCell");
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->isKindOfClass("ItemCell"));
  EXPECT_EQ(cell->reuseIdentifier(), "kivSearchCell");
  ASSERT_TRUE(cell->mDesinfo());
  ASSERT_TRUE(cell->titleLabel());
  ASSERT_TRUE(cell->replyLabel());
  EXPECT_TRUE(cell->mDesinfo()->isDescendantOfView(cell->contentView().get()));
  ObjectPtr byName = ClassRegistry::shared().create("kivSearchCell");
  EXPECT_TRUE(std::dynamic_pointer_cast<kivSearchCell>(byName));
}

TEST_F(SearchCellTest, ShowsTheResultsTitleAbstractAndDateAndClearsThemOnReuse) {
  auto cell = Utility::loadNib<kivSearchCell>("kivSearchCell");
  ASSERT_TRUE(cell);
  cell->setItem(result("秋天的<b>山</b>路", "山路两旁的枫叶红了", "2026-11-30 08:15"));
  EXPECT_EQ(cell->titleLabel()->text(), "秋天的<b>山</b>路");
  EXPECT_EQ(cell->mDesinfo()->text(), "山路两旁的枫叶红了");
  // The date, not the result's reply count of 0.
  EXPECT_EQ(cell->replyLabel()->text(), "2026-11-30 08:15");

  // A reused row shows nothing of the result before.
  cell->setItem(result("没有摘要", std::nullopt, std::nullopt));
  EXPECT_EQ(cell->titleLabel()->text(), "没有摘要");
  EXPECT_EQ(cell->mDesinfo()->text(), std::nullopt);
  EXPECT_EQ(cell->replyLabel()->text(), std::nullopt);
  cell->setItem(nullptr);
  EXPECT_EQ(cell->titleLabel()->text(), std::nullopt);
  EXPECT_EQ(cell->mDesinfo()->text(), std::nullopt);

  cell->setRevert(true);
  EXPECT_TRUE(cell->revert());
}

TEST_F(SearchCellTest, TheAbstractIsGreyByDayAndAtNight) {
  auto cell = Utility::loadNib<kivSearchCell>("kivSearchCell");
  ASSERT_TRUE(cell);
  cell->setItem(result("标题", "摘要", "2026-11-30"));
  const UIColor day = Settings::defaultSetting()->frontGrayColor();
  EXPECT_EQ(cell->mDesinfo()->textColor(), day);
  Settings::defaultSetting()->setNight(true);
  const UIColor night = Settings::defaultSetting()->frontGrayColor();
  ASSERT_NE(day, night);
  cell->updateBackground();
  EXPECT_EQ(cell->mDesinfo()->textColor(), night);
  EXPECT_EQ(cell->titleLabel()->textColor(), Settings::defaultSetting()->frontColor());
}

}  // namespace
}  // namespace qimu
