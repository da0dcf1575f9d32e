/*
 * Builds a small page chooser in which a tapped row and a typed number both end in the same
 * delegate call. loadView creates the subviews, then viewDidLoad colours them and ties the table,
 * the button and the field to this object. The row count and the row texts are both read from
 * links_, so they have to agree on which kind of links it holds. The delegate is looked up again
 * at each choice, so a choice made after it has gone does nothing.
 */
#include "reader/choose_page_view_controller.h"

#include "engine/app/settings.h"
#include "platform/foundation/value.h"

namespace qimu {

ChoosePageViewController::ChoosePageViewController() {
  setContentSizeForViewInPopover(CGSize{200, 300});
}

ChoosePageViewController::~ChoosePageViewController() {
  // The table is shared and may outlive this controller, so its ways back are cleared. It is null
  // when loadView never ran.
  if (pageTable_) {
    pageTable_->setDataSource({});
    pageTable_->setDelegate({});
  }
}

UIInterfaceOrientationMask ChoosePageViewController::supportedInterfaceOrientations() const {
  return UIInterfaceOrientationMaskAll;
}

void ChoosePageViewController::loadView() {
  auto root = std::make_shared<UIView>(CGRectMake(0, 0, 200, 300));
  pageLabel_ = std::make_shared<UILabel>(CGRectMake(8, 10, 44, 30));
  pageLabel_->setText("页码");
  pageLabel_->setBackgroundColor(UIColor::clearColor());
  pageField_ = std::make_shared<UITextField>(CGRectMake(52, 10, 80, 30));
  btnPage_ = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(138, 10, 54, 30));
  btnPage_->setTitle("跳转", UIControlStateNormal);
  pageTable_ = std::make_shared<UITableView>(CGRectMake(0, 50, 200, 250));
  // The table fills the root below the 50-point strip of label, field and button (50 + 250 = 300)
  // and stretches with it.
  pageTable_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                  UIViewAutoresizingFlexibleHeight);
  for (const UIViewPtr& view : std::vector<UIViewPtr>{pageLabel_, pageField_, btnPage_, pageTable_}) {
    root->addSubview(view);
  }
  setView(root);
}

void ChoosePageViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = std::static_pointer_cast<ChoosePageViewController>(shared_from_this());
  const auto settings = Settings::defaultSetting();
  view()->setBackgroundColor(settings->backgroundColor());
  pageTable_->setBackgroundColor(settings->backgroundColor());
  // This pointer shares ownership with self but points at the data source part of the object. The
  // controller must therefore already be owned by a shared_ptr when its view loads; the two other
  // delegates below are made the same way.
  pageTable_->setDataSource(
      std::shared_ptr<UITableViewDataSource>(self, static_cast<UITableViewDataSource*>(this)));
  pageTable_->setDelegate(
      std::shared_ptr<UITableViewDelegate>(self, static_cast<UITableViewDelegate*>(this)));
  pageField_->setTextColor(settings->frontColor());
  pageLabel_->setTextColor(settings->frontColor());

  const UIColor border = UIColor(0.4, 0.5);
  btnPage_->layer()->setBorderWidth(1);
  btnPage_->layer()->setBorderColor(border);
  btnPage_->layer()->setCornerRadius(8);
  btnPage_->setClipsToBounds(true);
  btnPage_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  btnPage_->setTitleColor(UIColor(0.0, 0.0, 1.0, 1.0), UIControlStateNormal);
  btnPage_->setTitleColor(UIColor(0.2, 1.0), UIControlStateHighlighted);
  // The controller owns the button, so a strong reference in the button's handler would keep both
  // alive for ever.
  std::weak_ptr<Object> weak = self;
  btnPage_->addTarget(TargetAction(weak, "goToPage:",
                                   [weak](const ObjectPtr& sender) {
                                     if (auto c = std::static_pointer_cast<ChoosePageViewController>(
                                             weak.lock())) {
                                       c->goToPage(sender);
                                     }
                                   }),
                      UIControlEventTouchUpInside);

  pageField_->layer()->setBorderWidth(1);
  pageField_->layer()->setBorderColor(border);
  pageField_->layer()->setCornerRadius(8);
  pageField_->setClipsToBounds(true);
  pageField_->setDelegate(
      std::shared_ptr<UITextFieldDelegate>(self, static_cast<UITextFieldDelegate*>(this)));
  pageField_->setFont(UIFont::systemFontOfSize(15));
  pageField_->setKeyboardType(UIKeyboardType::NumberPad);
  pageField_->setReturnKeyType(UIReturnKeyType::Go);
}

std::string ChoosePageViewController::rowText(long row) const {
  if (!links_) return "";
  // When any page can be reached the number comes from the row itself, so row 0 reads as page 1.
  // Otherwise it is the link's own otherDes, and a null entry or a missing text leaves the number
  // blank.
  if (links_->canGetAnyPage()) return "直接阅读" + std::to_string(row + 1) + "页";
  if (!links_->allPageLinks || row < 0 ||
      row >= static_cast<long>(links_->allPageLinks->size())) {
    return "";
  }
  const auto& entry = (*links_->allPageLinks)[static_cast<size_t>(row)];
  return "直接阅读" + (entry ? entry->otherDes.value_or("") : std::string()) + "页";
}

long ChoosePageViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
  if (!links_) return 0;
  // Tests canGetAnyPage first, as rowText does: totalPage then counts even when allPageLinks is
  // set too. A different order here would give rows without a matching text.
  if (links_->canGetAnyPage()) return links_->totalPage;
  return links_->allPageLinks ? static_cast<long>(links_->allPageLinks->size()) : 0;
}

UITableViewCellPtr ChoosePageViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  UITableViewCellPtr cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
    cell->textLabel()->setBackgroundColor(UIColor::clearColor());
    cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  }
  // Set for new and reused cells alike, since a reused cell still carries the text of its former
  // row. Colour and font stay with the cell and are set once.
  cell->textLabel()->setText(rowText(indexPath.row()));
  return cell;
}

void ChoosePageViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                                const NSIndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The row is already the zero-based index. With a list of links it is the position in that list,
  // not the page number shown in the row.
  if (auto target = linkDelegate()) target->didLinkSelected(indexPath.row());
}

void ChoosePageViewController::goToPage(const ObjectPtr&) {
  auto target = linkDelegate();
  if (!target) return;
  const long page = Value(pageField_ ? pageField_->text() : std::string()).intValue();
  const long total = links_ ? links_->totalPage : 0;
  // With 12 pages, a typed 3 reports 2 and 12 reports 11, while 0 and 13 report -1. Without links
  // the total is 0, so any number reports -1.
  target->didLinkSelected(page >= 1 && page <= total ? page - 1 : -1);
}

bool ChoosePageViewController::textFieldShouldReturn(UITextField&) {
  // A null sender will do, as goToPage does not look at it.
  goToPage(nullptr);
  return true;
}

}  // namespace qimu
