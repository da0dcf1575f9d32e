#include "platform/ui/system_keyboard_view.h"

#include <algorithm>
#include <array>

#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_label.h"

namespace qimu {
namespace {

// The rows of letters, as a phone's letter keyboard has them.
constexpr std::array<const char*, 3> kKeyboardLetterRows = {"qwertyuiop", "asdfghjkl",
                                                            "zxcvbnm"};
constexpr double kKeyboardKeyGap = 6;
constexpr double kKeyboardTopMargin = 4;

}  // namespace

SystemKeyboardView::SystemKeyboardView(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor(0.82, 0.835, 0.86, 1));
  for (const char* row : kKeyboardLetterRows) {
    for (const char* c = row; *c; ++c) addKey(std::string(1, *c), KeyRole::Character);
  }
  addKey("⌫", KeyRole::Delete);
  addKey(",", KeyRole::Character);
  addKey(".", KeyRole::Character);
  addKey("空格", KeyRole::Space);
  addKey("换行", KeyRole::Return);
}

void SystemKeyboardView::addKey(const std::string& title, KeyRole role) {
  auto button = std::make_shared<UIButton>(UIButtonType::Custom);
  const bool function = role == KeyRole::Delete || role == KeyRole::Return;
  button->setBackgroundColor(function ? UIColor(0.67, 0.7, 0.74, 1) : UIColor::whiteColor());
  button->layer()->setCornerRadius(5);
  button->titleLabel()->setFont(
      UIFont::systemFontOfSize(role == KeyRole::Character ? 22 : 15));
  button->setTitle(title, UIControlStateNormal);
  button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
  keys_.push_back(Key{title, role, button});
  button->addTarget(TargetAction([key = Key{title, role, nullptr}](const ObjectPtr&) { press(key); }),
                    UIControlEventTouchUpInside);
  addSubview(button);
}

void SystemKeyboardView::press(const Key& key) {
  switch (key.role) {
    case KeyRole::Character:
      TouchInjector::typeText(key.title);
      break;
    case KeyRole::Space:
      TouchInjector::typeText(" ");
      break;
    case KeyRole::Delete:
      TouchInjector::deleteBackward();
      break;
    case KeyRole::Return:
      TouchInjector::pressReturn();
      break;
  }
}

void SystemKeyboardView::layoutSubviews() {
  const CGSize size = bounds().size;
  // Ten keys across, four rows down; a key is its cell less the gap around it.
  const double unit = size.width / 10;
  const double row = std::max(0.0, (size.height - kKeyboardTopMargin) / 4);
  const auto place = [&](size_t index, double column, double rowIndex, double span) {
    UIButton& button = *keys_[index].button;
    button.setFrame(CGRectMake(
        column * unit + kKeyboardKeyGap / 2, kKeyboardTopMargin + rowIndex * row + kKeyboardKeyGap / 2,
        std::max(0.0, span * unit - kKeyboardKeyGap), std::max(0.0, row - kKeyboardKeyGap)));
    // Its title follows its new size in this same pass.
    button.layoutIfNeeded();
  };
  size_t index = 0;
  for (size_t r = 0; r < kKeyboardLetterRows.size(); ++r) {
    const std::string letters = kKeyboardLetterRows[r];
    // The shorter rows are centred under the first, the last one leaves room for delete.
    const double first = r == 2 ? 1.5 : (10 - static_cast<double>(letters.size())) / 2;
    for (size_t i = 0; i < letters.size(); ++i) place(index++, first + static_cast<double>(i), r, 1);
  }
  place(index++, 8.5, 2, 1.5);   // delete
  place(index++, 0, 3, 1.25);    // comma
  place(index++, 1.25, 3, 1.25); // full stop
  place(index++, 2.5, 3, 5);     // space
  place(index++, 7.5, 3, 2.5);   // return
}

}  // namespace qimu
