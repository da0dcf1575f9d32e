/*
 * Shows one tab bar item as a picture, a title and a badge. The constructor builds the subviews
 * and sets the looks that stay the same; update() copies the item's current picture, texts and
 * colours into them and asks for layout. layoutSubviews() then shares out the height and hangs the
 * badge on the picture's right edge. Nothing here watches the item, so a change to it needs
 * another update() to be shown.
 */
#include "platform/ui/tab_bar_item_view.h"

#include <algorithm>

namespace qimu {
namespace {

constexpr double kImageTop = 4;
constexpr double kTitleHeight = 14;
constexpr double kTitleBottom = 2;

UIColor tabBarPlatformTint() { return UIColor(0.0, 122.0 / 255.0, 1.0, 1.0); }
UIColor unselectedGrey() { return UIColor(146.0 / 255.0, 1.0); }

}  // namespace

TabBarItemView::TabBarItemView(std::shared_ptr<UITabBarItem> item) : item_(std::move(item)) {
  imageView_ = std::make_shared<UIImageView>();
  // An icon taller than the room above the title is shrunk whole, never cut.
  imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
  titleLabel_ = std::make_shared<UILabel>();
  titleLabel_->setTextAlignment(NSTextAlignment::Center);
  titleLabel_->setFont(UIFont::systemFontOfSize(10));
  badge_ = std::make_shared<UIView>();
  badge_->setBackgroundColor(UIColor(1.0, 59.0 / 255.0, 48.0 / 255.0, 1.0));
  // With half the height as radius the ends are half circles, and a badge at its least width is a
  // full circle.
  badge_->layer()->setCornerRadius(kBadgeHeight / 2);
  badge_->setClipsToBounds(true);
  // A tap on the badge is meant for the item beneath it, so the badge takes no touches itself.
  badge_->setUserInteractionEnabled(false);
  badgeLabel_ = std::make_shared<UILabel>();
  badgeLabel_->setTextAlignment(NSTextAlignment::Center);
  badgeLabel_->setFont(UIFont::systemFontOfSize(13));
  badgeLabel_->setTextColor(UIColor::whiteColor());
  badge_->addSubview(badgeLabel_);
  addSubview(imageView_);
  addSubview(titleLabel_);
  addSubview(badge_);
}

void TabBarItemView::update(bool selected, const std::optional<UIColor>& selectedTint) {
  setSelected(selected);
  setEnabled(item_->isEnabled());
  std::optional<UIImage> image;
  // The most specific picture wins, and the plain image stands in when the item has no selected
  // one.
  if (selected) {
    image = item_->finishedSelectedImage() ? item_->finishedSelectedImage()
            : item_->selectedImage()       ? item_->selectedImage()
                                           : item_->image();
  } else {
    image = item_->finishedUnselectedImage() ? item_->finishedUnselectedImage() : item_->image();
  }
  imageView_->setImage(image);
  const auto attributes =
      item_->titleTextAttributesForState(selected ? UIControlStateSelected : UIControlStateNormal);
  // A colour in the item's title style beats selectedTint, which beats the platform tint; an
  // unselected title ignores selectedTint.
  UIColor color = selected ? selectedTint.value_or(tabBarPlatformTint()) : unselectedGrey();
  if (attributes && attributes->textColor) color = *attributes->textColor;
  titleLabel_->setTextColor(color);
  // Font and shadow are set on every update, so a style that has been removed from the item does
  // not linger.
  titleLabel_->setFont(attributes && attributes->font ? *attributes->font : UIFont::systemFontOfSize(10));
  titleLabel_->setShadowColor(attributes ? attributes->textShadowColor : std::nullopt);
  titleLabel_->setText(item_->title());
  badge_->setHidden(!item_->badgeValue());
  badgeLabel_->setText(item_->badgeValue());
  setNeedsLayout();
}

void TabBarItemView::layoutSubviews() {
  const CGRect b = bounds();
  // A title that is set but empty still counts and keeps its room.
  const bool titled = item_->title().has_value();
  const double imageBottom = titled ? b.size.height - kTitleHeight - kTitleBottom : b.size.height;
  CGSize imageSize = imageView_->image() ? imageView_->image()->size() : CGSize{0, 0};
  const double room = std::max(0.0, imageBottom - kImageTop);
  if (imageSize.width > 0 && imageSize.height > 0) {
    // The 1.0 keeps small pictures from being enlarged. In a titled view 64 by 49 the room is 49 -
    // 14 - 2 - 4 = 29, so a 30 by 30 picture becomes 29 by 29.
    const double scale =
        std::min({1.0, b.size.width / imageSize.width, room / imageSize.height});
    imageSize = CGSize{imageSize.width * scale, imageSize.height * scale};
  }
  const double imageTop =
      titled ? kImageTop : std::max(0.0, (b.size.height - imageSize.height) / 2);
  imageView_->setFrame(CGRectMake((b.size.width - imageSize.width) / 2, imageTop,
                                  imageSize.width, imageSize.height));
  titleLabel_->setHidden(!titled);
  titleLabel_->setFrame(CGRectMake(0, b.size.height - kTitleHeight - kTitleBottom, b.size.width,
                                   kTitleHeight));
  if (item_->badgeValue()) {
    const double textWidth = badgeLabel_->sizeThatFits(CGSize{0, 0}).width;
    const double width = std::max(kBadgeHeight, textWidth + 10);
    // The badge is centred on the picture's right edge, with the picture counted as at least 24
    // wide. For a picture 29 wide in a view of 64 that edge is 46.5, so a badge 18 wide starts at
    // 37.5. A longer one slides left to stay inside the view, but not past 0.
    const double imageRight = (b.size.width + std::max(imageSize.width, 24.0)) / 2;
    const double x = std::min(b.size.width - width, imageRight - width / 2);
    badge_->setFrame(CGRectMake(std::max(0.0, x), 1, width, kBadgeHeight));
    badgeLabel_->setFrame(CGRectMake(0, 0, width, kBadgeHeight));
  }
}

}  // namespace qimu
