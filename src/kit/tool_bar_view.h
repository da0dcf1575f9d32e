#pragma once
// ToolBarView: a tool bar's background in the theme's colour with a hairline along its top
// edge in the navigation line colour, read at each drawing. Main thread.
#include <string>

#include "platform/ui/ui_view.h"

namespace qimu {

class ToolBarView : public UIView {
 public:
  ToolBarView() : ToolBarView(CGRectZero) {}
  explicit ToolBarView(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "ToolBarView"; }

  void drawRect(const CGRect& rect) override;
};

}  // namespace qimu
