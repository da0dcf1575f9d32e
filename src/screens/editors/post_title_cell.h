#pragma once
// PostTitleCell: the new-topic composer's title row, a name and a text field. Made from its
// interface file: the name in the settings' frontGrayColor, the field in frontGrayColor with
// the dark keyboard. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "kit/kw_table_view_cell.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_text_field.h"
#include "screens/editors/editor_row_cell.h"

namespace qimu {

class PostTitleCell : public KWTableViewCell, public EditorRowCell {
 public:
  PostTitleCell() : PostTitleCell("PostTitleCell") {}
  explicit PostTitleCell(std::string reuseIdentifier)
      : KWTableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}
  std::string className() const override { return "PostTitleCell"; }

  // The cell as its interface file "PostTitleCell" builds it.
  static std::shared_ptr<PostTitleCell> makeFromInterfaceFile();

  const std::shared_ptr<UILabel>& name() const { return name_; }
  void setName(std::shared_ptr<UILabel> label) { name_ = std::move(label); }
  const std::shared_ptr<UITextField>& mTextFiled() const { return mTextFiled_; }
  void setMTextFiled(std::shared_ptr<UITextField> field) { mTextFiled_ = std::move(field); }

  virtual void awakeFromNib();

  // The field's text.
  virtual std::optional<std::string> textString() const;
  void clearText() override;
  // The field takes the keyboard when it can / gives it up when it can.
  void showKeyBoard() override;
  void hidKeyBoard() override;
  bool rowIsFirstResponder() const override;
  std::optional<std::string> rowText() const override { return textString(); }

 private:
  std::shared_ptr<UILabel> name_;
  std::shared_ptr<UITextField> mTextFiled_;
};

}  // namespace qimu
