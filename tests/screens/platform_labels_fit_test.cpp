// Titles the person reported cut ("QQ…", "1…", "夜晚…", "Del…") are shown whole: each button, at
// the size and font its screen gives it, holds its title as the font's own glyphs take it (the
// width measured at ten times the size, scaled down, as the display's browser lays the text
// out at any zoom), and the platform's line breaking cuts nothing at the title's frame. The
// platform's own buttons read in the application's language.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/property_list.h"
#include "platform/graphics/text_layout.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/platform_texts.h"
#include "platform/ui/system_keyboard_view.h"
#include "platform/ui/text_measuring.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_search_bar.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_table_view_cell.h"
#include "reader/thread_tool_bar.h"
#include "screens/account/add_user_view_controller.h"
#include "support/test_context.h"

namespace qimu {
namespace {

class PlatformLabelsFitTest : public ::testing::Test {
 protected:
  void SetUp() override { installViewDrawing(); }

  // The button's title, laid out in its frame, is shown whole.
  static void expectTitleWhole(UIButton& button, const std::string& where) {
    SCOPED_TRACE(where);
    button.layoutIfNeeded();
    const UILabel& label = *button.titleLabel();
    ASSERT_TRUE(label.text());
    const std::string title = *label.text();
    const UIFont font = label.font();
    UIFont large = font;
    large.pointSize *= 10;
    const CGSize room = label.frame().size;
    EXPECT_GE(room.width + 0.1, measureText(title, large).width / 10)
        << "\"" << title << "\" at " << font.pointSize << " points has less room than its glyphs";
    const TextLines shown = layoutLines(title, font, room, label.lineBreakMode());
    EXPECT_FALSE(shown.truncated) << "\"" << title << "\" in " << room.width << " points";
    EXPECT_EQ(shown.lines, std::vector<std::string>{title});
  }

  TestContext context;
};

TEST_F(PlatformLabelsFitTest, ScreenButtonsHoldTheirTitles) {
  // The login screen's form, as its interface file builds it.
  const auto objects = AddUserViewController::interfaceFileObjects();
  auto form = std::dynamic_pointer_cast<UIView>(objects.at(0));
  ASSERT_TRUE(form);
  for (long tag : {AddUserViewController::kLoginButtonTag, AddUserViewController::kRegButtonTag,
                   AddUserViewController::kQQButtonTag, AddUserViewController::kQQWeiboButtonTag,
                   AddUserViewController::kSinaWeiboButtonTag}) {
    auto button = viewWithTag<UIButton>(*form, tag);
    ASSERT_TRUE(button) << tag;
    expectTitleWhole(*button, "login screen");
  }

  // The reader's tool panel by day and at night, with every title its state can show.
  for (bool night : {false, true}) {
    Settings::defaultSetting()->setNight(night);
    for (bool on : {false, true}) {
      auto panel = Utility::loadNib<ThreadToolBar>("ThreadToolBar");
      ASSERT_TRUE(panel);
      panel->updateStatus(on, on);
      for (const auto& button : {panel->btnReply(), panel->btnAuthor(), panel->btnFavor(),
                                 panel->btnWeb(), panel->btnMail(), panel->btnWeibo(),
                                 panel->btnModel()}) {
        expectTitleWhole(*button, night ? "tool panel at night" : "tool panel by day");
      }
    }
  }
}

TEST_F(PlatformLabelsFitTest, PlatformButtonsHoldTheirTitlesInEitherLanguage) {
  for (const char* region : {"zh_CN", "en"}) {
    const PlatformLanguage language = platformLanguageOfRegion(region);
    // A bundle whose Info.plist names the region.
    const std::string resources = context.homePath() + "/Resources";
    std::filesystem::create_directories(resources);
    ASSERT_TRUE(writePropertyListToFile(
        Value(Dictionary{{"CFBundleDevelopmentRegion", Value(region)}}), resources + "/Info.plist"));
    Bundle::main().setResourcePath(resources);
    ASSERT_EQ(platformLanguage(), language) << region;
    SCOPED_TRACE(region);

    // The keyboard's function keys, on the letters and on the digits.
    auto keyboard = std::make_shared<SystemKeyboardView>(CGRectMake(0, 0, 320, 216));
    for (UIKeyboardType type : {UIKeyboardType::Default, UIKeyboardType::NumbersAndPunctuation}) {
      keyboard->setKeyboardType(type);
      keyboard->layoutSubviews();
      for (const auto& key : keyboard->keys()) expectTitleWhole(*key.button, "keyboard");
    }

    // A table row's delete button, after a swipe.
    struct OneRow : UITableViewDataSource {
      long tableViewNumberOfRowsInSection(UITableView&, long) override { return 1; }
      UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
      }
      bool respondsToCommitEditingStyle() const override { return true; }
      void tableViewCommitEditingStyle(UITableView&, UITableViewCellEditingStyle,
                                       const NSIndexPath&) override {}
    };
    auto rows = std::make_shared<OneRow>();
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 200));
    table->setDataSource(rows);
    table->layoutIfNeeded();
    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(cell && cell->deleteConfirmationButton());
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->deleteConfirmationButton()->currentTitle(),
              platformText(PlatformText::Delete, language));
    expectTitleWhole(*cell->deleteConfirmationButton(), "delete button");

    // The search bar's cancel button.
    auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 0, 320, 44));
    bar->setShowsCancelButton(true);
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->cancelButton()->currentTitle(), platformText(PlatformText::Cancel, language));
    expectTitleWhole(*bar->cancelButton(), "search bar");
  }
}

}  // namespace
}  // namespace qimu
