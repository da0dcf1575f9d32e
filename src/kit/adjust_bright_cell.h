#pragma once
// AdjustBrightCell: a row with a slider that sets the text brightness of the settings; its
// title shows the chosen brightness as its own grey unless the row stands for the system's
// brightness. Made from its interface file. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/ui_label.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_table_view_cell.h"

namespace qimu {

class AdjustBrightCell : public UITableViewCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  AdjustBrightCell() : AdjustBrightCell(UITableViewCellStyle::Default, "") {}
  AdjustBrightCell(UITableViewCellStyle style, std::string reuseIdentifier)
      : UITableViewCell(style, std::move(reuseIdentifier)) {}
  std::string className() const override { return "AdjustBrightCell"; }

  const std::shared_ptr<UISlider>& slider() const { return slider_; }
  // Makes the slider's value changes call onBirightChanged.
  void setSlider(std::shared_ptr<UISlider> slider);
  const std::shared_ptr<UILabel>& title() const { return title_; }
  void setTitle(std::shared_ptr<UILabel> label) { title_ = std::move(label); }
  bool isSystemBrightness() const { return isSystemBrightness_; }
  void setIsSystemBrightness(bool system) { isSystemBrightness_ = system; }

  // The slider's action: the settings' brightness becomes the slider's value truncated to an
  // integer; the title takes the settings' frontColor.
  void onBirightChanged(const ObjectPtr& sender);
  // The slider shows the value; unless isSystemBrightness, the title turns grey value / 255.
  void setBrightness(int64_t value);
  // The cell in the settings' backgroundColor, the title in frontColor.
  void updateBackground();

 private:
  std::shared_ptr<UISlider> slider_;
  std::shared_ptr<UILabel> title_;
  bool isSystemBrightness_ = false;
};

}  // namespace qimu
