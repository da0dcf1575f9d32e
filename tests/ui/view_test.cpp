#include "platform/ui/ui_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/foundation/log.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_tap_gesture_recognizer.h"
#include "platform/ui/ui_view_controller.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::UITest;

class ViewTest : public UITest {};

// Records the tree callbacks it hears into a shared log.
class TracingView : public UIView {
 public:
  TracingView(std::string name, std::shared_ptr<std::vector<std::string>> log,
              CGRect frame = CGRectMake(0, 0, 10, 10))
      : UIView(frame), name_(std::move(name)), log_(std::move(log)) {}
  void willMoveToSuperview(UIView* s) override { record(s ? "willMoveToSuperview" : "willMoveToNil"); }
  void didMoveToSuperview() override { record("didMoveToSuperview"); }
  void willMoveToWindow(UIWindow* w) override { record(w ? "willMoveToWindow" : "willMoveToNoWindow"); }
  void didMoveToWindow() override { record(window() ? "didMoveToWindow" : "didMoveToNoWindow"); }
  void didAddSubview(UIView*) override { record("didAddSubview"); }
  void willRemoveSubview(UIView*) override { record("willRemoveSubview"); }
  void layoutSubviews() override { record("layoutSubviews"); }
  void drawRect(const CGRect& rect) override { record("drawRect" + NSStringFromCGRect(rect)); }

 private:
  void record(const std::string& what) { log_->push_back(name_ + "." + what); }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};

std::vector<long> tags(const UIView& view) {
  std::vector<long> out;
  for (const auto& s : view.subviews()) out.push_back(s->tag());
  return out;
}

UIViewPtr tagged(long tag, CGRect frame = CGRectMake(0, 0, 10, 10)) {
  auto v = std::make_shared<UIView>(frame);
  v->setTag(tag);
  return v;
}

TEST_F(ViewTest, SubviewOrderFollowsEveryInsertionAndMove) {
  auto parent = std::make_shared<UIView>();
  auto a = tagged(1), b = tagged(2), c = tagged(3), d = tagged(4);
  parent->addSubview(a);
  parent->addSubview(b);
  parent->insertSubviewAtIndex(c, 0);
  EXPECT_EQ(tags(*parent), (std::vector<long>{3, 1, 2}));
  parent->insertSubviewBelow(d, b.get());
  EXPECT_EQ(tags(*parent), (std::vector<long>{3, 1, 4, 2}));
  parent->insertSubviewAbove(c, d.get());  // a move among the same siblings
  EXPECT_EQ(tags(*parent), (std::vector<long>{1, 4, 3, 2}));
  parent->bringSubviewToFront(a.get());
  parent->sendSubviewToBack(b.get());
  EXPECT_EQ(tags(*parent), (std::vector<long>{2, 4, 3, 1}));
  parent->insertSubviewAtIndex(tagged(5), 99);
  EXPECT_EQ(tags(*parent).back(), 5);
  parent->exchangeSubviewAtIndex(0, 1);
  EXPECT_EQ(tags(*parent).front(), 4);

  auto other = std::make_shared<UIView>();
  other->addSubview(a);  // moving takes the view from its old superview
  EXPECT_EQ(a->superview(), other.get());
  EXPECT_EQ(tags(*parent), (std::vector<long>{4, 2, 3, 5}));
  a->removeFromSuperview();
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_TRUE(other->subviews().empty());

  LogCapture capture;
  a->addSubview(other);
  other->addSubview(a);  // a cycle is refused
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_EQ(capture.lines().size(), 1u);

  EXPECT_EQ(parent->viewWithTag(3), c.get());
  c->addSubview(tagged(7));
  EXPECT_EQ(parent->viewWithTag(7)->tag(), 7);
  EXPECT_EQ(parent->viewWithTag(42), nullptr);
}

TEST_F(ViewTest, MovesAreAnnouncedInPlatformOrder) {
  auto log = std::make_shared<std::vector<std::string>>();
  auto window = std::make_shared<UIWindow>();
  auto parent = std::make_shared<TracingView>("parent", log);
  window->addSubview(parent);
  auto child = std::make_shared<TracingView>("child", log);
  auto grandchild = std::make_shared<TracingView>("grandchild", log);
  child->addSubview(grandchild);
  log->clear();

  parent->addSubview(child);
  EXPECT_EQ(*log, (std::vector<std::string>{
                      "child.willMoveToSuperview", "child.willMoveToWindow",
                      "grandchild.willMoveToWindow", "child.didMoveToWindow",
                      "grandchild.didMoveToWindow", "child.didMoveToSuperview",
                      "parent.didAddSubview"}));
  EXPECT_EQ(grandchild->window(), window.get());
  log->clear();

  child->removeFromSuperview();
  EXPECT_EQ(*log, (std::vector<std::string>{
                      "parent.willRemoveSubview", "child.willMoveToNil",
                      "child.willMoveToNoWindow", "grandchild.willMoveToNoWindow",
                      "child.didMoveToNoWindow", "grandchild.didMoveToNoWindow",
                      "child.didMoveToSuperview"}));
  EXPECT_EQ(grandchild->window(), nullptr);
}

TEST_F(ViewTest, FrameCentreBoundsAndTransformStayConsistent) {
  auto v = std::make_shared<UIView>(CGRectMake(10, 20, 100, 50));
  EXPECT_EQ(v->center(), CGPointMake(60, 45));
  EXPECT_EQ(v->bounds(), CGRectMake(0, 0, 100, 50));
  v->setCenter({0, 0});
  EXPECT_EQ(v->frame(), CGRectMake(-50, -25, 100, 50));
  v->setBounds(CGRectMake(5, 5, 40, 20));  // resizes about the centre
  EXPECT_EQ(v->frame(), CGRectMake(-20, -10, 40, 20));
  v->setTransform(CGAffineTransformMakeScale(2, 2));
  EXPECT_EQ(v->frame(), CGRectMake(-40, -20, 80, 40));
  EXPECT_EQ(v->bounds().size, CGSizeMake(40, 20)) << "a transform leaves the bounds alone";
  v->setTransform(CGAffineTransformMakeTranslation(5, 0));
  EXPECT_EQ(v->frame(), CGRectMake(-15, -10, 40, 20));
  // The layer holds the same values.
  EXPECT_EQ(v->layer()->frame(), v->frame());
  v->setClipsToBounds(true);
  EXPECT_TRUE(v->layer()->masksToBounds());
  v->setAlpha(1.5);
  EXPECT_EQ(v->alpha(), 1.0);
}

TEST_F(ViewTest, PointsAndRectanglesConvertThroughBoundsOriginsAndTransforms) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  auto outer = std::make_shared<UIView>(CGRectMake(100, 100, 100, 100));
  window->addSubview(outer);
  outer->setBounds(CGRectMake(0, 50, 100, 100));  // scrolled 50 points down
  auto inner = std::make_shared<UIView>(CGRectMake(10, 60, 20, 40));
  outer->addSubview(inner);

  EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), CGPointMake(110, 110));
  EXPECT_EQ(inner->convertPointToView({0, 0}, outer.get()), CGPointMake(10, 60));
  EXPECT_EQ(window->convertPointToView({110, 110}, inner.get()), CGPointMake(0, 0));
  EXPECT_EQ(inner->convertPointFromView({110, 110}, nullptr), CGPointMake(0, 0));

  // A turned superview: a quarter turn about its centre (150, 150).
  outer->setBounds(CGRectMake(0, 0, 100, 100));
  outer->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
  const CGPoint p = inner->convertPointToView({0, 0}, window.get());  // outer's (10, 60)
  EXPECT_NEAR(p.x, 150 - 10, 1e-9);
  EXPECT_NEAR(p.y, 150 - 40, 1e-9);
  const CGPoint back = inner->convertPointFromView(p, window.get());
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  const CGRect r = inner->convertRectToView(inner->bounds(), window.get());
  EXPECT_NEAR(r.size.width, 40, 1e-9) << "a turned rectangle's bounding box";
  EXPECT_NEAR(r.size.height, 20, 1e-9);

  // Views of different trees meet in screen coordinates.
  auto loose = std::make_shared<UIView>(CGRectMake(5, 5, 10, 10));
  EXPECT_EQ(loose->convertPointToView({0, 0}, window.get()), CGPointMake(5, 5));
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
  // Superview 100 wide goes to 200; the subview sits at x 10, 30 wide (right margin 60).
  struct Case {
    UIViewAutoresizing mask;
    double x, width;
  } cases[] = {
      {UIViewAutoresizingNone, 10, 30},
      {UIViewAutoresizingFlexibleRightMargin, 10, 30},
      {UIViewAutoresizingFlexibleLeftMargin, 110, 30},
      {UIViewAutoresizingFlexibleWidth, 10, 130},
      {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin, 24.285714285714285, 30},
      {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
           UIViewAutoresizingFlexibleRightMargin,
       20, 60},
      {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin, 10, 63.333333333333336},
  };
  for (const auto& c : cases) {
    auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    auto child = std::make_shared<UIView>(CGRectMake(10, 10, 30, 30));
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(CGRectMake(0, 0, 200, 100));
    EXPECT_NEAR(child->frame().origin.x, c.x, 1e-9) << "mask " << c.mask;
    EXPECT_NEAR(child->frame().size.width, c.width, 1e-9) << "mask " << c.mask;
    EXPECT_EQ(child->frame().origin.y, 10);
  }
  // Heights, with the masks' vertical bits; and nothing moves when the superview says no.
  auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  auto bottomBar = std::make_shared<UIView>(CGRectMake(0, 56, 100, 44));
  bottomBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
  parent->addSubview(bottomBar);
  parent->setFrame(CGRectMake(0, 0, 150, 200));
  EXPECT_EQ(bottomBar->frame(), CGRectMake(0, 156, 150, 44));
  parent->setAutoresizesSubviews(false);
  parent->setFrame(CGRectMake(0, 0, 100, 100));
  EXPECT_EQ(bottomBar->frame(), CGRectMake(0, 156, 150, 44));
}

TEST_F(ViewTest, LayoutAndDrawingRunOnTheNextTurnOrWhenForced) {
  auto log = std::make_shared<std::vector<std::string>>();
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  auto view = std::make_shared<TracingView>("v", log, CGRectMake(0, 0, 50, 50));
  window->addSubview(view);
  window->setHidden(false);
  log->clear();
  RunLoop::main().runPending();
  EXPECT_EQ(*log, (std::vector<std::string>{"v.layoutSubviews", "v.drawRect{{0, 0}, {50, 50}}"}));
  log->clear();

  view->setNeedsLayout();
  view->setNeedsLayout();
  view->setNeedsDisplayInRect(CGRectMake(0, 0, 5, 5));
  view->setNeedsDisplayInRect(CGRectMake(40, 40, 20, 20));  // clipped to the bounds
  EXPECT_TRUE(log->empty()) << "nothing happens inside the call";
  RunLoop::main().runPending();
  EXPECT_EQ(*log, (std::vector<std::string>{"v.layoutSubviews", "v.drawRect{{0, 0}, {50, 50}}"}));
  log->clear();

  view->setFrame(CGRectMake(0, 0, 60, 50));  // a new size asks for layout
  view->layoutIfNeeded();
  EXPECT_EQ(*log, (std::vector<std::string>{"v.layoutSubviews"}));
  view->layoutIfNeeded();
  EXPECT_EQ(log->size(), 1u) << "laid out once per mark";

  // A drawing host wraps every drawRect:.
  std::vector<std::string> hosted;
  UIView::setDrawingHost([&hosted](UIView& v, const CGRect& rect, const std::function<void()>& draw) {
    hosted.push_back(v.className() + NSStringFromCGRect(rect));
    draw();
  });
  view->setNeedsDisplay();
  view->displayIfNeeded();
  UIView::setDrawingHost(nullptr);
  EXPECT_EQ(hosted, (std::vector<std::string>{"UIView{{0, 0}, {60, 50}}"}));
}

// Answers touches only inside a circle, and hands its touches to a chosen subview.
class RoundView : public UIView {
 public:
  using UIView::UIView;
  bool pointInside(CGPoint p, UIEvent*) const override {
    const double r = bounds().size.width / 2;
    return std::hypot(p.x - r, p.y - r) <= r;
  }
};

class RedirectingView : public UIView {
 public:
  using UIView::UIView;
  UIView* hitTest(CGPoint point, UIEvent* event) override {
    UIView* hit = UIView::hitTest(point, event);
    return hit == this && target ? target : hit;
  }
  UIView* target = nullptr;
};

TEST_F(ViewTest, HitTestingFindsTheDeepestViewAndHonoursOverrides) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  window->setHidden(false);
  auto panel = std::make_shared<RedirectingView>(CGRectMake(0, 0, 200, 200));
  auto round = std::make_shared<RoundView>(CGRectMake(100, 100, 100, 100));
  auto button = std::make_shared<UIView>(CGRectMake(10, 10, 20, 20));
  window->addSubview(panel);
  panel->addSubview(round);
  panel->addSubview(button);
  panel->target = button.get();

  struct Case {
    CGPoint point;
    const UIView* expected;
  } cases[] = {
      {{15, 15}, button.get()},
      {{150, 150}, round.get()},
      {{105, 105}, button.get()},  // outside the circle: the panel redirects to the button
      {{300, 300}, window.get()},
      {{-1, 5}, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window->hitTest(c.point, nullptr), c.expected) << NSStringFromCGPoint(c.point);
  }
  panel->target = nullptr;
  button->setHidden(true);
  EXPECT_EQ(window->hitTest({15, 15}, nullptr), panel.get());
  round->setAlpha(0.009);
  EXPECT_EQ(window->hitTest({150, 150}, nullptr), panel.get());
  round->setAlpha(0.01);
  EXPECT_EQ(window->hitTest({150, 150}, nullptr), round.get());
  round->setAlpha(1);
  round->setUserInteractionEnabled(false);
  EXPECT_EQ(window->hitTest({150, 150}, nullptr), panel.get());
  // A subview outside its superview's bounds is not reached.
  round->setUserInteractionEnabled(true);
  round->setFrame(CGRectMake(250, 0, 50, 50));
  EXPECT_EQ(window->hitTest({275, 25}, nullptr), window.get());
}

TEST_F(ViewTest, SizeToFitKeepsTheOrigin) {
  class Fixed : public UIView {
   public:
    using UIView::UIView;
    CGSize sizeThatFits(CGSize) const override { return {44, 22}; }
  };
  auto v = std::make_shared<Fixed>(CGRectMake(5, 6, 100, 100));
  v->sizeToFit();
  EXPECT_EQ(v->frame(), CGRectMake(5, 6, 44, 22));
  auto plain = std::make_shared<UIView>(CGRectMake(1, 2, 3, 4));
  plain->sizeToFit();
  EXPECT_EQ(plain->frame(), CGRectMake(1, 2, 3, 4));
}

TEST_F(ViewTest, LayersKeepTheirOwnPropertiesAndSublayers) {
  auto v = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  const auto& layer = v->layer();
  EXPECT_EQ(layer->shadowOpacity(), 0);
  EXPECT_EQ(layer->shadowOffset(), CGSizeMake(0, -3));
  layer->setCornerRadius(4);
  layer->setBorderWidth(1);
  layer->setBorderColor(UIColor::whiteColor());
  layer->setShadowOpacity(2);
  EXPECT_EQ(layer->shadowOpacity(), 1);
  auto a = CALayer::layer(), b = CALayer::layer();
  layer->addSublayer(a);
  layer->insertSublayer(b, 0);
  EXPECT_EQ(layer->sublayers(), (std::vector<std::shared_ptr<CALayer>>{b, a}));
  layer->addSublayer(b);  // moves to the top
  EXPECT_EQ(layer->sublayers(), (std::vector<std::shared_ptr<CALayer>>{a, b}));
  a->removeFromSuperlayer();
  EXPECT_EQ(a->superlayer(), nullptr);
  EXPECT_EQ(layer->sublayers().size(), 1u);
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

// A picture with a tap recogniser under a bar with a button, as a picture browser lays them
// out: while the bar fades, a tap on its button goes where the fade ends (the bar's model
// alpha), whatever the presentation shows at that moment.
TEST_F(ViewTest, ATapDuringAFadeGoesWhereTheFadeEnds) {
  auto screen = std::make_shared<UIViewController>();
  auto window = showWindow(screen);
  auto picture = std::make_shared<UIView>(screen->view()->bounds());
  auto pictureTap = std::make_shared<UITapGestureRecognizer>();
  int pictureTaps = 0;
  pictureTap->addTarget(TargetAction([&pictureTaps](const ObjectPtr&) { ++pictureTaps; }));
  picture->addGestureRecognizer(pictureTap);
  auto bar = std::make_shared<UIView>(CGRectMake(0, 20, 375, 44));
  auto back = std::make_shared<UIButton>(CGRectMake(0, 0, 44, 44));
  int backTaps = 0;
  back->addTarget(TargetAction([&backTaps](const ObjectPtr&) { ++backTaps; }),
                  UIControlEventTouchUpInside);
  bar->addSubview(back);
  screen->view()->addSubview(picture);
  screen->view()->addSubview(bar);

  struct Case {
    const char* what;
    double from, to;
    bool interactive;
    bool backExpected;
  } cases[] = {
      {"fading out", 1, 0, true, false},
      {"fading in", 0, 1, true, true},
      {"fading in, taking no touches", 0, 1, false, false},
      {"shown", 1, 1, true, true},
      {"all but gone", 0.005, 0.005, true, false},
  };
  for (const Case& c : cases) {
    bar->setAlpha(c.from);
    bar->setUserInteractionEnabled(c.interactive);
    UIView::animateWithDuration(0.35, [bar, to = c.to] { bar->setAlpha(to); });
    clock.advance(0.1);  // a third of the way
    backTaps = pictureTaps = 0;
    TouchInjector::tap({22, 42});
    TouchInjector::runUntilIdle();
    clock.advance(1);
    TouchInjector::runUntilIdle();
    EXPECT_EQ(backTaps, c.backExpected ? 1 : 0) << c.what;
    EXPECT_EQ(pictureTaps, c.backExpected ? 0 : 1) << c.what;
  }
}

}  // namespace
}  // namespace qimu
