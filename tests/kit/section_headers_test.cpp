// The lists' section headers: the collapsible header with its tap, arrow and dashed line, and
// the plain coloured band.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "engine/app/settings.h"
#include "kit/custom_header.h"
#include "kit/standart_header.h"
#include "platform/foundation/app_home.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_view_controller.h"
#include "ui/ui_test_support.h"

namespace qimu {
namespace {

// Both an Object, which the header accepts as its delegate, and a CustomHeaderDelegate, which it
// needs in order to report a tap. Keeping the section numbers in order shows how many taps arrived
// and from which section.
class FoldingList : public Object, public CustomHeaderDelegate {
 public:
  std::string className() const override { return "FoldingList"; }
  void headerTap(CustomHeader& header) override { tapped.push_back(header.section()); }
  std::vector<long> tapped;
};

// Acceptable as a delegate because it is an Object, but without headerTap, so a header has to
// check for the protocol before calling.
class NotAListener : public Object {
 public:
  std::string className() const override { return "NotAListener"; }
};

class SectionHeadersTest : public ::testing::Test {
 protected:
  // The key window is what the injected taps go through. The root view gives a header a place on
  // screen; tests that only draw a header or read its state leave it out of the window.
  void SetUp() override {
    installViewDrawing();
    root = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  Settings& settings() { return *Settings::defaultSetting(); }

  // Declared first and destroyed last, so the home and the clock outlast the window and its views.
  ScopedTestHome home;
  ScopedManualClock clock;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
};

TEST_F(SectionHeadersTest, ATapTellsADelegateThatAnswers) {
  // The header covers y 100 to 144 across the full width, so the taps at (300, 130) and (30, 110)
  // both land on it, one near the right end and one over the label.
  auto header = std::make_shared<CustomHeader>(CGRectMake(0, 100, 320, 44));
  header->setSection(3);
  header->setTitle("电脑硬件");
  root->view()->addSubview(header);
  EXPECT_EQ(header->label()->text(), "电脑硬件");
  EXPECT_EQ(header->label()->frame(), CGRectMake(25, 0, 315, 44));
  EXPECT_EQ(header->image()->frame(), CGRectMake(8, 14, 12, 12));
  ASSERT_TRUE(header->image()->image());

  auto list = std::make_shared<FoldingList>();
  auto other = std::make_shared<NotAListener>();
  header->setDelegate(other);
  TouchInjector::tap(CGPoint{300, 130});
  // Lets the tap finish while the first delegate is still set; otherwise it could be delivered
  // after the change and be counted for the list.
  TouchInjector::runUntilIdle();
  header->setDelegate(list);
  TouchInjector::tap(CGPoint{30, 110});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(list->tapped, (std::vector<long>{3})) << "only the delegate that answers is told";
  // The list goes away while it is still set as the delegate, so the following tap must find it
  // gone and call nothing.
  list.reset();
  TouchInjector::tap(CGPoint{30, 110});
  TouchInjector::runUntilIdle();  // a delegate gone is not told
}

TEST_F(SectionHeadersTest, CollapseTurnsTheArrowToAFixedPlace) {
  CustomHeader header(CGRectMake(0, 0, 320, 44));
  // Open is a quarter turn and collapsed is no turn at all. The angle is set outright and not
  // added to the present one: two opening calls still give pi / 2, where adding would give pi and
  // leave the arrow pointing backwards.
  const CGAffineTransform open = CGAffineTransformMakeRotation(std::numbers::pi / 2);
  header.setCollapse(false);
  header.setCollapse(false);
  EXPECT_EQ(header.image()->transform(), open) << "repeated calls do not add up";
  header.setCollapse(true);
  EXPECT_EQ(header.image()->transform(), CGAffineTransformIdentity);
}

TEST_F(SectionHeadersTest, ACustomHeaderKeepsTheColoursOfItsBuildAndDrawsADashedLine) {
  auto day = std::make_shared<CustomHeader>(CGRectMake(0, 0, 320, 44));
  // Copied before the switch to night, because the settings answer with the colours of the theme
  // in force when asked.
  const UIColor dayBackground = settings().backgroundColor2();
  const UIColor dayText = settings().frontColor();
  settings().setNight(true);
  auto night = std::make_shared<CustomHeader>(CGRectMake(0, 0, 320, 44));
  EXPECT_EQ(day->backgroundColor(), dayBackground);
  EXPECT_EQ(day->label()->textColor(), dayText);
  EXPECT_EQ(night->backgroundColor(), settings().backgroundColor2());
  // Confirms that the two themes differ in this colour, without which the day header's unchanged
  // background would prove nothing.
  EXPECT_NE(night->backgroundColor(), dayBackground);

  // Marks the header before displaying it, since displayIfNeeded draws nothing when no redraw is
  // due.
  day->setNeedsDisplay();
  day->displayIfNeeded();
  auto drawing = lastDrawing(*day);
  ASSERT_TRUE(drawing);
  const auto strokes = drawing->operationsOfKind(DrawingOperationKind::StrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  // A box of no height at y 44 is a level line along the bottom edge, from x 20 to 300 in the
  // 320-point row.
  EXPECT_EQ(strokes[0].path.boundingBox(), CGRectMake(20, 44, 280, 0));
  EXPECT_EQ(strokes[0].state.strokeColor, UIColor::colorWithWhite(0.4, 0.5));
  EXPECT_EQ(strokes[0].state.dashLengths, (std::vector<double>{2, 2}));
  EXPECT_FALSE(strokes[0].state.shouldAntialias);
}

TEST_F(SectionHeadersTest, AStandardBandFollowsTheThemeAtEachDrawing) {
  auto band = std::make_shared<StandartHeader>(CGRectMake(0, 0, 320, 22));
  EXPECT_EQ(band->backgroundColor(), UIColor::clearColor());
  // Forces a new drawing and returns its record. The band takes its colours while drawing, so a
  // change of theme, title or colour shows only in the record of a later call.
  auto draw = [&] {
    band->setNeedsDisplay();
    band->displayIfNeeded();
    return lastDrawing(*band);
  };

  auto drawing = draw();
  ASSERT_TRUE(drawing);
  auto fills = drawing->operationsOfKind(DrawingOperationKind::FillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].state.fillColor, settings().blockColor());
  EXPECT_EQ(fills[0].path.boundingBox(), CGRectMake(0, 0, 320, 22));
  EXPECT_TRUE(drawing->operationsOfKind(DrawingOperationKind::DrawText).empty())
      << "no title, only the band";

  band->setTitle("置顶主题");
  // No method of the band is called for the theme; the next drawing picks up the night colours by
  // itself, unlike the custom header, which keeps those it was built with.
  settings().setNight(true);
  drawing = draw();
  fills = drawing->operationsOfKind(DrawingOperationKind::FillPath);
  EXPECT_EQ(fills[0].state.fillColor, settings().blockColor()) << "the night band";
  auto texts = drawing->operationsOfKind(DrawingOperationKind::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "置顶主题");
  EXPECT_EQ(texts[0].state.fillColor, settings().frontColor());
  EXPECT_EQ(texts[0].font, UIFont::systemFontOfSize(11));
  EXPECT_EQ(texts[0].rect.origin, (CGPoint{10, 4.5}));

  // Colours set on the band win over the theme's, for the fill and for the title alike.
  band->setColor(UIColor(0.1, 0.2, 0.3, 1));
  band->setTitleColor(UIColor(0.9, 0.8, 0.7, 1));
  drawing = draw();
  EXPECT_EQ(drawing->operationsOfKind(DrawingOperationKind::FillPath)[0].state.fillColor,
            UIColor(0.1, 0.2, 0.3, 1));
  EXPECT_EQ(drawing->operationsOfKind(DrawingOperationKind::DrawText)[0].state.fillColor,
            UIColor(0.9, 0.8, 0.7, 1));
}

}  // namespace
}  // namespace qimu
