/*
 * Edits text of many lines inside a scroll view whose content size follows the text. Changes of
 * text, font or inset run textDidChange, which measures again through sizeThatFits; it tells
 * nobody, and replace itself informs the delegate and observers after typing. editing_ is set by
 * becomeFirstResponder and cleared by finishEditing, which resigning, losing the responder role
 * and leaving the window share. Positions and ranges are in UTF-16 units.
 */
#include "platform/ui/ui_text_view.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/ustring.h"
#include "platform/ui/keyboard_host.h"
#include "platform/ui/text_measuring.h"

namespace qimu {

UITextView::UITextView(const CGRect& frame) : UIScrollView(frame) {
  setBackgroundColor(UIColor::whiteColor());
}

void UITextView::setText(std::optional<std::string> text) {
  text_ = std::move(text).value_or("");
  selection_ = {utf16Length(text_), 0};
  textDidChange();
}

void UITextView::setFont(UIFont font) {
  font_ = std::move(font);
  textDidChange();
}

void UITextView::setTextColor(std::optional<UIColor> color) {
  textColor_ = std::move(color);
  setNeedsDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void UITextView::setEditable(bool editable) {
  editable_ = editable;
  // editable_ is already false here, so resignFirstResponder skips textViewShouldEndEditing and
  // the delegate cannot keep a read-only view editing.
  if (!editable && editing_) resignFirstResponder();
}

void UITextView::setTextContainerInset(UIEdgeInsets inset) {
  inset_ = inset;
  textDidChange();
}

void UITextView::setSelectedRange(NSRange range) {
  const size_t length = utf16Length(text_);
  // Location first, so the subtraction below cannot wrap: in a text of 5 units, {4, 6} becomes {4,
  // 1}.
  range.location = std::min(range.location, length);
  range.length = std::min(range.length, length - range.location);
  selection_ = range;
  // Keeps the view alive should the delegate release it during the callback; the other methods
  // that call out do the same.
  auto self = weak_from_this().lock();
  if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

bool UITextView::becomeFirstResponder() {
  if (editing_ && isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !window()) return false;
  auto self = weak_from_this().lock();
  // The keyboard comes up after the delegate heard that editing began.
  ScopedKeyboardUpdate keyboardAfterwards;
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!UIScrollView::becomeFirstResponder()) return false;
  editing_ = true;
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
  NotificationCenter::defaultCenter().post(UITextViewTextDidBeginEditingNotification, Value(self));
  return true;
}

bool UITextView::resignFirstResponder() {
  if (!editing_) return UIScrollView::resignFirstResponder();
  auto self = weak_from_this().lock();
  ScopedKeyboardUpdate keyboardAfterwards;
  if (auto d = delegate(); d && editable_ && !d->textViewShouldEndEditing(*this)) return false;
  if (!UIScrollView::resignFirstResponder()) return false;
  finishEditing();
  return true;
}

void UITextView::finishEditing() {
  if (!editing_) return;
  auto self = weak_from_this().lock();
  // Cleared before the callbacks, so a nested call returns at the guard and the end is told once.
  editing_ = false;
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
  NotificationCenter::defaultCenter().post(UITextViewTextDidEndEditingNotification, Value(self));
}

void UITextView::textDidChange() {
  setNeedsDisplay();
  setContentSize(sizeThatFits({bounds().size.width, 0}));
}

void UITextView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  // Measured again at each layout, because a new width wraps the text differently and so changes
  // its height.
  setContentSize(sizeThatFits({bounds().size.width, 0}));
}

void UITextView::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (editable_ && !editing_ && !touches.empty() &&
      pointInside(touches.front()->locationInView(this), event)) {
    becomeFirstResponder();
    return;
  }
  UIScrollView::touchesEnded(touches, event);
}

void UITextView::firstResponderTaken() { finishEditing(); }

void UITextView::didMoveToWindow() {
  // Out of the window the view is no longer first responder, so editing is closed here without
  // asking the delegate.
  if (editing_ && !isFirstResponder()) finishEditing();
}

bool UITextView::replace(NSRange range, const std::string& replacement) {
  if (!editing_) return false;
  auto self = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textView(*this, range, replacement)) return false;
  text_ = stringByReplacingCharactersInRange(text_, range, replacement);
  const size_t length = utf16Length(text_);
  // The caret follows the new text and is cut to its end: inserting "xy" at 1 in "abc" gives
  // "axybc" and a caret at 3.
  selection_ = {std::min(std::min(range.location, length) + utf16Length(replacement), length), 0};
  // The content size is brought up to date before the delegate hears of the change, so it can read
  // or scroll by the new size.
  textDidChange();
  if (auto d = delegate()) d->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(UITextViewTextDidChangeNotification, Value(self));
  return true;
}

bool UITextView::insertText(const std::string& text) { return replace(selection_, text); }

bool UITextView::deleteBackward() {
  if (!editing_) return false;
  NSRange range = selection_;
  if (range.length == 0) {
    if (range.location == 0) return false;
    size_t start = range.location - 1;
    const char16_t unit = utf16CharacterAt(text_, start);
    // A low surrogate is the second half of a pair, so the start moves back one more unit and both
    // halves go together.
    if (unit >= 0xDC00 && unit <= 0xDFFF && start > 0) --start;
    range = {start, range.location - start};
  }
  return replace(range, "");
}

CGSize UITextView::sizeThatFits(CGSize size) const {
  // Without a width to fit, the current one is used. At width 320 with insets of 8 on each side,
  // text wraps at 304, and a text height of 40 gives 320 by 56.
  const double width = size.width > 0 ? size.width : bounds().size.width;
  // Insets wider than the view would make this negative, so it stops at zero.
  const double inner = std::max(0.0, width - inset_.left - inset_.right);
  // Empty text still takes one line's height.
  CGSize text = text_.empty() ? CGSize{0, textLineHeight(font_)}
                              : measureText(text_, font_, {inner, 0});
  return {width, text.height + inset_.top + inset_.bottom};
}

void UITextView::dumpAttributes(std::vector<std::string>& out) const {
  if (!text_.empty()) out.push_back("text=\"" + text_ + "\"");
  if (!editable_) out.push_back("readonly");
  if (editing_) out.push_back("editing");
}

}  // namespace qimu
