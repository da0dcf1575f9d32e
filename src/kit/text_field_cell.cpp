/*
 * Builds the row's label and text field in code and hands them to the cell, which recolours them
 * from the settings whenever updateBackground is called.
 */
#include "kit/text_field_cell.h"

#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"

namespace qimu {

namespace {

std::vector<ObjectPtr> buildTextFieldCell() {
  auto cell = std::make_shared<TextFieldCell>(UITableViewCellStyle::Default, "TextFieldCell");
  auto name = std::make_shared<UILabel>(CGRectMake(15, 0, 80, 44));
  name->setBackgroundColor(UIColor::clearColor());
  name->setFont(UIFont::systemFontOfSize(16));
  auto field = std::make_shared<UITextField>(CGRectMake(100, 7, 205, 30));
  field->setFont(UIFont::systemFontOfSize(16));
  // The field starts out from 100 to 305; when the content view changes width the field takes up
  // the difference, while the name keeps its 80.
  field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->contentView()->addSubview(name);
  cell->contentView()->addSubview(field);
  cell->setName(name);
  cell->setTextField(field);
  return {cell};
}

}  // namespace

std::vector<ObjectPtr> TextFieldCell::interfaceFileObjects() {
  return buildTextFieldCell();
}

void TextFieldCell::updateBackground() {
  const Settings& settings = *Settings::defaultSetting();
  setBackgroundColor(settings.backgroundColor());
  // A cell made by its constructor alone has neither view until the setters are called, hence the
  // null checks.
  if (name_) name_->setTextColor(settings.frontColor());
  if (textField_) textField_->setTextColor(settings.frontColor());
}

bool TextFieldCell::isFirstResponder() const { return textField_ && textField_->isFirstResponder(); }

}  // namespace qimu
