// The platform's own buttons read in the application's language, its bundle's development
// region: Chinese for qimu (no Info.plist names another), English for a bundle that says "en".
#include "platform/ui/platform_texts.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/app_home.h"
#include "platform/foundation/property_list.h"
#include "platform/ui/system_keyboard_view.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_menu_controller.h"
#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_search_bar.h"
#include "platform/ui/ui_tab_bar_item.h"
#include "platform/ui/ui_table_view.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

// Points the main bundle at a folder made for the test, so that the language can be switched
// between passes without touching the application's own resources.
class PlatformTextsTest : public ::testing::Test {
 protected:
  // The bundle's Info.plist names `region`; none at all for an empty one.
  void useRegion(const std::string& region) {
    // Each region gets a folder of its own, so a plist written for one is not picked up when
    // another is in use.
    const std::string resources = home.path() + "/Resources-" + region;
    std::filesystem::create_directories(resources);
    if (!region.empty()) {
      ASSERT_TRUE(writePropertyListToFile(
          Value(Dictionary{{"CFBundleDevelopmentRegion", Value(region)}}),
          resources + "/Info.plist"));
    }
    // Set last, when the folder and its plist are in place. The main bundle is shared, so each
    // call replaces the region chosen by the one before.
    Bundle::main().setResourcePath(resources);
  }

  ScopedTestHome home;
};

// Only the part before "_" or "-" decides, and its case does not matter: "ZH_tw" gives "zh" and so
// Chinese. That part must match as a whole, which is why "zhx" is English although it begins with
// the same letters.
TEST(PlatformTextsLanguageTest, RegionsOfTheChineseLanguageAreChinese) {
  struct Case {
    const char* region;
    PlatformLanguage language;
  } cases[] = {
      {"zh_CN", PlatformLanguage::Chinese},   {"zh", PlatformLanguage::Chinese},
      {"zh-Hans", PlatformLanguage::Chinese}, {"ZH_tw", PlatformLanguage::Chinese},
      {"en", PlatformLanguage::English},      {"English", PlatformLanguage::English},
      {"zhx", PlatformLanguage::English},     {"", PlatformLanguage::English},
  };
  for (const auto& c : cases) EXPECT_EQ(platformLanguageOfRegion(c.region), c.language) << c.region;
}

// Runs the same checks once per region. The views are built anew after useRegion() in each pass,
// so no title made under the earlier language is looked at. The first two rows expect the same
// words, since the built-in region is Chinese too.
TEST_F(PlatformTextsTest, ThePlatformsButtonsFollowTheApplicationsLanguage) {
  struct Case {
    std::string region;  // "": the built-in one
    std::string deleteTitle, cancel, done, back, copy, space, returnKey, search;
  } cases[] = {
      {"", "删除", "取消", "完成", "返回", "拷贝", "空格", "换行", "搜索"},
      {"zh_CN", "删除", "取消", "完成", "返回", "拷贝", "空格", "换行", "搜索"},
      {"en", "Delete", "Cancel", "Done", "Back", "Copy", "space", "return", "Search"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.region.empty() ? "built-in" : c.region);
    useRegion(c.region);

    // A table row's delete button, with no title of the delegate's own.
    UITableViewDelegate plain;
    // The delegate overrides nothing, so the title comes from the default method of
    // UITableViewDelegate.
    auto table = std::make_shared<UITableView>();
    EXPECT_EQ(plain.tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
                  *table, NSIndexPath::indexPathForRow(0, 0)),
              c.deleteTitle);

    auto searchBar = std::make_shared<UISearchBar>();
    EXPECT_EQ(searchBar->cancelButton()->currentTitle(), c.cancel);

    EXPECT_EQ(UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Done, {})->title(),
              c.done);
    EXPECT_EQ(UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Cancel, {})->title(),
              c.cancel);
    EXPECT_EQ(UITabBarItem::initWithTabBarSystemItem(UITabBarSystemItem::Search, 0)->title(), c.search);

    // The back button over an item without a title.
    auto navigationBar = std::make_shared<UINavigationBar>();
    // The second item is on top, and the back button belongs to the untitled one beneath it. With
    // no title to borrow, the button has to use the platform's own word.
    navigationBar->setItems({std::make_shared<UINavigationItem>(),
                             std::make_shared<UINavigationItem>(std::string("详情"))});
    // The layout pass comes first, so that the bar has its back button in place when it is asked
    // for.
    navigationBar->layoutIfNeeded();
    ASSERT_TRUE(navigationBar->backButton());
    EXPECT_EQ(navigationBar->backButton()->currentTitle(), c.back);

    // Commands are checked by position, so a new or moved standard command means changing the size
    // and these indexes. Just the titles follow the language; the action names stay the same.
    const auto commands = UIMenuController::standardCommands();
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[1], (MenuCommand{c.copy, "copy:"}));
    EXPECT_EQ(commands[5], (MenuCommand{c.deleteTitle, "delete:"}));

    auto keyboard = std::make_shared<SystemKeyboardView>(CGRectMake(0, 0, 320, 216));
    std::vector<std::string> spaceAndReturn;
    for (const auto& key : keyboard->keys()) {
      // Keys are picked by role because their titles are what is being tested. The comparison also
      // fixes the order and number: one space key, then one return key, so English gives "space",
      // "return".
      if (key.role == SystemKeyboardView::KeyRole::Space ||
          key.role == SystemKeyboardView::KeyRole::Return) {
        spaceAndReturn.push_back(key.button->currentTitle().value_or(""));
      }
    }
    EXPECT_EQ(spaceAndReturn, (std::vector<std::string>{c.space, c.returnKey}));
  }
}

}  // namespace
}  // namespace qimu
