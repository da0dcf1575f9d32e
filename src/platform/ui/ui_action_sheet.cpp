/*
 * Puts an action sheet on screen by handing its title and buttons to a UIAlertView that stands for
 * it. Every show method works out a view, a rectangle and perhaps a bar button item, then ends in
 * present(), which makes the alert with the sheet as its delegate. Taps and dismissals asked of
 * the sheet go to that alert, and the alert's callbacks carry the answer back to the sheet's own
 * delegate. The alert gets the same button list in the same order, so an index means the same
 * button in both.
 */
#include "platform/ui/ui_action_sheet.h"

#include <utility>

#include "platform/foundation/log.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_tab_bar.h"
#include "platform/ui/ui_toolbar.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/ui_window.h"

namespace qimu {

UIActionSheet::UIActionSheet(std::optional<std::string> title,
                             std::weak_ptr<UIActionSheetDelegate> delegate,
                             std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> destructiveButtonTitle,
                             std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  // An index is the list's size just before its button is added, so each must be read before the
  // push. Destructive "Delete", others "Copy" and "Move" and cancel "Cancel" give Delete 0, Copy
  // 1, Move 2, Cancel 3, with 1 as the first other. A title not given leaves its index at -1.
  if (destructiveButtonTitle) {
    destructiveIndex_ = 0;
    buttons_.push_back(std::move(*destructiveButtonTitle));
  }
  if (!otherButtonTitles.empty()) firstOtherIndex_ = numberOfButtons();
  for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
  if (cancelButtonTitle) {
    cancelIndex_ = numberOfButtons();
    buttons_.push_back(std::move(*cancelButtonTitle));
  }
}

std::shared_ptr<UIActionSheet> UIActionSheet::create(
    std::optional<std::string> title, std::weak_ptr<UIActionSheetDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
    std::vector<std::string> otherButtonTitles) {
  return std::make_shared<UIActionSheet>(std::move(title), std::move(delegate),
                                         std::move(cancelButtonTitle),
                                         std::move(destructiveButtonTitle),
                                         std::move(otherButtonTitles));
}

long UIActionSheet::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  const long index = numberOfButtons() - 1;
  // Only the first ordinary button sets this. A sheet made with just a cancel button (index 0)
  // gets 1 here for its first added button, and later ones leave it alone. The comparisons matter
  // when a caller set the cancel or destructive index before adding that button.
  if (firstOtherIndex_ < 0 && index != cancelIndex_ && index != destructiveIndex_)
    firstOtherIndex_ = index;
  return index;
}

std::optional<std::string> UIActionSheet::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) return std::nullopt;
  return buttons_[static_cast<size_t>(index)];
}

bool UIActionSheet::isVisible() const {
  auto shown = presentation();
  return shown && shown->isVisible();
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
  std::shared_ptr<UIView> shownIn = view;
  if (!shownIn) shownIn = UIApplication::sharedApplication()->keyWindow();
  // With neither a view nor a key window the sheet is still presented, with no place recorded.
  present(shownIn, shownIn ? std::optional<CGRect>(shownIn->bounds()) : std::nullopt, nullptr);
}

void UIActionSheet::showFromToolbar(const std::shared_ptr<UIToolbar>& toolbar) {
  showInView(toolbar);
}

void UIActionSheet::showFromTabBar(const std::shared_ptr<UITabBar>& tabBar) { showInView(tabBar); }

void UIActionSheet::showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item,
                                          bool animated) {
  (void)animated;  // the sheet is up at once
  std::shared_ptr<UIView> bar = item ? item->showingBar() : nullptr;
  if (!bar) bar = UIApplication::sharedApplication()->keyWindow();
  std::optional<CGRect> rect;
  if (bar) {
    const std::shared_ptr<UIView> shown = item ? item->shownView() : nullptr;
    // A frame is in its superview's coordinates, so it fits the bar only when the bar is the
    // direct superview; otherwise the sheet points at the whole bar.
    rect = shown && shown->superview() == bar.get() ? shown->frame() : bar->bounds();
  }
  present(bar, rect, item);
}

void UIActionSheet::showFromRect(const CGRect& rect, const std::shared_ptr<UIView>& view,
                                 bool animated) {
  (void)animated;
  present(view, rect, nullptr);
}

void UIActionSheet::present(const std::shared_ptr<UIView>& view, std::optional<CGRect> rect,
                            const std::shared_ptr<UIBarButtonItem>& item) {
  // The alert needs a shared pointer to its delegate. Locking the weak pointer gives null for a
  // sheet without an owner, where shared_from_this() would throw.
  auto self = std::static_pointer_cast<UIActionSheet>(weak_from_this().lock());
  if (!self) {
    qlog("An action sheet not held by a shared_ptr cannot be shown");
    return;
  }
  // This comes before the fields below are written, so a second show leaves the recorded place
  // matching the sheet already up.
  if (isVisible()) return;
  shownIn_ = view;
  shownFrom_ = rect;
  shownFromItem_ = item;
  // The cancel title is already in the button list, so it is not passed separately; the alert
  // learns which button it is from the index set next.
  auto alert = UIAlertView::create(title_, std::nullopt, {}, std::nullopt, buttons_);
  alert->setCancelButtonIndex(cancelIndex_);
  alert->setTag(tag_);
  alert->standFor("UIActionSheet", destructiveIndex_,
                  std::static_pointer_cast<UIAlertViewDelegate>(self));
  // Set before show(), so presentation() finds the alert while show() runs. The local pointer
  // keeps the alert alive until then.
  presentation_ = alert;
  alert->show();
}

bool UIActionSheet::tapButton(long index) {
  auto shown = presentation();
  return shown && shown->tapButton(index);
}

void UIActionSheet::dismissWithClickedButtonIndex(long index, bool animated) {
  if (auto shown = presentation()) shown->dismissWithClickedButtonIndex(index, animated);
}

void UIActionSheet::alertView(UIAlertView& alertView, long buttonIndex) {
  (void)alertView;
  // The locked pointer keeps the delegate alive through the call; if the delegate is gone, the
  // answer is dropped.
  if (auto delegate = delegate_.lock()) delegate->actionSheet(*this, buttonIndex);
}

void UIActionSheet::alertViewDidDismiss(UIAlertView& alertView, long buttonIndex) {
  (void)alertView;
  auto self = weak_from_this().lock();  // the screen let go of the sheet just before this
  // Cleared before the delegate hears, so a delegate that shows the sheet again from its callback
  // does not have the new place wiped afterwards.
  shownIn_.reset();
  shownFrom_.reset();
  shownFromItem_.reset();
  if (auto delegate = delegate_.lock()) delegate->actionSheetDidDismiss(*this, buttonIndex);
}

}  // namespace qimu
