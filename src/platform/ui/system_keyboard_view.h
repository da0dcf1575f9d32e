#pragma once
// The system keyboard's keys (a "UIKeyboard" view, the keyboard host's input view when the
// first responder has none of its own). It fills the keyboard's frame with the keys of a
// phone's keyboard (space and return read in the application's language, platform_texts.h:
// "空格" and "换行" in Chinese), so the room the application leaves for the keyboard shows what
// takes it.
//
// Its layers are those of a phone: letters (shift, "⇧", makes the next letter a capital; a
// second tap takes it back), digits and punctuation ("123" from the letters),
// more symbols ("#+=" from the digits), and back to letters ("ABC"). A field asking for a
// number pad (UIKeyboardType NumberPad, DecimalPad, PhonePad) gets the pad instead: digits, and
// the decimal point or "+" its type has. A key typed reaches the first responder as typing does
// (TouchInjector's typeText, deleteBackward and pressReturn). Every key acts on release
// inside it, and a change of layer or type keeps the keyboard's frame: nothing under the
// pointer moves between a press and its release. The keys are laid out again when the
// keyboard's size changes (a turn of the device). Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui_text_input_traits.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UIButton;

class SystemKeyboardView : public UIView {
 public:
  explicit SystemKeyboardView(const CGRect& frame = CGRectZero);
  std::string className() const override { return "UIKeyboard"; }

  // What a key does when tapped.
  enum class KeyRole { Character, Space, Delete, Return, Shift, Letters, Digits, Symbols };
  // The set of keys on show.
  enum class Layer { Letters, Digits, Symbols, NumberPad };
  struct Key {
    std::string title;  // what the key shows ("q", "空格", ...)
    KeyRole role = KeyRole::Character;
    std::shared_ptr<UIButton> button;
    // Where it stands, in key widths from the left and rows from the top, and its width.
    double column = 0, row = 0, span = 1;
  };
  // The keys of the layer on show.
  const std::vector<Key>& keys() const;
  Layer layer() const { return layer_; }
  // The next letter is a capital.
  bool isShifted() const { return shifted_; }

  // The keyboard the first responder asks for: the number pad for number fields, the letters
  // for the others (digits first for NumbersAndPunctuation). Each new field starts
  // unshifted.
  void setKeyboardType(UIKeyboardType type);

  void layoutSubviews() override;

 private:
  void addKey(Layer layer, const std::string& title, KeyRole role, double column, double row,
              double span);
  void addRow(Layer layer, const std::vector<std::string>& titles, double first, double row,
              double span = 1);
  void press(const Key& key);
  void showLayer(Layer layer);
  // Letter keys show capitals while shifted; the shift key is white while it holds.
  void showShift();

  std::vector<Key> layers_[4];
  Layer layer_ = Layer::Letters;
  bool shifted_ = false;
};

}  // namespace qimu
