/*
 * Renders view trees into a CGContext and checks the result twice over: by the pixels that come
 * out and by the operations recorded on the way. A shared tree, built afresh in each test that
 * uses it, combines border, rounded clipping, nesting, hiding, alpha, rotation and custom drawing.
 * Smaller trees cover shifted bounds, shadows and layers without a view. The last two tests turn
 * to the display pass and to text measuring, and call installViewDrawing() first because both go
 * through what it installs.
 */
#include "platform/graphics/view_rendering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/text_layout.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/text_measuring.h"

namespace qimu {
namespace {

using Pixel = std::array<uint8_t, 4>;

const UIColor kWhite(1, 1, 1, 1);
const UIColor kRed(1, 0, 0, 1);
const UIColor kBlue(0, 0, 1, 1);
const UIColor kGreen(0, 1, 0, 1);
const UIColor kBlack(0, 0, 0, 1);

// A view that draws a filled square of its own in drawRect:.
class SquareView : public UIView {
 public:
  using UIView::UIView;
  // Keeps the rect it was asked to draw before anything can fail, so a test can read it
  // afterwards. The square spans 2 to 8 of a 10 x 10 view; the bare rim of 2 points reveals a
  // wrong origin or scale.
  void drawRect(const CGRect& rect) override {
    drawnRect = rect;
    CGContext* context = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(context);
    context->setFillColor(kBlue);
    context->fillRect(CGRectMake(2, 2, 6, 6));
  }
  CGRect drawnRect;
};

UIViewPtr makeView(CGRect frame, std::optional<UIColor> color) {
  auto view = std::make_shared<UIView>(frame);
  view->setBackgroundColor(std::move(color));
  return view;
}

// The slack of 8 takes up rounding in blends, such as half of 255 landing on 127 or 128.
bool near(const Pixel& p, const Pixel& q, int tolerance = 8) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(int(p[i]) - int(q[i])) > tolerance) return false;
  return true;
}

// The tree: a white root with a green border; a red rounded child clipping its blue
// grandchild; a hidden view; a half-transparent black view; a view turned a quarter round;
// a view that draws itself.
struct Tree {
  UIViewPtr root = makeView(CGRectMake(0, 0, 120, 100), kWhite);
  UIViewPtr rounded = makeView(CGRectMake(10, 10, 40, 30), kRed);
  // Placed in its parent's coordinates: (-5, -5) under a parent at (10, 10) spans 5 to 25 in the
  // root, so it crosses the parent's rounded top left corner on both sides.
  UIViewPtr inner = makeView(CGRectMake(-5, -5, 20, 20), kBlue);
  UIViewPtr hidden = makeView(CGRectMake(60, 10, 20, 20), UIColor(1, 1, 0, 1));
  UIViewPtr faded = makeView(CGRectMake(85, 10, 20, 20), kBlack);
  UIViewPtr turned = makeView(CGRectMake(10, 60, 40, 10), kBlack);
  // Kept under its own type so that the tests can read drawnRect.
  std::shared_ptr<SquareView> drawn = std::make_shared<SquareView>(CGRectMake(70, 60, 10, 10));

  Tree() {
    root->layer()->setBorderWidth(2);
    root->layer()->setBorderColor(kGreen);
    rounded->layer()->setCornerRadius(8);
    rounded->setClipsToBounds(true);
    rounded->addSubview(inner);
    hidden->setHidden(true);
    faded->setAlpha(0.5);
    // 40 x 10 about its centre (30, 65): a quarter turn stands it 10 x 40 at (25, 45).
    turned->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
    // A braced list needs a single element type, hence the conversion of the last one. The
    // grandchild is missing here because it already hangs under the rounded view.
    for (const UIViewPtr& v : {rounded, hidden, faded, turned, UIViewPtr(drawn)}) root->addSubview(v);
  }
};

TEST(ViewRenderingTest, ASmallTreeRendersToAPictureWithEveryLayerProperty) {
  Tree tree;
  // Two pixels to a point. The samples stay in points and at() converts them, which lets (0.5, 50)
  // fall inside the 2-point border.
  CGContext context(CGSize{120, 100}, 2);
  renderInContext(*tree.root, context);
  auto at = [&](double x, double y) {
    return context.pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
  };
  struct Sample {
    const char* what;
    double x, y;
    Pixel expected;
  };
  // The corner's arc has radius 8 about (18, 18); (10.5, 10.5) is about 10.6 away, so it is
  // clipped although it lies within the child's frame. Black at alpha 0.5 over white gives about
  // 128. (75, 65) is (5, 5) in the self-drawing view, inside its square, and (71, 61) is (1, 1),
  // on the bare rim.
  const Sample samples[] = {
      {"root background", 60, 50, {255, 255, 255, 255}},
      {"root border", 0.5, 50, {0, 255, 0, 255}},
      {"child background", 40, 30, {255, 0, 0, 255}},
      {"grandchild inside the child", 20, 20, {0, 0, 255, 255}},
      {"grandchild clipped by the rounded corner", 10.5, 10.5, {255, 255, 255, 255}},
      {"grandchild clipped outside the child", 7, 7, {255, 255, 255, 255}},
      {"hidden view", 70, 20, {255, 255, 255, 255}},
      {"half alpha over white", 95, 20, {128, 128, 128, 255}},
      {"turned view, upright part", 30, 48, {0, 0, 0, 255}},
      {"turned view, where it lay before turning", 12, 65, {255, 255, 255, 255}},
      {"drawRect: in the view's own coordinates", 75, 65, {0, 0, 255, 255}},
      {"outside the drawn square", 71, 61, {255, 255, 255, 255}},
  };
  for (const Sample& s : samples) {
    EXPECT_TRUE(near(at(s.x, s.y), s.expected))
        << s.what << ": " << int(at(s.x, s.y)[0]) << "," << int(at(s.x, s.y)[1]) << ","
        << int(at(s.x, s.y)[2]) << "," << int(at(s.x, s.y)[3]);
  }
  // The view is asked for its whole bounds in its own coordinates; its place in the root doesn't
  // show.
  EXPECT_EQ(tree.drawn->drawnRect, CGRectMake(0, 0, 10, 10));

  // The picture as PNG, back from its file with the same pixels.
  std::optional<UIImage> image = context.makeImage();
  ASSERT_TRUE(image);
  const auto path = std::filesystem::temp_directory_path() / "qimu_view_rendering_test.png";
  ASSERT_TRUE(writeFileAtomically(path.string(), image->data()));
  std::optional<UIImage> read = imageWithContentsOfFile(path.string());
  // Deleted before the result is checked, so a failed read leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width(), 240);
  std::optional<Bitmap> bitmap = decodeImage(*read);
  ASSERT_TRUE(bitmap);
  // At scale 2 the point (40, 30) is pixel (80, 60), which starts at byte (60 * 240 + 80) * 4 =
  // 57920.
  const size_t red = (size_t(60) * 240 + 80) * 4;  // (40, 30) in points
  EXPECT_EQ(bitmap->rgba[red], 255);
  EXPECT_EQ(bitmap->rgba[red + 1], 0);
}

TEST(ViewRenderingTest, RecordsTheDrawingInEachViewsCoordinates) {
  Tree tree;
  CGContext context(CGSize{120, 100}, 1);
  renderInContext(*tree.root, context);
  // Fills come back in drawing order, parents before children and siblings in the order they were
  // added, so the indexes below depend on the order in which the tree was built.
  const auto fills = context.operationsOfKind(DrawingOperationKind::FillPath);
  // root, rounded, inner, faded, turned and the drawn square (the hidden view draws nothing).
  ASSERT_EQ(fills.size(), 6u);
  EXPECT_EQ(fills[0].state.fillColor, kWhite);
  EXPECT_EQ(fills[0].path.boundingBox(), CGRectMake(0, 0, 120, 100));
  EXPECT_EQ(fills[2].state.fillColor, kBlue);
  EXPECT_EQ(fills[2].path.boundingBox(), CGRectMake(5, 5, 20, 20));  // at (10 - 5, 10 - 5)
  // The square's own (2, 2) moved by the view's (70, 60).
  EXPECT_EQ(fills[5].path.boundingBox(), CGRectMake(72, 62, 6, 6));
  // Only the view with alpha 0.5 needs one: it is blended as a whole. Opaque views are drawn
  // directly.
  EXPECT_EQ(context.operationsOfKind(DrawingOperationKind::BeginTransparencyLayer).size(), 1u);
  const auto border = context.operationsOfKind(DrawingOperationKind::StrokePath);
  ASSERT_EQ(border.size(), 1u);
  EXPECT_EQ(border[0].state.strokeColor, kGreen);
  // A stroke lies half on each side of its path, so a border of width 2 runs 1 point inside the
  // bounds: 120 - 2 = 118 by 100 - 2 = 98.
  EXPECT_EQ(border[0].path.boundingBox(), CGRectMake(1, 1, 118, 98));
  // The render leaves the context as it found it.
  EXPECT_EQ(context.state(), GraphicsState{});
}

TEST(ViewRenderingTest, BoundsOriginShiftsTheContentAndLayersShowTheirShadow) {
  auto scrolled = makeView(CGRectMake(0, 0, 40, 40), kWhite);
  scrolled->addSubview(makeView(CGRectMake(0, 50, 40, 10), kRed));
  // A child shows at its own position minus the bounds origin, so the red strip at y 50 appears at
  // the top of the picture.
  scrolled->setBounds(CGRectMake(0, 50, 40, 40));  // scrolled down by 50
  auto shadowed = makeView(CGRectMake(10, 20, 10, 10), kBlue);
  shadowed->layer()->setShadowOpacity(1);
  shadowed->layer()->setShadowOffset(CGSize{0, 5});
  // No blur, so the shadow has hard edges. The view shows at y 20 to 30 and its shadow at 25 to
  // 35, which leaves a black band from 30 to 35.
  shadowed->layer()->setShadowRadius(0);
  scrolled->addSubview(shadowed);
  // At its first y of 20 the view would lie 30 points above the visible part; at 70 it shows at 70
  // - 50 = 20.
  shadowed->setFrame(CGRectMake(10, 70, 10, 10));
  CGContext context(CGSize{40, 40}, 1);
  renderInContext(*scrolled, context);
  EXPECT_EQ(context.pixelAt(20, 5), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(context.pixelAt(15, 25), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(context.pixelAt(15, 32), (Pixel{0, 0, 0, 255}));  // shadow 5 below
  EXPECT_EQ(context.pixelAt(15, 37), (Pixel{255, 255, 255, 255}));

  // A plain layer added to a layer draws with its own background and border.
  auto plain = CALayer::layer();
  plain->setFrame(CGRectMake(0, 0, 8, 8));
  plain->setBackgroundColor(kGreen);
  auto holder = makeView(CGRectMake(0, 0, 20, 20), kWhite);
  // No view stands behind this layer, so it can only appear if the rendering walks sublayers as
  // well as subviews.
  holder->layer()->addSublayer(plain);
  CGContext small(CGSize{20, 20}, 1);
  renderInContext(*holder, small);
  EXPECT_EQ(small.pixelAt(4, 4), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(small.pixelAt(12, 12), (Pixel{255, 255, 255, 255}));
}

TEST(ViewRenderingTest, DisplayPassGivesDrawRectAContextOnlyWhenItAsks) {
  installViewDrawing();
  auto plain = makeView(CGRectMake(0, 0, 30, 30), kWhite);
  auto drawn = std::make_shared<SquareView>(CGRectMake(5, 5, 10, 10));
  plain->addSubview(drawn);
  plain->displayIfNeeded();
  // A view that never asks for the current context leaves no drawing behind.
  EXPECT_FALSE(lastDrawing(*plain));
  std::shared_ptr<const CGContext> drawing = lastDrawing(*drawn);
  ASSERT_TRUE(drawing);
  EXPECT_EQ(drawing->size(), (CGSize{10, 10}));
  ASSERT_EQ(drawing->operationsOfKind(DrawingOperationKind::FillPath).size(), 1u);
  // The test doesn't set the drawing's scale, so the points are converted with the scale the
  // drawing reports.
  EXPECT_EQ(drawing->pixelAt(int(5 * drawing->scale()), int(5 * drawing->scale())),
            (Pixel{0, 0, 255, 255}));
  // A part marked again draws again, clipped to that part.
  drawn->setNeedsDisplayInRect(CGRectMake(0, 0, 4, 4));
  drawn->displayIfNeeded();
  EXPECT_EQ(drawn->drawnRect, CGRectMake(0, 0, 4, 4));
  drawing = lastDrawing(*drawn);
  ASSERT_TRUE(drawing);
  EXPECT_EQ(drawing->pixelAt(int(3 * drawing->scale()), int(3 * drawing->scale()))[2], 255);
  // (6, 6) lies in the square but outside the 4 x 4 part. Its zero alpha shows that the second
  // drawing starts clear and is not laid over the first.
  EXPECT_EQ(drawing->pixelAt(int(6 * drawing->scale()), int(6 * drawing->scale()))[3], 0);
  // Drops work still queued on the main run loop, so that it can't run in a later test.
  RunLoop::main().discardAll();
}

TEST(ViewRenderingTest, ViewsMeasureTextWithTheTextLayout) {
  installViewDrawing();
  ASSERT_TRUE(hasTextMeasurer());
  const UIFont font = UIFont::systemFontOfSize(15);
  // The general call must give the same size as a direct call to the text layout, for Latin text,
  // Chinese text and text too long for 80 points.
  for (const char* text : {"Label", "标题文字", "a longer text that wraps in a narrow label"}) {
    EXPECT_EQ(measureText(text, font, CGSize{80, 0}, NSLineBreakMode::ByWordWrapping),
              measureTextConstrained(text, font, CGSize{80, 0}, NSLineBreakMode::ByWordWrapping));
  }
  EXPECT_DOUBLE_EQ(textLineHeight(font), fontMetrics(font).lineHeight);
}

}  // namespace
}  // namespace qimu
