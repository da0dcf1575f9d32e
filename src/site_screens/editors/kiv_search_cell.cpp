/*
 * Builds the search result cell in code and fills it from its item. makeFromInterfaceFile makes
 * the views and hands them to the cell, and updateUI later copies the item's texts into them. Both
 * update methods let the base class do its part first and then add what this cell needs.
 */
#include "site_screens/editors/kiv_search_cell.h"

#include "engine/app/settings.h"

namespace qimu {

// The title over two lines, the abstract over two lines under it, the date at the bottom
// right. The base's date label is not laid out: the abstract has a label of its own.
std::shared_ptr<kivSearchCell> kivSearchCell::makeFromInterfaceFile() {
  auto cell = std::make_shared<kivSearchCell>();
  cell->setFrame(CGRectMake(0, 0, 320, 96));
  auto label = [&](CGRect frame, double size, NSTextAlignment alignment, int lines) {
    auto view = std::make_shared<UILabel>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->setFont(UIFont::systemFontOfSize(size));
    view->setTextAlignment(alignment);
    view->setNumberOfLines(lines);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    cell->contentView()->addSubview(view);
    return view;
  };
  // The rows stack without overlap in the height of 96: the title ends at 4 + 40 = 44, the
  // abstract at 44 + 32 = 76, the bottom line at 76 + 18 = 94.
  auto title = label(CGRectMake(10, 4, 300, 40), ItemCell::kTitleFontSize,
                     NSTextAlignment::Left, 2);
  auto abstract = label(CGRectMake(10, 44, 300, 32), 12, NSTextAlignment::Left, 2);
  auto writer = label(CGRectMake(10, 76, 150, 18), 12, NSTextAlignment::Left, 1);
  auto date = label(CGRectMake(160, 76, 150, 18), 12, NSTextAlignment::Right, 1);
  auto indicator = std::make_shared<UIView>(CGRectMake(0, 0, 3, 96));
  indicator->setHidden(true);
  cell->contentView()->addSubview(indicator);
  cell->setOutlets(title, nullptr, writer, date, indicator);
  cell->setMDesinfo(abstract);
  // Comes after setMDesinfo, because updateBackground skips the abstract's colour while there is
  // no such label.
  cell->updateBackground();
  return cell;
}

void kivSearchCell::updateBackground() {
  ItemCell::updateBackground();
  if (mDesinfo_) mDesinfo_->setTextColor(Settings::defaultSetting()->frontGrayColor());
}

void kivSearchCell::updateUI() {
  ItemCell::updateUI();
  const BBSItemPtr& shown = item();
  // Without an item the labels are given no text, so nothing of an earlier item stays on show.
  if (titleLabel()) titleLabel()->setText(shown ? shown->title : std::nullopt);
  // In this cell the reply label carries the item's update date.
  if (replyLabel()) replyLabel()->setText(shown ? shown->updateDateString : std::nullopt);
  if (mDesinfo_) mDesinfo_->setText(shown ? shown->otherDes : std::nullopt);
}

}  // namespace qimu
