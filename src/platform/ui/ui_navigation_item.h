#pragma once
// What a controller shows in a navigation bar while it is on top: a title (or a title
// view), buttons on the left and right, the back button that leads to it from the controller
// above, a prompt. A change asks the bar showing the item to lay itself out again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/ui/ui_bar_button_item.h"

namespace qimu {

class UIView;

class UINavigationItem : public Object {
 public:
  UINavigationItem() = default;
  explicit UINavigationItem(std::optional<std::string> title) : title_(std::move(title)) {}
  std::string className() const override { return "UINavigationItem"; }

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const std::shared_ptr<UIView>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<UIView> view);
  const std::optional<std::string>& prompt() const { return prompt_; }
  void setPrompt(std::optional<std::string> prompt);

  // The first left or right item; setting one replaces them all.
  std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
  void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false);
  std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
  void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false);
  const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items,
                             bool animated = false);
  // Right items are listed from the right edge inwards.
  const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const {
    return right_;
  }
  void setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items,
                              bool animated = false);
  // The item shown as the back button of the controller above this one; none: a back
  // button titled with this item's title.
  const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides, bool animated = false);
  bool leftItemsSupplementBackButton() const { return supplementBack_; }
  void setLeftItemsSupplementBackButton(bool supplement);

  // The bar showing the item, told of changes (set by the bar).
  void setShowingBar(const std::shared_ptr<UIView>& bar);

 private:
  void itemDidChange() const;

  std::optional<std::string> title_;
  std::shared_ptr<UIView> titleView_;
  std::optional<std::string> prompt_;
  std::vector<std::shared_ptr<UIBarButtonItem>> left_;
  std::vector<std::shared_ptr<UIBarButtonItem>> right_;
  std::shared_ptr<UIBarButtonItem> back_;
  bool hidesBackButton_ = false;
  bool supplementBack_ = false;
  std::weak_ptr<UIView> bar_;
};

}  // namespace qimu
