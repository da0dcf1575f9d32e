#pragma once
// The progress overlay: a dark rounded box in the middle of the view it covers, with a
// spinner (or, in text mode, only the text) and an optional line of text. show() puts it up
// at once or fading in; hide() takes it down (after a delay when asked), fading out over
// kFadeDuration when animated, and removes it from its superview when removeFromSuperviewOnHide
// is set. Timing runs on the main run loop (and so on a manual clock in tests). Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ui_view.h"

namespace qimu {

class UIActivityIndicatorView;
class UILabel;

enum class ProgressOverlayMode { Indeterminate, Text };

class ProgressOverlayView : public UIView {
 public:
  static constexpr double kFadeDuration = 0.3;

  explicit ProgressOverlayView(const CGRect& frame);
  std::string className() const override { return "ProgressOverlayView"; }

  ProgressOverlayMode mode() const { return mode_; }
  void setMode(ProgressOverlayMode mode);
  const std::optional<std::string>& labelText() const { return text_; }
  void setLabelText(std::optional<std::string> text);
  bool removeFromSuperviewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperviewOnHide(bool remove) { removeOnHide_ = remove; }

  // Whether it is up (shown and not yet hidden; a fade-out in progress counts as hidden).
  bool isShowing() const { return showing_; }
  void show(bool animated);
  // Takes the overlay down now (fading when animated); `completion` runs once it is gone.
  void hide(bool animated, std::function<void()> completion = {});
  // The same after `delay` seconds; a show() in between cancels it.
  void hideAfterDelay(bool animated, double delay, std::function<void()> completion = {});

  const std::shared_ptr<UIActivityIndicatorView>& indicator() const { return indicator_; }
  const std::shared_ptr<UILabel>& label() const { return label_; }

  void layoutSubviews() override;

 private:
  void cancelPending();
  void finishHiding(std::function<void()> completion);

  ProgressOverlayMode mode_ = ProgressOverlayMode::Indeterminate;
  std::optional<std::string> text_;
  bool removeOnHide_ = false;
  bool showing_ = false;
  std::shared_ptr<UIView> box_;
  std::shared_ptr<UIActivityIndicatorView> indicator_;
  std::shared_ptr<UILabel> label_;
};

}  // namespace qimu
