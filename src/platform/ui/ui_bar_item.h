#pragma once
// What the items of bars share (navigation bars, toolbars, tab bars): a title, an image, a
// tag and whether the item can be used. A change asks the bar that shows the item to lay
// itself out again.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"
#include "platform/net/ui_image.h"
#include "platform/ui/geometry.h"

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

  // The bar showing the item, told of changes (set by the bar).
  void setShowingBar(const std::shared_ptr<UIView>& bar) { bar_ = bar; }

 protected:
  // Asks the bar showing the item, if any, to lay out again.
  void itemDidChange() const;

 private:
  std::optional<std::string> title_;
  std::optional<UIImage> image_;
  UIEdgeInsets imageInsets_;
  long tag_ = 0;
  bool enabled_ = true;
  std::weak_ptr<UIView> bar_;
};

}  // namespace qimu
