#pragma once
// CustomEditMenu: the screens' own commands in the shared edit menu that a selection in their
// web view brings up. Custom items came with system 3.2; on earlier systems the menu is left
// as the system has it.
#include <vector>

#include "platform/ui/ui_menu_controller.h"

namespace qimu {

class CustomEditMenu {
 public:
  // Puts `items` in the shared menu, in their order.
  static void install(std::vector<UIMenuItem> items);
  // Leaves only the system's own items.
  static void clear();
};

}  // namespace qimu
