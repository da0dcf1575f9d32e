// The themed table cells: the separator, the grouped box of the settings rows, the settings
// rows from their interface files, the badge and the brightness row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "kit/adjust_bright_cell.h"
#include "kit/badged_cell.h"
#include "kit/kw_table_view_cell.h"
#include "kit/settings_cells.h"
#include "kit/style_group_cell.h"
#include "kit/text_field_cell.h"
#include "platform/foundation/app_home.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/ui_device.h"
#include "ui/ui_test_support.h"

namespace qimu {
namespace {

using Segment = std::pair<CGPoint, CGPoint>;

// The line segments stroked in the cell's last drawing, with the state of the first stroke.
struct Strokes {
  // In the order and direction they were drawn, so comparing two lists also checks which end each
  // line starts from.
  std::vector<Segment> segments;
  GraphicsState state;
};

// The cell is marked for redrawing, but the record comes from its line view, which does the
// painting of both the separator and the box.
std::shared_ptr<const CGContext> drawCell(KWTableViewCell& cell) {
  cell.setNeedsDisplay();
  cell.displayIfNeeded();
  return lastDrawing(*cell.line());
}

Strokes strokesOf(const CGContext& drawing) {
  Strokes out;
  bool first = true;
  for (const DrawingOperation& op : drawing.operationsOfKind(DrawingOperationKind::StrokePath)) {
    if (first) out.state = op.state;
    first = false;
    const auto& elements = op.path.elements();
    // Reads the path two elements at a time, a move to the start and a line to the end, so eight
    // elements give four segments. An element left over without a partner is skipped. A path that
    // continues from one line to the next without a new move would be split wrongly here.
    for (size_t i = 0; i + 1 < elements.size(); i += 2) {
      out.segments.emplace_back(elements[i].points[0], elements[i + 1].points[0]);
    }
  }
  return out;
}

// The colours of the filled paths of a drawing, in order.
std::vector<UIColor> fillsOf(const CGContext& drawing) {
  std::vector<UIColor> fills;
  // Painting order matters to the callers: the row comes first, the box over it and a corner mark
  // last, so back() is the fill on top.
  for (const DrawingOperation& op : drawing.operationsOfKind(DrawingOperationKind::FillPath)) {
    fills.push_back(op.state.fillColor);
  }
  return fills;
}

// The cells are drawn without a window; the manual clock is there for the delayed redraw after a
// highlight.
class TableCellsTest : public ::testing::Test {
 protected:
  void SetUp() override { installViewDrawing(); }
  Settings& settings() { return *Settings::defaultSetting(); }

  ScopedTestHome home;
  ScopedManualClock clock;
};

TEST_F(TableCellsTest, ACellDrawsADashedSeparatorInTheThemeColour) {
  auto cell = std::make_shared<KWTableViewCell>(UITableViewCellStyle::Default, "row");
  ASSERT_TRUE(cell->line());
  EXPECT_EQ(cell->contentView()->subviews().front(), cell->line()) << "beneath the content";
  EXPECT_EQ(cell->line()->cell(), cell.get());
  // The constructor has already run this, so a second run must notice the existing line and not
  // add another on top.
  cell->initCommon();
  EXPECT_EQ(cell->contentView()->subviews().size(), 1u) << "a second run makes no second line";

  auto drawing = drawCell(*cell);
  ASSERT_TRUE(drawing);
  Strokes strokes = strokesOf(*drawing);
  // The separator runs along the bottom of the 44-point row and stops 8 points short of either
  // side: 320 - 8 = 312.
  EXPECT_EQ(strokes.segments, (std::vector<Segment>{{CGPoint{8, 44}, CGPoint{312, 44}}}));
  EXPECT_EQ(strokes.state.dashLengths, (std::vector<double>{2, 2}));
  EXPECT_FALSE(strokes.state.shouldAntialias);
  EXPECT_EQ(strokes.state.strokeColor, settings().seperateColor());

  settings().setNight(true);
  // Besides setting the colours, this marks the separator for redrawing, so displayIfNeeded below
  // is enough without setNeedsDisplay.
  cell->updateBackground();
  EXPECT_EQ(cell->backgroundColor(), settings().backgroundColor2());
  EXPECT_EQ(cell->contentView()->backgroundColor(), settings().backgroundColor2());
  EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), settings().hightLightColor());
  cell->displayIfNeeded();
  EXPECT_EQ(strokesOf(*lastDrawing(*cell->line())).state.strokeColor, settings().seperateColor())
      << "the night separator";
}

// Counts the redraws and refreshes a setter causes.
class CountingGroupCell : public StyleGroupCell {
 public:
  // Passes the call on after counting, since drawCell relies on it to get a new drawing.
  void setNeedsDisplay() override {
    ++redraws;
    StyleGroupCell::setNeedsDisplay();
  }
  void refresh() override { ++refreshes; }
  int redraws = 0;
  int refreshes = 0;
};

TEST_F(TableCellsTest, TheGroupTypeDecidesTheBoxEdges) {
  auto cell = std::make_shared<CountingGroupCell>();
  const double w = 320;
  const double h = 44;
  const double x = 8;
  // The box edges are listed as they are drawn: up the left side, across the top, down the right
  // side and back along the bottom. They lie 8 points in from the sides and half a point below the
  // top.
  const Segment left{CGPoint{x, h}, CGPoint{x, 0.5}};
  const Segment top{CGPoint{x, 0.5}, CGPoint{w - x, 0.5}};
  const Segment right{CGPoint{w - x, 0.5}, CGPoint{w - x, h}};
  const Segment bottom{CGPoint{w - x, h}, CGPoint{x, h}};
  struct Case {
    long type;
    std::vector<Segment> edges;
  };
  // Type 0 leaves the bottom open, 1 closes the box, and other values, negative ones included,
  // draw no edge.
  const Case cases[] = {
      {0, {left, top, right}}, {1, {left, top, right, bottom}}, {2, {}}, {-1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    cell->setGroupType(c.type);
    auto drawing = drawCell(*cell);
    ASSERT_TRUE(drawing);
    Strokes strokes = strokesOf(*drawing);
    EXPECT_EQ(strokes.segments, c.edges);
    if (!c.edges.empty()) {
      EXPECT_EQ(strokes.state.strokeColor, settings().borderColor());
      EXPECT_DOUBLE_EQ(strokes.state.lineWidth, 0.5);
    }
    // The two fills are there for every type, so a row without edges still gets its background.
    EXPECT_EQ(fillsOf(*drawing),
              (std::vector<UIColor>{settings().backgroundColor2(), settings().backgroundColor2()}))
        << "the row and its box";
  }

  // The loop above has already raised the counters, so they start again from zero. Setting the
  // same type twice must count twice: the setter does not skip an unchanged value.
  cell->redraws = cell->refreshes = 0;
  cell->setGroupType(1);
  cell->setGroupType(1);
  EXPECT_EQ(cell->redraws, 2);
  EXPECT_EQ(cell->refreshes, 2);
}

TEST_F(TableCellsTest, StyleOneMarksTheBoxWithARedCorner) {
  StyleGroupCell cell;
  cell.setGroupStyle(1);
  auto drawing = drawCell(cell);
  const auto fills = drawing->operationsOfKind(DrawingOperationKind::FillPath);
  // The red corner is a third fill on top of the row and the box, 20 points square at the box's
  // top left.
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[2].state.fillColor, UIColor(1, 0, 0, 1));
  EXPECT_EQ(fills[2].path.boundingBox(), CGRectMake(8, 0.5, 20, 20));
  EXPECT_EQ(strokesOf(*drawing).state.strokeColor, settings().borderColor())
      << "the corner leaves the border colour alone";

  // Values on either side of 1 give the plain two fills, so the mark depends on the style being
  // exactly 1.
  for (long style : {0L, 2L}) {
    cell.setGroupStyle(style);
    EXPECT_EQ(drawCell(cell)->operationsOfKind(DrawingOperationKind::FillPath).size(), 2u);
  }
}

TEST_F(TableCellsTest, BeforeSystemSevenTheBoxSpansTheRow) {
  // Declared before the cell, so the old system version is in force when the cell is built and
  // drawn.
  ScopedDeviceProfile six(DeviceProfile{.systemVersion = "6.1"});
  StyleGroupCell cell;
  EXPECT_DOUBLE_EQ(cell.xOffset(), 0.5);
  auto drawing = drawCell(cell);
  const auto fills = drawing->operationsOfKind(DrawingOperationKind::FillPath);
  ASSERT_EQ(fills.size(), 2u);
  // The inset falls from 8 to 0.5 on either side, which makes the box 320 - 2 * 0.5 = 319 wide.
  EXPECT_EQ(fills[1].path.boundingBox(), CGRectMake(0.5, 0.5, 319, 44));
}

TEST_F(TableCellsTest, TheHighlightStaysAFifthOfASecondAfterRelease) {
  auto button = Utility::loadNib<ButtonCell>("ButtonCell");
  ASSERT_TRUE(button);
  button->setHighlighted(true);
  EXPECT_EQ(fillsOf(*drawCell(*button)).back(), settings().hightLightColor());

  button->setHighlighted(false);
  // Uses up any redraw requested by the release itself, so the mark seen after 0.2 s can only come
  // from the delayed one. The checks at 0.19 s and 0.21 s enclose that moment.
  button->line()->displayIfNeeded();
  EXPECT_FALSE(button->line()->needsDisplay());
  clock.advance(0.19);
  EXPECT_FALSE(button->line()->needsDisplay());
  clock.advance(0.02);
  EXPECT_TRUE(button->line()->needsDisplay()) << "redrawn 0.2 s after release";
  button->line()->displayIfNeeded();
  EXPECT_EQ(fillsOf(*lastDrawing(*button->line())).back(), settings().backgroundColor2());

  auto toggle = Utility::loadNib<SwitchCell>("SwitchCell");
  auto slider = Utility::loadNib<SliderCell>("SliderCell");
  ASSERT_TRUE(toggle && slider);
  // Rows with a switch or a slider refuse the highlight, so the flag stays off and the box keeps
  // its normal fill.
  toggle->setHighlighted(true);
  slider->setHighlighted(true);
  EXPECT_FALSE(toggle->isHighlighted());
  EXPECT_FALSE(slider->isHighlighted());
  EXPECT_EQ(fillsOf(*drawCell(*toggle)).back(), settings().backgroundColor2());
}

TEST_F(TableCellsTest, SettingsRowsComeFromTheirInterfaceFiles) {
  auto button = Utility::loadNib<ButtonCell>("ButtonCell");
  auto slider = Utility::loadNib<SliderCell>("SliderCell");
  auto toggle = Utility::loadNib<SwitchCell>("SwitchCell");
  ASSERT_TRUE(button && slider && toggle);
  EXPECT_EQ(button->reuseIdentifier(), "ButtonCell");
  EXPECT_EQ(slider->reuseIdentifier(), "SliderCell");
  EXPECT_EQ(toggle->reuseIdentifier(), "SwitchCell");
  ASSERT_TRUE(button->titleLabel() && button->valueLabel());
  ASSERT_TRUE(slider->titleLabel() && slider->valueSlider());
  ASSERT_TRUE(toggle->titleLabel() && toggle->switchBtn());

  // The rows were loaded under the day theme. Setting a group type or style afterwards is what
  // brings their labels to the night colour.
  settings().setNight(true);
  button->setGroupType(1);
  slider->setGroupType(0);
  toggle->setGroupStyle(0);
  EXPECT_EQ(button->titleLabel()->textColor(), settings().frontColor());
  EXPECT_EQ(button->valueLabel()->textColor(), settings().frontColor());
  EXPECT_EQ(slider->titleLabel()->textColor(), settings().frontColor());
  EXPECT_EQ(toggle->titleLabel()->textColor(), settings().frontColor());
}

TEST_F(TableCellsTest, TheBadgeShowsAnyCountButZero) {
  BadgedCell cell(UITableViewCellStyle::Default, "badged");
  ASSERT_TRUE(cell.badgeView());
  EXPECT_TRUE(cell.badgeView()->isHidden());
  // The badge ends at 278 + 32 = 310, leaving 10 points to the right edge of the 320-point row.
  EXPECT_EQ(cell.badgeView()->frame(), CGRectMake(278, 12, 32, 20));
  EXPECT_EQ(cell.badgeLabel()->frame(), CGRectMake(4, 0, 24, 20));
  ASSERT_TRUE(cell.badgeView()->image());
  struct Case {
    long count;
    bool hidden;
    std::optional<std::string> text;
  };
  // The order of the cases matters: 0 hides the badge but leaves the text of the count before it,
  // so 12 is still there. A negative count is shown as it is.
  const Case cases[] = {{12, false, "12"}, {0, true, "12"}, {-3, false, "-3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    cell.setBadgeCount(c.count);
    EXPECT_EQ(cell.badgeCount(), c.count);
    EXPECT_EQ(cell.badgeView()->isHidden(), c.hidden);
    EXPECT_EQ(cell.badgeLabel()->text(), c.text);
  }
  cell.setFrame(CGRectMake(0, 0, 480, 60));
  cell.layoutIfNeeded();
  // The distance of 42 is the badge's width of 32 plus the margin of 10, so on a 480-point row it
  // starts at 438.
  EXPECT_EQ(cell.badgeView()->frame().origin.x, 480 - 42) << "keeps its distance from the right";
}

TEST_F(TableCellsTest, TheBrightnessRowSetsTheSettings) {
  auto cell = Utility::loadNib<AdjustBrightCell>("AdjustBrightCell");
  ASSERT_TRUE(cell && cell->slider() && cell->title());
  cell->slider()->setValue(200.7);
  // Setting the value in code is followed by sending the event by hand, as a moving finger would.
  // The fraction is cut off, not rounded: 200.7 becomes 200.
  cell->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
  EXPECT_EQ(settings().brightness(), 200);
  EXPECT_EQ(cell->title()->textColor(), settings().frontColor());

  cell->setBrightness(128);
  EXPECT_DOUBLE_EQ(cell->slider()->value(), 128);
  // The title previews the brightness as a grey of level / 255. With the system flag on, the later
  // 90 must not change it, so the grey of 128 remains.
  EXPECT_EQ(cell->title()->textColor(), UIColor::colorWithWhite(128 / 255.0, 1));
  cell->setIsSystemBrightness(true);
  cell->setBrightness(90);
  EXPECT_EQ(cell->title()->textColor(), UIColor::colorWithWhite(128 / 255.0, 1))
      << "the system's brightness leaves the title alone";

  cell->updateBackground();
  EXPECT_EQ(cell->backgroundColor(), settings().backgroundColor());

  auto field = Utility::loadNib<TextFieldCell>("TextFieldCell");
  ASSERT_TRUE(field && field->name() && field->textField());
  settings().setNight(true);
  field->updateBackground();
  EXPECT_EQ(field->backgroundColor(), settings().backgroundColor());
  EXPECT_EQ(field->name()->textColor(), settings().frontColor());
  EXPECT_EQ(field->textField()->textColor(), settings().frontColor());
  // Recolouring must not give the field the focus.
  EXPECT_FALSE(field->isFirstResponder());
}

}  // namespace
}  // namespace qimu
