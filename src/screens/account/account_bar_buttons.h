#pragma once
// The navigation-bar buttons the account and phrase screens make: a square picture button and
// a plain titled item, each calling a method of the screen while the screen lives.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

enum class BarPicture { Image, BackgroundImage };

// A custom-view item: a `side` x `side` point button showing the picture `imageName` (as its
// image or its background image) that calls `action` on `screen`, under the action name
// `actionName`.
std::shared_ptr<UIBarButtonItem> accountPictureBarItem(
    const std::shared_ptr<UIViewController>& screen, const std::string& imageName, double side,
    BarPicture picture, const std::string& actionName, std::function<void(UIViewController&)> action);

// A plain item titled `title` that calls `action` on `screen`.
std::shared_ptr<UIBarButtonItem> accountTitledBarItem(
    const std::shared_ptr<UIViewController>& screen, const std::string& title,
    const std::string& actionName, std::function<void(UIViewController&)> action);

}  // namespace qimu
