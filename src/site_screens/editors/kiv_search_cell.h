#pragma once
// kivSearchCell: a row of the in-site search's results: the thread's title, its abstract
// (mDesinfo) under it and its date in the reply label. Made from its interface file
// "kivSearchCell"; the abstract takes frontGrayColor with every refresh of the theme.
// Main thread.
#include <memory>
#include <string>

#include "platform/ui/ui_label.h"
#include "screens/lists/item_cell.h"

namespace qimu {

class kivSearchCell : public ItemCell {
 public:
  static constexpr char kInterfaceFile[] = "kivSearchCell";

  kivSearchCell() : ItemCell("kivSearchCell") {}
  std::string className() const override { return "kivSearchCell"; }

  // The cell as its interface file builds it.
  static std::shared_ptr<kivSearchCell> makeFromInterfaceFile();

  const std::shared_ptr<UILabel>& mDesinfo() const { return mDesinfo_; }
  void setMDesinfo(std::shared_ptr<UILabel> label) { mDesinfo_ = std::move(label); }

  // The base's theme, then the abstract in frontGrayColor.
  void updateBackground() override;
  // The base's texts, then the title, the update date and the abstract of the item as they are.
  void updateUI() override;

 private:
  std::shared_ptr<UILabel> mDesinfo_;
};

}  // namespace qimu
