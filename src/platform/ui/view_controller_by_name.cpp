/*
 * Makes a screen from its class name through the class registry, then hands it the interface file,
 * if one is named.
 */
#include "platform/ui/view_controller_by_name.h"

#include <string>

#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/ui/interface_files.h"

namespace qimu {

UIViewControllerPtr viewControllerNamed(std::string_view className, std::string_view nibName) {
  const std::string name(className);
  auto controller = ClassRegistry::shared().createAs<UIViewController>(name);
  if (!controller) {
    qlog("The screen class " + name + " is not known");
    return nullptr;
  }
  if (!nibName.empty()) {
    // Checked before initWithNibName, so that a missing file ends here with null, and the
    // controller just made is released.
    if (!InterfaceFiles::shared().contains(nibName)) {
      qlog("The screen class " + name + " has no interface file \"" + std::string(nibName) + "\"");
      return nullptr;
    }
    controller->initWithNibName(std::string(nibName));
  }
  return controller;
}

}  // namespace qimu
