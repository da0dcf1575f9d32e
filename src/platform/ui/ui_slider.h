#pragma once
// A slider: a value between a minimum and a maximum, chosen by dragging the thumb along the
// track. While the user drags, value changed is sent at every move (continuous, the default)
// or once at the end; setValue sends nothing.
#include <map>
#include <optional>

#include "platform/ui/ui_image.h"
#include "platform/ui/ui_control.h"

namespace qimu {

class UISlider : public UIControl {
 public:
  UISlider() : UISlider(CGRectZero) {}
  explicit UISlider(const CGRect& frame) : UIControl(frame) {}
  std::string className() const override { return "UISlider"; }

  double value() const { return value_; }
  // Kept between the minimum and the maximum.
  void setValue(double value, bool animated = false);
  double minimumValue() const { return minimum_; }
  // Moves the maximum up to the minimum when below it, and the value into the range.
  void setMinimumValue(double value);
  double maximumValue() const { return maximum_; }
  void setMaximumValue(double value);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }
  const std::optional<UIColor>& minimumTrackTintColor() const { return minTint_; }
  void setMinimumTrackTintColor(std::optional<UIColor> c) { minTint_ = std::move(c); }
  const std::optional<UIColor>& maximumTrackTintColor() const { return maxTint_; }
  void setMaximumTrackTintColor(std::optional<UIColor> c) { maxTint_ = std::move(c); }
  const std::optional<UIImage>& minimumValueImage() const { return minImage_; }
  void setMinimumValueImage(std::optional<UIImage> image) { minImage_ = std::move(image); }
  const std::optional<UIImage>& maximumValueImage() const { return maxImage_; }
  void setMaximumValueImage(std::optional<UIImage> image) { maxImage_ = std::move(image); }
  void setThumbImage(std::optional<UIImage> image, UIControlState state);
  std::optional<UIImage> thumbImageForState(UIControlState state) const;

  // The value at a point of the slider (the track spans its width).
  double valueForPoint(CGPoint point) const;

  CGSize sizeThatFits(CGSize size) const override { return {size.width, 23}; }
  bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
  // A drag on the slider moves its thumb: pan and swipe recognisers of the views around it
  // do not begin.
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
  bool continueTrackingWithTouch(UITouch& touch, UIEvent* event) override;
  void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  // Moves the value to the touch; true when it changed.
  bool track(UITouch& touch);

  double value_ = 0;
  double minimum_ = 0;
  double maximum_ = 1;
  bool continuous_ = true;
  bool changedWhileTracking_ = false;
  std::optional<UIColor> minTint_;
  std::optional<UIColor> maxTint_;
  std::optional<UIImage> minImage_;
  std::optional<UIImage> maxImage_;
  std::map<UIControlState, UIImage> thumbImages_;
};

}  // namespace qimu
