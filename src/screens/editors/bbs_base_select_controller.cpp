/*
 * Shows a list of entries with at most one marked and reports each valid tap to a weakly held
 * delegate. The owner fills in title, entries and marked index before pushing the screen, since
 * the title is read once in viewDidLoad and the setters do not reload the table. A tap moves the
 * mark, tells the delegate, redraws the rows and then, if the subclass hook asks for it, goes on
 * to a further selector.
 */
#include "screens/editors/bbs_base_select_controller.h"

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "engine/model/bbs_area.h"
#include "engine/model/bbs_topic.h"
#include "kit/uiviewcontroller_image_back_button.h"

namespace qimu {

BBSBaseSelectController::~BBSBaseSelectController() {
  if (request_) {
    request_->clearDelegatesAndCancel();
    request_.reset();
  }
}

// Tries the entry as an area, then as a board, then as a dictionary. An empty dictionary or any
// other value gives nullopt, so the row stays but has no text.
std::optional<std::string> BBSBaseSelectController::entryTitle(const Value& entry) {
  if (auto area = entry.objectAs<BBSArea>()) return area->name;
  if (auto topic = entry.objectAs<BBSTopic>()) return topic->name;
  if (const Dictionary* dictionary = entry.dictionary()) {
    if (!dictionary->empty()) return dictionary->begin()->first;
  }
  return std::nullopt;
}

void BBSBaseSelectController::viewDidLoad() {
  UITableViewController::viewDidLoad();
  setTitle(mNavTitle_);
  const Settings& settings = *Settings::defaultSetting();
  tableView()->setBackgroundColor(settings.backgroundColor());
  view()->setBackgroundColor(settings.backgroundColor());
  tableView()->setSeparatorColor(settings.seperateColor());
  tableView()->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
}

void BBSBaseSelectController::viewWillAppear(bool animated) {
  UITableViewController::viewWillAppear(animated);
  setUpImageBackButton(*this);
}

UIInterfaceOrientationMask BBSBaseSelectController::supportedInterfaceOrientations() const {
  return Utility::isiPad() ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskPortrait;
}

long BBSBaseSelectController::tableViewNumberOfRowsInSection(UITableView&, long) {
  return static_cast<long>(mDataSource_.size());
}

UITableViewCellPtr BBSBaseSelectController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  UITableViewCellPtr cell = tableView.dequeueReusableCellWithIdentifier("Cell");
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "Cell");
  const Settings& settings = *Settings::defaultSetting();
  cell->setBackgroundColor(settings.backgroundColor());
  cell->contentView()->setBackgroundColor(settings.backgroundColor());
  const long row = indexPath.row();
  // The initial nSelectedIndex_ of -1 matches no row, so nothing is marked until an index is set
  // or a row is tapped.
  const bool marked = row == nSelectedIndex_;
  std::optional<std::string> title;
  if (row >= 0 && row < static_cast<long>(mDataSource_.size())) {
    title = entryTitle(mDataSource_[static_cast<size_t>(row)]);
  }
  cell->textLabel()->setText(title);
  // Rows are reused, so both branches set accessory and text colour in full; otherwise a checkmark
  // or the red colour could linger on another entry. When a further selector follows, the arrow
  // takes the accessory's place and red text marks the row instead.
  if (selectedNeedGotoSubSlectController()) {
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setTextColor(marked ? UIColor(1, 0, 0, 1) : settings.frontColor());
  } else {
    cell->setAccessoryType(marked ? UITableViewCellAccessoryType::Checkmark
                                  : UITableViewCellAccessoryType::None);
    cell->textLabel()->setTextColor(settings.frontColor());
  }
  return cell;
}

void BBSBaseSelectController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                               const NSIndexPath& indexPath) {
  std::shared_ptr<BBSBaseTypeSelectDelegate> delegate = mSelectDelegate();
  const long row = indexPath.row();
  // Without a living delegate a tap changes nothing, not even the mark. The local shared pointer
  // keeps the delegate alive through the call below.
  if (!delegate || row < 0 || row >= static_cast<long>(mDataSource_.size())) return;
  nSelectedIndex_ = row;
  // The entry is passed as a reference into mDataSource_, so it stays valid only while the
  // delegate leaves this list in place. The index is already updated when the delegate runs.
  delegate->BBSBaseSelectControllerDidSelectedType(*this, mDataSource_[static_cast<size_t>(row)],
                                                   row);
  // Redraws all rows, so the previously marked one loses its mark as the new one gains it.
  tableView.reloadData();
  if (selectedNeedGotoSubSlectController()) gotoSubSelectController();
}

}  // namespace qimu
