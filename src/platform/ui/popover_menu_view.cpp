/*
 * Builds one button per title, then places the column, reports a pick and closes. Taps and direct
 * calls meet in selectRow, which runs the handler and then dismisses with a delay. During that
 * delay closing_ makes the menu count as not shown, so a second pick is refused.
 */
#include "platform/ui/popover_menu_view.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/run_loop.h"
#include "platform/ui/target_action.h"
#include "platform/ui/text_measuring.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_color.h"

namespace qimu {
namespace {

constexpr const char* kFadeSelector = "dismiss";
constexpr double kPadding = 15;

}  // namespace

PopoverMenuView::PopoverMenuView(std::vector<std::string> titles, long selectedIndex,
                                 SelectHandler onSelect)
    : titles_(std::move(titles)), selected_(selectedIndex), onSelect_(std::move(onSelect)) {
  setBackgroundColor(UIColor::colorWithWhite(0.15, 0.95));
  layer()->setCornerRadius(6);
  layer()->setMasksToBounds(true);
  for (size_t i = 0; i < titles_.size(); ++i) {
    auto row = UIButton::buttonWithType(UIButtonType::Custom);
    row->setTitle(titles_[i], UIControlStateNormal);
    row->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    row->setTitleColor(UIColor::colorWithRed(1.0, 0.5, 0.0, 1.0), UIControlStateSelected);
    row->setSelected(static_cast<long>(i) == selected_);
    row->setTag(static_cast<long>(i));
    const long index = static_cast<long>(i);
    // Captures a plain `this`: the menu owns its rows, so a shared pointer here would form a
    // cycle, and none can be had inside a constructor.
    row->addTarget(TargetAction({}, "selectRow:",
                                [this, index](const ObjectPtr&) { selectRow(index); }),
                   UIControlEventTouchUpInside);
    rows_.push_back(row);
    addSubview(row);
  }
}

void PopoverMenuView::showFromRect(CGRect rect, const std::shared_ptr<UIView>& view, bool animated) {
  (void)animated;
  // Otherwise a removal still waiting from an earlier dismiss would take the reopened menu away.
  RunLoop::main().cancelPerforms(this, kFadeSelector);
  closing_ = false;
  double width = kMinimumWidth;
  for (const auto& row : rows_) {
    width = std::max(width, row->sizeThatFits({0, 0}).width + 2 * kPadding);
  }
  const CGRect area = view->bounds();
  // Capped before the clamp below, which needs its upper bound to be no less than its lower one.
  width = std::min(width, area.size.width);
  const double height = kRowHeight * static_cast<double>(rows_.size());
  // Centred under the rectangle, then pushed inside. For a rectangle at x 280, 40 wide, and a menu
  // of 120 in a view 320 wide, the centred x is 240 and the clamp gives 200.
  double x = rect.origin.x + rect.size.width / 2 - width / 2;
  x = std::clamp(x, area.origin.x, area.origin.x + area.size.width - width);
  setFrame(CGRectMake(x, rect.origin.y + rect.size.height, width, height));
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i]->setFrame(CGRectMake(0, kRowHeight * static_cast<double>(i), width, kRowHeight));
  }
  setAlpha(1);
  view->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
}

bool PopoverMenuView::selectRow(long index) {
  if (!isShown() || index < 0 || index >= static_cast<long>(rows_.size())) return false;
  auto self = shared_from_this();  // the handler may let go of the menu
  if (onSelect_) onSelect_(index);
  dismiss(true);
  return true;
}

void PopoverMenuView::dismiss(bool animated) {
  // Also covers a handler that has already taken the menu out of its view.
  if (!superview()) return;
  RunLoop::main().cancelPerforms(this, kFadeSelector);
  if (!animated) {
    closing_ = false;
    removeFromSuperview();
    return;
  }
  closing_ = true;
  // The waiting closure holds the menu, so it outlives its last outside owner until the removal
  // has run.
  auto self = std::static_pointer_cast<PopoverMenuView>(shared_from_this());
  RunLoop::main().performAfter(kFadeDuration, this, kFadeSelector, [self] {
    self->closing_ = false;
    self->removeFromSuperview();
  });
}

}  // namespace qimu
