/*
 * Builds two kinds of bar item, one around a picture button and one with a plain title, that run a
 * caller's function on a screen. Both go through screenAction, which pairs the screen with the
 * function and holds the screen weakly, so an item kept by its own screen does not keep that
 * screen alive. The function passed in must not capture the screen strongly, or that is lost.
 */
#include "screens/account/account_bar_buttons.h"

#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_button.h"

namespace qimu {
namespace {

TargetAction screenAction(const std::shared_ptr<UIViewController>& screen,
                          const std::string& actionName,
                          std::function<void(UIViewController&)> action) {
  std::weak_ptr<UIViewController> weak = screen;
  return TargetAction(std::weak_ptr<Object>(screen), actionName,
                      [weak, action = std::move(action)](const ObjectPtr&) {
                        // The lock holds the screen until action returns; once the screen is gone,
                        // a tap does nothing.
                        if (auto self = weak.lock()) action(*self);
                      });
}

}  // namespace

std::shared_ptr<UIBarButtonItem> accountPictureBarItem(
    const std::shared_ptr<UIViewController>& screen, const std::string& imageName, double side,
    BarPicture picture, const std::string& actionName,
    std::function<void(UIViewController&)> action) {
  auto button = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(0, 0, side, side));
  if (picture == BarPicture::Image) {
    button->setImage(imageNamed(imageName), UIControlStateNormal);
  } else {
    button->setBackgroundImage(imageNamed(imageName), UIControlStateNormal);
  }
  button->addTarget(screenAction(screen, actionName, std::move(action)), UIControlEventTouchUpInside);
  return UIBarButtonItem::initWithCustomView(button);
}

std::shared_ptr<UIBarButtonItem> accountTitledBarItem(
    const std::shared_ptr<UIViewController>& screen, const std::string& title,
    const std::string& actionName, std::function<void(UIViewController&)> action) {
  return UIBarButtonItem::initWithTitle(title, UIBarButtonItemStyle::Plain,
                                        screenAction(screen, actionName, std::move(action)));
}

}  // namespace qimu
