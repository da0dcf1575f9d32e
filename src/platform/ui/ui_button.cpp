/*
 * Keeps a button's titles, colours, images and backgrounds per control state and shows those of
 * the current state through three part views. The setters for these go through store(), which
 * changes one map and calls refresh(); that copies the current values into the parts, adds or
 * removes them as subviews and asks for layout. layoutSubviews() then places the parts from their
 * measured sizes, the insets and the content alignment. The title is measured from the label, not
 * from the map, so a change to the maps must be followed by refresh() before sizes are read.
 */
#include "platform/ui/ui_button.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/text_measuring.h"

namespace qimu {
namespace {

// A floor that sizeThatFits() applies to the System type; layout does not enforce it.
constexpr double kSystemButtonMinHeight = 30;

// The Normal title colour of a button that is not Custom, for as long as it has no tint.
UIColor systemTint() { return UIColor(0.0, 122.0 / 255.0, 1.0, 1.0); }

}  // namespace

UIButton::UIButton(UIButtonType type, const CGRect& frame) : UIControl(frame), type_(type) {
  setOpaque(false);
  // The parts must exist before refresh() runs, since it writes to all three without a null check.
  backgroundView_ = std::make_shared<UIImageView>(CGRectZero);
  imageView_ = std::make_shared<UIImageView>(CGRectZero);
  titleLabel_ = std::make_shared<UILabel>(CGRectZero);
  titleLabel_->setFont(UIFont::systemFontOfSize(type == UIButtonType::Custom ? 15 : 18));
  titleLabel_->setTextAlignment(NSTextAlignment::Center);
  titleLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingMiddle);
  // The Normal entry is what lookup() falls back to, so a Custom button's title is white in other
  // states too. The other types also get a Disabled entry, which keeps a disabled title from
  // taking the tint.
  if (type == UIButtonType::Custom) {
    titleColors_[UIControlStateNormal] = UIColor::whiteColor();
  } else {
    titleColors_[UIControlStateNormal] = systemTint();
    titleColors_[UIControlStateDisabled] = UIColor(0.5, 1.0);
  }
  if (type == UIButtonType::DetailDisclosure || type == UIButtonType::InfoLight ||
      type == UIButtonType::InfoDark || type == UIButtonType::ContactAdd) {
    // These types keep the given origin but not the given size: a frame of (10, 5, 100, 40)
    // becomes (10, 5, 22, 22).
    setFrame({frame.origin, {22, 22}});
  }
  refresh();
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
  return std::make_shared<UIButton>(type);
}

template <class T>
std::optional<T> UIButton::lookup(const std::map<UIControlState, T>& values,
                                  UIControlState state) {
  // The match is exact: a state that combines flags finds only an entry stored under that same
  // combination, and otherwise goes straight to Normal, not to the entry of one of its flags.
  auto it = values.find(state);
  if (it != values.end()) return it->second;
  it = values.find(UIControlStateNormal);
  if (it != values.end()) return it->second;
  return std::nullopt;
}

template <class T>
void UIButton::store(std::map<UIControlState, T>& values, std::optional<T> value,
                     UIControlState state) {
  if (value) {
    values.insert_or_assign(state, std::move(*value));
  } else {
    // Storing no value removes the entry, so the state shows Normal's value again.
    values.erase(state);
  }
  refresh();
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
  store(titles_, std::move(title), state);
}
std::optional<std::string> UIButton::titleForState(UIControlState state) const {
  return lookup(titles_, state);
}
void UIButton::setTitleColor(std::optional<UIColor> color, UIControlState state) {
  store(titleColors_, std::move(color), state);
}
std::optional<UIColor> UIButton::titleColorForState(UIControlState state) const {
  return lookup(titleColors_, state);
}
void UIButton::setTitleShadowColor(std::optional<UIColor> color, UIControlState state) {
  store(shadowColors_, std::move(color), state);
}
std::optional<UIColor> UIButton::titleShadowColorForState(UIControlState state) const {
  return lookup(shadowColors_, state);
}
void UIButton::setImage(std::optional<UIImage> image, UIControlState state) {
  store(images_, std::move(image), state);
}
std::optional<UIImage> UIButton::imageForState(UIControlState state) const {
  return lookup(images_, state);
}
void UIButton::setBackgroundImage(std::optional<UIImage> image, UIControlState state) {
  store(backgrounds_, std::move(image), state);
}
std::optional<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
  return lookup(backgrounds_, state);
}

// Insets move the parts but do not change which are shown, so a layout pass is enough and
// refresh() is not needed.
void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}
void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
  titleInsets_ = insets;
  setNeedsLayout();
}
void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}

void UIButton::setTintColor(std::optional<UIColor> color) {
  tintColor_ = std::move(color);
  if (type_ != UIButtonType::Custom) {
    // The tint is written over the Normal title colour, so between this and setTitleColor() for
    // Normal the last call holds. With no tint the system's comes back. The Disabled colour is
    // left alone.
    titleColors_[UIControlStateNormal] = tintColor_.value_or(systemTint());
  }
  refresh();
}

void UIButton::stateDidChange() { refresh(); }

void UIButton::refresh() {
  const UIControlState s = state();
  auto title = titleForState(s);
  titleLabel_->setText(title);
  // With no colour for the state or for Normal, the label keeps the one it has. The shadow below
  // is passed on even when empty, which clears the previous state's.
  if (auto color = titleColorForState(s)) titleLabel_->setTextColor(*color);
  auto shadow = titleShadowColorForState(s);
  titleLabel_->setShadowColor(shadow);
  auto image = imageForState(s);
  imageView_->setImage(image);
  auto background = backgroundImageForState(s);
  backgroundView_->setImage(background);
  // The parts are subviews only while they show something, background lowest, title on top.
  const std::pair<UIViewPtr, bool> parts[] = {
      {backgroundView_, background.has_value()},
      {imageView_, image.has_value()},
      {titleLabel_, title && !title->empty()},
  };
  // The index at which the next shown part is inserted. If the background is at 0 and the title at
  // 1 when an image is first set, the background makes this 1, the image goes in at 1, and the
  // title is then found at 2.
  long next = 0;
  for (const auto& [part, shown] : parts) {
    if (!shown) {
      // The superview check leaves alone a part that now sits in another view.
      if (part->superview() == this) part->removeFromSuperview();
      continue;
    }
    if (part->superview() != this) insertSubviewAtIndex(part, next);
    const auto& list = subviews();
    // The position is searched for, not counted, because other subviews may lie between the parts.
    next = static_cast<long>(std::find(list.begin(), list.end(), part) - list.begin()) + 1;
  }
  setNeedsLayout();
}

CGSize UIButton::titleSize() const {
  const auto& text = titleLabel_->text();
  // An empty title counts as no size, in line with refresh(), which does not show it.
  if (!text || text->empty()) return {0, 0};
  return measureText(*text, titleLabel_->font());
}

CGSize UIButton::imageSize() const {
  auto image = currentImage();
  return image ? image->size() : CGSize{0, 0};
}

CGRect UIButton::contentRectForBounds(const CGRect& b) const {
  return UIEdgeInsetsInsetRect(b, contentInsets_);
}

namespace {

// Places a block of `size` in `rect` by the control's content alignment.
CGRect align(const CGRect& rect, CGSize size, UIControlContentHorizontalAlignment h,
             UIControlContentVerticalAlignment v) {
  // Starts at the top left with the block's own size, so Left and Top need no work. A block 30
  // wide in a width of 100 moves by 35 for Center and 70 for Right; one 120 wide moves by -10 for
  // Center.
  CGRect out{rect.origin, size};
  switch (h) {
    case UIControlContentHorizontalAlignment::Center:
      out.origin.x += (rect.size.width - size.width) / 2;
      break;
    case UIControlContentHorizontalAlignment::Right:
      out.origin.x += rect.size.width - size.width;
      break;
    case UIControlContentHorizontalAlignment::Fill:
      out.size.width = rect.size.width;
      break;
    case UIControlContentHorizontalAlignment::Left:
      break;
  }
  switch (v) {
    case UIControlContentVerticalAlignment::Center:
      out.origin.y += (rect.size.height - size.height) / 2;
      break;
    case UIControlContentVerticalAlignment::Bottom:
      out.origin.y += rect.size.height - size.height;
      break;
    case UIControlContentVerticalAlignment::Fill:
      out.size.height = rect.size.height;
      break;
    case UIControlContentVerticalAlignment::Top:
      break;
  }
  return out;
}

}  // namespace

CGRect UIButton::imageRectForContentRect(const CGRect& content) const {
  const CGSize image = imageSize();
  const CGSize title = titleSize();
  const CGSize both{image.width + title.width, std::max(image.height, title.height)};
  // Image and title are aligned horizontally as one block but vertically each by itself. In a
  // centred 100 by 40 content, a 20 by 20 image and a 50 by 16 title make a block 70 wide starting
  // at 15: the image lands at (15, 10) and the title at (35, 12).
  CGRect block = align(content, both, contentHorizontalAlignment(), contentVerticalAlignment());
  CGRect rect{{block.origin.x, content.origin.y}, image};
  // Only the origin is taken from align(), so Fill does not stretch the image.
  rect.origin.y = align(content, image, contentHorizontalAlignment(), contentVerticalAlignment())
                      .origin.y;
  // Insets come last and change the size as well as the place: left 10 with right -10 shifts the
  // image by 10 at the same width.
  return UIEdgeInsetsInsetRect(rect, imageInsets_);
}

CGRect UIButton::titleRectForContentRect(const CGRect& content) const {
  const CGSize image = imageSize();
  CGSize title = titleSize();
  const CGSize both{image.width + title.width, std::max(image.height, title.height)};
  CGRect block = align(content, both, contentHorizontalAlignment(), contentVerticalAlignment());
  // A title wider than what is left after the image is cut to it.
  title.width = std::min(title.width, std::max(0.0, content.size.width - image.width));
  // The block was aligned with the uncut title, so it can start left of the content. With a
  // content width of 100, an image 20 wide and a title of 120, the centred block starts at -20;
  // the clamp brings it to 0, and the title runs from 20 to 100.
  CGRect rect{{std::max(block.origin.x, content.origin.x) + image.width, 0}, title};
  rect.origin.y =
      align(content, title, contentHorizontalAlignment(), contentVerticalAlignment()).origin.y;
  return UIEdgeInsetsInsetRect(rect, titleInsets_);
}

// The offered size is ignored, and the title and image insets are not counted. A 20 by 20 image, a
// 50 by 16 title and content insets of 5 on each side give 80 by 30; a background of 100 by 25
// widens that to 100 by 30.
CGSize UIButton::sizeThatFits(CGSize size) const {
  (void)size;
  const CGSize image = imageSize();
  const CGSize title = titleSize();
  CGSize out{image.width + title.width + contentInsets_.left + contentInsets_.right,
             std::max(image.height, title.height) + contentInsets_.top + contentInsets_.bottom};
  if (auto background = currentBackgroundImage()) {
    out.width = std::max(out.width, background->size().width);
    out.height = std::max(out.height, background->size().height);
  }
  if (type_ == UIButtonType::System) out.height = std::max(out.height, kSystemButtonMinHeight);
  return out;
}

void UIButton::layoutSubviews() {
  const CGRect b = bounds();
  // The background is given the whole bounds, so the content insets affect only the image and
  // title. Frames are set on hidden parts too.
  backgroundView_->setFrame(backgroundRectForBounds(b));
  const CGRect content = contentRectForBounds(b);
  imageView_->setFrame(imageRectForContentRect(content));
  titleLabel_->setFrame(titleRectForContentRect(content));
}

void UIButton::dumpAttributes(std::vector<std::string>& out) const {
  // Only values present in the current state are listed, ahead of the control's own attributes; an
  // image without a name is written as "?".
  if (auto title = currentTitle()) out.push_back("title=\"" + *title + "\"");
  if (auto image = currentImage())
    out.push_back("image=\"" + (image->name().empty() ? std::string("?") : image->name()) + "\"");
  if (auto background = currentBackgroundImage())
    out.push_back("background=\"" +
                  (background->name().empty() ? std::string("?") : background->name()) + "\"");
  UIControl::dumpAttributes(out);
}

}  // namespace qimu
