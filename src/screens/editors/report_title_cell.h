#pragma once
// ReportTitleCell: the report editor's title row: the inherited name and a value label beside
// it. Made from its interface file: the name in frontColor, the value in frontGrayColor. It
// takes no keyboard. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "screens/editors/post_title_cell.h"

namespace qimu {

class ReportTitleCell : public PostTitleCell {
 public:
  ReportTitleCell() : PostTitleCell("ReportTitleCell") {}
  std::string className() const override { return "ReportTitleCell"; }

  // The cell as its interface file "ReportTitleCell" builds it.
  static std::shared_ptr<ReportTitleCell> makeFromInterfaceFile();

  const std::shared_ptr<UILabel>& mNameValue() const { return mNameValue_; }
  void setMNameValue(std::shared_ptr<UILabel> label) { mNameValue_ = std::move(label); }

  void awakeFromNib() override;

  // The value label's text.
  std::optional<std::string> textString() const override;
  void clearText() override;
  void showKeyBoard() override {}
  void hidKeyBoard() override {}
  bool rowIsFirstResponder() const override { return false; }

 private:
  std::shared_ptr<UILabel> mNameValue_;
};

}  // namespace qimu
