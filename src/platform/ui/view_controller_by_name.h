#pragma once
// Screens created by class name: the class registry makes the controller bare, and the
// interface file it is given (`initWithNibName:bundle:`) supplies its view. This is how code
// reaches a screen of a layer above it without including it.
#include <string_view>

#include "platform/ui/ui_view_controller.h"

namespace qimu {

// A controller of the registered class `className` whose view comes from the interface file
// `nibName` (none when empty). Null, with one log line naming what is missing, when the class
// is not registered, is not a view controller, or `nibName` names no registered interface file.
UIViewControllerPtr viewControllerNamed(std::string_view className, std::string_view nibName = {});

}  // namespace qimu
