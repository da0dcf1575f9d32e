/*
 * Builds the title row in code, a fixed caption and a stretching title label, and colours both
 * from the settings; the labels must be handed to the cell before awakeFromNib, which skips those
 * not set.
 */
#include "screens/editors/reply_topic_cell.h"

#include "engine/app/settings.h"

namespace qimu {

// "标题" at the left, the thread's title beside it.
std::shared_ptr<ReplyTopicCell> ReplyTopicCell::makeFromInterfaceFile() {
  auto cell = std::make_shared<ReplyTopicCell>();
  cell->setFrame(CGRectMake(0, 0, 320, 44));
  auto name = std::make_shared<UILabel>(CGRectMake(10, 0, 50, 44));
  name->setText(std::string("标题:"));
  name->setFont(UIFont::systemFontOfSize(15));
  name->setBackgroundColor(UIColor::clearColor());
  auto topic = std::make_shared<UILabel>(CGRectMake(60, 0, 250, 44));
  topic->setFont(UIFont::systemFontOfSize(15));
  topic->setBackgroundColor(UIColor::clearColor());
  // Only the title stretches: in a 320 wide row it runs from 60 to 310, and the margin of 10 stays
  // as the row widens.
  topic->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->contentView()->addSubview(name);
  cell->contentView()->addSubview(topic);
  cell->setName(name);
  cell->setTopicLabel(topic);
  cell->awakeFromNib();
  return cell;
}

void ReplyTopicCell::awakeFromNib() {
  const UIColor& gray = Settings::defaultSetting()->frontGrayColor();
  if (topicLabel_) topicLabel_->setTextColor(gray);
  if (name_) name_->setTextColor(gray);
}

}  // namespace qimu
