/*
 * Builds a table row in code and ties its slider to the shared settings. The builder makes the
 * label and slider, puts them into the content view and hands them to the cell. From then on a
 * slider change goes through onBirightChanged into the settings, and the title is recoloured from
 * what the settings then report. Values set from code take the other way, through setBrightness,
 * which writes no setting itself.
 */
#include "kit/adjust_bright_cell.h"

#include <algorithm>
#include <cmath>

#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/target_action.h"

namespace qimu {

namespace {

std::vector<ObjectPtr> buildAdjustBrightCell() {
  auto cell =
      std::make_shared<AdjustBrightCell>(UITableViewCellStyle::Default, "AdjustBrightCell");
  auto title = std::make_shared<UILabel>(CGRectMake(15, 0, 80, 44));
  title->setBackgroundColor(UIColor::clearColor());
  title->setFont(UIFont::systemFontOfSize(16));
  // The slider spans x 100 to 305, so a 320-point row keeps 15 points free on the right, matching
  // the title's left margin.
  auto slider = std::make_shared<UISlider>(CGRectMake(100, 7, 205, 30));
  // With this range the title's grey runs from 50 / 255, about 0.2, up to 1.
  slider->setMinimumValue(50);
  slider->setMaximumValue(255);
  slider->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  cell->contentView()->addSubview(title);
  cell->contentView()->addSubview(slider);
  cell->setTitle(title);
  cell->setSlider(slider);
  return {cell};
}

}  // namespace

std::vector<ObjectPtr> AdjustBrightCell::interfaceFileObjects() {
  return buildAdjustBrightCell();
}

void AdjustBrightCell::setSlider(std::shared_ptr<UISlider> slider) {
  slider_ = std::move(slider);
  if (!slider_) return;
  // The cell owns the slider and the slider keeps this action, so a strong capture would form a
  // cycle and neither would be freed. The cell must already be in a shared_ptr here, or the weak
  // pointer is empty and the action does nothing.
  std::weak_ptr<Object> weak = weak_from_this();
  slider_->addTarget(TargetAction(weak, "onBirightChanged:",
                                  [weak](const ObjectPtr& sender) {
                                    if (auto self = std::static_pointer_cast<AdjustBrightCell>(
                                            weak.lock())) {
                                      self->onBirightChanged(sender);
                                    }
                                  }),
                     UIControlEventValueChanged);
}

void AdjustBrightCell::onBirightChanged(const ObjectPtr& /*sender*/) {
  if (!slider_) return;
  const double value = slider_->value();
  // NaN would pass through the clamp below unchanged, and converting it to an integer is undefined
  // behaviour.
  if (!std::isfinite(value)) return;
  Settings& settings = *Settings::defaultSetting();
  // Out-of-range values are the settings' to refuse; they only must fit the integer.
  settings.setBrightness(static_cast<int64_t>(std::trunc(std::clamp(value, -1e15, 1e15))));
  if (title_) title_->setTextColor(settings.frontColor());
}

void AdjustBrightCell::setBrightness(int64_t value) {
  if (slider_) slider_->setValue(static_cast<double>(value));
  if (!isSystemBrightness_ && title_) {
    // Brightness 51 gives white 51 / 255 = 0.2.
    title_->setTextColor(UIColor::colorWithWhite(static_cast<double>(value) / 255, 1));
  }
}

void AdjustBrightCell::updateBackground() {
  const Settings& settings = *Settings::defaultSetting();
  setBackgroundColor(settings.backgroundColor());
  if (title_) title_->setTextColor(settings.frontColor());
}

}  // namespace qimu
