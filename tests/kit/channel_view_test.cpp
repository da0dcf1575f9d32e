// The channel strip: measuring, drawing, tap selection and the scrolling strip around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "kit/channel_scroll_view.h"
#include "kit/channel_view.h"
#include "platform/foundation/app_home.h"
#include "platform/graphics/nsstring_drawing.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_view_controller.h"
#include "ui/ui_test_support.h"

namespace qimu {
namespace {

// Records both reports with the selection the view held while it was told.
class RecordingChannelDelegate : public ChannelDelegate {
 public:
  // Storing the selection inside the string shows when it changes relative to the report: moving
  // from 0 to 1 must give "will 1 held 0" and then "did 1 held 1".
  void willSelectChannel(ChannelView& view, long index) override {
    calls.push_back("will " + std::to_string(index) + " held " +
                    std::to_string(view.selectedItem()));
  }
  void didSelecteChannel(ChannelView& view, long index) override {
    calls.push_back("did " + std::to_string(index) + " held " +
                    std::to_string(view.selectedItem()));
  }
  std::vector<std::string> calls;
};

// Expected positions are built from this measurement instead of fixed numbers, so they follow the
// font metrics. They match only while the view measures its titles in the same 15-point system
// font.
double titleWidth(const std::string& title) {
  return sizeWithFont(title, UIFont::systemFontOfSize(15)).width;
}

class ChannelViewTest : public ::testing::Test {
 protected:
  void SetUp() override { installViewDrawing(); }

  // A 280 x 40 strip shown at (20, 100) of a window.
  std::shared_ptr<ChannelScrollView> showStrip(Array items, long selected = 0) {
    // The selection and the items are set before the delegate is attached, so nothing those
    // setters do can reach the recorder. The content size comes last because totalWidth is known
    // only after the items are measured. The window is kept in the fixture so that it outlives
    // this call and can receive the injected touches.
    auto root = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto strip = ChannelScrollView::create(CGRectMake(20, 100, 280, 40));
    strip->channelView()->setSelectedItem(selected);
    strip->channelView()->setItems(std::move(items));
    strip->channelView()->setDelegate(delegate);
    strip->update();
    strip->setContentSize(CGSize{strip->channelView()->totalWidth(), 40});
    root->view()->addSubview(strip);
    return strip;
  }

  // The window point of a point of the channel view.
  CGPoint inWindow(const ChannelScrollView& strip, CGPoint point) {
    // A null target means window coordinates, as in UIKit, so the strip must already be in a
    // window. In an unscrolled strip at (20, 100), the point (5, 5) becomes (25, 105).
    return strip.channelView()->convertPointToView(point, nullptr);
  }

  // Members are destroyed in reverse order, so the scoped home and clock outlast the window and
  // the delegate.
  ScopedTestHome home;
  ScopedManualClock clock;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<RecordingChannelDelegate> delegate = std::make_shared<RecordingChannelDelegate>();
};

TEST_F(ChannelViewTest, ShortTitlesAreCentredAndWideTitlesGrowTheView) {
  auto strip = showStrip(Array{"最新", "精华", "热门"});
  ChannelView& view = *strip->channelView();
  // Three titles have two gaps of 30 between them. With titles 30 wide, the row is 150, the offset
  // (280 - 150) / 2 = 65 and the total width 150 + 20 = 170. The extra 20 is padding, 10 on each
  // side, and takes no part in the centring.
  const double row = titleWidth("最新") + titleWidth("精华") + titleWidth("热门") + 2 * 30;
  EXPECT_DOUBLE_EQ(view.xOffset(), (280 - row) / 2);
  EXPECT_DOUBLE_EQ(view.totalWidth(), row + 20);
  EXPECT_DOUBLE_EQ(view.frame().size.width, 280) << "a view wider than the row keeps its width";
  ASSERT_EQ(view.rectArray().size(), 3u);
  EXPECT_DOUBLE_EQ(view.rectArray()[1]->origin.x,
                   view.xOffset() + titleWidth("最新") + 30);
  EXPECT_DOUBLE_EQ(view.rectArray()[2]->size.width, titleWidth("热门"));

  Array wide;
  // Seven gaps and the padding already take 7 * 30 + 20 = 230 points, so the eight titles need
  // little more than 50 between them to outgrow the 280-point view.
  for (int i = 0; i < 8; ++i) wide.push_back("很长的版块名称" + std::to_string(i));
  view.setItems(wide);
  EXPECT_GT(view.totalWidth(), 280);
  EXPECT_DOUBLE_EQ(view.frame().size.width, view.totalWidth());
  EXPECT_DOUBLE_EQ(view.rectArray()[0]->origin.x, 10) << "the first title after the padding";
  // The scroll range depends on the content size, which is set again here because the row has
  // grown since showStrip set it.
  strip->setContentSize(CGSize{view.totalWidth(), 40});
  strip->setContentOffset(strip->maximumContentOffset());
  EXPECT_DOUBLE_EQ(strip->contentOffset().x, view.totalWidth() - 280) << "the strip scrolls";

  // After this call the rects describe items that are gone, so the size of rectArray does not tell
  // how many items the view has.
  view.setItems(Array{});
  EXPECT_DOUBLE_EQ(view.rectArray()[0]->origin.x, 10) << "no items keep the last measurement";
}

TEST_F(ChannelViewTest, FixedWidthCountsThePaddingsOnce) {
  ChannelView view(CGRectMake(0, 0, 300, 40));
  view.setFixedWidth(60);
  view.setItems(Array{"一", "二", "三"});
  // The row is 3 * 60 + 2 * 30 = 240 and the padding brings the total to 260. Centring the row in
  // 300 points puts the first title at (300 - 240) / 2 = 30, and each following title is 60 + 30 =
  // 90 further on, so the third starts at 210.
  EXPECT_DOUBLE_EQ(view.totalWidth(), 3 * 60 + 2 * 30 + 20);
  EXPECT_EQ(view.rectArray()[0], CGRectMake(30, 0, 60, 40));
  EXPECT_EQ(view.rectArray()[2], CGRectMake(30 + 2 * 90, 0, 60, 40));
}

TEST_F(ChannelViewTest, ItemsYieldTitlesAndPictures) {
  ChannelView view(CGRectMake(0, 0, 280, 40));
  // Four shapes of item are mixed here: plain text, a dictionary with a title and two pictures, a
  // dictionary with a picture but no title, and a number. The last two yield no title, and neither
  // does index 9, which is past the end.
  view.setItems(Array{"文字", Dictionary{{"title", "图片"}, {"image", "a"}, {"image_s", "a_s"}},
                      Dictionary{{"image", "b"}}, Value(int32_t{7})});
  EXPECT_EQ(view.getItemString(0), "文字");
  EXPECT_EQ(view.getItemImage(0), std::nullopt) << "a text item has no picture";
  EXPECT_EQ(view.getItemString(1), "图片");
  EXPECT_EQ(view.getItemImage(1), "a");
  EXPECT_EQ(view.getItemSelectImage(1), "a_s");
  EXPECT_EQ(view.getItemString(2), std::nullopt);
  EXPECT_EQ(view.getItemString(3), std::nullopt);
  EXPECT_EQ(view.getItemString(9), std::nullopt);
  // The entries are optional so that a rect keeps the index of its item. An untitled item leaves
  // an empty entry instead of shifting the later ones, so check an entry before dereferencing it.
  EXPECT_TRUE(view.rectArray()[0].has_value());
  EXPECT_FALSE(view.rectArray()[2].has_value()) << "an item without a title takes no place";
  EXPECT_FALSE(view.rectArray()[3].has_value());
  // One gap is counted for four items, because items without a title add neither a width nor a
  // gap.
  EXPECT_DOUBLE_EQ(view.totalWidth(), titleWidth("文字") + titleWidth("图片") + 30 + 20);
}

TEST_F(ChannelViewTest, TapsSelectWithinTheWidenedAreaOnly) {
  auto strip = showStrip(Array{"最新", "精华", "热门"});
  ChannelView& view = *strip->channelView();
  const CGRect first = *view.rectArray()[0];
  const CGRect second = *view.rectArray()[1];
  struct Case {
    const char* what;
    CGPoint at;
    std::vector<std::string> calls;
    long selected;
  };
  // The order matters, since each case starts from the selection the one before it left: the third
  // moves it to 1 and the fourth expects to find 1 held. A title accepts taps up to 10 points to
  // its side, so of a 30-point gap the middle 10 select nothing, and 15 points in is the centre of
  // that. The taps at y 5 and 35 are near the strip's top and bottom edges and still select.
  // Tapping the title already selected reports nothing.
  const Case cases[] = {
      {"on the selected title", CGPoint{CGRectGetMidX(first), 20}, {}, 0},
      {"in the gap, more than 10 points from a title", CGPoint{CGRectGetMaxX(first) + 15, 20}, {}, 0},
      {"9 points left of the second title", CGPoint{second.origin.x - 9, 5},
       {"will 1 held 0", "did 1 held 1"}, 1},
      {"9 points right of the first title", CGPoint{CGRectGetMaxX(first) + 9, 35},
       {"will 0 held 1", "did 0 held 0"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delegate->calls.clear();
    TouchInjector::tap(inWindow(*strip, c.at));
    TouchInjector::runUntilIdle();
    EXPECT_EQ(delegate->calls, c.calls);
    EXPECT_EQ(view.selectedItem(), c.selected);
  }

  delegate->calls.clear();
  const CGPoint third{CGRectGetMidX(*view.rectArray()[2]), 20};
  // The touch starts on an unselected title and moves 3 points across and 1 down, staying within
  // the area where a tap would select. That leaves the movement as the reason that nothing is
  // reported.
  TouchInjector::drag({inWindow(*strip, third), inWindow(*strip, CGPoint{third.x + 3, 21})}, 0.4);
  TouchInjector::runUntilIdle();
  EXPECT_TRUE(delegate->calls.empty()) << "a touch that moved selects nothing";
  EXPECT_EQ(view.selectedItem(), 0);
}

TEST_F(ChannelViewTest, TheUnderlineFollowsTheSelection) {
  auto strip = showStrip(Array{"收藏", "历史"}, 1);
  ChannelView& view = *strip->channelView();
  view.setSelectUnderLineColor(kw_colorWithString("A54A00FF"));
  strip->update();
  ASSERT_TRUE(view.underLine());
  const CGRect second = *view.rectArray()[1];
  // With a title 18 high this gives 18 + 11 + 2 = 31. Text of that height centred in 40 points
  // ends at 29, so the line lies 2 points below it.
  const double y = second.size.height + (40 - second.size.height) / 2 + 2;
  // The line starts 2 points left of the title and is 2 points wider, so its right end meets the
  // title's right edge.
  EXPECT_EQ(view.underLine()->frame(),
            CGRectMake(second.origin.x - 2, y, second.size.width + 2, 2));
  EXPECT_EQ(view.underLine()->backgroundColor(), kw_colorWithString("A54A00FF"));

  // No update call follows the tap, so the selection itself has to move the line. The frame
  // already reads as the final position while the animation is still listed as running.
  TouchInjector::tap(inWindow(*strip, CGPoint{CGRectGetMidX(*view.rectArray()[0]), 20}));
  TouchInjector::runUntilIdle();
  const CGRect first = *view.rectArray()[0];
  EXPECT_EQ(view.underLine()->frame(), CGRectMake(first.origin.x - 2, y, first.size.width + 2, 2));
  auto running = UIView::runningAnimations();
  ASSERT_FALSE(running.empty()) << "the underline moves in an animation";
  EXPECT_DOUBLE_EQ(running.back().duration, ChannelView::kUnderlineMoveDuration);

  view.setSelectedItem(5);
  // The pointer is taken before update so that the comparison below can tell a reused line from a
  // new one. Index 5 has no rect among two items, and the line stays under the first title.
  UIViewPtr line = view.underLine();
  strip->update();
  EXPECT_EQ(view.underLine(), line) << "made once";
  EXPECT_EQ(line->frame(), CGRectMake(first.origin.x - 2, y, first.size.width + 2, 2))
      << "a selection outside the items places no underline";
}

// The fills and title colours of one drawing of the channel view.
struct DrawnRow {
  // Both lists keep drawing order, but fills and titles are collected apart, so how they
  // interleave is lost.
  std::vector<UIColor> fills;
  std::vector<std::pair<std::string, UIColor>> titles;
};

DrawnRow drawnRow(ChannelView& view) {
  // Marking the view dirty first forces a new drawing, so the row reflects properties changed
  // since the last one. A view without a recorded drawing gives an empty row.
  view.setNeedsDisplay();
  view.displayIfNeeded();
  DrawnRow row;
  auto drawing = lastDrawing(view);
  if (!drawing) return row;
  for (const DrawingOperation& op : drawing->operations()) {
    if (op.kind == DrawingOperationKind::FillPath) row.fills.push_back(op.state.fillColor);
    // Text is painted in the current fill colour, so the fill colour in the state at that moment
    // is the title's colour.
    if (op.kind == DrawingOperationKind::DrawText) row.titles.emplace_back(op.text, op.state.fillColor);
  }
  return row;
}

TEST_F(ChannelViewTest, TheSelectionIsAPillAFillOrAnUnderline) {
  auto shared = std::make_shared<ChannelView>(CGRectMake(0, 0, 280, 40));
  ChannelView& view = *shared;
  view.setItems(Array{"最新", Dictionary{{"image", "x"}}, "精华"});
  const UIColor pill(117 / 255.0, 138 / 255.0, 167 / 255.0, 1);
  const UIColor normal(50 / 255.0, 79 / 255.0, 133 / 255.0, 1);

  // No background colours are set yet, so the single fill is the pill behind item 0, the selection
  // the view starts with.
  DrawnRow row = drawnRow(view);
  ASSERT_EQ(row.fills.size(), 1u);
  EXPECT_EQ(row.fills[0], pill);
  const std::vector<std::pair<std::string, UIColor>> titles{{"最新", UIColor::whiteColor()},
                                                            {"精华", normal}};
  EXPECT_EQ(row.titles, titles) << "white on the pill; the untitled item is skipped";
  auto drawing = lastDrawing(view);
  const auto paths = drawing->operationsOfKind(DrawingOperationKind::FillPath);
  ASSERT_TRUE(paths[0].state.shadow.has_value());
  EXPECT_EQ(paths[0].state.shadow->offset, (CGSize{0, 1}));

  const UIColor selectedFill = kw_colorWithString("FFCC00FF");
  const UIColor normalFill = kw_colorWithString("EEEEEEFF");
  view.setBackgroundSelectedColor(selectedFill);
  view.setBackgroundNormalColor(normalFill);
  row = drawnRow(view);
  // Once both background colours are set, the pill gives way to one fill per titled item, in item
  // order. The untitled item between them gets no fill.
  EXPECT_EQ(row.fills, (std::vector<UIColor>{selectedFill, normalFill}));
  const CGRect r = *view.rectArray()[0];
  const auto rects = lastDrawing(view)->operationsOfKind(DrawingOperationKind::FillPath);
  // The fill reaches 10 points past the title on both sides and covers the full height: a title at
  // x 95 and 30 wide is filled from 85 to 135.
  EXPECT_EQ(rects[0].path.boundingBox(), CGRectMake(r.origin.x - 10, 0, r.size.width + 20, 40));

  // Setting an underline colour drops the selected fill even though its colour is still set, while
  // the unselected title keeps its normal fill.
  view.setSelectUnderLineColor(kw_colorWithString("A54A00FF"));
  row = drawnRow(view);
  EXPECT_EQ(row.fills, (std::vector<UIColor>{normalFill})) << "the underline marks the selection";

  // With index 7 neither title counts as selected, so both get the normal fill.
  view.setSelectedItem(7);
  row = drawnRow(view);
  EXPECT_EQ(row.fills, (std::vector<UIColor>{normalFill, normalFill}));
  EXPECT_EQ(row.titles[0].second, normal) << "a selection outside the items draws none";
}

TEST_F(ChannelViewTest, ThumbnailsDrawThePictureAboveTheTitle) {
  auto shared = std::make_shared<ChannelView>(CGRectMake(0, 0, 280, 50));
  ChannelView& view = *shared;
  view.setThumbnailStyle(true);
  view.setItems(Array{Dictionary{{"title", "热帖"}, {"image", "tab_site_hot"},
                                 {"image_s", "tab_site_hot_s"}},
                      Dictionary{{"title", "版块"}, {"image", "tab_site_topic"}}});
  drawnRow(view);
  auto drawing = lastDrawing(view);
  ASSERT_TRUE(drawing);
  std::vector<std::string> images;
  for (const auto& op : drawing->operationsOfKind(DrawingOperationKind::DrawImage)) {
    images.push_back(op.image->name());
  }
  ASSERT_EQ(images.size(), 2u);
  // Searching for the longer name matters, because a search for "tab_site_hot" would match the
  // unselected picture as well. Looking inside the image's name also accepts other text around it.
  EXPECT_NE(images[0].find("tab_site_hot_s"), std::string::npos) << "the selected picture";
  EXPECT_NE(images[1].find("tab_site_topic"), std::string::npos);
  EXPECT_TRUE(drawing->operationsOfKind(DrawingOperationKind::FillPath).empty())
      << "no pill in thumbnail style";
  const auto texts = drawing->operationsOfKind(DrawingOperationKind::DrawText);
  ASSERT_EQ(texts.size(), 2u);
  // The title starts at y 30 of 50, which leaves the 30 points above it for the picture.
  EXPECT_DOUBLE_EQ(texts[0].rect.origin.y, 30);
}

TEST_F(ChannelViewTest, TheStripDrawsItsGradientAndBottomLines) {
  auto shared = ChannelScrollView::create(CGRectMake(0, 0, 280, 40));
  ChannelScrollView& strip = *shared;
  EXPECT_TRUE(strip.showGradient());
  EXPECT_TRUE(strip.showIndicator());
  EXPECT_FALSE(strip.showsHorizontalScrollIndicator());
  EXPECT_EQ(strip.channelView()->frame(), CGRectMake(0, 0, 280, 40));

  auto draw = [&] {
    // The qualified name calls UIView's own setNeedsDisplay without virtual dispatch, so an
    // override in ChannelScrollView would not run here.
    strip.UIView::setNeedsDisplay();
    strip.displayIfNeeded();
    return lastDrawing(strip);
  };
  // The gradient is examined over a clear background. It runs from the top down to y 40, the full
  // height of the strip.
  strip.setBackgroundColor(UIColor::clearColor());
  auto drawing = draw();
  ASSERT_TRUE(drawing);
  auto gradients = drawing->operationsOfKind(DrawingOperationKind::LinearGradient);
  ASSERT_EQ(gradients.size(), 1u);
  EXPECT_EQ(gradients[0].gradient->colors.front(), UIColor(235 / 255.0, 235 / 255.0, 235 / 255.0, 1));
  EXPECT_EQ(gradients[0].end, (CGPoint{0, 40}));
  // Night mode stays on for the rest of this test. The line colours below are read from the same
  // settings object, so they are compared with its night values.
  Settings::defaultSetting()->setNight(true);
  gradients = draw()->operationsOfKind(DrawingOperationKind::LinearGradient);
  EXPECT_EQ(gradients[0].gradient->colors.back(), UIColor(10 / 255.0, 10 / 255.0, 10 / 255.0, 1));

  strip.setBackgroundColor(Settings::defaultSetting()->backgroundColor());
  strip.setShowBottomLine(true);
  auto strokes = draw()->operationsOfKind(DrawingOperationKind::StrokePath);
  ASSERT_EQ(strokes.size(), 2u) << "the two-tone line";
  EXPECT_EQ(strokes[0].state.strokeColor, Settings::defaultSetting()->line3D1());
  // A box of zero height means a horizontal line, here 1 point above the bottom edge and as wide
  // as the strip.
  EXPECT_EQ(strokes[0].path.boundingBox(), CGRectMake(0, 39, 280, 0));
  EXPECT_EQ(strokes[1].state.strokeColor, Settings::defaultSetting()->line3D2());
  EXPECT_FALSE(strokes[1].state.shouldAntialias);

  // The single line replaces the two-tone pair although showBottomLine is still on. The background
  // is no longer clear by now, so the missing gradient is checked for the two settings together.
  strip.setBottomSingleLine(true);
  drawing = draw();
  EXPECT_TRUE(drawing->operationsOfKind(DrawingOperationKind::LinearGradient).empty());
  strokes = drawing->operationsOfKind(DrawingOperationKind::StrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].state.strokeColor, Settings::defaultSetting()->borderColor());
  EXPECT_DOUBLE_EQ(strokes[0].state.lineWidth, 0.6);
  EXPECT_EQ(strokes[0].path.boundingBox(), CGRectMake(0, 40, 280, 0));
}

TEST_F(ChannelViewTest, OverflowMarksShowWhereContentLiesBeyondAnEdge) {
  ChannelScrollView strip(CGRectMake(0, 0, 200, 40));
  strip.setContentSize(CGSize{500, 40});
  // Of 500 points of content 200 are visible, so 300 lie beyond the right edge. The right mark is
  // 40 wide and starts at 200 - 40 = 160; its height of 38 stops 2 points short of the bottom.
  strip.updateOverflow();
  ASSERT_TRUE(strip.overFlowRight());
  EXPECT_FALSE(strip.overFlowRight()->isHidden());
  EXPECT_EQ(strip.overFlowRight()->frame(), CGRectMake(160, 0, 40, 38));
  EXPECT_FALSE(strip.overFlowLeft()) << "nothing lies to the left yet";

  // An offset of 300 is the far end, 500 - 200. The right mark is hidden but kept, while the left
  // one is first made now. Marks are placed in content coordinates, so x 300 is the visible left
  // edge.
  strip.setContentOffset(CGPoint{300, 0});
  strip.updateOverflow();
  EXPECT_TRUE(strip.overFlowRight()->isHidden());
  ASSERT_TRUE(strip.overFlowLeft());
  EXPECT_EQ(strip.overFlowLeft()->frame(), CGRectMake(300, 0, 40, 38));
  EXPECT_EQ(ChannelScrollView::lineColor(), UIColor::colorWithWhite(160 / 255.0, 0.4));
}

}  // namespace
}  // namespace qimu
