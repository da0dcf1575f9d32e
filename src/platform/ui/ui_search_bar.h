#pragma once
// A search bar: a search field, an optional cancel button beside it and an optional scope
// bar (a segmented control of scope titles) below. Its delegate hears the editing of the
// field, each change of the text, the search key, the cancel button and scope changes. The
// field and the cancel button are plain subviews (searchField(), cancelButton()).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ns_range.h"
#include "platform/foundation/value.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_bar_style.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_segmented_control.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UISearchBar;

// Held weakly. Every answer defaults to yes.
class UISearchBarDelegate {
 public:
  virtual ~UISearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(UISearchBar& searchBar) {
    (void)searchBar;
    return true;
  }
  virtual void searchBarTextDidBeginEditing(UISearchBar& searchBar) { (void)searchBar; }
  virtual bool searchBarShouldEndEditing(UISearchBar& searchBar) {
    (void)searchBar;
    return true;
  }
  virtual void searchBarTextDidEndEditing(UISearchBar& searchBar) { (void)searchBar; }
  // `searchBar:textDidChange:`.
  virtual void searchBar(UISearchBar& searchBar, const std::string& searchText) {
    (void)searchBar;
    (void)searchText;
  }
  // `searchBar:shouldChangeTextInRange:replacementText:`.
  virtual bool searchBar(UISearchBar& searchBar, NSRange range, const std::string& text) {
    (void)searchBar;
    (void)range;
    (void)text;
    return true;
  }
  virtual void searchBarSearchButtonClicked(UISearchBar& searchBar) { (void)searchBar; }
  virtual void searchBarCancelButtonClicked(UISearchBar& searchBar) { (void)searchBar; }
  // `searchBar:selectedScopeButtonIndexDidChange:`.
  virtual void searchBar(UISearchBar& searchBar, long selectedScope) {
    (void)searchBar;
    (void)selectedScope;
  }
};

class UISearchBar : public UIView {
 public:
  static constexpr double kBarHeight = 44;
  static constexpr double kScopeBarHeight = 44;

  UISearchBar() : UISearchBar(CGRectMake(0, 0, 320, kBarHeight)) {}
  explicit UISearchBar(const CGRect& frame);
  ~UISearchBar() override;
  std::string className() const override { return "UISearchBar"; }

  std::shared_ptr<UISearchBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UISearchBarDelegate> d) { delegate_ = std::move(d); }
  // The search display controller's link to its bar (held weakly): it hears that editing
  // began (before the delegate), each change of the text, the cancel button and scope
  // changes (after the delegate). Its answers to the should-questions are not asked.
  void setSearchController(std::weak_ptr<UISearchBarDelegate> controller) {
    controller_ = std::move(controller);
  }

  // ---- Text ----
  const std::string& text() const { return field_->text(); }
  // Sets the text; the delegate hears textDidChange when it differs.
  void setText(std::optional<std::string> text);
  const std::optional<std::string>& placeholder() const { return field_->placeholder(); }
  void setPlaceholder(std::optional<std::string> p) { field_->setPlaceholder(std::move(p)); }
  const std::optional<std::string>& prompt() const { return prompt_; }
  void setPrompt(std::optional<std::string> prompt);

  // ---- Buttons and scopes ----
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows, bool animated = false);
  const std::vector<std::string>& scopeButtonTitles() const { return scopeTitles_; }
  void setScopeButtonTitles(std::vector<std::string> titles);
  long selectedScopeButtonIndex() const { return selectedScope_; }
  // Sets the scope without telling the delegate.
  void setSelectedScopeButtonIndex(long index);
  bool showsScopeBar() const { return showsScopeBar_; }
  void setShowsScopeBar(bool shows);

  // ---- Look ----
  UIBarStyle barStyle() const { return barStyle_; }
  void setBarStyle(UIBarStyle style) { barStyle_ = style; }
  const std::optional<UIColor>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<UIColor> c) { tintColor_ = std::move(c); }
  const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<UIColor> c) { barTintColor_ = std::move(c); }
  const std::optional<UIImage>& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(std::optional<UIImage> image) { backgroundImage_ = std::move(image); }
  const std::optional<UIImage>& scopeBarBackgroundImage() const { return scopeBackground_; }
  void setScopeBarBackgroundImage(std::optional<UIImage> i) { scopeBackground_ = std::move(i); }
  void setSearchFieldBackgroundImage(std::optional<UIImage> image, UIControlState state);
  std::optional<UIImage> searchFieldBackgroundImageForState(UIControlState state) const;
  // Title text attributes of the scope buttons per state (kept for the drawing).
  void setScopeBarButtonTitleTextAttributes(Dictionary attributes, UIControlState state);
  Dictionary scopeBarButtonTitleTextAttributesForState(UIControlState state) const;
  UIKeyboardAppearance keyboardAppearance() const { return field_->keyboardAppearance(); }
  void setKeyboardAppearance(UIKeyboardAppearance a) { field_->setKeyboardAppearance(a); }
  UIReturnKeyType returnKeyType() const { return field_->returnKeyType(); }
  void setReturnKeyType(UIReturnKeyType t) { field_->setReturnKeyType(t); }

  // ---- Parts ----
  const std::shared_ptr<UITextField>& searchField() const { return field_; }
  const std::shared_ptr<UIButton>& cancelButton() const { return cancel_; }
  const std::shared_ptr<UISegmentedControl>& scopeBar() const { return scope_; }

  // The search field edits.
  bool canBecomeFirstResponder() const override { return true; }
  bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
  bool resignFirstResponder() override { return field_->resignFirstResponder(); }
  bool isFirstResponder() const { return field_->isFirstResponder(); }

  // The bar's height, with the prompt and the scope bar when shown.
  CGSize sizeThatFits(CGSize size) const override;
  void layoutSubviews() override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  class FieldDelegate;
  void cancelTapped();
  void scopeChanged();

  std::shared_ptr<UISearchBarDelegate> controller() const { return controller_.lock(); }

  std::weak_ptr<UISearchBarDelegate> delegate_;
  std::weak_ptr<UISearchBarDelegate> controller_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::shared_ptr<UITextField> field_;
  std::shared_ptr<UIButton> cancel_;
  std::shared_ptr<UISegmentedControl> scope_;
  std::optional<std::string> prompt_;
  bool showsCancel_ = false;
  std::vector<std::string> scopeTitles_;
  long selectedScope_ = 0;
  bool showsScopeBar_ = false;
  UIBarStyle barStyle_ = UIBarStyle::Default;
  std::optional<UIColor> tintColor_;
  std::optional<UIColor> barTintColor_;
  std::optional<UIImage> backgroundImage_;
  std::optional<UIImage> scopeBackground_;
  std::map<UIControlState, UIImage> fieldBackgrounds_;
  std::map<UIControlState, Dictionary> scopeAttributes_;
};

}  // namespace qimu
