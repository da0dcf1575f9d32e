#pragma once
// ReplyTopicCell: the reply editor's title row (the thread's title). Made from its interface
// file; its labels take the settings' frontGrayColor when it is loaded. Main thread.
#include <memory>
#include <string>

#include "kit/kw_table_view_cell.h"
#include "platform/ui/ui_label.h"
#include "screens/editors/editor_row_cell.h"

namespace qimu {

class ReplyTopicCell : public KWTableViewCell, public EditorRowCell {
 public:
  ReplyTopicCell() : KWTableViewCell(UITableViewCellStyle::Default, "ReplyTopicCell") {}
  std::string className() const override { return "ReplyTopicCell"; }

  // The cell as its interface file "ReplyTopicCell" builds it.
  static std::shared_ptr<ReplyTopicCell> makeFromInterfaceFile();

  const std::shared_ptr<UILabel>& topicLabel() const { return topicLabel_; }
  void setTopicLabel(std::shared_ptr<UILabel> label) { topicLabel_ = std::move(label); }
  const std::shared_ptr<UILabel>& name() const { return name_; }
  void setName(std::shared_ptr<UILabel> label) { name_ = std::move(label); }

  // Colours of a freshly loaded cell.
  void awakeFromNib();
  bool rowIsFirstResponder() const override { return isFirstResponder(); }

 private:
  std::shared_ptr<UILabel> topicLabel_;
  std::shared_ptr<UILabel> name_;
};

}  // namespace qimu
