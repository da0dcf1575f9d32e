/*
 * Builds the row that holds the post's text and converts that text for sending. The text view is
 * the sole store of what the user types, so reading, clearing and keyboard calls go through it and
 * fall back quietly when it is missing.
 */
#include "screens/editors/reply_text_cell.h"

#include "engine/app/settings.h"
#include "platform/foundation/ustring.h"

namespace qimu {

std::shared_ptr<ReplyTextCell> ReplyTextCell::makeFromInterfaceFile() {
  auto cell = std::make_shared<ReplyTextCell>();
  cell->setFrame(CGRectMake(0, 0, 320, 1000));
  // A margin of 5 stays on both sides, as 5 + 310 = 315 of 320, and the view stretches with the
  // row in both directions.
  auto text = std::make_shared<UITextView>(CGRectMake(5, 0, 310, 1000));
  text->setFont(UIFont::systemFontOfSize(16));
  text->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  cell->contentView()->addSubview(text);
  cell->setMTextView(text);
  cell->awakeFromNib();
  return cell;
}

void ReplyTextCell::awakeFromNib() {
  const Settings& settings = *Settings::defaultSetting();
  setBackgroundColor(settings.backgroundColor2());
  contentView()->setBackgroundColor(settings.backgroundColor2());
  // The cell and its content view are coloured even when there is no text view.
  if (!mTextView_) return;
  mTextView_->setBackgroundColor(settings.backgroundColor2());
  mTextView_->setTextColor(settings.frontColor());
  mTextView_->setKeyboardAppearance(UIKeyboardAppearance::Dark);
}

void ReplyTextCell::showKeyBoard() {
  if (mTextView_ && !mTextView_->isFirstResponder()) mTextView_->becomeFirstResponder();
}

void ReplyTextCell::hidKeyBoard() {
  if (mTextView_ && mTextView_->isFirstResponder()) mTextView_->resignFirstResponder();
}

bool ReplyTextCell::rowIsFirstResponder() const {
  return mTextView_ && mTextView_->isFirstResponder();
}

std::string ReplyTextCell::replyText() const {
  // Without a text view the result is an empty string, so rowText still holds a value. Otherwise
  // "a\nb" comes back as "a\r\nb".
  if (!mTextView_) return std::string();
  return replaceOccurrences(mTextView_->text(), "\n", "\r\n");
}

void ReplyTextCell::clearText() {
  if (mTextView_) mTextView_->setText(std::string());
}

}  // namespace qimu
