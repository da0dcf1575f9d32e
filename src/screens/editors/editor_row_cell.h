#pragma once
// The rows of the editors answer one small protocol: the editor asks a row to take or give up
// the keyboard, whether it has it, and for its text, without knowing which row it is.
#include <optional>
#include <string>

namespace qimu {

class EditorRowCell {
 public:
  virtual ~EditorRowCell() = default;
  // The row's input takes the keyboard (rows without input do nothing).
  virtual void showKeyBoard() {}
  // The row's input gives the keyboard up.
  virtual void hidKeyBoard() {}
  // Whether the row's input has the keyboard.
  virtual bool rowIsFirstResponder() const = 0;
  // The text a row holds for sending (the text row's `replyText`, a title row's
  // `textString`); nothing for a row without text.
  virtual std::optional<std::string> rowText() const { return std::nullopt; }
  // Empties the row's input.
  virtual void clearText() {}
};

}  // namespace qimu
