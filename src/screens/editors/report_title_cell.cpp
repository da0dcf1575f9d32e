/*
 * Builds the report row in code and colours, reads and clears its labels; both labels must be set
 * before awakeFromNib, which skips missing ones.
 */
#include "screens/editors/report_title_cell.h"

#include "engine/app/settings.h"

namespace qimu {

// "举报" at the left, what is reported beside it.
std::shared_ptr<ReportTitleCell> ReportTitleCell::makeFromInterfaceFile() {
  auto cell = std::make_shared<ReportTitleCell>();
  cell->setFrame(CGRectMake(0, 0, 320, 44));
  auto name = std::make_shared<UILabel>(CGRectMake(10, 0, 50, 44));
  name->setText(std::string("举报:"));
  name->setFont(UIFont::systemFontOfSize(15));
  name->setBackgroundColor(UIColor::clearColor());
  auto value = std::make_shared<UILabel>(CGRectMake(60, 0, 250, 44));
  value->setFont(UIFont::systemFontOfSize(15));
  value->setBackgroundColor(UIColor::clearColor());
  value->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->contentView()->addSubview(name);
  cell->contentView()->addSubview(value);
  cell->setName(name);
  cell->setMNameValue(value);
  cell->awakeFromNib();
  return cell;
}

void ReportTitleCell::awakeFromNib() {
  const Settings& settings = *Settings::defaultSetting();
  if (name()) name()->setTextColor(settings.frontColor());
  if (mNameValue_) mNameValue_->setTextColor(settings.frontGrayColor());
}

// Gives nullopt without a value label. ReportThreadViewController's postTitle uses this text when
// no title is stored.
std::optional<std::string> ReportTitleCell::textString() const {
  if (!mNameValue_) return std::nullopt;
  return mNameValue_->text();
}

// Leaves an empty string, not an unset text; the report editor's sendAction treats both as a
// missing title.
void ReportTitleCell::clearText() {
  if (mNameValue_) mNameValue_->setText(std::string());
}

}  // namespace qimu
