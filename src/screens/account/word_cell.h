#pragma once
// The rows of the common-phrase lists and of the black list.
//
// WordCell: one line of text (`mTextLabel`) over the themed row; built from its interface file
// "WordCell". WordsSetCell: a row with a name and a content line in the settings' colours.
// Main thread.
#include <memory>
#include <string>

#include "kit/kw_table_view_cell.h"
#include "platform/ui/ui_label.h"

namespace qimu {

class WordCell : public KWTableViewCell {
 public:
  static constexpr char kInterfaceFile[] = "WordCell";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr char kReuseIdentifier[] = "WordCell";

  WordCell();
  std::string className() const override { return "WordCell"; }

  // A new cell from the interface file.
  static std::shared_ptr<WordCell> fromInterfaceFile();

  const std::shared_ptr<UILabel>& mTextLabel() const { return mTextLabel_; }
  void setMTextLabel(std::shared_ptr<UILabel> label);

  // The themed backgrounds and separator, and the label in the settings' frontColor.
  void updateBackground() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<UILabel> mTextLabel_;
};

class WordsSetCell : public UITableViewCell {
 public:
  WordsSetCell();
  std::string className() const override { return "WordsSetCell"; }

  const std::shared_ptr<UILabel>& name() const { return name_; }
  const std::shared_ptr<UILabel>& contentLabel() const { return contentLabel_; }

  // The cell in the settings' backgroundColor, `name` in frontColor, `contentLabel` in
  // frontGrayColor.
  void updateBackground();

 private:
  std::shared_ptr<UILabel> name_;
  std::shared_ptr<UILabel> contentLabel_;
};

}  // namespace qimu
