/*
 * Builds the row that names the writer and colours its two labels from the settings. The member's
 * name is left blank here; ReplyTextViewController::configurePosterCell fills it in each time it
 * configures the row.
 */
#include "screens/editors/reply_owner_cell.h"

#include "engine/app/settings.h"

namespace qimu {

// "作者" at the left, the member's name beside it.
std::shared_ptr<ReplyOwnerCell> ReplyOwnerCell::makeFromInterfaceFile() {
  auto cell = std::make_shared<ReplyOwnerCell>();
  cell->setFrame(CGRectMake(0, 0, 320, 44));
  auto name = std::make_shared<UILabel>(CGRectMake(10, 0, 50, 44));
  name->setText(std::string("作者:"));
  name->setFont(UIFont::systemFontOfSize(15));
  name->setBackgroundColor(UIColor::clearColor());
  auto owner = std::make_shared<UILabel>(CGRectMake(60, 0, 250, 44));
  owner->setFont(UIFont::systemFontOfSize(15));
  owner->setBackgroundColor(UIColor::clearColor());
  // The name label starts at 60 and ends at 310 in a 320 wide row; the flexible width lets long
  // names use the extra room on wider screens.
  owner->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->contentView()->addSubview(name);
  cell->contentView()->addSubview(owner);
  cell->setName(name);
  cell->setOwnerLabel(owner);
  // The colouring works through name_ and ownerLabel_, so both setters have to run before it.
  cell->awakeFromNib();
  return cell;
}

void ReplyOwnerCell::awakeFromNib() {
  const UIColor& gray = Settings::defaultSetting()->frontGrayColor();
  if (name_) name_->setTextColor(gray);
  if (ownerLabel_) ownerLabel_->setTextColor(gray);
}

}  // namespace qimu
