/*
 * Holds what a progress bar shows: a fraction, a style, and optional colours and images for the
 * fill and the track. Geometry is not stored: the filled part comes from the inherited bounds and
 * the fraction whenever it is asked for.
 */
#pragma once
// A bar that fills from the left as progress goes from 0 to 1.
#include <optional>

#include "platform/ui/ui_image.h"
#include "platform/ui/ui_view.h"

namespace qimu {

enum class UIProgressViewStyle : int { Default = 0, Bar = 1 };

class UIProgressView : public UIView {
 public:
  explicit UIProgressView(UIProgressViewStyle style = UIProgressViewStyle::Default);
  // Leaves the style to its member initialiser; the other constructor takes a style and starts
  // with a 150 x 2 frame.
  explicit UIProgressView(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "UIProgressView"; }

  UIProgressViewStyle progressViewStyle() const { return style_; }
  void setProgressViewStyle(UIProgressViewStyle style) { style_ = style; }
  double progress() const { return progress_; }
  // Kept within 0...1.
  void setProgress(double progress, bool animated = false);
  const std::optional<UIColor>& progressTintColor() const { return progressTint_; }
  void setProgressTintColor(std::optional<UIColor> c) { progressTint_ = std::move(c); }
  const std::optional<UIColor>& trackTintColor() const { return trackTint_; }
  void setTrackTintColor(std::optional<UIColor> c) { trackTint_ = std::move(c); }
  const std::optional<UIImage>& progressImage() const { return progressImage_; }
  void setProgressImage(std::optional<UIImage> image) { progressImage_ = std::move(image); }
  const std::optional<UIImage>& trackImage() const { return trackImage_; }
  void setTrackImage(std::optional<UIImage> image) { trackImage_ = std::move(image); }

  // The filled part of the bounds.
  CGRect filledRect() const;
  // Accepts the offered width and ignores the offered height: {300, 50} gives {300, 2}.
  CGSize sizeThatFits(CGSize size) const override { return {size.width, 2}; }
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  UIProgressViewStyle style_ = UIProgressViewStyle::Default;
  // Written only by setProgress, so filledRect can multiply by it without checking the range.
  double progress_ = 0;
  std::optional<UIColor> progressTint_;
  std::optional<UIColor> trackTint_;
  std::optional<UIImage> progressImage_;
  std::optional<UIImage> trackImage_;
};

}  // namespace qimu
