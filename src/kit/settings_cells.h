#pragma once
// The settings screen's rows, each a grouped-box row made from the interface file named after
// its class and reused under that name as identifier: ButtonCell (a title and a value),
// SliderCell (a title and a slider) and SwitchCell (a title and a switch). Their refresh
// gives the labels the theme's text colour. The slider and switch rows never highlight, so
// their box keeps its background when touched. Main thread.
#include <memory>
#include <string>

#include "kit/style_group_cell.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_switch.h"

namespace qimu {

class ButtonCell : public StyleGroupCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  ButtonCell() : StyleGroupCell(UITableViewCellStyle::Default, "ButtonCell") {}
  std::string className() const override { return "ButtonCell"; }

  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  void setTitleLabel(std::shared_ptr<UILabel> label) { titleLabel_ = std::move(label); }
  const std::shared_ptr<UILabel>& valueLabel() const { return valueLabel_; }
  void setValueLabel(std::shared_ptr<UILabel> label) { valueLabel_ = std::move(label); }

  // Title and value in the settings' frontColor.
  void refresh() override;

 private:
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UILabel> valueLabel_;
};

class SliderCell : public StyleGroupCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  SliderCell() : StyleGroupCell(UITableViewCellStyle::Default, "SliderCell") {}
  std::string className() const override { return "SliderCell"; }

  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  void setTitleLabel(std::shared_ptr<UILabel> label) { titleLabel_ = std::move(label); }
  const std::shared_ptr<UISlider>& valueSlider() const { return valueSlider_; }
  void setValueSlider(std::shared_ptr<UISlider> slider) { valueSlider_ = std::move(slider); }

  // The title in the settings' frontColor.
  void refresh() override;
  // Never highlighted.
  void setHighlighted(bool highlighted, bool animated = false) override;

 private:
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UISlider> valueSlider_;
};

class SwitchCell : public StyleGroupCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  SwitchCell() : StyleGroupCell(UITableViewCellStyle::Default, "SwitchCell") {}
  std::string className() const override { return "SwitchCell"; }

  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  void setTitleLabel(std::shared_ptr<UILabel> label) { titleLabel_ = std::move(label); }
  const std::shared_ptr<UISwitch>& switchBtn() const { return switchBtn_; }
  void setSwitchBtn(std::shared_ptr<UISwitch> control) { switchBtn_ = std::move(control); }

  // The title in the settings' frontColor.
  void refresh() override;
  // Never highlighted.
  void setHighlighted(bool highlighted, bool animated = false) override;

 private:
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UISwitch> switchBtn_;
};

}  // namespace qimu
