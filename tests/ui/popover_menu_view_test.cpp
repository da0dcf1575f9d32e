/*
 * Checks a small menu of rows that drops from a rectangle, marks the row already chosen and
 * reports a tapped row's index through a callback. The fixture collects the reported indexes in
 * `picked`, so a test can tell a pick from a plain dismissal. Closing counts at once, while an
 * animated menu is given its fade time to leave the view.
 */
#include "platform/ui/popover_menu_view.h"

#include <string>
#include <vector>

#include "platform/ui/ui_button.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

class PopoverMenuViewTest : public testing::UITest {
 protected:
  std::shared_ptr<testing::RecordingController> root =
      std::make_shared<testing::RecordingController>("A",
                                                     std::make_shared<std::vector<std::string>>());
  std::shared_ptr<UIWindow> window = showWindow(root);
  std::vector<long> picked;
  // Row 1 starts out selected. The callback writes to `picked`, which is declared earlier and so
  // already exists.
  std::shared_ptr<PopoverMenuView> menu = std::make_shared<PopoverMenuView>(
      std::vector<std::string>{"全部", "精华", "图片"}, 1, [this](long i) { picked.push_back(i); });
};

TEST_F(PopoverMenuViewTest, HighlightsTheSelectedRowAndATapPicksAndCloses) {
  const double width = root->view()->bounds().size.width;
  menu->showFromRect(CGRectMake(width - 20, 0, 20, 44), root->view(), true);
  ASSERT_TRUE(menu->isShown());
  // The rectangle starts 20 from the right edge, so a menu 120 wide is moved left to end at that
  // edge: in a view 375 wide, x is 255. Three rows of 44 make the height of 132.
  EXPECT_EQ(menu->frame(), CGRectMake(width - 120, 44, 120, 132))
      << "kept inside the view, under the rectangle";
  std::vector<bool> selected;
  for (const auto& row : menu->rows()) selected.push_back(row->isSelected());
  EXPECT_EQ(selected, (std::vector<bool>{false, true, false}));

  testing::touchView(*menu->rows()[2], {{10, 10}});
  EXPECT_EQ(picked, (std::vector<long>{2}));
  EXPECT_FALSE(menu->isShown());
  clock.advance(PopoverMenuView::kFadeDuration);
  EXPECT_EQ(menu->superview(), nullptr);
  EXPECT_FALSE(menu->selectRow(0)) << "a closed menu picks nothing";
}

TEST_F(PopoverMenuViewTest, DismissingTellsNothing) {
  menu->showFromRect(CGRectMake(0, 0, 20, 20), root->view(), false);
  // The rows are 0 to 2, so 3 is one past the end and is refused without a callback.
  EXPECT_FALSE(menu->selectRow(3));
  menu->dismiss(false);
  EXPECT_EQ(menu->superview(), nullptr);
  EXPECT_TRUE(picked.empty());
}

}  // namespace
}  // namespace qimu
