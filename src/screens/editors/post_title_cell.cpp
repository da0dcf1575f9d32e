/*
 * Builds the title row and gives the editor one way to its text and keyboard. The row's calls are
 * passed on to the text field, and each of them tolerates a cell whose field has not been set.
 */
#include "screens/editors/post_title_cell.h"

#include "engine/app/settings.h"

namespace qimu {

// "标题" at the left, the title field beside it.
std::shared_ptr<PostTitleCell> PostTitleCell::makeFromInterfaceFile() {
  auto cell = std::make_shared<PostTitleCell>();
  cell->setFrame(CGRectMake(0, 0, 320, 44));
  auto name = std::make_shared<UILabel>(CGRectMake(10, 0, 50, 44));
  name->setText(std::string("标题:"));
  name->setFont(UIFont::systemFontOfSize(15));
  name->setBackgroundColor(UIColor::clearColor());
  auto field = std::make_shared<UITextField>(CGRectMake(60, 7, 250, 30));
  field->setFont(UIFont::systemFontOfSize(15));
  field->setPlaceholder(std::string("请输入标题"));
  // The field covers 60 to 310 of a 320 wide row, and the flexible width keeps the 10 point right
  // margin on wider screens.
  field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->contentView()->addSubview(name);
  cell->contentView()->addSubview(field);
  cell->setName(name);
  cell->setMTextFiled(field);
  // The label and field must be set by now, or awakeFromNib finds nothing to colour.
  cell->awakeFromNib();
  return cell;
}

void PostTitleCell::awakeFromNib() {
  const UIColor& gray = Settings::defaultSetting()->frontGrayColor();
  if (name_) name_->setTextColor(gray);
  if (mTextFiled_) {
    mTextFiled_->setKeyboardAppearance(UIKeyboardAppearance::Dark);
    mTextFiled_->setTextColor(gray);
  }
}

std::optional<std::string> PostTitleCell::textString() const {
  // Nothing here means that there is no field. That differs from a field whose text is empty.
  if (!mTextFiled_) return std::nullopt;
  return mTextFiled_->text();
}

void PostTitleCell::clearText() {
  if (mTextFiled_) mTextFiled_->setText(std::string());
}

void PostTitleCell::showKeyBoard() {
  // The field is asked first whether it can take the keyboard, so a field that refuses is left
  // alone.
  if (mTextFiled_ && mTextFiled_->canBecomeFirstResponder()) mTextFiled_->becomeFirstResponder();
}

void PostTitleCell::hidKeyBoard() {
  if (mTextFiled_ && mTextFiled_->canResignFirstResponder()) mTextFiled_->resignFirstResponder();
}

bool PostTitleCell::rowIsFirstResponder() const {
  // The answer comes from the field and not from the cell, because the field is what holds the
  // keyboard.
  return mTextFiled_ && mTextFiled_->isFirstResponder();
}

}  // namespace qimu
