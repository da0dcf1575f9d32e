/*
 * Draws into small in-memory contexts and checks the outcome from two sides: the recorded
 * operations, read back by kind with the state and path they were painted with, and the rendered
 * pixels. Drawing calls take points, while pixelAt takes device pixels, so a context of scale 2
 * doubles every coordinate between the two. Pixels read red, green, blue, alpha, and an alpha of 0
 * means nothing was painted there. Bezier paths fill into the current context, so those tests push
 * theirs first and pop it afterwards.
 */
#include "platform/graphics/cg_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/ui_bezier_path.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {
namespace {

using Pixel = std::array<uint8_t, 4>;

// As bytes this is 0.8 * 255 = 204 and 0.2 * 255 = 51, the values the pixel check below expects.
const UIColor kBorder(0.8, 0.2, 0.2, 1.0);

// A thread-panel style grid: hairlines without anti-aliasing.
TEST(CGContextTest, RecordsStrokesWithTheStateTheyWerePaintedWith) {
  CGContext context(CGSize{320, 150}, 1);
  context.setShouldAntialias(false);
  context.setLineWidth(0.5);
  context.setStrokeColor(kBorder);
  context.moveToPoint(0, 0.2);
  context.addLineToPoint(320, 0.2);
  context.strokePath();
  // The points are taken in pairs: one row line at y 50 and one column line at x 107. Both go into
  // a single stroke operation with four path elements, so two strokes are recorded in all.
  context.strokeLineSegments({{0, 50}, {320, 50}, {107, 0}, {107, 100}});

  const auto strokes = context.operationsOfKind(DrawingOperationKind::StrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  const DrawingOperation& top = strokes[0];
  EXPECT_DOUBLE_EQ(top.state.lineWidth, 0.5);
  EXPECT_FALSE(top.state.shouldAntialias);
  EXPECT_EQ(top.state.strokeColor, kBorder);
  ASSERT_EQ(top.path.elements().size(), 2u);
  EXPECT_EQ(top.path.elements()[0].points[0], (CGPoint{0, 0.2}));
  EXPECT_EQ(top.path.elements()[1].points[0], (CGPoint{320, 0.2}));
  EXPECT_EQ(strokes[1].path.elements().size(), 4u);
  EXPECT_TRUE(context.isPathEmpty());  // painting consumes the path

  // A half-point line without anti-aliasing still shows as one full pixel row.
  EXPECT_EQ(context.pixelAt(100, 0), (Pixel{204, 51, 51, 255}));
  // The top line covers y -0.05 to 0.45, which lies within pixel row 0, so row 2 has to stay
  // empty.
  EXPECT_EQ(context.pixelAt(100, 2)[3], 0);
  // The column line on a whole coordinate takes exactly one pixel column beside it.
  EXPECT_EQ((context.pixelAt(106, 70)[3] > 0) + (context.pixelAt(107, 70)[3] > 0), 1);
  // The column line ends at y 100. Row 120 is below it, so neither neighbouring pixel may carry
  // any alpha.
  EXPECT_EQ(context.pixelAt(106, 120)[3] + context.pixelAt(107, 120)[3], 0);
}

TEST(CGContextTest, FillsRectanglesAtTheContextScale) {
  CGContext context(CGSize{10, 10}, 2);
  EXPECT_EQ(context.pixelWidth(), 20);
  context.setFillColor(UIColor(0, 0, 1, 1));
  // Points 2 to 5 become pixels 4 to 9 at scale 2: (9, 9) is the last one filled and (10, 10) the
  // first one outside.
  context.fillRect(CGRectMake(2, 2, 3, 3));
  context.setFillColor(UIColor(0.5, 1.0));  // grey colour space
  context.fillRect(CGRectMake(6, 6, 2, 2));
  EXPECT_EQ(context.pixelAt(4, 4), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(context.pixelAt(9, 9), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(context.pixelAt(10, 10)[3], 0);
  EXPECT_EQ(context.pixelAt(13, 13), (Pixel{128, 128, 128, 255}));

  // One point square clears pixels 4 and 5 in both directions. Pixel (6, 6) belongs to the same
  // blue rectangle and must survive.
  context.clearRect(CGRectMake(2, 2, 1, 1));
  EXPECT_EQ(context.pixelAt(4, 4)[3], 0);
  EXPECT_EQ(context.pixelAt(6, 6)[2], 255);
}

TEST(CGContextTest, DashPatternLeavesGaps) {
  CGContext context(CGSize{40, 4}, 1);
  context.setShouldAntialias(false);
  // Half-transparent grey, so drawn pixels are recognised by an alpha above 0 and not by full
  // opacity.
  context.setStrokeColor(UIColor(0.4, 0.5));
  context.setLineDash(0, {2, 2});
  context.moveToPoint(0, 2);
  context.addLineToPoint(40, 2);
  context.strokePath();
  const auto stroke = context.operationsOfKind(DrawingOperationKind::StrokePath).at(0);
  EXPECT_EQ(stroke.state.dashLengths, (std::vector<double>{2, 2}));
  // Pixels 0-1 drawn, 2-3 skipped, 4-5 drawn ...
  for (int x = 0; x < 12; ++x) {
    SCOPED_TRACE(x);
    const bool drawn = (x / 2) % 2 == 0;
    // The line runs along y 2, the border between pixel rows 1 and 2, so either row may take the
    // ink. For x 5, 5 / 2 = 2 is even and the pixel is drawn; for x 6, 3 is odd and it falls in a
    // gap.
    EXPECT_EQ(context.pixelAt(x, 1)[3] > 0 || context.pixelAt(x, 2)[3] > 0, drawn);
  }
}

TEST(CGContextTest, LinearGradientBlendsBetweenItsColours) {
  CGContext context(CGSize{10, 100}, 1);
  const CGGradient gradient = CGGradient::withColors({UIColor(1, 1, 1, 1), UIColor(0, 0, 0, 1)});
  context.drawLinearGradient(gradient, {0, 0}, {0, 100}, 0);
  // Sampled at the pixel's centre, row 1 is 1.5% of the way down: 0.985 * 255 is about 251. Row 98
  // mirrors it at about 4, and row 50 gives about 126.
  EXPECT_GT(context.pixelAt(5, 1)[0], 245);
  EXPECT_LT(context.pixelAt(5, 98)[0], 10);
  EXPECT_NEAR(context.pixelAt(5, 50)[0], 127, 4);
  EXPECT_EQ(context.operationsOfKind(DrawingOperationKind::LinearGradient).at(0).end,
            (CGPoint{0, 100}));
}

TEST(CGContextTest, RoundedRectangleLeavesItsCornersClear) {
  CGContext context(CGSize{40, 40}, 1);
  context.setFillColor(UIColor(1, 0, 0, 1));
  UIGraphicsPushContext(&context);
  UIBezierPath::bezierPathWithRoundedRect(CGRectMake(0, 0, 40, 40), 10).fill();
  UIGraphicsPopContext();
  // The pixel's centre lies about 13.4 points from the arc's centre at (10, 10), well beyond the
  // radius of 10, so not even a soft edge reaches it.
  EXPECT_EQ(context.pixelAt(0, 0)[3], 0);
  EXPECT_EQ(context.pixelAt(39, 39)[3], 0);
  EXPECT_EQ(context.pixelAt(20, 20), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(context.pixelAt(20, 0), (Pixel{255, 0, 0, 255}));

  // Only the chosen corner rounds.
  CGContext one(CGSize{40, 40}, 1);
  UIGraphicsPushContext(&one);
  UIBezierPath::bezierPathWithRoundedRect(CGRectMake(0, 0, 40, 40), UIRectCornerTopLeft,
                                          CGSize{10, 10})
      .fill();
  UIGraphicsPopContext();
  EXPECT_EQ(one.pixelAt(0, 0)[3], 0);
  EXPECT_EQ(one.pixelAt(39, 0)[3], 255);
  EXPECT_EQ(one.pixelAt(39, 39)[3], 255);
}

TEST(CGContextTest, ClipAndRestoreState) {
  CGContext context(CGSize{20, 20}, 1);
  // Clipping only narrows the drawable area; going back to the saved state is what widens it
  // again.
  context.saveGState();
  context.clipToRect(CGRectMake(0, 0, 10, 10));
  context.setFillColor(UIColor(0, 1, 0, 1));
  context.fillRect(CGRectMake(0, 0, 20, 20));
  context.restoreGState();
  EXPECT_EQ(context.pixelAt(5, 5)[1], 255);
  EXPECT_EQ(context.pixelAt(15, 15)[3], 0);
  // The fill colour came back with the state.
  EXPECT_EQ(context.state().fillColor, UIColor::blackColor());
  // This area lay outside the clip, so ink here shows that the clip was undone together with the
  // colour.
  context.fillRect(CGRectMake(10, 10, 10, 10));
  EXPECT_EQ(context.pixelAt(15, 15), (Pixel{0, 0, 0, 255}));
  context.restoreGState();  // nothing saved: nothing happens
}

TEST(CGContextTest, TransformsMoveWhatIsDrawn) {
  CGContext context(CGSize{20, 20}, 1);
  context.translateCTM(10, 0);
  context.fillRect(CGRectMake(0, 0, 5, 5));
  EXPECT_EQ(context.pixelAt(12, 2)[3], 255);
  EXPECT_EQ(context.pixelAt(2, 2)[3], 0);
  // The recorded path carries the transform.
  EXPECT_EQ(context.operationsOfKind(DrawingOperationKind::FillPath).at(0).path.boundingBox(),
            CGRectMake(10, 0, 5, 5));

  CGContext turned(CGSize{20, 20}, 1);
  // The order matters: moving the origin first makes the rotation turn around (10, 10) and not
  // around the context's corner.
  turned.translateCTM(10, 10);
  turned.rotateCTM(std::numbers::pi / 2);  // x now points down
  // The rectangle lands on x 9 to 11 and y 10 to 18. Without the turn it would cover x 10 to 18
  // and y 9 to 11, which includes the pixel (15, 10) checked as empty.
  turned.fillRect(CGRectMake(0, -1, 8, 2));
  EXPECT_EQ(turned.pixelAt(10, 15)[3], 255);
  EXPECT_EQ(turned.pixelAt(15, 10)[3], 0);
}

// A balloon outline: corners rounded by arcs to points, and an arrow below.
TEST(CGContextTest, ArcsToPointsRoundCorners) {
  CGContext context(CGSize{100, 60}, 1);
  context.moveToPoint(0, 8);
  // The first point is the corner the two tangents meet in, the second gives the direction to
  // leave by. With radius 8 the arc runs from (0, 8) to (8, 0); the next call adds the straight
  // edge to (92, 0) before its own arc.
  context.addArcToPoint(0, 0, 8, 0, 8);
  context.addArcToPoint(100, 0, 100, 8, 8);
  context.addLineToPoint(100, 50);
  context.addLineToPoint(0, 50);
  context.closePath();
  context.fillPath();
  const CGPath path = context.operationsOfKind(DrawingOperationKind::FillPath).at(0).path;
  const CGRect box = path.boundingBox();
  EXPECT_NEAR(box.origin.x, 0, 1e-9);
  EXPECT_NEAR(box.size.width, 100, 1e-9);
  EXPECT_EQ(context.pixelAt(0, 0)[3], 0);     // rounded away
  EXPECT_EQ(context.pixelAt(99, 0)[3], 0);
  EXPECT_EQ(context.pixelAt(50, 1)[3], 255);  // the straight top edge
  EXPECT_EQ(context.pixelAt(50, 55)[3], 0);
}

TEST(CGContextTest, ShadowFallsBesideTheShape) {
  CGContext context(CGSize{40, 40}, 1);
  context.setShadowWithColor(CGSize{6, 6}, 0, UIColor(0, 0, 0, 1));
  context.setFillColor(UIColor(1, 1, 1, 1));
  // With no blur, the shadow is the same square moved to 11 to 21. Pixel (18, 18) is therefore in
  // the shadow alone, and (10, 10) in the shape alone.
  context.fillRect(CGRectMake(5, 5, 10, 10));
  EXPECT_EQ(context.pixelAt(10, 10), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(context.pixelAt(18, 18), (Pixel{0, 0, 0, 255}));  // the shadow, offset down-right
  EXPECT_EQ(context.pixelAt(2, 2)[3], 0);
}

TEST(UIGraphicsTest, ImageContextsNestAndGiveTheirPicture) {
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  UIGraphicsBeginImageContextWithOptions(CGSize{10, 5}, false, 2);
  CGContext* outer = UIGraphicsGetCurrentContext();
  ASSERT_NE(outer, nullptr);
  outer->setFillColor(UIColor(1, 0, 0, 1));
  outer->fillRect(CGRectMake(0, 0, 5, 5));
  UIGraphicsBeginImageContext(CGSize{3, 3});
  EXPECT_NE(UIGraphicsGetCurrentContext(), outer);
  UIGraphicsEndImageContext();
  EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
  // The picture has to be taken before the context is ended, because afterwards it is no longer
  // current.
  std::optional<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 20);
  EXPECT_EQ(image->height(), 10);
  EXPECT_DOUBLE_EQ(image->scale(), 2);
  EXPECT_EQ(image->size(), (CGSize{10, 5}));
  auto pixels = decodeImage(*image);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->rgba[0], 255);
  // The alpha of the last pixel in the top row. The red square covers pixels 0 to 9 only, and the
  // context was not opaque, so the rest stays transparent.
  EXPECT_EQ(pixels->rgba[(19) * 4 + 3], 0);

  // No area, no context; and no image outside an image context.
  UIGraphicsBeginImageContext(CGSize{0, 10});
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

TEST(CGContextTest, ATransparencyLayerPaintsItsOverlapsAsOnePicture) {
  CGContext context(CGSize{30, 10}, 1);
  context.endTransparencyLayer();  // nothing open: nothing happens
  context.setAlpha(0.5);
  context.beginTransparencyLayer();
  // The outer alpha is held back for the layer as a whole; inside, shapes paint at full strength.
  EXPECT_EQ(context.state().alpha, 1.0);
  context.setFillColor(UIColor(0, 0, 1, 1));
  context.fillRect(CGRectMake(0, 0, 20, 10));
  context.fillRect(CGRectMake(10, 0, 20, 10));
  context.saveGState();  // left open: the layer's end drops it
  context.translateCTM(5, 5);
  context.endTransparencyLayer();
  EXPECT_EQ(context.state().alpha, 0.5);
  EXPECT_EQ(context.getCTM(), CGAffineTransformIdentity);
  // Single and doubly covered parts show the same half-transparent blue.
  EXPECT_EQ(context.pixelAt(5, 5), context.pixelAt(15, 5));
  // Half of 255 is about 128. Painted one by one at half alpha, the overlap from x 10 to 20 would
  // reach 0.75, about 191.
  EXPECT_NEAR(context.pixelAt(15, 5)[3], 128, 1);
  const auto ends = context.operationsOfKind(DrawingOperationKind::EndTransparencyLayer);
  ASSERT_EQ(ends.size(), 1u);
  // The end is recorded with the outer alpha, the one the finished layer is painted with, and not
  // with the 1.0 in force inside it.
  EXPECT_EQ(ends[0].state.alpha, 0.5);
}

}  // namespace
}  // namespace qimu
