#pragma once
// StyleGroupCell: a row drawn as part of a grouped box (the settings screen's rows). Every
// row draws the box's left, top and right edges, so that the rows of a section read as one
// box, and the last row of a section (type 1) closes it at the bottom; style 1 marks the box
// with a red corner. A touched row shows the highlight colour in its box, which stays 0.2 s
// after release. Main thread.
#include <string>

#include "kit/kw_table_view_cell.h"

namespace qimu {

class StyleGroupCell : public KWTableViewCell {
 public:
  // Seconds the highlight stays after release.
  static constexpr double kUnhighlightDelay = 0.2;
  // The red corner's legs.
  static constexpr double kCornerMark = 20;

  StyleGroupCell() : StyleGroupCell(UITableViewCellStyle::Default, "") {}
  StyleGroupCell(UITableViewCellStyle style, std::string reuseIdentifier)
      : KWTableViewCell(style, std::move(reuseIdentifier)) {}
  ~StyleGroupCell() override;
  std::string className() const override { return "StyleGroupCell"; }

  // 0 plain, 1 marked with a red corner.
  long groupStyle() const { return groupStyle_; }
  // 0 open at the bottom, 1 closed at the bottom; any other draws no frame.
  long groupType() const { return groupType_; }
  // Both store the value, then redraw and refresh, also when it did not change.
  void setGroupStyle(long style);
  void setGroupType(long type);

  // The platform's highlighting, then a redraw: at once when highlighted, 0.2 s later when not.
  void setHighlighted(bool highlighted, bool animated = false) override;
  // The box's horizontal inset: 8 from system 7 on, 0.5 before.
  virtual double xOffset() const;
  // Applies the theme's text colours; nothing in the base.
  virtual void refresh() {}

  // The group box in place of the separator.
  void customDraw(CGContext* context, const CGRect& rect) override;

 private:
  long groupStyle_ = 0;
  long groupType_ = 0;
};

}  // namespace qimu
