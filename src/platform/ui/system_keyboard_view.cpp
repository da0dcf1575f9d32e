/*
 * Draws a phone keyboard out of plain buttons and turns their taps into typing. The constructor
 * builds the keys of all four layers up front, so a change of layer hides and shows buttons
 * instead of making them; only the number pad's extra key comes and goes with the keyboard type. A
 * tap finds its key by layer and index and goes to press(), which either types through
 * TouchInjector or changes shifted_ or the layer. showLayer() and showShift() then bring the
 * buttons in line with that state, and layoutSubviews() places the layer on show.
 */
#include "platform/ui/system_keyboard_view.h"

#include <algorithm>

#include "platform/foundation/ustring.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/platform_texts.h"

namespace qimu {
namespace {

// Half the gap goes on each side of a key, so neighbours stand 6 apart and a key at column 0
// starts 3 from the edge.
constexpr double kKeyboardKeyGap = 6;
constexpr double kKeyboardTopMargin = 4;
// Key widths across the keyboard; rows down it.
constexpr double kKeyboardColumns = 10;
constexpr double kKeyboardRows = 4;
// The number pad's three keys take the width of the ten.
constexpr double kPadKey = kKeyboardColumns / 3;

size_t layerIndex(SystemKeyboardView::Layer layer) { return static_cast<size_t>(layer); }

bool isFunctionKey(SystemKeyboardView::KeyRole role) {
  return role != SystemKeyboardView::KeyRole::Character &&
         role != SystemKeyboardView::KeyRole::Space;
}

UIColor functionKeyColor() { return UIColor(0.67, 0.7, 0.74, 1); }

// Splits by byte, so it takes ASCII only; the row holding "€" and "£" is given to addRow() as a
// list of strings instead.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) out.emplace_back(1, c);
  return out;
}

// The bottom row of the digit and symbol layers.
constexpr const char* kPunctuationRow = ".,?!'";

}  // namespace

SystemKeyboardView::SystemKeyboardView(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor(0.82, 0.835, 0.86, 1));

  addRow(Layer::Letters, characters("qwertyuiop"), 0, 0);
  // Nine keys from 0.5 end at 9.5, which leaves half a key free on either side.
  addRow(Layer::Letters, characters("asdfghjkl"), 0.5, 1);
  addKey(Layer::Letters, "⇧", KeyRole::Shift, 0, 2, 1.5);
  addRow(Layer::Letters, characters("zxcvbnm"), 1.5, 2);
  addKey(Layer::Letters, "⌫", KeyRole::Delete, 8.5, 2, 1.5);
  // Nothing checks a row for overlaps, so each column has to be the sum of the spans before it:
  // 1.5 + 1 + 4.5 + 1 + 2 fills the ten widths here.
  addKey(Layer::Letters, "123", KeyRole::Digits, 0, 3, 1.5);
  addKey(Layer::Letters, ",", KeyRole::Character, 1.5, 3, 1);
  addKey(Layer::Letters, platformText(PlatformText::SpaceKey), KeyRole::Space, 2.5, 3, 4.5);
  addKey(Layer::Letters, ".", KeyRole::Character, 7, 3, 1);
  addKey(Layer::Letters, platformText(PlatformText::ReturnKey), KeyRole::Return, 8, 3, 2);

  addRow(Layer::Digits, characters("1234567890"), 0, 0);
  addRow(Layer::Digits, characters("-/:;()$&@\""), 0, 1);
  addKey(Layer::Digits, "#+=", KeyRole::Symbols, 0, 2, 1.5);
  // Five keys of 1.4 take 7 widths, from 1.5 to 8.5, where the delete key begins.
  addRow(Layer::Digits, characters(kPunctuationRow), 1.5, 2, 1.4);
  addKey(Layer::Digits, "⌫", KeyRole::Delete, 8.5, 2, 1.5);

  addRow(Layer::Symbols, characters("[]{}#%^*+="), 0, 0);
  addRow(Layer::Symbols, {"_", "\\", "|", "~", "<", ">", "`", "€", "£", "·"}, 0, 1);
  addKey(Layer::Symbols, "123", KeyRole::Digits, 0, 2, 1.5);
  addRow(Layer::Symbols, characters(kPunctuationRow), 1.5, 2, 1.4);
  addKey(Layer::Symbols, "⌫", KeyRole::Delete, 8.5, 2, 1.5);
  for (Layer layer : {Layer::Digits, Layer::Symbols}) {
    addKey(layer, "ABC", KeyRole::Letters, 0, 3, 1.5);
    addKey(layer, platformText(PlatformText::SpaceKey), KeyRole::Space, 1.5, 3, 6);
    addKey(layer, platformText(PlatformText::ReturnKey), KeyRole::Return, 7.5, 3, 2.5);
  }

  // The number pad's keys; the key beside 0 is added by the keyboard type.
  for (int digit = 1; digit <= 9; ++digit) {
    // Integer division gives the row and the remainder the column: 6 lands in row 1, third column,
    // at 2 * kPadKey.
    addKey(Layer::NumberPad, std::to_string(digit), KeyRole::Character,
           kPadKey * ((digit - 1) % 3), (digit - 1) / 3, kPadKey);
  }
  addKey(Layer::NumberPad, "0", KeyRole::Character, kPadKey, 3, kPadKey);
  addKey(Layer::NumberPad, "⌫", KeyRole::Delete, 2 * kPadKey, 3, kPadKey);
  showLayer(Layer::Letters);
}

const std::vector<SystemKeyboardView::Key>& SystemKeyboardView::keys() const {
  return layers_[layerIndex(layer_)];
}

void SystemKeyboardView::addRow(Layer layer, const std::vector<std::string>& titles, double first,
                                double row, double span) {
  double column = first;
  for (const std::string& title : titles) {
    addKey(layer, title, KeyRole::Character, column, row, span);
    column += span;
  }
}

void SystemKeyboardView::addKey(Layer layer, const std::string& title, KeyRole role,
                                double column, double row, double span) {
  auto button = std::make_shared<UIButton>(UIButtonType::Custom);
  button->setBackgroundColor(isFunctionKey(role) ? functionKeyColor() : UIColor::whiteColor());
  button->layer()->setCornerRadius(5);
  // Counted in code points, since "€" is one character but several bytes.
  const bool letter = role == KeyRole::Character && codePointCount(title) == 1;
  button->titleLabel()->setFont(UIFont::systemFontOfSize(letter ? 22 : 15));
  button->setTitle(title, UIControlStateNormal);
  button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
  // Hidden until showLayer() runs, so a key added to a layer that is not on show stays out of
  // sight; callers that add keys call showLayer() afterwards.
  button->setHidden(true);
  std::vector<Key>& keys = layers_[layerIndex(layer)];
  // The action keeps the index, not a pointer to the key, because the vector moves its keys as it
  // grows. An index stays right only while no key before it is removed.
  const size_t index = keys.size();
  keys.push_back(Key{title, role, button, column, row, span});
  // The buttons are this view's own and go with it: their actions may name it.
  button->addTarget(TargetAction([this, layer, index](const ObjectPtr&) {
                      press(layers_[layerIndex(layer)][index]);
                    }),
                    UIControlEventTouchUpInside);
  addSubview(button);
}

void SystemKeyboardView::setKeyboardType(UIKeyboardType type) {
  std::vector<Key>& pad = layers_[layerIndex(Layer::NumberPad)];
  // The key beside 0: the decimal point, "+" for a telephone number, or none.
  std::erase_if(pad, [](const Key& key) {
    // Only the extra key stands at column 0 of row 3. It was added last, so erasing it leaves the
    // indices held by the other pad keys unchanged, and setting a type twice does not pile up
    // keys.
    if (key.column != 0 || key.row != 3) return false;
    // The view holds the button as a subview too, so erasing the key alone would leave it on
    // screen.
    key.button->removeFromSuperview();
    return true;
  });
  const char* extra = type == UIKeyboardType::DecimalPad ? "."
                      : type == UIKeyboardType::PhonePad ? "+"
                                                         : nullptr;
  if (extra) addKey(Layer::NumberPad, extra, KeyRole::Character, 0, 3, kPadKey);
  // Cleared before the switch, because showLayer() redraws the letters from shifted_.
  shifted_ = false;
  switch (type) {
    case UIKeyboardType::NumberPad:
    case UIKeyboardType::DecimalPad:
    case UIKeyboardType::PhonePad: showLayer(Layer::NumberPad); break;
    case UIKeyboardType::NumbersAndPunctuation: showLayer(Layer::Digits); break;
    default: showLayer(Layer::Letters); break;
  }
}

void SystemKeyboardView::showLayer(Layer layer) {
  layer_ = layer;
  for (size_t i = 0; i < std::size(layers_); ++i) {
    for (const Key& key : layers_[i]) key.button->setHidden(i != layerIndex(layer));
  }
  showShift();
  // Keys of a hidden layer are not placed by layoutSubviews(), so the ones just shown may still
  // have no frame or one for an earlier size.
  setNeedsLayout();
}

void SystemKeyboardView::showShift() {
  for (Key& key : layers_[layerIndex(Layer::Letters)]) {
    if (key.role == KeyRole::Shift) {
      key.button->setBackgroundColor(shifted_ ? UIColor::whiteColor() : functionKeyColor());
    } else if (key.role == KeyRole::Character) {
      // The title is also the text that press() types, so changing the case here changes what is
      // typed. The comma and full stop have no case and are skipped below.
      const std::string shown = shifted_ ? uppercaseString(key.title) : lowercaseString(key.title);
      if (shown == key.title) continue;
      key.title = shown;
      key.button->setTitle(shown, UIControlStateNormal);
    }
  }
}

void SystemKeyboardView::press(const Key& key) {
  switch (key.role) {
    case KeyRole::Character: {
      // The text is copied: a capital typed turns the keys back to small letters.
      const std::string text = key.title;
      // Shift is used up by a character typed from the letters layer, the comma and full stop
      // included. It survives a visit to the digits: shift, "123", "1", "ABC" still leaves the
      // next letter a capital.
      if (shifted_ && layer_ == Layer::Letters) {
        shifted_ = false;
        showShift();
      }
      TouchInjector::typeText(text);
      break;
    }
    case KeyRole::Space: TouchInjector::typeText(" "); break;
    case KeyRole::Delete: TouchInjector::deleteBackward(); break;
    case KeyRole::Return: TouchInjector::pressReturn(); break;
    case KeyRole::Shift:
      shifted_ = !shifted_;
      showShift();
      break;
    case KeyRole::Letters: showLayer(Layer::Letters); break;
    case KeyRole::Digits: showLayer(Layer::Digits); break;
    case KeyRole::Symbols: showLayer(Layer::Symbols); break;
  }
}

void SystemKeyboardView::layoutSubviews() {
  const CGSize size = bounds().size;
  // A key is its cell less the gap around it; every layer fills the same frame.
  const double unit = size.width / kKeyboardColumns;
  // For a view 320 by 216 a cell is 32 wide and (216 - 4) / 4 = 53 high, so "q" gets the frame (3,
  // 7, 26, 47). The clamps to zero keep sizes from going negative in a view smaller than the gaps.
  const double row = std::max(0.0, (size.height - kKeyboardTopMargin) / kKeyboardRows);
  for (const Key& key : keys()) {
    UIButton& button = *key.button;
    button.setFrame(CGRectMake(key.column * unit + kKeyboardKeyGap / 2,
                               kKeyboardTopMargin + key.row * row + kKeyboardKeyGap / 2,
                               std::max(0.0, key.span * unit - kKeyboardKeyGap),
                               std::max(0.0, row - kKeyboardKeyGap)));
    // Its title follows its new size in this same pass.
    button.layoutIfNeeded();
  }
}

}  // namespace qimu
