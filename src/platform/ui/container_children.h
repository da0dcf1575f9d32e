#pragma once
// How the containers that take their children as a whole list (tabs, split view) adopt them.
#include <string>
#include <vector>

#include "platform/ui/ui_view_controller.h"

namespace qimu {

// The children `container` is given, in their order: each one not yet its child is added and
// told it moved there; one contained elsewhere is logged ("left out of the `place`") and left
// out; a repeat counts once.
std::vector<UIViewControllerPtr> adoptChildren(UIViewController& container,
                                               const std::vector<UIViewControllerPtr>& controllers,
                                               const std::string& place);

}  // namespace qimu
