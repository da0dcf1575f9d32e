#pragma once
// SmilesPanel: one page of the smiley keyboard: a button per smiley whose icon loads, laid
// out in rows from the top left with 12-point gaps; a full row is centred on its tallest
// icon, the last row keeps its buttons at the row's top. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/target_action.h"
#include "platform/ui/ui_view.h"
#include "reader/smile.h"

namespace qimu {

class SmilesPanel : public UIView {
 public:
  // The index of a panel kept for reuse.
  static constexpr long kNoIndex = 2147483647;
  static constexpr double kLeftMargin = 18;
  static constexpr double kTopMargin = 12;
  static constexpr double kGap = 12;

  SmilesPanel() : SmilesPanel(CGRectZero) {}
  explicit SmilesPanel(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "SmilesPanel"; }

  const std::vector<std::shared_ptr<Smile>>& smilesArray() const { return smilesArray_; }
  void setSmilesArray(std::vector<std::shared_ptr<Smile>> smilies) {
    smilesArray_ = std::move(smilies);
  }
  long index() const { return index_; }
  void setIndex(long index) { index_ = index; }
  bool isAnimation() const { return isAnimation_; }
  void setIsAnimation(bool animation) { isAnimation_ = animation; }

  // Removes every subview and lays out one button per smiley whose icon loads (an icon may
  // be fetched synchronously when its file is missing); a button's tag is its smiley's index
  // in smilesArray, and a tap (touch up inside) sends `action`.
  void layoutButtonWithAction(const TargetAction& action);

 private:
  std::vector<std::shared_ptr<Smile>> smilesArray_;
  long index_ = kNoIndex;
  bool isAnimation_ = false;
};

}  // namespace qimu
