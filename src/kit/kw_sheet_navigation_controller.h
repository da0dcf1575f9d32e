#pragma once
// KWSheetNavigationController: a themed navigation controller that is always presented as a
// form sheet, whatever style it is given.
#include <string>

#include "kit/kw_navigation_controller.h"

namespace qimu {

class KWSheetNavigationController : public KWNavigationController {
 public:
  using KWNavigationController::KWNavigationController;
  std::string className() const override { return "KWSheetNavigationController"; }

  void setModalPresentationStyle(UIModalPresentationStyle style) {
    (void)style;
    UIViewController::setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
  }
};

}  // namespace qimu
