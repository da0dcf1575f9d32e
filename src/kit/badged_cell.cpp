/*
 * Lays out a badge once in the constructor and afterwards changes just its text and visibility.
 * The label sits inside the badge image, so hiding the image hides the number too.
 */
#include "kit/badged_cell.h"

#include "platform/graphics/ui_image_drawing.h"

namespace qimu {

BadgedCell::BadgedCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  const CGSize content = contentView()->bounds().size;
  // The 32-point badge starts 42 points from the right edge, leaving a gap of 10. In a content
  // view 44 high its top is 44 / 2 - 10 = 12, which centres the height of 20.
  badgeView_ = std::make_shared<UIImageView>(
      CGRectMake(content.width - 42, content.height / 2 - 10, kBadgeSize.width, kBadgeSize.height));
  badgeView_->setImage(imageNamed("Badge.png"));
  badgeView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                  UIViewAutoresizingFlexibleTopMargin |
                                  UIViewAutoresizingFlexibleBottomMargin);
  badgeLabel_ = std::make_shared<UILabel>(CGRectInset(badgeView_->bounds(), 4, 0));
  badgeLabel_->setBackgroundColor(UIColor::clearColor());
  badgeLabel_->setTextColor(UIColor::whiteColor());
  badgeLabel_->setTextAlignment(NSTextAlignment::Center);
  badgeLabel_->setFont(UIFont::boldSystemFontOfSize(14));
  badgeLabel_->setAdjustsFontSizeToFitWidth(true);
  badgeLabel_->setHighlightedTextColor(UIColor(0.008, 0.435, 0.929, 1));
  badgeView_->addSubview(badgeLabel_);
  badgeView_->setHidden(true);
  contentView()->addSubview(badgeView_);
}

void BadgedCell::setBadgeCount(long count) {
  badgeCount_ = count;
  // Negative counts are shown as well; zero alone hides the badge.
  if (count != 0) {
    badgeLabel_->setText(std::to_string(count));
    badgeView_->setHidden(false);
  } else {
    badgeView_->setHidden(true);
  }
}

}  // namespace qimu
