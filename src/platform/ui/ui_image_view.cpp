/*
 * Shows a still picture or plays a list of frames on a repeating timer. A set timer_ is what marks
 * the view as animating: displayedImage then picks the frame at frame_, and otherwise the
 * highlighted or plain picture. Changes to what is shown ask for a redraw.
 */
#include "platform/ui/ui_image_view.h"

#include "platform/foundation/run_loop.h"

namespace qimu {

UIImageView::UIImageView(const CGRect& frame) : UIView(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

UIImageView::UIImageView(std::optional<UIImage> image) : UIImageView(CGRectZero) {
  // The size is read before the picture is moved into the member.
  if (image) setFrame({{0, 0}, image->size()});
  image_ = std::move(image);
}

UIImageView::~UIImageView() {
  if (timer_) timer_->invalidate();
}

void UIImageView::setImage(std::optional<UIImage> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void UIImageView::setHighlightedImage(std::optional<UIImage> image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  // The highlighted state may use another list, so a running animation starts that list from its
  // first frame.
  frame_ = 0;
  setNeedsDisplay();
}

void UIImageView::setAnimationImages(std::vector<UIImage> images) {
  // Stopped first, so frame_ does not carry over into a list of another length; playing again
  // takes a new startAnimating.
  stopAnimating();
  animationImages_ = std::move(images);
}

void UIImageView::setHighlightedAnimationImages(std::vector<UIImage> images) {
  stopAnimating();
  highlightedAnimation_ = std::move(images);
}

const std::vector<UIImage>& UIImageView::currentAnimationImages() const {
  if (highlighted_ && !highlightedAnimation_.empty()) return highlightedAnimation_;
  return animationImages_;
}

void UIImageView::startAnimating() {
  const auto& images = currentAnimationImages();
  if (images.empty()) return;
  stopAnimating();
  frame_ = 0;
  passes_ = 0;
  // Without a set duration a frame lasts 1/30 second, so 15 pictures take half a second.
  const double duration =
      animationDuration_ > 0 ? animationDuration_ : static_cast<double>(images.size()) / 30.0;
  const double interval = duration / static_cast<double>(images.size());
  // A weak reference keeps the timer from owning the view; a tick that finds the view gone ends
  // the timer.
  std::weak_ptr<Object> weak = weak_from_this();
  timer_ = Timer::scheduled(interval, true, [weak](Timer& timer) {
    auto self = std::static_pointer_cast<UIImageView>(weak.lock());
    if (!self) {
      timer.invalidate();
      return;
    }
    self->advanceFrame();
  });
  setNeedsDisplay();
}

void UIImageView::advanceFrame() {
  const auto& images = currentAnimationImages();
  if (images.empty()) {
    stopAnimating();
    return;
  }
  ++frame_;
  if (frame_ >= images.size()) {
    frame_ = 0;
    ++passes_;
    // A count of 0 repeats without end. Three frames with a count of 2 stop on the sixth tick.
    if (repeatCount_ > 0 && passes_ >= repeatCount_) {
      stopAnimating();
      return;
    }
  }
  setNeedsDisplay();
}

void UIImageView::stopAnimating() {
  if (!timer_) return;
  timer_->invalidate();
  // Clearing the timer also returns displayedImage to the still picture.
  timer_.reset();
  frame_ = 0;
  setNeedsDisplay();
}

std::optional<UIImage> UIImageView::displayedImage() const {
  if (timer_) {
    const auto& images = currentAnimationImages();
    // The list can be empty here if highlighting ends and there are no plain frames; the still
    // picture shows until the next tick stops the timer.
    if (frame_ < images.size()) return images[frame_];
  }
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  return image_;
}

CGSize UIImageView::sizeThatFits(CGSize size) const {
  // Measures the plain picture even while a highlighted one or a frame is shown, so the fitting
  // size stays steady.
  if (image_) return image_->size();
  return UIView::sizeThatFits(size);
}

void UIImageView::dumpAttributes(std::vector<std::string>& out) const {
  auto shown = displayedImage();
  if (shown) out.push_back("image=\"" + (shown->name().empty() ? std::string("?") : shown->name()) + "\"");
  if (timer_) out.push_back("animating");
  if (highlighted_) out.push_back("highlighted");
}

}  // namespace qimu
