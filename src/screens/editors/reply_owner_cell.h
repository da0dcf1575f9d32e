#pragma once
// ReplyOwnerCell: the reply editor's poster row (the member who writes). Made from its
// interface file; its labels take the settings' frontGrayColor when it is loaded. Main thread.
#include <memory>
#include <string>

#include "kit/kw_table_view_cell.h"
#include "platform/ui/ui_label.h"
#include "screens/editors/editor_row_cell.h"

namespace qimu {

class ReplyOwnerCell : public KWTableViewCell, public EditorRowCell {
 public:
  ReplyOwnerCell() : KWTableViewCell(UITableViewCellStyle::Default, "ReplyOwnerCell") {}
  std::string className() const override { return "ReplyOwnerCell"; }

  // The cell as its interface file "ReplyOwnerCell" builds it.
  static std::shared_ptr<ReplyOwnerCell> makeFromInterfaceFile();

  const std::shared_ptr<UILabel>& name() const { return name_; }
  void setName(std::shared_ptr<UILabel> label) { name_ = std::move(label); }
  const std::shared_ptr<UILabel>& ownerLabel() const { return ownerLabel_; }
  void setOwnerLabel(std::shared_ptr<UILabel> label) { ownerLabel_ = std::move(label); }

  void awakeFromNib();
  bool rowIsFirstResponder() const override { return isFirstResponder(); }

 private:
  std::shared_ptr<UILabel> name_;
  std::shared_ptr<UILabel> ownerLabel_;
};

}  // namespace qimu
