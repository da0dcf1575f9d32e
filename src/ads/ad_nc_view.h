#pragma once
// AdNCView: the drawing view of a native-ad row. It draws the row's dashed separator along
// its bottom edge (unless `hideLine`) and, when `showWorking` with a `selectColor`, a bar along
// its left edge. AdContentView, the drawing view of the list cells bound to the networks'
// objects, draws the same. Main thread.
#include <optional>
#include <string>

#include "platform/ui/ui_color.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class AdNCView : public UIView {
 public:
  AdNCView() : AdNCView(CGRectZero) {}
  explicit AdNCView(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "AdNCView"; }

  bool hideLine() const { return hideLine_; }
  void setHideLine(bool hide) { hideLine_ = hide; }
  bool showWorking() const { return showWorking_; }
  void setShowWorking(bool show) { showWorking_ = show; }
  const std::optional<UIColor>& selectColor() const { return selectColor_; }
  void setSelectColor(std::optional<UIColor> color) { selectColor_ = std::move(color); }

  void drawRect(const CGRect& rect) override;

 private:
  bool hideLine_ = false;
  bool showWorking_ = false;
  std::optional<UIColor> selectColor_;
};

class AdContentView : public AdNCView {
 public:
  using AdNCView::AdNCView;
  std::string className() const override { return "AdContentView"; }
};

}  // namespace qimu
