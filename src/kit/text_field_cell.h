#pragma once
// TextFieldCell: a row with a name and a text field, in the theme's colours. Made from its
// interface file. Main thread.
#include <memory>
#include <string>

#include "platform/ui/ui_label.h"
#include "platform/ui/ui_table_view_cell.h"
#include "platform/ui/ui_text_field.h"

namespace qimu {

class TextFieldCell : public UITableViewCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  TextFieldCell() : TextFieldCell(UITableViewCellStyle::Default, "") {}
  TextFieldCell(UITableViewCellStyle style, std::string reuseIdentifier)
      : UITableViewCell(style, std::move(reuseIdentifier)) {}
  std::string className() const override { return "TextFieldCell"; }

  const std::shared_ptr<UILabel>& name() const { return name_; }
  void setName(std::shared_ptr<UILabel> label) { name_ = std::move(label); }
  const std::shared_ptr<UITextField>& textField() const { return textField_; }
  void setTextField(std::shared_ptr<UITextField> field) { textField_ = std::move(field); }

  // The cell in the settings' backgroundColor; name and text in frontColor.
  void updateBackground();
  // Whether its text field has the keyboard focus.
  bool isFirstResponder() const;

 private:
  std::shared_ptr<UILabel> name_;
  std::shared_ptr<UITextField> textField_;
};

}  // namespace qimu
