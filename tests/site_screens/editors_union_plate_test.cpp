// The plate of a union post: the union row tapped in the composer's board selector opens the
// site's plate list, and the plate chosen there is the composer's, however late it was chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/app/utility.h"
#include "engine/model/bbs_area.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_window.h"
#include "site/model/kiv_union_bbs_topic.h"
#include "site_screens/editors/bbs_select_controller.h"
#include "site_screens/editors/post_new_thread_view_controller.h"
#include "support/test_context.h"
#include "support/wait_on_main_loop.h"

namespace qimu {
namespace {

class UnionPlateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = std::make_unique<TestContext>();
    composer = Utility::loadNib<PostNewThreadViewController>(PostNewThreadViewController::kInterfaceFile);
    ASSERT_TRUE(composer);
    navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(composer, false);
    ASSERT_TRUE(waitOnMainLoop([&] { return hasAppeared(composer); }));
  }
  void TearDown() override {
    window->setRootViewController(nullptr);
    EXPECT_TRUE(waitOnMainLoop(
        [&] { return composer->appearanceState() == UIViewController::AppearanceState::Disappeared; }));
    composer.reset();
    navigation.reset();
    window.reset();
    RunLoop::main().runPending();
    context.reset();
  }
  static bool hasAppeared(const UIViewControllerPtr& controller) {
    return controller && controller->appearanceState() == UIViewController::AppearanceState::Appeared;
  }
  // The selector pushed on top with its rows (its push slides in on the manual clock, which
  // stands still); null when none comes.
  std::shared_ptr<BBSSelectController> shownSelector(const UIViewController* besides = nullptr) {
    std::shared_ptr<BBSSelectController> selector;
    const bool pushed = waitOnMainLoop([&] {
      selector = std::dynamic_pointer_cast<BBSSelectController>(navigation->topViewController());
      return selector && selector.get() != besides && selector->tableView();
    });
    return pushed ? selector : nullptr;
  }
  // A finger on a row of the selector on top, once it is shown (one other than `besides`).
  std::shared_ptr<BBSSelectController> tapRowOfTopSelector(long row,
                                                           const UIViewController* besides = nullptr) {
    auto selector = shownSelector(besides);
    if (!selector || !selector->tableView()) return nullptr;
    selector->tableView()->selectRowByUser(NSIndexPath::indexPathForRow(row, 0));
    return selector;
  }
  // Back at the composer, shown again with what the selectors chose.
  void backToComposer() {
    navigation->popToViewController(composer.get(), false);
    ASSERT_TRUE(waitOnMainLoop([&] { return hasAppeared(composer); }));
  }

  std::unique_ptr<TestContext> context;
  std::shared_ptr<PostNewThreadViewController> composer;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
};

TEST_F(UnionPlateTest, ThePlateChosenAfterTheUnionRowIsTheOneTheComposerSends) {
  auto unions = BBSArea::initWithValue(std::string("联盟"), std::string("unionId"));
  auto union301 = BBSTopic::initWithValueIndex<kivUnionBBSTopic>("驴友联盟", "301");
  unions->list = std::vector<BBSTopicPtr>{union301};
  composer->setSelectArea(unions);
  composer->setSelectTopic(union301);

  composer->selectTopic(nullptr);
  auto unionList = tapRowOfTopSelector(0);
  ASSERT_TRUE(unionList);
  EXPECT_EQ(unionList->mNavTitle(), "选择联盟");
  EXPECT_EQ(composer->selectTopic(), union301);
  // The union row opened the plate list; its tenth row is "原创区", plate 148.
  auto plates = tapRowOfTopSelector(9, unionList.get());
  ASSERT_TRUE(plates);
  ASSERT_NE(plates, unionList);
  backToComposer();

  ASSERT_TRUE(composer->unionInfo());
  EXPECT_EQ(*composer->unionInfo(), (Dictionary{{"原创区", Value(std::string("148"))}}));

  // Another plate on a second visit replaces it.
  composer->selectTopic(nullptr);
  auto secondUnionList = tapRowOfTopSelector(0);
  ASSERT_TRUE(secondUnionList);
  ASSERT_TRUE(tapRowOfTopSelector(2, secondUnionList.get()));
  backToComposer();
  EXPECT_EQ(*composer->unionInfo(), (Dictionary{{"原创文学", Value(std::string("3"))}}));
}

}  // namespace
}  // namespace qimu
