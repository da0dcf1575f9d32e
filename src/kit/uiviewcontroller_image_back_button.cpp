/*
 * Fits a controller's navigation item with its buttons and decides how going back leaves a screen.
 * The set-up functions replace the left or right item outright, so a later call overrides an
 * earlier one. A tap on the image button looks the controller up again and chooses between its own
 * way back and the shared popCurrentViewController.
 */
#include "kit/uiviewcontroller_image_back_button.h"

#include "engine/app/settings.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {

void setUpImageBackButton(UIViewController& controller) {
  auto button = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(0, 0, 32, 32));
  // Read once: a button already made keeps its picture when the theme changes, until this is
  // called again.
  const bool night = Settings::defaultSetting()->night();
  button->setBackgroundImage(imageNamed(night ? "nav_btn_back_nt.png" : "nav_btn_back.png"),
                             UIControlStateNormal);
  // The controller must already be held by a shared pointer, otherwise this is empty and taps do
  // nothing. Being weak, it also lets the controller go while the button still exists.
  std::weak_ptr<Object> weak = controller.weak_from_this();
  button->addTarget(TargetAction(weak, "popCurrentViewController",
                                 [weak](const ObjectPtr&) {
                                   if (auto self = std::static_pointer_cast<UIViewController>(
                                           weak.lock())) {
                                     // The interface is separate from UIViewController, so only
                                     // the object's real type, asked at the tap, tells whether it
                                     // has its own way back.
                                     if (auto* own = dynamic_cast<PopCurrentViewControllerOverriding*>(
                                             self.get())) {
                                       own->popCurrentViewController();
                                     } else {
                                       popCurrentViewController(*self);
                                     }
                                   }
                                 }),
                    UIControlEventTouchUpInside);
  const auto& item = controller.navigationItem();
  item->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(button));
  item->setHidesBackButton(true);
}

void setUpEmptyBackButton(UIViewController& controller) {
  const auto& item = controller.navigationItem();
  item->setTitle(std::nullopt);
  item->setLeftBarButtonItem(nullptr);
  // Without a left item the platform would show its own back button, so that is hidden too.
  item->setHidesBackButton(true);
}

void setUpImageRightButton(UIViewController& controller, const std::string& title) {
  auto button = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(0, 0, 64, 32));
  button->setTitle(title, UIControlStateNormal);
  button->setTitleColor(Settings::defaultSetting()->frontColor(), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  // Throws when no shared pointer owns the controller yet, so this cannot be called from its
  // constructor.
  button->addTarget(controller.shared_from_this(), kRightBtnAction, UIControlEventTouchUpInside);
  controller.navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(button));
}

void popCurrentViewController(UIViewController& controller) {
  UINavigationController* navigation = controller.navigationController();
  if (!navigation) {
    controller.dismissViewControllerAnimated(true);
    return;
  }
  // The root of a stack cannot be popped: with three controllers the top one goes and two stay,
  // with one the whole stack is dismissed. The pop takes the top controller, whichever was passed
  // in.
  if (navigation->viewControllers().size() > 1) {
    navigation->popViewControllerAnimated(true);
    return;
  }
  navigation->dismissViewControllerAnimated(true, [] {});
}

}  // namespace qimu
