/*
 * Builds the three kinds of settings row in code and recolours their text. Each builder sizes a
 * row, hands its label and control to the cell through the setters, and adds the same objects to
 * the content view; the list it returns holds just the cell. The builders set no text colour, so a
 * row takes the theme's colour when refresh runs, and again on a later refresh after a theme
 * change.
 */
#include "kit/settings_cells.h"

#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"

namespace qimu {

namespace {

// The fixed frames below are worked out for this size; the autoresizing masks adapt them when the
// row's width differs.
constexpr double kRowWidth = 320;
constexpr double kRowHeight = 44;

// A row's title on the left of the 320 x 44 row.
std::shared_ptr<UILabel> makeTitleLabel(double width) {
  auto label = std::make_shared<UILabel>(CGRectMake(20, 0, width, kRowHeight));
  label->setBackgroundColor(UIColor::clearColor());
  label->setFont(UIFont::systemFontOfSize(16));
  label->setAutoresizingMask(UIViewAutoresizingFlexibleRightMargin);
  return label;
}

template <class Cell>
std::shared_ptr<Cell> makeRow() {
  auto cell = std::make_shared<Cell>();
  cell->setFrame(CGRectMake(0, 0, kRowWidth, kRowHeight));
  return cell;
}

std::vector<ObjectPtr> buildButtonCell() {
  auto cell = makeRow<ButtonCell>();
  cell->setTitleLabel(makeTitleLabel(150));
  // Starts where the title ends (20 + 150 = 170) and stops at 290, 30 points short of the row's
  // right edge. The flexible left margin keeps that gap in a wider row.
  auto value = std::make_shared<UILabel>(CGRectMake(170, 0, 120, kRowHeight));
  value->setBackgroundColor(UIColor::clearColor());
  value->setFont(UIFont::systemFontOfSize(14));
  value->setTextAlignment(NSTextAlignment::Right);
  value->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  cell->setValueLabel(value);
  cell->contentView()->addSubview(cell->titleLabel());
  cell->contentView()->addSubview(value);
  return {cell};
}

std::vector<ObjectPtr> buildSliderCell() {
  auto cell = makeRow<SliderCell>();
  cell->setTitleLabel(makeTitleLabel(80));
  // Centred by its numbers: 7 + 30 + 7 = 44. It runs from 100, where the title ends, to 300, and
  // takes up any extra width itself.
  auto slider = std::make_shared<UISlider>(CGRectMake(100, 7, 200, 30));
  slider->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->setValueSlider(slider);
  cell->contentView()->addSubview(cell->titleLabel());
  cell->contentView()->addSubview(slider);
  return {cell};
}

std::vector<ObjectPtr> buildSwitchCell() {
  auto cell = makeRow<SwitchCell>();
  cell->setTitleLabel(makeTitleLabel(200));
  auto control = std::make_shared<UISwitch>(CGRectMake(
      kRowWidth - 20 - UISwitch::kSize.width, (kRowHeight - UISwitch::kSize.height) / 2,
      UISwitch::kSize.width, UISwitch::kSize.height));
  control->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  cell->setSwitchBtn(control);
  cell->contentView()->addSubview(cell->titleLabel());
  cell->contentView()->addSubview(control);
  return {cell};
}

}  // namespace

std::vector<ObjectPtr> ButtonCell::interfaceFileObjects() {
  return buildButtonCell();
}
std::vector<ObjectPtr> SliderCell::interfaceFileObjects() {
  return buildSliderCell();
}
std::vector<ObjectPtr> SwitchCell::interfaceFileObjects() {
  return buildSwitchCell();
}

void ButtonCell::refresh() {
  const UIColor& text = Settings::defaultSetting()->frontColor();
  // The labels are null until the setters run, as in a cell made by its constructor alone.
  if (titleLabel_) titleLabel_->setTextColor(text);
  if (valueLabel_) valueLabel_->setTextColor(text);
}

void SliderCell::refresh() {
  if (titleLabel_) titleLabel_->setTextColor(Settings::defaultSetting()->frontColor());
}

// The empty body keeps the call from reaching the base class.
void SliderCell::setHighlighted(bool /*highlighted*/, bool /*animated*/) {}

void SwitchCell::refresh() {
  if (titleLabel_) titleLabel_->setTextColor(Settings::defaultSetting()->frontColor());
}

void SwitchCell::setHighlighted(bool /*highlighted*/, bool /*animated*/) {}

}  // namespace qimu
