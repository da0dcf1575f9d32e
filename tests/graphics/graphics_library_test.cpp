// Every application context of a program linking the graphics library draws and measures
// through it from the start: nobody has to install it.
#include <gtest/gtest.h>

#include "platform/foundation/app_context.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/text_layout.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/text_measuring.h"
#include "platform/ui/ui_view.h"

namespace qimu {
namespace {

class DotView : public UIView {
 public:
  using UIView::UIView;
  void drawRect(const CGRect&) override {
    hadContext = UIGraphicsGetCurrentContext() != nullptr;
    if (!hadContext) return;
    UIGraphicsGetCurrentContext()->setFillColor(UIColor::blackColor());
    UIGraphicsGetCurrentContext()->fillRect(CGRectMake(0, 0, 4, 4));
  }
  bool hadContext = false;
};

// Draws a view in a display pass of the current context; answers whether drawRect: had a
// context current and its drawing was kept.
bool drawsInDisplayPass() {
  auto view = std::make_shared<DotView>(CGRectMake(0, 0, 8, 8));
  view->setNeedsDisplay();
  view->displayIfNeeded();
  return view->hadContext && lastDrawing(*view) != nullptr;
}

TEST(GraphicsLibraryTest, EveryNewContextDrawsAndMeasuresWithoutBeingAsked) {
  EXPECT_TRUE(drawsInDisplayPass());
  EXPECT_TRUE(hasTextMeasurer());
  {
    AppContext nested;
    EXPECT_TRUE(drawsInDisplayPass());
    const UIFont font = UIFont::systemFontOfSize(15);
    EXPECT_EQ(measureText("标题", font), measureTextConstrained("标题", font, CGSize{0, 0},
                                                                NSLineBreakMode::ByWordWrapping));
  }
  EXPECT_TRUE(drawsInDisplayPass());
}

}  // namespace
}  // namespace qimu
