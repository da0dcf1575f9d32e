#include "platform/ui/ui_action_sheet.h"

#include <utility>

#include "platform/foundation/log.h"
#include "platform/ui/ui_view.h"

namespace qimu {

UIActionSheet::UIActionSheet(std::optional<std::string> title,
                             std::weak_ptr<UIActionSheetDelegate> delegate,
                             std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> destructiveButtonTitle,
                             std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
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
  if (firstOtherIndex_ < 0 && index != cancelIndex_ && index != destructiveIndex_)
    firstOtherIndex_ = index;
  return index;
}

std::optional<std::string> UIActionSheet::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) return std::nullopt;
  return buttons_[static_cast<size_t>(index)];
}

bool UIActionSheet::isVisible() const { return presentation_ && presentation_->isVisible(); }

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
  auto self = std::static_pointer_cast<UIActionSheet>(weak_from_this().lock());
  if (!self) {
    qlog("An action sheet not held by a shared_ptr cannot be shown");
    return;
  }
  if (isVisible()) return;
  shownIn_ = view;
  presentation_ = UIAlertView::create(title_, std::nullopt, {}, std::nullopt, buttons_);
  presentation_->setCancelButtonIndex(cancelIndex_);
  presentation_->setTag(tag_);
  presentation_->standFor("UIActionSheet", destructiveIndex_,
                          std::static_pointer_cast<UIAlertViewDelegate>(self));
  presentation_->show();
}

bool UIActionSheet::tapButton(long index) { return presentation_ && presentation_->tapButton(index); }

void UIActionSheet::dismissWithClickedButtonIndex(long index, bool animated) {
  if (presentation_) presentation_->dismissWithClickedButtonIndex(index, animated);
}

void UIActionSheet::alertView(UIAlertView& alertView, long buttonIndex) {
  (void)alertView;
  if (auto delegate = delegate_.lock()) delegate->actionSheet(*this, buttonIndex);
}

void UIActionSheet::alertViewDidDismiss(UIAlertView& alertView, long buttonIndex) {
  (void)alertView;
  auto self = weak_from_this().lock();  // the screen let go of the sheet just before this
  shownIn_.reset();
  if (auto delegate = delegate_.lock()) delegate->actionSheetDidDismiss(*this, buttonIndex);
}

}  // namespace qimu
