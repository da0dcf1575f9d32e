/*
 * Makes the reader's tool classes and their interface files known by name. One registry gets each
 * class's name with the C++ type behind it; the other gets interface file names, each with a
 * function that builds the file's objects. Both work on plain strings, so a name has to be spelled
 * here exactly as the code that looks it up spells it.
 */
#include "reader/reader_tool_classes.h"

#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "reader/choose_page_view_controller.h"
#include "reader/menu_view.h"
#include "reader/smile.h"
#include "reader/smilies_manager.h"
#include "reader/smilies_view.h"
#include "reader/thread_tool_bar.h"
#include "reader/yr_photo.h"
#include "reader/yr_photo_browser.h"

namespace qimu {

void registerReaderToolClasses() {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<Smile>("Smile", "");
  registry.registerClass<SmiliesManager>("SmiliesManager", "");
  registry.registerClass<SmilesPanel>("SmilesPanel", "UIView");
  registry.registerClass<SmiliesView>("SmiliesView", "UIView");
  registry.registerClass<ThreadToolBar>("ThreadToolBar", "UIView");
  registry.registerClass<MenuView>("MenuView", "UIView");
  registry.registerClass<MenuCell>("MenuCell", "KWTableViewCell");
  registry.registerClass<ChoosePageViewController>("ChoosePageViewController", "UIViewController");
  registry.registerClass<YRPhoto>("YRPhoto", "");
  registry.registerClass<YRPhotoBrowser>("YRPhotoBrowser", "UIViewController");

  InterfaceFiles& files = InterfaceFiles::shared();
  // The registry gets a function, not a finished view. Each run of it builds a separate keyboard,
  // which also schedules its own initUI.
  files.registerFile("SmiliesView", [] {
    return std::vector<ObjectPtr>{SmiliesView::makeFromInterfaceFile()};
  });
  files.registerFile("ThreadToolBar", [] {
    return std::vector<ObjectPtr>{ThreadToolBar::makeFromInterfaceFile()};
  });
  files.registerFile("MenuView", [] {
    return std::vector<ObjectPtr>{MenuView::makeFromInterfaceFile()};
  });
  files.registerFile("MenuCell", [] {
    return std::vector<ObjectPtr>{MenuCell::makeFromInterfaceFile()};
  });
}

}  // namespace qimu
