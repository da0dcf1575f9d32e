#pragma once
// An on/off switch. A tap flips it and sends value changed; setOn does not send anything.
#include <optional>

#include "platform/ui/ui_control.h"

namespace qimu {

class UISwitch : public UIControl {
 public:
  static constexpr CGSize kSize = {51, 31};

  UISwitch() : UISwitch(CGRectZero) {}
  // The switch keeps its own size whatever the frame asks.
  explicit UISwitch(const CGRect& frame);
  std::string className() const override { return "UISwitch"; }

  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  const std::optional<UIColor>& onTintColor() const { return onTint_; }
  void setOnTintColor(std::optional<UIColor> color) { onTint_ = std::move(color); }
  const std::optional<UIColor>& thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(std::optional<UIColor> color) { thumbTint_ = std::move(color); }

  void setFrame(const CGRect& frame) override;
  CGSize sizeThatFits(CGSize size) const override;
  void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  bool on_ = false;
  std::optional<UIColor> onTint_;
  std::optional<UIColor> thumbTint_;
};

}  // namespace qimu
