#pragma once
// OwnerAndTopicCell: the new-topic composer's poster row: the member who writes, and two
// buttons with the chosen area and board. Made from its interface file; its texts take the
// settings' frontGrayColor when loaded and on every background refresh. Main thread.
#include <memory>
#include <string>

#include "kit/kw_table_view_cell.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "screens/editors/editor_row_cell.h"

namespace qimu {

class OwnerAndTopicCell : public KWTableViewCell, public EditorRowCell {
 public:
  OwnerAndTopicCell() : KWTableViewCell(UITableViewCellStyle::Default, "OwnerAndTopicCell") {}
  std::string className() const override { return "OwnerAndTopicCell"; }

  // The cell as its interface file "OwnerAndTopicCell" builds it.
  static std::shared_ptr<OwnerAndTopicCell> makeFromInterfaceFile();

  const std::shared_ptr<UILabel>& rightNameLabel() const { return rightNameLabel_; }
  const std::shared_ptr<UIImageView>& rightImageView() const { return rightImageView_; }
  const std::shared_ptr<UILabel>& ownerHeaderLabel() const { return ownerHeaderLabel_; }
  const std::shared_ptr<UILabel>& ownerLabel() const { return ownerLabel_; }
  const std::shared_ptr<UIButton>& areaBtn() const { return areaBtn_; }
  const std::shared_ptr<UIButton>& topicBtn() const { return topicBtn_; }

  // The colours (called when the cell is loaded).
  void loadFromNib();
  void awakeFromNib() { loadFromNib(); }
  void updateBackground() override;
  bool rowIsFirstResponder() const override { return isFirstResponder(); }

 private:
  std::shared_ptr<UILabel> rightNameLabel_;
  std::shared_ptr<UIImageView> rightImageView_;
  std::shared_ptr<UILabel> ownerHeaderLabel_;
  std::shared_ptr<UILabel> ownerLabel_;
  std::shared_ptr<UIButton> areaBtn_;
  std::shared_ptr<UIButton> topicBtn_;
};

}  // namespace qimu
