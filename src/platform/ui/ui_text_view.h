#pragma once
// A text view: text of many lines, read-only or editable. An editable view edits while it
// is the first responder, asking and telling its delegate as a text field does; typed text
// replaces the selection once `textView:shouldChangeTextInRange:replacementText:` allows it,
// then the delegate hears textViewDidChange and UITextViewTextDidChangeNotification is
// posted. The return key types a line break. It is a scroll view whose content size is the
// text's size at its width.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/ns_range.h"
#include "platform/ui/text_style.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_key_input.h"
#include "platform/ui/ui_text_input_traits.h"
#include "platform/ui/ui_scroll_view.h"

namespace qimu {

class UITextView;

inline constexpr const char* UITextViewTextDidBeginEditingNotification =
    "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* UITextViewTextDidChangeNotification =
    "UITextViewTextDidChangeNotification";
inline constexpr const char* UITextViewTextDidEndEditingNotification =
    "UITextViewTextDidEndEditingNotification";

// Held weakly. Every answer defaults to yes.
class UITextViewDelegate {
 public:
  virtual ~UITextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(UITextView& textView) {
    (void)textView;
    return true;
  }
  virtual void textViewDidBeginEditing(UITextView& textView) { (void)textView; }
  virtual bool textViewShouldEndEditing(UITextView& textView) {
    (void)textView;
    return true;
  }
  virtual void textViewDidEndEditing(UITextView& textView) { (void)textView; }
  // `textView:shouldChangeTextInRange:replacementText:` (the range in UTF-16 units).
  virtual bool textView(UITextView& textView, NSRange range, const std::string& replacement) {
    (void)textView;
    (void)range;
    (void)replacement;
    return true;
  }
  virtual void textViewDidChange(UITextView& textView) { (void)textView; }
  virtual void textViewDidChangeSelection(UITextView& textView) { (void)textView; }
};

class UITextView : public UIScrollView, public UIKeyInput {
 public:
  UITextView() : UITextView(CGRectZero) {}
  explicit UITextView(const CGRect& frame);
  std::string className() const override { return "UITextView"; }

  const std::string& text() const { return text_; }
  // Sets the text without asking the delegate; the caret goes to its end.
  void setText(std::optional<std::string> text);
  const UIFont& font() const { return font_; }
  void setFont(UIFont font);
  const std::optional<UIColor>& textColor() const { return textColor_; }
  void setTextColor(std::optional<UIColor> color);
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  bool isEditable() const { return editable_; }
  // A view that stops being editable while editing resigns.
  void setEditable(bool editable);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  UIEdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(UIEdgeInsets inset);
  // A change shows while editing after reloadInputViews.
  UIViewPtr inputAccessoryView() const override { return inputAccessoryView_; }
  void setInputAccessoryView(UIViewPtr view) { inputAccessoryView_ = std::move(view); }
  UIViewPtr inputView() const override { return inputView_; }
  void setInputView(UIViewPtr view) { inputView_ = std::move(view); }

  UITextInputTraits& traits() { return traits_; }
  const UITextInputTraits& traits() const { return traits_; }
  UIKeyboardType keyboardType() const override { return traits_.keyboardType; }
  void setKeyboardType(UIKeyboardType type) { traits_.keyboardType = type; }
  UIReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
  void setReturnKeyType(UIReturnKeyType type) { traits_.returnKeyType = type; }
  UIKeyboardAppearance keyboardAppearance() const { return traits_.keyboardAppearance; }
  void setKeyboardAppearance(UIKeyboardAppearance a) { traits_.keyboardAppearance = a; }

  std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UITextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isEditing() const { return editing_; }
  NSRange selectedRange() const { return selection_; }
  // Cut to the text; the delegate hears textViewDidChangeSelection.
  void setSelectedRange(NSRange range);

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void firstResponderTaken() override;

  // Typing. False, with nothing changed, when not editing or refused by the delegate.
  bool hasText() const override { return !text_.empty(); }
  bool insertText(const std::string& text) override;
  bool deleteBackward() override;
  // The return key: a line break.
  bool pressReturnKey() { return insertText("\n"); }

  // The text's height at the view's width (plus the container inset).
  CGSize sizeThatFits(CGSize size) const override;
  void didMoveToWindow() override;
  void layoutSubviews() override;
  // A tap on an editable view (a touch lifted inside it) starts editing.
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  bool replace(NSRange range, const std::string& replacement);
  // The content size follows the text at the view's width.
  void textDidChange();
  void finishEditing();

  std::string text_;
  UIFont font_ = UIFont::systemFontOfSize(12);
  std::optional<UIColor> textColor_;
  NSTextAlignment alignment_ = NSTextAlignment::Left;
  bool editable_ = true;
  bool selectable_ = true;
  UIEdgeInsets inset_ = {8, 0, 8, 0};
  UIViewPtr inputAccessoryView_;
  UIViewPtr inputView_;
  UITextInputTraits traits_;
  std::weak_ptr<UITextViewDelegate> delegate_;
  bool editing_ = false;
  NSRange selection_;
};

}  // namespace qimu
