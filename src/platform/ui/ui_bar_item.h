#pragma once
// What the items of bars share (navigation bars, toolbars, tab bars): a title, an image, a
// tag and whether the item can be used. A change asks the bar that shows the item to lay
// itself out again.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text_attributes.h"
#include "platform/ui/ui_control.h"

namespace qimu {

class UIView;

class UIBarItem : public Object {
 public:
  std::string className() const override { return "UIBarItem"; }

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const std::optional<UIImage>& image() const { return image_; }
  void setImage(std::optional<UIImage> image);
  UIEdgeInsets imageInsets() const { return imageInsets_; }
  void setImageInsets(UIEdgeInsets insets) { imageInsets_ = insets; }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // The style of the title in a state: the item's own, else what the class's appearance
  // gives for that state; none when neither has one.
  void setTitleTextAttributes(TextAttributes attributes, UIControlState state);
  std::optional<TextAttributes> titleTextAttributesForState(UIControlState state) const;

  // The bar showing the item, told of changes (set by the bar); null when none shows it.
  void setShowingBar(const std::shared_ptr<UIView>& bar) { bar_ = bar; }
  std::shared_ptr<UIView> showingBar() const { return bar_.lock(); }
  // The view standing for the item in that bar (its custom view, or the button the bar made
  // for it; set by the bar); null when the bar shows none for it.
  void setShownView(const std::shared_ptr<UIView>& view) { shownView_ = view; }
  std::shared_ptr<UIView> shownView() const { return shownView_.lock(); }

 protected:
  // Asks the bar showing the item, if any, to lay out again.
  void itemDidChange() const;
  // The class's appearance for the title in `state` (none in the base).
  virtual std::optional<TextAttributes> appearanceTitleTextAttributes(UIControlState state) const {
    (void)state;
    return std::nullopt;
  }

 private:
  std::optional<std::string> title_;
  std::optional<UIImage> image_;
  UIEdgeInsets imageInsets_;
  long tag_ = 0;
  bool enabled_ = true;
  TextAttributesByState titleAttributes_;
  std::weak_ptr<UIView> bar_;
  std::weak_ptr<UIView> shownView_;
};

}  // namespace qimu
