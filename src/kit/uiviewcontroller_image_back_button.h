#pragma once
// The image back button of every pushed screen, and the navigation bar's other small buttons
// (a category on the platform's view controller: free functions taking the controller first).
#include <memory>
#include <string>

#include "platform/ui/ui_button.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

// A 32 x 32 button showing "nav_btn_back_nt.png" at night, "nav_btn_back.png" by day (the
// theme at the time of the call), as the left item of the controller's navigation item; the
// platform's back button is hidden; a tap calls the controller's own popCurrentViewController
// when it overrides it (PopCurrentViewControllerOverriding), else the one below.
void setUpImageBackButton(UIViewController& controller);
// No title, no left item, the platform's back button hidden.
void setUpEmptyBackButton(UIViewController& controller);
// A 64 x 32 button titled `title` (the settings' frontColor, system font 15) as the right item;
// a tap sends "rightBtnAction:" to the controller, which implements it to act (by default it
// does nothing).
void setUpImageRightButton(UIViewController& controller, const std::string& title);
// Goes back from the controller: without a navigation controller it dismisses itself; with
// more than one controller in the stack it pops; as the only one, the navigation controller
// dismisses itself. All animated.
void popCurrentViewController(UIViewController& controller);

// A screen whose image back button does something of its own (closes through its own back
// action, asks about a draft first ...).
class PopCurrentViewControllerOverriding {
 public:
  virtual ~PopCurrentViewControllerOverriding() = default;
  virtual void popCurrentViewController() = 0;
};

// The action the right button sends.
inline constexpr char kRightBtnAction[] = "rightBtnAction:";

}  // namespace qimu
