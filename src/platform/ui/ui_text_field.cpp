/*
 * Edits one line of text whose positions are counted in UTF-16 units. becomeFirstResponder sets
 * editing_, and finishEditing clears it, whether the end comes from resigning, from another
 * responder taking over or from leaving the window. Typing and deleting go through replace, which
 * asks the delegate, changes the text and caret, and has textDidChange announce it; setText skips
 * both the question and the announcement. The side views depend on editing_ through shows, so
 * beginning and ending both ask for a new layout.
 */
#include "platform/ui/ui_text_field.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/ustring.h"
#include "platform/ui/keyboard_host.h"
#include "platform/ui/text_measuring.h"

namespace qimu {
namespace {

// Room the border takes around the text, per side.
double borderPadding(UITextBorderStyle style) {
  switch (style) {
    case UITextBorderStyle::None:
      return 0;
    case UITextBorderStyle::Line:
    case UITextBorderStyle::Bezel:
      return 2;
    case UITextBorderStyle::RoundedRect:
      return 6;
  }
  // Reached only by a value outside the enum, which gets no padding.
  return 0;
}

// The start of the character that ends at UTF-16 position `end` (a surrogate pair counts as
// one character).
size_t previousCharacterStart(const std::string& text, size_t end) {
  // For a letter followed by an emoji outside the 16-bit range the length is 3: with end 3, the
  // unit at 2 is a low surrogate (0xDC00 to 0xDFFF), so the result is 1 and the pair is removed
  // whole.
  if (end == 0) return 0;
  const char16_t unit = utf16CharacterAt(text, end - 1);
  if (unit >= 0xDC00 && unit <= 0xDFFF && end >= 2) return end - 2;
  return end - 1;
}

}  // namespace

UITextField::UITextField(const CGRect& frame) : UIControl(frame) {
  setOpaque(false);
  setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
}

void UITextField::setText(std::optional<std::string> text) {
  text_ = std::move(text).value_or("");
  selection_ = {utf16Length(text_), 0};
  setNeedsDisplay();
}

void UITextField::setPlaceholder(std::optional<std::string> placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

void UITextField::setFont(UIFont font) {
  font_ = std::move(font);
  setNeedsDisplay();
}

void UITextField::setTextColor(std::optional<UIColor> color) {
  textColor_ = std::move(color);
  setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
  borderStyle_ = style;
  setNeedsDisplay();
}

void UITextField::setBackground(std::optional<UIImage> image) {
  background_ = std::move(image);
  setNeedsDisplay();
}

void UITextField::setDisabledBackground(std::optional<UIImage> image) {
  disabledBackground_ = std::move(image);
  setNeedsDisplay();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
  clearButtonMode_ = mode;
  setNeedsLayout();
}

void UITextField::setLeftView(UIViewPtr view) {
  // The old view is removed only while it is still a child here, since it may have been moved to
  // another parent. The new one is added by layoutSubviews, once its mode shows it.
  if (leftView_ && leftView_->superview() == this) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  setNeedsLayout();
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
  leftViewMode_ = mode;
  setNeedsLayout();
}

void UITextField::setRightView(UIViewPtr view) {
  if (rightView_ && rightView_->superview() == this) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  setNeedsLayout();
}

void UITextField::setRightViewMode(UITextFieldViewMode mode) {
  rightViewMode_ = mode;
  setNeedsLayout();
}

void UITextField::setSecureTextEntry(bool secure) {
  traits_.secureTextEntry = secure;
  setNeedsDisplay();
}

void UITextField::setSelectedRange(NSRange range) {
  const size_t length = utf16Length(text_);
  // The location is cut first, so that length minus location cannot wrap below zero. In a text of
  // 5 units, {3, 10} becomes {3, 2} and {9, 2} becomes {5, 0}.
  range.location = std::min(range.location, length);
  range.length = std::min(range.length, length - range.location);
  selection_ = range;
}

bool UITextField::canBecomeFirstResponder() const { return isEnabled(); }

bool UITextField::becomeFirstResponder() {
  if (editing_ && isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !window()) return false;
  // Holds a strong reference for the whole call, as the delegate, a target or an observer may drop
  // the last other one. The keyboard update is declared after it and so is destroyed first, while
  // the field still exists.
  auto self = weak_from_this().lock();
  // The keyboard comes up after the delegate heard that editing began.
  ScopedKeyboardUpdate keyboardAfterwards;
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!UIControl::becomeFirstResponder()) return false;
  // Set before the callbacks below, so a delegate or target that reads isEditing or inserts text
  // finds the field already editing.
  editing_ = true;
  if (clearsOnBegin_ && !text_.empty()) {
    text_.clear();
    selection_ = {};
  }
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(UIControlEventEditingDidBegin);
  NotificationCenter::defaultCenter().post(UITextFieldTextDidBeginEditingNotification, Value(self));
  setNeedsLayout();
  return true;
}

bool UITextField::resignFirstResponder() {
  if (!editing_) return UIControl::resignFirstResponder();
  auto self = weak_from_this().lock();
  ScopedKeyboardUpdate keyboardAfterwards;
  // Asked before the base class gives up the responder role: a refusal leaves the field editing
  // with nothing changed.
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  if (!UIControl::resignFirstResponder()) return false;
  finishEditing();
  return true;
}

// Ends editing without asking the delegate, as the role is already lost or given up by now.
// Several paths lead here for the same ending; the guard, with editing_ cleared before the first
// callback, makes the end heard once.
void UITextField::finishEditing() {
  if (!editing_) return;
  auto self = weak_from_this().lock();
  editing_ = false;
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(UIControlEventEditingDidEnd);
  NotificationCenter::defaultCenter().post(UITextFieldTextDidEndEditingNotification, Value(self));
  setNeedsLayout();
}

void UITextField::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  // Worked out before the base call, which may change the tracking state that it reads.
  const bool tapped = isEnabled() && isTracking() && !touches.empty() &&
                      pointInside(touches.front()->locationInView(this), event);
  UIControl::touchesEnded(touches, event);
  if (tapped && !editing_) becomeFirstResponder();
}

void UITextField::firstResponderTaken() { finishEditing(); }

void UITextField::didMoveToWindow() {
  // Taken out of its window while editing: the window has dropped it as first responder.
  if (editing_ && !isFirstResponder()) finishEditing();
}

bool UITextField::replace(NSRange range, const std::string& replacement) {
  if (!editing_) return false;
  auto self = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textField(*this, range, replacement)) return false;
  text_ = stringByReplacingCharactersInRange(text_, range, replacement);
  // The caret goes behind the inserted text: replacing {1, 3} of "hello" with "ipp" gives "hippo"
  // and a caret at 1 + 3 = 4. The next line cuts it to the text's end, so that selection_ stays in
  // range.
  selection_ = {std::min(range.location, utf16Length(text_)) + utf16Length(replacement), 0};
  selection_.location = std::min(selection_.location, utf16Length(text_));
  textDidChange();
  return true;
}

void UITextField::textDidChange() {
  auto self = weak_from_this().lock();
  setNeedsDisplay();
  setNeedsLayout();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  NotificationCenter::defaultCenter().post(UITextFieldTextDidChangeNotification, Value(self));
}

bool UITextField::insertText(const std::string& text) {
  return replace(selection_, text);
}

bool UITextField::deleteBackward() {
  if (!editing_) return false;
  // A selection is deleted as it is; a bare caret is widened to the character before it. At the
  // start of the text there is nothing to delete, and the delegate is not asked.
  NSRange range = selection_;
  if (range.length == 0) {
    if (range.location == 0) return false;
    const size_t start = previousCharacterStart(text_, range.location);
    range = {start, range.location - start};
  }
  return replace(range, "");
}

bool UITextField::pressReturnKey() {
  if (!editing_) return false;
  auto self = weak_from_this().lock();
  // True means that the key was taken, even when the delegate declines the default action.
  if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return true;
  if (allControlEvents() & UIControlEventEditingDidEndOnExit) {
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    // The delegate can still refuse this through textFieldShouldEndEditing; the key counts as
    // handled either way.
    resignFirstResponder();
  }
  return true;
}

bool UITextField::tapClearButton() {
  if (!editing_) return false;
  auto self = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  // Already empty: the clearing succeeds, but no change is announced.
  if (text_.empty()) return true;
  text_.clear();
  selection_ = {};
  textDidChange();
  return true;
}

bool UITextField::shows(UITextFieldViewMode mode) const {
  switch (mode) {
    case UITextFieldViewMode::Never:
      return false;
    case UITextFieldViewMode::WhileEditing:
      return editing_;
    case UITextFieldViewMode::UnlessEditing:
      return !editing_;
    case UITextFieldViewMode::Always:
      return true;
  }
  return false;
}

bool UITextField::isClearButtonVisible() const {
  return !text_.empty() && shows(clearButtonMode_);
}

std::string UITextField::displayedText() const {
  if (text_.empty()) return placeholder_.value_or("");
  if (!traits_.secureTextEntry) return text_;
  std::string dots;
  // One dot per code point, not per byte or UTF-16 unit, so a surrogate pair shows as a single
  // dot.
  for (size_t i = 0, n = codePointCount(text_); i < n; ++i) dots += "\u2022";
  return dots;
}

CGSize UITextField::sizeThatFits(CGSize size) const {
  const double pad = borderPadding(borderStyle_);
  const CGSize text = measureText(displayedText(), font_);
  // The width never falls below the one offered. With a rounded border (6 per side), text 80 wide
  // and a line height of 20, an offer of 50 gives 92 by 32.
  return {std::max(size.width, text.width + 2 * pad), textLineHeight(font_) + 2 * pad};
}

void UITextField::layoutSubviews() {
  const CGRect b = bounds();
  auto place = [this, &b](const UIViewPtr& view, UITextFieldViewMode mode, bool left) {
    if (!view) return;
    // A view whose mode hides it is taken out of the field but kept in its member, so a later
    // layout can add it again.
    if (!shows(mode)) {
      if (view->superview() == this) view->removeFromSuperview();
      return;
    }
    CGRect f = view->frame();
    // The view keeps its own size and is centred vertically: 30 by 20 on the right of a 200 by 40
    // field lands at (170, 10).
    f.origin = {left ? 0 : b.size.width - f.size.width, (b.size.height - f.size.height) / 2};
    view->setFrame(f);
    if (view->superview() != this) addSubview(view);
  };
  place(leftView_, leftViewMode_, true);
  place(rightView_, rightViewMode_, false);
}

void UITextField::dumpAttributes(std::vector<std::string>& out) const {
  if (!text_.empty()) {
    // Uses the displayed form, so secure text is written as dots.
    out.push_back("text=\"" + displayedText() + "\"");
  } else if (placeholder_) {
    out.push_back("placeholder=\"" + *placeholder_ + "\"");
  }
  if (editing_) out.push_back("editing");
  UIControl::dumpAttributes(out);
}

}  // namespace qimu
