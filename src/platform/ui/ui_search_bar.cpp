#include "platform/ui/ui_search_bar.h"
#include "platform/ui/platform_texts.h"

#include <algorithm>

namespace qimu {
namespace {

constexpr double kSearchBarMargin = 8;
constexpr double kFieldHeight = 28;
constexpr double kPromptHeight = 30;

}  // namespace

// The search field's delegate: passes the field's questions and news on to the bar's
// delegate. Lives as long as the bar; `bar` is cleared when the bar goes.
class UISearchBar::FieldDelegate : public UITextFieldDelegate {
 public:
  explicit FieldDelegate(UISearchBar* bar) : bar(bar) {}
  UISearchBar* bar;

  bool textFieldShouldBeginEditing(UITextField&) override {
    auto d = bar ? bar->delegate() : nullptr;
    return !d || d->searchBarShouldBeginEditing(*bar);
  }
  void textFieldDidBeginEditing(UITextField&) override {
    if (auto c = bar ? bar->controller() : nullptr) c->searchBarTextDidBeginEditing(*bar);
    if (auto d = bar ? bar->delegate() : nullptr) d->searchBarTextDidBeginEditing(*bar);
  }
  bool textFieldShouldEndEditing(UITextField&) override {
    auto d = bar ? bar->delegate() : nullptr;
    return !d || d->searchBarShouldEndEditing(*bar);
  }
  void textFieldDidEndEditing(UITextField&) override {
    if (auto d = bar ? bar->delegate() : nullptr) d->searchBarTextDidEndEditing(*bar);
  }
  bool textField(UITextField&, NSRange range, const std::string& replacement) override {
    auto d = bar ? bar->delegate() : nullptr;
    return !d || d->searchBar(*bar, range, replacement);
  }
  bool textFieldShouldReturn(UITextField&) override {
    if (auto d = bar ? bar->delegate() : nullptr) d->searchBarSearchButtonClicked(*bar);
    return true;
  }
};

UISearchBar::UISearchBar(const CGRect& frame) : UIView(frame) {
  fieldDelegate_ = std::make_shared<FieldDelegate>(this);
  field_ = std::make_shared<UITextField>(CGRectZero);
  field_->setBorderStyle(UITextBorderStyle::RoundedRect);
  field_->setFont(UIFont::systemFontOfSize(14));
  field_->setReturnKeyType(UIReturnKeyType::Search);
  field_->setClearButtonMode(UITextFieldViewMode::WhileEditing);
  field_->setDelegate(fieldDelegate_);
  std::weak_ptr<FieldDelegate> weak = fieldDelegate_;
  field_->addTarget(TargetAction([weak](const ObjectPtr&) {
                      auto d = weak.lock();
                      auto bar = d ? d->bar : nullptr;
                      if (!bar) return;
                      if (auto delegate = bar->delegate()) delegate->searchBar(*bar, bar->text());
                      if (auto c = bar->controller()) c->searchBar(*bar, bar->text());
                    }),
                    UIControlEventEditingChanged);
  addSubview(field_);

  cancel_ = UIButton::buttonWithType(UIButtonType::System);
  cancel_->setTitle(platformText(PlatformText::Cancel), UIControlStateNormal);
  cancel_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  cancel_->addTarget(TargetAction([weak](const ObjectPtr&) {
                       auto d = weak.lock();
                       if (d && d->bar) d->bar->cancelTapped();
                     }),
                     UIControlEventTouchUpInside);

  scope_ = std::make_shared<UISegmentedControl>();
  scope_->addTarget(TargetAction([weak](const ObjectPtr&) {
                      auto d = weak.lock();
                      if (d && d->bar) d->bar->scopeChanged();
                    }),
                    UIControlEventValueChanged);
  setNeedsLayout();
}

UISearchBar::~UISearchBar() { fieldDelegate_->bar = nullptr; }

void UISearchBar::setText(std::optional<std::string> text) {
  std::string value = std::move(text).value_or("");
  if (value == field_->text()) return;
  field_->setText(value);
  auto self = weak_from_this().lock();
  if (auto d = delegate()) d->searchBar(*this, field_->text());
  if (auto c = controller()) c->searchBar(*this, field_->text());
}

void UISearchBar::setPrompt(std::optional<std::string> prompt) {
  prompt_ = std::move(prompt);
  setNeedsLayout();
}

void UISearchBar::setShowsCancelButton(bool shows, bool animated) {
  (void)animated;
  showsCancel_ = shows;
  setNeedsLayout();
}

void UISearchBar::setScopeButtonTitles(std::vector<std::string> titles) {
  scopeTitles_ = std::move(titles);
  scope_->removeAllSegments();
  for (size_t i = 0; i < scopeTitles_.size(); ++i)
    scope_->insertSegmentWithTitle(scopeTitles_[i], static_cast<long>(i));
  selectedScope_ = std::clamp(selectedScope_, 0L, std::max(0L, static_cast<long>(scopeTitles_.size()) - 1));
  scope_->setSelectedSegmentIndex(scopeTitles_.empty() ? UISegmentedControlNoSegment : selectedScope_);
  setNeedsLayout();
}

void UISearchBar::setSelectedScopeButtonIndex(long index) {
  if (index < 0 || index >= static_cast<long>(scopeTitles_.size())) return;
  selectedScope_ = index;
  scope_->setSelectedSegmentIndex(index);
}

void UISearchBar::setShowsScopeBar(bool shows) {
  showsScopeBar_ = shows;
  setNeedsLayout();
}

void UISearchBar::setSearchFieldBackgroundImage(std::optional<UIImage> image, UIControlState state) {
  if (image) {
    fieldBackgrounds_.insert_or_assign(state, std::move(*image));
  } else {
    fieldBackgrounds_.erase(state);
  }
  auto current = searchFieldBackgroundImageForState(UIControlStateNormal);
  field_->setBackground(current);
}

std::optional<UIImage> UISearchBar::searchFieldBackgroundImageForState(UIControlState state) const {
  auto it = fieldBackgrounds_.find(state);
  if (it == fieldBackgrounds_.end()) return std::nullopt;
  return it->second;
}

void UISearchBar::setScopeBarButtonTitleTextAttributes(Dictionary attributes, UIControlState state) {
  scopeAttributes_.insert_or_assign(state, std::move(attributes));
}

Dictionary UISearchBar::scopeBarButtonTitleTextAttributesForState(UIControlState state) const {
  auto it = scopeAttributes_.find(state);
  return it == scopeAttributes_.end() ? Dictionary() : it->second;
}

void UISearchBar::cancelTapped() {
  auto self = weak_from_this().lock();
  if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
  if (auto c = controller()) c->searchBarCancelButtonClicked(*this);
}

void UISearchBar::scopeChanged() {
  const long index = scope_->selectedSegmentIndex();
  if (index < 0 || index == selectedScope_) return;
  auto self = weak_from_this().lock();
  selectedScope_ = index;
  if (auto d = delegate()) d->searchBar(*this, index);
  if (auto c = controller()) c->searchBar(*this, index);
}

CGSize UISearchBar::sizeThatFits(CGSize size) const {
  double height = kBarHeight;
  if (prompt_) height += kPromptHeight;
  if (showsScopeBar_ && !scopeTitles_.empty()) height += kScopeBarHeight;
  return {size.width, height};
}

void UISearchBar::layoutSubviews() {
  const CGRect b = bounds();
  double top = prompt_ ? kPromptHeight : 0;
  double right = b.size.width - kSearchBarMargin;
  if (showsCancel_) {
    CGSize size = cancel_->sizeThatFits({0, 0});
    cancel_->setFrame({{right - size.width, top + (kBarHeight - size.height) / 2}, size});
    if (cancel_->superview() != this) addSubview(cancel_);
    right -= size.width + kSearchBarMargin;
  } else if (cancel_->superview() == this) {
    cancel_->removeFromSuperview();
  }
  field_->setFrame({{kSearchBarMargin, top + (kBarHeight - kFieldHeight) / 2},
                    {std::max(0.0, right - kSearchBarMargin), kFieldHeight}});
  if (showsScopeBar_ && !scopeTitles_.empty()) {
    const double scopeTop = top + kBarHeight + (kScopeBarHeight - UISegmentedControl::kHeight) / 2;
    const double scopeWidth = std::max(0.0, b.size.width - 2 * kSearchBarMargin);
    scope_->setFrame({{kSearchBarMargin, scopeTop}, {scopeWidth, UISegmentedControl::kHeight}});
    if (scope_->superview() != this) addSubview(scope_);
  } else if (scope_->superview() == this) {
    scope_->removeFromSuperview();
  }
}

void UISearchBar::dumpAttributes(std::vector<std::string>& out) const {
  if (prompt_) out.push_back("prompt=\"" + *prompt_ + "\"");
  if (!scopeTitles_.empty()) out.push_back("scope=" + std::to_string(selectedScope_));
}

}  // namespace qimu
