/*
 * Replaces all custom items of the shared edit menu at once, which makes clearing an install of an
 * empty list.
 */
#include "reader/custom_edit_menu.h"

#include <memory>
#include <utility>

#include "common/app/utility.h"

namespace qimu {

void CustomEditMenu::install(std::vector<UIMenuItem> items) {
  if (!Utility::IOSVersion32Late()) return;
  std::shared_ptr<UIMenuController> menu = UIMenuController::sharedMenuController();
  menu->setMenuItems(std::move(items));
  menu->update();
}

void CustomEditMenu::clear() { install({}); }

}  // namespace qimu
