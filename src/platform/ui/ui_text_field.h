#pragma once
// A one-line text field. It edits while it is the first responder: becoming first responder
// asks the delegate (textFieldShouldBeginEditing) and then tells it and the targets (editing
// did begin); resigning does the same for the end. Typed text (insertText, deleteBackward)
// replaces the selection (the caret: the end of the text unless set) once the delegate's
// `textField:shouldChangeCharactersInRange:replacementString:` allows it, then sends editing
// changed and posts UITextFieldTextDidChangeNotification. The return key asks
// textFieldShouldReturn and sends "did end on exit" (a field with targets for it then
// resigns); the clear button asks textFieldShouldClear.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/ns_range.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/text_style.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_key_input.h"
#include "platform/ui/ui_text_input_traits.h"

namespace qimu {

class UITextField;

inline constexpr const char* UITextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidChangeNotification =
    "UITextFieldTextDidChangeNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification =
    "UITextFieldTextDidEndEditingNotification";

enum class UITextBorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class UITextFieldViewMode : int { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

// Held weakly. Every answer defaults to yes.
class UITextFieldDelegate {
 public:
  virtual ~UITextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(UITextField& textField) {
    (void)textField;
    return true;
  }
  virtual void textFieldDidBeginEditing(UITextField& textField) { (void)textField; }
  virtual bool textFieldShouldEndEditing(UITextField& textField) {
    (void)textField;
    return true;
  }
  virtual void textFieldDidEndEditing(UITextField& textField) { (void)textField; }
  // `textField:shouldChangeCharactersInRange:replacementString:` (the range in UTF-16 units).
  virtual bool textField(UITextField& textField, NSRange range, const std::string& replacement) {
    (void)textField;
    (void)range;
    (void)replacement;
    return true;
  }
  virtual bool textFieldShouldClear(UITextField& textField) {
    (void)textField;
    return true;
  }
  virtual bool textFieldShouldReturn(UITextField& textField) {
    (void)textField;
    return true;
  }
};

class UITextField : public UIControl, public UIKeyInput {
 public:
  UITextField() : UITextField(CGRectZero) {}
  explicit UITextField(const CGRect& frame);
  std::string className() const override { return "UITextField"; }

  // ---- Content and look ----
  // Never null: an unset text reads as "".
  const std::string& text() const { return text_; }
  // Sets the text without asking the delegate; the caret goes to its end.
  void setText(std::optional<std::string> text);
  const std::optional<std::string>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<std::string> placeholder);
  const UIFont& font() const { return font_; }
  void setFont(UIFont font);
  const std::optional<UIColor>& textColor() const { return textColor_; }
  void setTextColor(std::optional<UIColor> color);
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  UITextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(UITextBorderStyle style);
  const std::optional<UIImage>& background() const { return background_; }
  void setBackground(std::optional<UIImage> image);
  const std::optional<UIImage>& disabledBackground() const { return disabledBackground_; }
  void setDisabledBackground(std::optional<UIImage> image);
  UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(UITextFieldViewMode mode);
  const UIViewPtr& leftView() const { return leftView_; }
  void setLeftView(UIViewPtr view);
  UITextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(UITextFieldViewMode mode);
  const UIViewPtr& rightView() const { return rightView_; }
  void setRightView(UIViewPtr view);
  UITextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(UITextFieldViewMode mode);
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool clears) { clearsOnBegin_ = clears; }
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSize_ = adjusts; }
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double size) { minimumFontSize_ = size; }
  // The views shown above the keyboard and in its place while editing.
  // A change shows while editing after reloadInputViews.
  UIViewPtr inputAccessoryView() const override { return inputAccessoryView_; }
  void setInputAccessoryView(UIViewPtr view) { inputAccessoryView_ = std::move(view); }
  UIViewPtr inputView() const override { return inputView_; }
  void setInputView(UIViewPtr view) { inputView_ = std::move(view); }

  // ---- Keyboard ----
  UITextInputTraits& traits() { return traits_; }
  const UITextInputTraits& traits() const { return traits_; }
  UIKeyboardType keyboardType() const override { return traits_.keyboardType; }
  void setKeyboardType(UIKeyboardType type) { traits_.keyboardType = type; }
  UIReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
  void setReturnKeyType(UIReturnKeyType type) { traits_.returnKeyType = type; }
  UIKeyboardAppearance keyboardAppearance() const { return traits_.keyboardAppearance; }
  void setKeyboardAppearance(UIKeyboardAppearance a) { traits_.keyboardAppearance = a; }
  bool isSecureTextEntry() const { return traits_.secureTextEntry; }
  void setSecureTextEntry(bool secure);

  // ---- Editing ----
  std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isEditing() const { return editing_; }
  NSRange selectedRange() const { return selection_; }
  // Cut to the text.
  void setSelectedRange(NSRange range);

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void firstResponderTaken() override;

  // Typing (the keyboard's keys). False, with nothing changed, when the field is not editing
  // or the delegate refuses the change.
  bool hasText() const override { return !text_.empty(); }
  bool insertText(const std::string& text) override;
  // Deletes the selection, or the character before the caret.
  bool deleteBackward() override;
  // The return key: textFieldShouldReturn; when it agrees and the field has targets for
  // "did end on exit", those are sent and the field resigns. False when not editing.
  bool pressReturnKey();
  // The clear button: textFieldShouldClear, then the text is emptied. False when not editing
  // or refused.
  bool tapClearButton();
  // Whether the clear button shows now (by its mode, while there is text).
  bool isClearButtonVisible() const;

  // What the field shows: the text (dots for secure entry), else the placeholder.
  std::string displayedText() const;
  // The font's line height with room for the border.
  CGSize sizeThatFits(CGSize size) const override;
  // Places the left and right views (shown by their modes) at the edges.
  void layoutSubviews() override;
  void didMoveToWindow() override;
  // A tap on the field (a touch lifted inside it) starts editing.
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  // Replaces `range` with `replacement` once the delegate allows; false when refused.
  bool replace(NSRange range, const std::string& replacement);
  void finishEditing();
  void textDidChange();
  bool shows(UITextFieldViewMode mode) const;

  std::string text_;
  std::optional<std::string> placeholder_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  std::optional<UIColor> textColor_;
  NSTextAlignment alignment_ = NSTextAlignment::Left;
  UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
  std::optional<UIImage> background_;
  std::optional<UIImage> disabledBackground_;
  UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
  UIViewPtr leftView_;
  UITextFieldViewMode leftViewMode_ = UITextFieldViewMode::Never;
  UIViewPtr rightView_;
  UITextFieldViewMode rightViewMode_ = UITextFieldViewMode::Never;
  bool clearsOnBegin_ = false;
  bool adjustsFontSize_ = false;
  double minimumFontSize_ = 0;
  UIViewPtr inputAccessoryView_;
  UIViewPtr inputView_;
  UITextInputTraits traits_;
  std::weak_ptr<UITextFieldDelegate> delegate_;
  bool editing_ = false;
  NSRange selection_;
};

}  // namespace qimu
