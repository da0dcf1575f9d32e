#pragma once
// A button: a control showing a title, an image and a background image, each chosen by the
// control's state. A value set for a state is used in that state; a state with none set
// uses the value for the normal state. The title shows in `titleLabel`, the image in
// `imageView`, side by side (image first) within the content insets, aligned by the
// control's content alignment; the background image fills the bounds.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ui_image.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"

namespace qimu {

enum class UIButtonType : int {
  Custom = 0,
  System = 1,  // also the older rounded-rectangle button
  DetailDisclosure = 2,
  InfoLight = 3,
  InfoDark = 4,
  ContactAdd = 5,
};
inline constexpr UIButtonType UIButtonTypeRoundedRect = UIButtonType::System;

class UIButton : public UIControl {
 public:
  explicit UIButton(UIButtonType type = UIButtonType::Custom, const CGRect& frame = CGRectZero);
  explicit UIButton(const CGRect& frame) : UIButton(UIButtonType::Custom, frame) {}
  // `buttonWithType:`.
  static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
  std::string className() const override { return "UIButton"; }

  UIButtonType buttonType() const { return type_; }

  // ---- Per-state values ----
  void setTitle(std::optional<std::string> title, UIControlState state);
  std::optional<std::string> titleForState(UIControlState state) const;
  void setTitleColor(std::optional<UIColor> color, UIControlState state);
  std::optional<UIColor> titleColorForState(UIControlState state) const;
  void setTitleShadowColor(std::optional<UIColor> color, UIControlState state);
  std::optional<UIColor> titleShadowColorForState(UIControlState state) const;
  void setImage(std::optional<UIImage> image, UIControlState state);
  std::optional<UIImage> imageForState(UIControlState state) const;
  void setBackgroundImage(std::optional<UIImage> image, UIControlState state);
  std::optional<UIImage> backgroundImageForState(UIControlState state) const;

  // The values for the current state.
  std::optional<std::string> currentTitle() const { return titleForState(state()); }
  std::optional<UIColor> currentTitleColor() const { return titleColorForState(state()); }
  std::optional<UIImage> currentImage() const { return imageForState(state()); }
  std::optional<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // ---- Parts and insets ----
  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
  UIEdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(UIEdgeInsets insets);
  UIEdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(UIEdgeInsets insets);
  UIEdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(UIEdgeInsets insets);
  bool showsTouchWhenHighlighted() const { return showsTouch_; }
  void setShowsTouchWhenHighlighted(bool shows) { showsTouch_ = shows; }
  bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsWhenHighlighted_ = adjusts; }
  bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool adjusts) { adjustsWhenDisabled_ = adjusts; }
  bool reversesTitleShadowWhenHighlighted() const { return reversesShadow_; }
  void setReversesTitleShadowWhenHighlighted(bool reverses) { reversesShadow_ = reverses; }
  const std::optional<UIColor>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<UIColor> color);

  // Where the parts go within `bounds`.
  CGRect contentRectForBounds(const CGRect& bounds) const;
  CGRect titleRectForContentRect(const CGRect& contentRect) const;
  CGRect imageRectForContentRect(const CGRect& contentRect) const;
  CGRect backgroundRectForBounds(const CGRect& bounds) const { return bounds; }

  // The image's and the title's size side by side plus the content insets (the larger of
  // that and the background image's size); a system button is at least 30 points high.
  CGSize sizeThatFits(CGSize size) const override;
  void layoutSubviews() override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 protected:
  void stateDidChange() override;

 private:
  template <class T>
  static std::optional<T> lookup(const std::map<UIControlState, T>& values, UIControlState state);
  template <class T>
  void store(std::map<UIControlState, T>& values, std::optional<T> value, UIControlState state);
  // Puts the current state's values into the parts.
  void refresh();
  CGSize titleSize() const;
  CGSize imageSize() const;

  UIButtonType type_;
  std::map<UIControlState, std::string> titles_;
  std::map<UIControlState, UIColor> titleColors_;
  std::map<UIControlState, UIColor> shadowColors_;
  std::map<UIControlState, UIImage> images_;
  std::map<UIControlState, UIImage> backgrounds_;
  std::shared_ptr<UIImageView> backgroundView_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UILabel> titleLabel_;
  UIEdgeInsets contentInsets_;
  UIEdgeInsets titleInsets_;
  UIEdgeInsets imageInsets_;
  bool showsTouch_ = false;
  bool adjustsWhenHighlighted_ = true;
  bool adjustsWhenDisabled_ = true;
  bool reversesShadow_ = false;
  std::optional<UIColor> tintColor_;
};

}  // namespace qimu
