/*
 * Turns a requested list of controllers into the list a container really holds, attaching new
 * children on the way.
 */
#include "platform/ui/container_children.h"

#include <algorithm>

#include "platform/foundation/log.h"

namespace qimu {

std::vector<UIViewControllerPtr> adoptChildren(UIViewController& container,
                                               const std::vector<UIViewControllerPtr>& controllers,
                                               const std::string& place) {
  std::vector<UIViewControllerPtr> ordered;
  for (const auto& c : controllers) {
    if (c->parentViewController() != &container) {
      // A controller that is being presented counts as taken, even without a parent.
      if (c->parentViewController() || c->presentingViewController()) {
        qlog("<" + c->className() + "> is already contained elsewhere and is left out of the " +
             place);
        continue;
      }
      container.addChildViewController(c);
      c->didMoveToParentViewController(&container);
    }
    // Checks the result list, so a, b, a comes out as a, b with first positions kept.
    if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) ordered.push_back(c);
  }
  return ordered;
}

}  // namespace qimu
