#pragma once
// The system keyboard's keys (a "UIKeyboard" view, the keyboard host's input view when the
// first responder has none of its own). It fills the keyboard's frame with the keys of a
// phone's letter keyboard (space and return read "空格" and "换行", as on a phone set to
// Chinese), so the room the application leaves for the keyboard shows what
// takes it. A key typed reaches the first responder as typing does (TouchInjector's
// typeText, deleteBackward and pressReturn): letters, comma, full stop, space, delete and
// return. The keys are laid out again when the keyboard's size changes (a turn of the
// device). Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui_view.h"

namespace qimu {

class UIButton;

class SystemKeyboardView : public UIView {
 public:
  explicit SystemKeyboardView(const CGRect& frame = CGRectZero);
  std::string className() const override { return "UIKeyboard"; }

  // What a key does when tapped.
  enum class KeyRole { Character, Space, Delete, Return };
  struct Key {
    std::string title;  // what the key shows ("q", "空格", ...)
    KeyRole role = KeyRole::Character;
    std::shared_ptr<UIButton> button;
  };
  const std::vector<Key>& keys() const { return keys_; }

  void layoutSubviews() override;

 private:
  void addKey(const std::string& title, KeyRole role);
  static void press(const Key& key);

  std::vector<Key> keys_;
};

}  // namespace qimu
