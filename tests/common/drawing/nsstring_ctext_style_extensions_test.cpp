/*
 * Checks text drawing through the operations a CGContext records, and through its pixels where
 * visible ink matters. Each test draws into its own context, then reads the recorded kinds,
 * colours, rectangles and angles. Recorded operations add up over a context's life, so later
 * checks pick them out by position.
 */
#include "common/drawing/nsstring_ctext_style_extensions.h"

#include <gtest/gtest.h>

#include "platform/graphics/nsstring_drawing.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {
namespace {

const UIColor kInk(0.2, 0.4, 0.6, 1);

std::vector<DrawingOperationKind> kinds(const CGContext& context) {
  std::vector<DrawingOperationKind> out;
  for (const DrawingOperation& op : context.operations()) out.push_back(op.kind);
  return out;
}

// Looks at the fourth component of each pixel, not the first three, so black text counts as ink
// too. Stops at the first hit.
bool hasInk(const CGContext& context) {
  for (int y = 0; y < context.pixelHeight(); ++y)
    for (int x = 0; x < context.pixelWidth(); ++x)
      if (context.pixelAt(x, y)[3] > 0) return true;
  return false;
}

TEST(CTextStyleTest, EveryDrawingDrawsNothingWithoutAColour) {
  CGContext context(CGSize{200, 60}, 1);
  const CTextStyle colourless{"", 15, std::nullopt};
  drawAtPoint("标题", CGPoint{0, 0}, colourless, &context);
  drawInRect("标题", CGRectMake(0, 0, 200, 60), colourless, NSLineBreakMode::ByWordWrapping,
             NSTextAlignment::Center, &context);
  // The extra last argument selects the turned form, which must also record nothing when the style
  // has no colour.
  drawAtPoint("标题", CGPoint{0, 0}, colourless, &context, 0.5);
  EXPECT_TRUE(context.operations().empty());
  EXPECT_FALSE(hasInk(context));
  // Measuring needs no colour.
  EXPECT_EQ(sizeWithTextStyle("标题", colourless), sizeWithFont("标题", UIFont::systemFontOfSize(15)));
}

TEST(CTextStyleTest, DrawsInTheStylesColourWithTheContextCurrentAndRestoresAll) {
  CGContext context(CGSize{200, 60}, 1);
  const CTextStyle style{"Helvetica-Bold", 15, kInk};
  CGContext* seenCurrent = nullptr;
  // The test needs to start with no current context; otherwise the null check after drawing would
  // say nothing about the call putting things back.
  ASSERT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  drawInRect("标题文字", CGRectMake(10, 5, 180, 50), style, NSLineBreakMode::ByTruncatingTail,
             NSTextAlignment::Right, &context);
  seenCurrent = UIGraphicsGetCurrentContext();
  EXPECT_EQ(seenCurrent, nullptr);  // made current only while drawing
  // The order matters: both colours are set after the save and before the text, so the restore at
  // the end hands the caller's state back unchanged.
  EXPECT_EQ(kinds(context),
            (std::vector<DrawingOperationKind>{
                DrawingOperationKind::SaveGState, DrawingOperationKind::SetStrokeColor,
                DrawingOperationKind::SetFillColor, DrawingOperationKind::DrawText,
                DrawingOperationKind::RestoreGState}));
  // Index 3 is the DrawText entry in the sequence above. Its recorded state is the one in force
  // when the text was drawn, so it still shows the ink although the context itself is back to
  // black.
  const DrawingOperation& text = context.operations()[3];
  EXPECT_EQ(text.state.fillColor, kInk);
  EXPECT_EQ(text.state.strokeColor, kInk);
  EXPECT_EQ(text.font, UIFont::fontWithName("Helvetica-Bold", 15));
  EXPECT_EQ(text.rect, CGRectMake(10, 5, 180, 50));
  EXPECT_EQ(text.lineBreakMode, NSLineBreakMode::ByTruncatingTail);
  EXPECT_EQ(text.alignment, NSTextAlignment::Right);
  EXPECT_EQ(context.state().fillColor, UIColor::blackColor());
  EXPECT_TRUE(hasInk(context));

  // At a point, and turned about it; a context already current stays the current one.
  withCurrentContext(&context, [&] {
    drawAtPoint("abc", CGPoint{20, 30}, style, &context);
    drawAtPoint("abc", CGPoint{20, 30}, style, &context, 1.25);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), &context);
  });
  // The context still holds the text drawn in the rectangle, so index 0 is that one, 1 is the text
  // at the point and 2 is the turned text.
  const auto texts = context.operationsOfKind(DrawingOperationKind::DrawText);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].rect.origin, (CGPoint{20, 30}));
  EXPECT_EQ(texts[2].textAngle, 1.25);
}

TEST(CTextStyleTest, HeightCenteredTextSitsInTheMiddleOfTheRectangle) {
  CGContext context(CGSize{200, 100}, 1);
  const UIFont font = UIFont::systemFontOfSize(15);
  const double height = sizeWithFont("居中", font, CGSize{200, 100}, NSLineBreakMode::ByWordWrapping).height;
  drawHeightCenterInRect("居中", CGRectMake(0, 10, 200, 80), std::nullopt, font,
                         NSLineBreakMode::ByWordWrapping, NSTextAlignment::Center, &context);
  const auto texts = context.operationsOfKind(DrawingOperationKind::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  // The space left over is split evenly above and below. If the text were 20 high, its top would
  // be at 10 + (80 - 20) / 2 = 40 and it would end at 60, with 30 free on either side within 10 to
  // 90.
  EXPECT_EQ(texts[0].rect, CGRectMake(0, 10 + (80 - height) / 2, 200, height));
  EXPECT_EQ(texts[0].alignment, NSTextAlignment::Center);
  EXPECT_EQ(texts[0].state.fillColor, UIColor::blackColor());  // black without a colour

  // Nothing without a context or a font.
  CGContext other(CGSize{10, 10}, 1);
  drawHeightCenterInRect("居中", CGRectMake(0, 0, 10, 10), kInk, std::nullopt,
                         NSLineBreakMode::ByWordWrapping, NSTextAlignment::Left, &other);
  // Another context is current here while null is passed, so this also shows that the helper does
  // not fall back to the current context.
  withCurrentContext(&other, [&] {
    drawHeightCenterInRect("居中", CGRectMake(0, 0, 10, 10), kInk, font,
                           NSLineBreakMode::ByWordWrapping, NSTextAlignment::Left, nullptr);
  });
  EXPECT_TRUE(other.operations().empty());
}

}  // namespace
}  // namespace qimu
