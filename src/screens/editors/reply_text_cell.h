#pragma once
// ReplyTextCell: the editors' text row, a text view over the whole row. Made from its
// interface file: cell and content in the settings' backgroundColor2, text in frontColor, the
// dark keyboard. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ui_table_view_cell.h"
#include "platform/ui/ui_text_view.h"
#include "screens/editors/editor_row_cell.h"

namespace qimu {

class ReplyTextCell : public UITableViewCell, public EditorRowCell {
 public:
  ReplyTextCell() : UITableViewCell(UITableViewCellStyle::Default, "ReplyTextCell") {}
  std::string className() const override { return "ReplyTextCell"; }

  // The cell as its interface file "ReplyTextCell" builds it.
  static std::shared_ptr<ReplyTextCell> makeFromInterfaceFile();

  const std::shared_ptr<UITextView>& mTextView() const { return mTextView_; }
  void setMTextView(std::shared_ptr<UITextView> view) { mTextView_ = std::move(view); }

  void awakeFromNib();

  // The text view takes the keyboard unless it has it.
  void showKeyBoard() override;
  // The text view gives the keyboard up when it has it.
  void hidKeyBoard() override;
  bool rowIsFirstResponder() const override;
  // The text with every "\n" written as "\r\n" (a "\r\n" already there gets a second "\r").
  std::string replyText() const;
  std::optional<std::string> rowText() const override { return replyText(); }
  void clearText() override;

 private:
  std::shared_ptr<UITextView> mTextView_;
};

}  // namespace qimu
