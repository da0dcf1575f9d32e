/*
 * Checks that the shared menu offers just the commands the responder chain can perform, and that a
 * tap runs the command on the responder that handles it. A text view logs its own actions, its
 * container handles one more, and both write to one log that shows who acted and in what order.
 * The text becomes first responder before the menu is shown, which puts its handlers and its
 * container's within reach.
 */
#include "platform/ui/ui_menu_controller.h"

#include <string>
#include <vector>

#include "platform/ui/ui_view.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

// A selectable text: copies, refuses paste (read-only), and quotes only when something is
// selected.
class SelectableView : public UIView {
 public:
  // The log is kept by reference, so it must outlive the view.
  explicit SelectableView(std::vector<std::string>& log) : log_(log) {
    addActionHandler("copy:", [this](const ObjectPtr&) { log_.push_back("copied"); });
    addActionHandler("paste:", [this](const ObjectPtr&) { log_.push_back("pasted"); });
    addActionHandler("quote:", [this](const ObjectPtr&) { log_.push_back("quoted"); });
  }
  std::string className() const override { return "SelectableView"; }
  bool canBecomeFirstResponder() const override { return true; }
  // "paste:" is refused although a handler for it is registered, so a handler alone does not put a
  // command on offer. The selection is read at each call, and other actions get UIView's own
  // answer.
  bool canPerformAction(std::string_view action, const ObjectPtr& sender) const override {
    if (action == "paste:") return false;
    if (action == "quote:") return hasSelection;
    return UIView::canPerformAction(action, sender);
  }
  bool hasSelection = true;

 private:
  std::vector<std::string>& log_;
};

class MenuControllerTest : public testing::UITest {
 protected:
  std::shared_ptr<UIMenuController> menu = UIMenuController::sharedMenuController();
};

TEST_F(MenuControllerTest, ItShowsWhatTheResponderChainCanPerformAndTapsReachIt) {
  std::vector<std::string> log;
  auto root = std::make_shared<testing::RecordingController>(
      "A", std::make_shared<std::vector<std::string>>());
  auto window = showWindow(root);
  auto text = std::make_shared<SelectableView>(log);
  auto container = std::make_shared<UIView>(CGRectMake(0, 0, 320, 200));
  // Handled one level above the first responder, so this command works only if the search climbs
  // the chain. The sender is logged to show that the menu passes itself.
  container->addActionHandler("report:", [&log](const ObjectPtr& sender) {
    log.push_back(std::string("reported by ") + (sender ? sender->className() : "nobody"));
  });
  root->view()->addSubview(container);
  container->addSubview(text);
  ASSERT_TRUE(text->becomeFirstResponder());

  // Nothing here handles "favour:", so it must be missing from the list below, while the standard
  // copy command comes ahead of these items.
  menu->setMenuItems({UIMenuItem("引用", "quote:"), UIMenuItem("举报", "report:"),
                      UIMenuItem("收藏", "favour:")});
  menu->setTargetRect(CGRectMake(10, 10, 40, 20), text);
  menu->setMenuVisible(true, true);
  EXPECT_TRUE(menu->isMenuVisible());
  EXPECT_EQ(menu->visibleCommands(),
            (std::vector<MenuCommand>{{"拷贝", "copy:"}, {"引用", "quote:"}, {"举报", "report:"}}));

  text->hasSelection = false;
  // The flag changes without telling the menu; update() makes it ask the chain again.
  menu->update();
  EXPECT_EQ(menu->visibleCommands(),
            (std::vector<MenuCommand>{{"拷贝", "copy:"}, {"举报", "report:"}}));
  EXPECT_FALSE(menu->tapCommand("quote:")) << "a command not shown cannot be tapped";
  EXPECT_FALSE(menu->tapCommand("paste:"));

  EXPECT_TRUE(menu->tapCommand("report:"));
  EXPECT_FALSE(menu->isMenuVisible()) << "a tap hides the menu";
  EXPECT_FALSE(menu->tapCommand("copy:")) << "nothing to tap on a hidden menu";
  // The tap on "report:" hid the menu, so it has to be shown again before "copy:" can be tapped.
  menu->setMenuVisible(true, false);
  EXPECT_TRUE(menu->tapCommand("copy:"));
  EXPECT_EQ(log, (std::vector<std::string>{"reported by UIMenuController", "copied"}));

  // Nothing on the chain can do anything: the menu stays hidden.
  text->resignFirstResponder();
  // Without items of its own the menu has only the standard commands left, and the text that
  // answered "copy:" has resigned.
  menu->setMenuItems({});
  menu->setTargetRect(CGRectMake(0, 0, 10, 10), root->view());
  menu->setMenuVisible(true, false);
  EXPECT_FALSE(menu->isMenuVisible());
  EXPECT_TRUE(menu->visibleCommands().empty());
}

}  // namespace
}  // namespace qimu
