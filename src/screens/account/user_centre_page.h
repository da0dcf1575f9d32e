#pragma once
// What the user centre hands each of its pages when it makes one: the member shown and the
// navigation controller the user centre is on (where threads open, and what closes the user
// centre).
#include <memory>

#include "engine/model/bbs_author.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {

class UserCentrePage {
 public:
  virtual ~UserCentrePage() = default;
  virtual void setAuthor(std::shared_ptr<BBSAuthor> author) = 0;
  // Held weakly.
  virtual void setNav(const std::shared_ptr<UINavigationController>& nav) = 0;
};

}  // namespace qimu
