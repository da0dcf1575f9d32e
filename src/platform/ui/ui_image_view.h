#pragma once
// An image view: shows a picture (or its highlighted picture while highlighted), fitted to
// its bounds by its content mode, or cycles through a list of pictures while animating (each
// shown for the animation duration divided by their number; repeated the repeat count, or
// for ever when 0). Image views take no touches by default.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_image.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class Timer;

class UIImageView : public UIView {
 public:
  UIImageView() : UIImageView(CGRectZero) {}
  explicit UIImageView(const CGRect& frame);
  // `initWithImage:`: a view the size of the picture at (0, 0).
  explicit UIImageView(std::optional<UIImage> image);
  ~UIImageView() override;
  std::string className() const override { return "UIImageView"; }

  const std::optional<UIImage>& image() const { return image_; }
  void setImage(std::optional<UIImage> image);
  const std::optional<UIImage>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::optional<UIImage> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  // ---- Animation ----
  const std::vector<UIImage>& animationImages() const { return animationImages_; }
  // Setting the pictures stops a running animation.
  void setAnimationImages(std::vector<UIImage> images);
  const std::vector<UIImage>& highlightedAnimationImages() const { return highlightedAnimation_; }
  void setHighlightedAnimationImages(std::vector<UIImage> images);
  // Seconds for one pass over the pictures; 0: a thirtieth of a second a picture.
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
  // Passes to make; 0: for ever.
  long animationRepeatCount() const { return repeatCount_; }
  void setAnimationRepeatCount(long count) { repeatCount_ = count; }
  // Starts cycling (nothing without pictures); the first picture shows at once.
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return timer_ != nullptr; }
  // The picture on show now: the animation's current frame while animating, else the
  // (highlighted) image.
  std::optional<UIImage> displayedImage() const;

  // The picture's size; the current size without one.
  CGSize sizeThatFits(CGSize size) const override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  const std::vector<UIImage>& currentAnimationImages() const;
  void advanceFrame();

  std::optional<UIImage> image_;
  std::optional<UIImage> highlightedImage_;
  bool highlighted_ = false;
  std::vector<UIImage> animationImages_;
  std::vector<UIImage> highlightedAnimation_;
  double animationDuration_ = 0;
  long repeatCount_ = 0;
  std::shared_ptr<Timer> timer_;
  size_t frame_ = 0;
  long passes_ = 0;
};

}  // namespace qimu
