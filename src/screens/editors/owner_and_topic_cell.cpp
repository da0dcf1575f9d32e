/*
 * Builds the composer's poster row in code and colours it from the settings. makeFromInterfaceFile
 * creates the parts, stores them in the cell and then calls awakeFromNib, which leads to
 * loadFromNib. The same colouring runs again from updateBackground, so a changed setting reaches a
 * row that already exists.
 */
#include "screens/editors/owner_and_topic_cell.h"

#include "engine/app/settings.h"

namespace qimu {

// "作者" and the member at the left; "发到" with the area and board buttons at the right.
std::shared_ptr<OwnerAndTopicCell> OwnerAndTopicCell::makeFromInterfaceFile() {
  auto cell = std::make_shared<OwnerAndTopicCell>();
  cell->setFrame(CGRectMake(0, 0, 320, 44));
  auto label = [](const CGRect& frame, std::optional<std::string> text) {
    auto made = std::make_shared<UILabel>(frame);
    made->setText(std::move(text));
    made->setFont(UIFont::systemFontOfSize(14));
    made->setBackgroundColor(UIColor::clearColor());
    return made;
  };
  cell->ownerHeaderLabel_ = label(CGRectMake(10, 0, 40, 44), std::string("作者:"));
  cell->ownerLabel_ = label(CGRectMake(50, 0, 80, 44), std::nullopt);
  cell->rightNameLabel_ = label(CGRectMake(132, 0, 40, 44), std::string("发到:"));
  // The parts meet without gaps: the area button spans 172 to 236, this image 236 to 246 and the
  // board button 246 to 316, in a row 320 wide. Heights are centred in 44, for example (44 - 10) /
  // 2 = 17.
  cell->rightImageView_ = std::make_shared<UIImageView>(CGRectMake(236, 17, 10, 10));
  cell->areaBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
  cell->areaBtn_->setFrame(CGRectMake(172, 6, 64, 32));
  cell->topicBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
  cell->topicBtn_->setFrame(CGRectMake(246, 6, 70, 32));
  // The flexible left margin keeps the board button at the right edge when the row grows wider
  // than 320.
  cell->topicBtn_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  for (const UIViewPtr& view :
       std::vector<UIViewPtr>{cell->ownerHeaderLabel_, cell->ownerLabel_, cell->rightNameLabel_,
                              cell->rightImageView_, cell->areaBtn_, cell->topicBtn_}) {
    cell->contentView()->addSubview(view);
  }
  // This must come after the fields are assigned, because the colouring skips null ones.
  cell->awakeFromNib();
  return cell;
}

void OwnerAndTopicCell::loadFromNib() {
  const UIColor& gray = Settings::defaultSetting()->frontGrayColor();
  // A cell made with the plain constructor has none of these parts yet, hence the null tests.
  for (const auto& label : {rightNameLabel_, ownerLabel_, ownerHeaderLabel_}) {
    if (label) label->setTextColor(gray);
  }
  for (const auto& button : {areaBtn_, topicBtn_}) {
    if (button) button->setTitleColor(gray, UIControlStateNormal);
  }
}

void OwnerAndTopicCell::updateBackground() {
  KWTableViewCell::updateBackground();
  loadFromNib();
}

}  // namespace qimu
