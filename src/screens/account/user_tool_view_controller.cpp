/*
 * Builds a page with two buttons and ends the login from it. loadView finds the buttons by tag and
 * ties their taps to logout and remove; viewWillAppear colours them for the day or night setting.
 * Both actions take the user from the shared settings, not from the author given to the page, and
 * both end by popping the navigation controller.
 */
#include "screens/account/user_tool_view_controller.h"

#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "engine/login/bbs_user.h"
#include "platform/foundation/log.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_screen.h"

namespace qimu {
namespace {

std::vector<ObjectPtr> buildUserToolInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  const double w = bounds.size.width;
  auto root = std::make_shared<UIView>(CGRectMake(0, 0, w, 300));
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // The left edge at 20 and the width w - 40 leave equal margins: on a 320-point screen a button
  // is 280 wide. Tops at 30 and 90 with height 40 leave 20 points between the two.
  auto button = [&](long tag, double y, const char* title) {
    auto b = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(20, y, w - 40, 40));
    b->setTag(tag);
    b->setTitle(std::string(title), UIControlStateNormal);
    b->layer()->setCornerRadius(4);
    b->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    root->addSubview(b);
  };
  button(UserToolViewController::kLogoutButtonTag, 30, "注销登录");
  button(UserToolViewController::kRemoveButtonTag, 90, "删除帐号");
  return {root};
}

// Null when the settings hold no user or one that is not a BBSUser, so callers test the result
// first.
std::shared_ptr<BBSUser> userOfTheSettings() {
  return std::dynamic_pointer_cast<BBSUser>(Settings::defaultSetting()->currentUser());
}

}  // namespace

std::vector<ObjectPtr> UserToolViewController::interfaceFileObjects() {
  return buildUserToolInterface();
}

// The locked pointer is released before the return, so the result keeps nothing alive: use it at
// once and don't store it.
UINavigationController* UserToolViewController::nav() const {
  return nav_.lock().get();
}

void UserToolViewController::loadView() {
  BaseModalViewController::loadView();
  btnLogin_ = viewWithTag<UIButton>(view(), kLogoutButtonTag);
  btnDel_ = viewWithTag<UIButton>(view(), kRemoveButtonTag);
  btnReg_ = viewWithTag<UIButton>(view(), kRegButtonTag);
  std::weak_ptr<Object> weak = weak_from_this();
  auto wire = [&weak](const std::shared_ptr<UIButton>& button, const char* name,
                      void (UserToolViewController::*action)(const ObjectPtr&)) {
    if (!button) return;
    button->addTarget(TargetAction(weak, name,
                                   [weak, action](const ObjectPtr& sender) {
                                     // The button is owned by the page, so its target holds the
                                     // page weakly; a tap after the page is gone does nothing.
                                     if (auto self = std::static_pointer_cast<
                                             UserToolViewController>(weak.lock())) {
                                       ((*self).*action)(sender);
                                     }
                                   }),
                      UIControlEventTouchUpInside);
  };
  wire(btnLogin_, "logout:", &UserToolViewController::logout);
  wire(btnDel_, "remove:", &UserToolViewController::remove);
}

void UserToolViewController::viewWillAppear(bool animated) {
  updateBackground();
  BaseModalViewController::viewWillAppear(animated);
}

void UserToolViewController::updateBtn(UIButton& button) {
  const bool night = Settings::defaultSetting()->night();
  button.setBackgroundColor(kw_colorWithString(night ? "251D16FF" : "FFE25AFF"));
  button.setTitleColor(kw_colorWithString(night ? "846936FF" : "784E2CFF"), UIControlStateNormal);
}

void UserToolViewController::updateBackground() {
  view()->setBackgroundColor(Settings::defaultSetting()->backgroundColor2());
  if (btnLogin_) updateBtn(*btnLogin_);
  if (btnDel_) updateBtn(*btnDel_);
}

void UserToolViewController::logout(const ObjectPtr&) {
  // Popping may drop the last other reference to this page, so it holds itself until the method
  // returns.
  std::shared_ptr<Object> keep = shared_from_this();
  if (std::shared_ptr<BBSUser> user = userOfTheSettings()) {
    user->logout();
  } else {
    qlog("The user centre has no login session to end");
  }
  if (UINavigationController* navigation = nav()) navigation->popViewControllerAnimated(true);
}

void UserToolViewController::remove(const ObjectPtr&) {
  std::shared_ptr<Object> keep = shared_from_this();
  if (std::shared_ptr<BBSUser> user = userOfTheSettings()) user->clear();
  auto settings = Settings::defaultSetting();
  // The name and password go even when there was no user to clear, and saving comes after both so
  // that the stored settings lose them too.
  settings->setUsername(std::nullopt);
  settings->setPassword(std::nullopt);
  settings->saveSetting();
  if (UINavigationController* navigation = nav()) navigation->popViewControllerAnimated(true);
}

}  // namespace qimu
