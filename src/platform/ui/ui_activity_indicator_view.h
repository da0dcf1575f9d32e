/*
 * Declares a view whose natural size follows from its style alone, and whose visibility follows
 * from the animating and hidesWhenStopped flags together.
 */
#pragma once
// The spinning busy indicator: large white, white or grey. It hides itself while stopped
// unless told otherwise.
#include <optional>

#include "platform/ui/ui_view.h"

namespace qimu {

enum class UIActivityIndicatorViewStyle : int { WhiteLarge = 0, White = 1, Gray = 2 };

class UIActivityIndicatorView : public UIView {
 public:
  explicit UIActivityIndicatorView(
      UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White);
  // Keeps the given frame whatever the style's size, with the style left White; a later style
  // change replaces the size with the style's.
  explicit UIActivityIndicatorView(const CGRect& frame);
  std::string className() const override { return "UIActivityIndicatorView"; }

  UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  // Changes the size to the style's (37 points large, else 20).
  void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
  const std::optional<UIColor>& color() const { return color_; }
  void setColor(std::optional<UIColor> color) { color_ = std::move(color); }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  static CGSize sizeForStyle(UIActivityIndicatorViewStyle style);
  // The offered size is ignored: a White indicator offered 100 by 100 still answers 20 by 20.
  CGSize sizeThatFits(CGSize size) const override { (void)size; return sizeForStyle(style_); }
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyle::White;
  std::optional<UIColor> color_;
  // The constructors hide the new, stopped view to agree with this default, so the two must change
  // together.
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace qimu
