#pragma once
// What a responder that takes typing offers the keyboard: its keys insert text and delete
// backwards. A first responder that takes typing brings up the keyboard (keyboard_host.h).
#include <string>

#include "platform/ui/ui_text_input_traits.h"

namespace qimu {

class UIKeyInput {
 public:
  virtual ~UIKeyInput() = default;
  virtual bool hasText() const = 0;
  // False when nothing was inserted (not editing, or refused by a delegate).
  virtual bool insertText(const std::string& text) = 0;
  virtual bool deleteBackward() = 0;
  // The keyboard it asks for (the system keyboard shows its keys).
  virtual UIKeyboardType keyboardType() const { return UIKeyboardType::Default; }
};

}  // namespace qimu
