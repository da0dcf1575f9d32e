#pragma once
// KWTableViewCell: the themed row every list builds on. Its backgrounds come from the
// settings' colours (day or night) and it draws its own dashed separator, through a drawing
// view `Line` that lies beneath every other subview of its content view. Screens derive
// their rows from it and move the separator (startPoint, endPoint) or draw something else
// (customDraw). Colours are read from the settings at the moment of drawing or updating,
// never kept. Main thread.
#include <memory>
#include <string>

#include "platform/graphics/cg_context.h"
#include "platform/ui/ui_table_view_cell.h"

namespace qimu {

class KWTableViewCell;

// The cell's drawing view: its drawRect: is the cell's customDraw.
class Line : public UIView {
 public:
  Line() : Line(CGRectZero) {}
  // A transparent view.
  explicit Line(const CGRect& frame);
  ~Line() override;
  std::string className() const override { return "Line"; }

  KWTableViewCell* cell() const { return cell_; }
  void setCell(KWTableViewCell* cell) { cell_ = cell; }

  void drawRect(const CGRect& rect) override;

 private:
  KWTableViewCell* cell_ = nullptr;  // not owned: the cell owns this view
};

class KWTableViewCell : public UITableViewCell {
 public:
  KWTableViewCell() : KWTableViewCell(UITableViewCellStyle::Default, "") {}
  // `initWithStyle:reuseIdentifier:`, then initCommon.
  KWTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
  // `initWithFrame:`, then initCommon.
  explicit KWTableViewCell(const CGRect& frame);
  ~KWTableViewCell() override;
  std::string className() const override { return "KWTableViewCell"; }

  const std::shared_ptr<Line>& line() const { return line_; }

  // The separator's ends: (8, H) and (W - 8, H) of the cell's size.
  virtual CGPoint startPoint() const;
  virtual CGPoint endPoint() const;
  // All drawing of the cell, in its line view: the dashed separator in the settings'
  // seperateColor. Nothing without a context.
  virtual void customDraw(CGContext* context, const CGRect& rect);
  // The theme's backgrounds: the cell and its content view in backgroundColor2, the selected
  // background in hightLightColor; the line view is redrawn. Screens call it when they hand
  // out a cell and when the theme changes.
  virtual void updateBackground();
  // The platform's redraw of the cell, then a redraw of its line view.
  virtual void setNeedsDisplay();
  // Builds the line view (or puts an existing one back into the content view). Runs from
  // every constructor; a subclass that extends it calls it again from its own constructor
  // (a second run only re-inserts the line view when it left the content view).
  virtual void initCommon();

 private:
  std::shared_ptr<Line> line_;
};

}  // namespace qimu
