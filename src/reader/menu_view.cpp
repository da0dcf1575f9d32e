/*
 * Builds the page-jump balloon in code, fills its table with one row per page and turns taps into
 * calls of a single block. The factory creates the subviews first and then runs awakeFromNib,
 * which colours them and makes the menu the table's delegate and data source. The page count
 * drives both the rows and the range check on the typed number. Row taps call the block directly,
 * while the OK button and touches outside the bounds share the fireBlock_ flag, so whichever of
 * those two reports first silences the other.
 */
#include "reader/menu_view.h"

#include <algorithm>

#include "common/app/utility.h"
#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/value.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/ui/interface_files.h"

namespace qimu {

namespace {

// The format with its first integer placeholder ("%d", "%ld", "%i") replaced by the number.
std::string formatWithNumber(const std::string& format, long number) {
  // Only one occurrence is replaced, and a format with no placeholder comes back unchanged. With
  // "直接阅读第%d页" and 3 the result is "直接阅读第3页". The text is spliced rather than passed to a
  // printf-style call, so other percent signs in the format stay as they are.
  for (const char* placeholder : {"%ld", "%d", "%i"}) {
    const size_t at = format.find(placeholder);
    if (at != std::string::npos) {
      return format.substr(0, at) + std::to_string(number) +
             format.substr(at + std::char_traits<char>::length(placeholder));
    }
  }
  return format;
}

}  // namespace

MenuCell::MenuCell() : KWTableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<MenuCell> MenuCell::makeFromInterfaceFile() {
  auto cell = std::make_shared<MenuCell>();
  cell->setFrame(CGRectMake(0, 0, 190, 36));
  cell->menu_ = std::make_shared<UILabel>(CGRectMake(12, 0, 170, 36));
  cell->menu_->setBackgroundColor(UIColor::clearColor());
  cell->menu_->setFont(UIFont::systemFontOfSize(15));
  cell->menu_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->contentView()->addSubview(cell->menu_);
  return cell;
}

MenuView::~MenuView() {
  // The table is shared and may outlive the menu, so its links back are cleared here. A menu made
  // straight from a constructor has no table.
  if (tableView_) {
    tableView_->setDataSource({});
    tableView_->setDelegate({});
  }
}

std::shared_ptr<MenuView> MenuView::makeFromInterfaceFile() {
  auto menu = std::make_shared<MenuView>(CGRectMake(0, 0, 200, 200));
  MenuView& m = *menu;
  // 128 points at 36 per row show about three and a half rows; the rest is reached by scrolling.
  m.tableView_ = std::make_shared<UITableView>(CGRectMake(5, 5, 190, 128));
  m.tableView_->setRowHeight(36);
  m.tableView_->setBackgroundColor(UIColor::clearColor());
  menu->addSubview(m.tableView_);
  m.line1_ = std::make_shared<UIView>(CGRectMake(5, 138, 190, 1));
  m.line2_ = std::make_shared<UIView>(CGRectMake(5, 139, 190, 1));
  menu->addSubview(m.line1_);
  menu->addSubview(m.line2_);
  m.labelDesc_ = std::make_shared<UILabel>(CGRectMake(8, 148, 40, 30));
  m.labelDesc_->setText("跳至");
  m.labelDesc_->setBackgroundColor(UIColor::clearColor());
  m.labelDesc_->setFont(UIFont::systemFontOfSize(15));
  menu->addSubview(m.labelDesc_);
  m.pageField_ = std::make_shared<UITextField>(CGRectMake(50, 148, 80, 30));
  m.pageField_->setKeyboardType(UIKeyboardType::NumberPad);
  menu->addSubview(m.pageField_);
  m.btnOk_ = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(138, 148, 54, 30));
  m.btnOk_->setTitle("确定", UIControlStateNormal);
  // The button belongs to the menu, so a strong capture in its action would form a cycle and keep
  // both alive. The handler locks the weak pointer and does nothing once the menu is gone.
  std::weak_ptr<Object> weak = menu;
  m.btnOk_->addTarget(TargetAction(weak, "goToPage:",
                                   [weak](const ObjectPtr& sender) {
                                     if (auto self = std::static_pointer_cast<MenuView>(weak.lock())) {
                                       self->goToPage(sender);
                                     }
                                   }),
                      UIControlEventTouchUpInside);
  menu->addSubview(m.btnOk_);
  // Must come after every subview is assigned, because awakeFromNib uses them without null checks.
  menu->awakeFromNib();
  return menu;
}

void MenuView::awakeFromNib() {
  const auto settings = Settings::defaultSetting();
  setBackgroundColor(UIColor::clearColor());
  layer()->setShadowColor(UIColor::blackColor());
  layer()->setShadowOpacity(0.5);
  layer()->setShadowOffset(CGSize{1, -1});
  touchX_ = 60;
  rowFormat_ = "直接阅读第%d页";
  line1_->setBackgroundColor(settings->line3D1());
  line2_->setBackgroundColor(settings->line3D2());
  labelDesc_->setTextColor(settings->frontColor());
  pageField_->setTextColor(settings->frontColor());
  pageField_->setBackgroundColor(settings->blockColor());
  pageField_->layer()->setBorderWidth(1);
  pageField_->layer()->setBorderColor(settings->borderColor());
  pageField_->setClipsToBounds(true);
  pageField_->setKeyboardAppearance(
      static_cast<UIKeyboardAppearance>(settings->keyboardAppearance()));
  btnOk_->setBackgroundColor(kw_colorWithString(settings->night() ? "251D16FF" : "FFE25AFF"));
  btnOk_->setTitleColor(kw_colorWithString("784E2CFF"), UIControlStateNormal);
  // Needs a menu already owned by a shared_ptr, so this cannot move into the constructor. The
  // pointers built below share that ownership but point at the menu's delegate and data source
  // bases.
  auto self = std::static_pointer_cast<MenuView>(shared_from_this());
  tableView_->setDelegate(
      std::shared_ptr<UITableViewDelegate>(self, static_cast<UITableViewDelegate*>(this)));
  tableView_->setDataSource(
      std::shared_ptr<UITableViewDataSource>(self, static_cast<UITableViewDataSource*>(this)));
}

void MenuView::setTotalRow(long rows) {
  // Stored before the reload because the table asks for its row count through totalRow_.
  totalRow_ = rows;
  if (tableView_) tableView_->reloadData();
}

// Rows count from 0 and pages from 1, so row 0 reads as page 1.
std::string MenuView::rowText(long row) const { return formatWithNumber(rowFormat_, row + 1); }

void MenuView::goToPage(const ObjectPtr&) {
  const long page = Value(pageField_ ? pageField_->text() : std::string()).intValue();
  // With totalRow_ at 5, the entries 0 and 6 are dropped silently and the menu stays usable, since
  // fireBlock_ is set only after a page has been reported.
  if (page < 1 || page > totalRow_ || !menuBlock_ || fireBlock_) return;
  // The block may release the last outside owner of the menu or replace menuBlock_, so both the
  // menu and a copy of the block are held until the call is over.
  auto keep = shared_from_this();
  MenuBlock block = menuBlock_;
  block(page);
  fireBlock_ = true;
}

long MenuView::tableViewNumberOfRowsInSection(UITableView&, long) { return totalRow_; }

UITableViewCellPtr MenuView::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MenuCell>(
      tableView.dequeueReusableCellWithIdentifier(MenuCell::kReuseIdentifier));
  // Loaded only when the table has no cell to reuse; the plain cell below keeps a failed load from
  // returning null.
  if (!cell) cell = Utility::loadNib<MenuCell>("MenuCell");
  if (!cell) return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
  // Text and colours are set on every request, since a reused cell still carries those of its
  // earlier row.
  cell->menu()->setText(rowText(indexPath.row()));
  cell->menu()->setTextColor(Settings::defaultSetting()->frontColor());
  cell->updateBackground();
  return cell;
}

void MenuView::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
  if (!menuBlock_) return;
  auto keep = shared_from_this();
  MenuBlock block = menuBlock_;
  block(indexPath.row() + 1);
}

UIView* MenuView::hitTest(CGPoint point, UIEvent* event) {
  UIView* hit = UIView::hitTest(point, event);
  // The point is in the menu's own coordinates. Hit testing can run more than once for one touch,
  // so the flag is raised before the block is called and -1 goes out a single time. The hit view
  // found above is returned either way.
  if (!CGRectContainsPoint(bounds(), point) && menuBlock_ && !fireBlock_) {
    fireBlock_ = true;
    auto keep = shared_from_this();
    MenuBlock block = menuBlock_;
    block(-1);
  }
  return hit;
}

void MenuView::drawRect(const CGRect& rect) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  const double w = rect.size.width;
  const double h = rect.size.height;
  // The lowest 10 points are kept for the arrow. At 200 by 200 with touchX_ 60, the body ends at y
  // 190 and the arrow runs from (68, 190) to its tip at (60, 200) and back to (52, 190).
  const double bottom = h - 10;
  const double x = static_cast<double>(touchX_);
  const double r = kCornerRadius;
  context->beginPath();
  context->moveToPoint(0, 0);
  context->addArcToPoint(w, 0, w, bottom, r);
  // A bottom corner is rounded only if the arrow's base leaves room for it. With w 200 and x 195
  // the base would reach 203, so the arc is skipped and the line is clamped to 200; the left side
  // does the same for x up to 8.
  if (x + 8 < w) context->addArcToPoint(w, bottom, x + 8, bottom, r);
  context->addLineToPoint(std::min(x + 8, w), bottom);
  context->addLineToPoint(x, kArrowTipY);
  context->addLineToPoint(std::max(x - 8, 0.0), bottom);
  if (x > 8) context->addArcToPoint(0, bottom, 0, 0, r);
  context->addArcToPoint(0, 0, w, 0, r);
  context->closePath();
  // Clipping to the outline lets the plain rectangle fill below colour just the balloon.
  context->clip();
  context->setFillColor(Settings::defaultSetting()->backgroundColor2());
  context->fillRect(rect);
}

}  // namespace qimu
