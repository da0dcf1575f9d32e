// Navigation bars, toolbars and tab bars show their items as real views: buttons wired to the
// items' actions, the back button, titles, badges, and the looks the appearance proxies give.
#include <gtest/gtest.h>

#include "platform/foundation/app_context.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/ui_toolbar.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::testImage;
using testing::UITest;

const UIColor kRed(1, 0, 0, 1);
const UIColor kGreen(0, 1, 0, 1);

// A controller with a title.
UIViewControllerPtr titled(const std::string& title) {
  auto controller = std::make_shared<UIViewController>();
  controller->setTitle(title);
  return controller;
}

// The button among `bar`'s subviews showing `title`; null when none.
std::shared_ptr<UIButton> buttonTitled(const UIView& bar, const std::string& title) {
  // Looks at direct subviews only and returns the first match, so a button nested deeper is not
  // found. Callers that follow the result must be sure it is not null.
  for (const auto& view : bar.subviews()) {
    auto button = std::dynamic_pointer_cast<UIButton>(view);
    if (button && button->currentTitle() == title) return button;
  }
  return nullptr;
}

// Sends the control event straight to the control, with no touch, hit test or window involved. It
// therefore proves the wiring of an action, not that a finger could reach the button; fingerTap
// covers that.
void tap(UIControl& control) { control.sendActionsForControlEvents(UIControlEventTouchUpInside); }

// A finger's tap on the middle of `view`, as a person makes it.
void fingerTap(const UIView& view) {
  // A null target view asks for window coordinates, which is where the injected touch lands. The
  // view must already be in a window and laid out, or the point would come from a stale frame.
  const CGRect frame = view.convertRectToView(view.bounds(), nullptr);
  TouchInjector::tap({CGRectGetMidX(frame), CGRectGetMidY(frame)});
  // Lets the tap be handled to the end before the caller checks its effects.
  TouchInjector::runUntilIdle();
}

class BarsTest : public UITest {};

TEST_F(BarsTest, TheNavigationBarShowsTitleItemsAndABackButtonThatPops) {
  auto root = titled("首页");
  auto nav = std::make_shared<UINavigationController>(root);
  auto window = showWindow(nav);
  const auto& bar = nav->navigationBar();
  // Layout comes before any look at the bar's views, here and after later changes, because item
  // changes show up in the views and frames through a layout pass.
  bar->layoutIfNeeded();
  const double width = bar->bounds().size.width;
  EXPECT_EQ(bar->backButton(), nullptr) << "the root has nothing to go back to";
  ASSERT_TRUE(bar->titleLabel());
  EXPECT_EQ(bar->titleLabel()->text(), "首页");
  EXPECT_EQ(bar->titleLabel()->superview(), bar.get());
  // With no buttons on either side the title sits in the middle; half a point of tolerance leaves
  // room for rounding.
  EXPECT_NEAR(CGRectGetMidX(bar->titleLabel()->frame()), width / 2, 0.5) << "centred in the bar";

  auto detail = titled("帖子详情");
  std::vector<ObjectPtr> senders;
  auto save = UIBarButtonItem::initWithTitle(
      "保存", UIBarButtonItemStyle::Plain,
      TargetAction([&senders](const ObjectPtr& sender) { senders.push_back(sender); }));
  auto custom = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
  // The first item in the list is the outermost one, so `save` ends up at the right edge and
  // `custom` to its left.
  detail->navigationItem()->setRightBarButtonItems(
      {save, UIBarButtonItem::initWithCustomView(custom)});
  // Pushed without animation, so the checks can follow directly.
  nav->pushViewController(detail, false);
  bar->layoutIfNeeded();

  auto back = bar->backButton();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->currentTitle(), "首页") << "the item below gives its title";
  // The back button keeps 8 points from the left edge, the same margin that the rightmost item
  // keeps on its side.
  EXPECT_EQ(back->frame().origin.x, 8);
  EXPECT_EQ(bar->titleLabel()->text(), "帖子详情");
  auto saveButton = buttonTitled(*bar, "保存");
  ASSERT_TRUE(saveButton);
  EXPECT_EQ(save->shownView(), saveButton);
  EXPECT_EQ(custom->superview(), bar.get());
  // Right items run from the right edge inwards.
  EXPECT_EQ(CGRectGetMaxX(saveButton->frame()), width - 8);
  EXPECT_LT(CGRectGetMaxX(custom->frame()), saveButton->frame().origin.x);
  // Together with the next check this pins the title between the back button and the innermost
  // right item, so a long title cannot run under either.
  EXPECT_LE(CGRectGetMaxX(bar->titleLabel()->frame()), custom->frame().origin.x);
  EXPECT_GE(bar->titleLabel()->frame().origin.x, CGRectGetMaxX(back->frame()));

  tap(*saveButton);
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], save) << "the item is the sender";
  // Disabling the item reaches the button already on show at the next layout; `saveButton` still
  // points to that same button.
  save->setEnabled(false);
  bar->layoutIfNeeded();
  EXPECT_FALSE(saveButton->isEnabled());
  // tap sends the event regardless of state, so it is the disabled button that must hold it back.
  // The count stays at 1.
  tap(*saveButton);
  EXPECT_EQ(senders.size(), 1u);

  // The tap goes through the navigation controller, which drops from two controllers to one; the
  // bar then follows.
  tap(*back);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->backButton(), nullptr);
  // Popping takes the item's views out of the bar. The local pointers keep both views alive, so
  // their missing superview can still be checked.
  EXPECT_EQ(saveButton->superview(), nullptr);
  EXPECT_EQ(custom->superview(), nullptr);
}

TEST_F(BarsTest, TheBackButtonFollowsTheItemBelowAndTheTopItemsWishes) {
  // Each row changes the two items in its own way and names the back title it expects. Without any
  // title below, the button falls back to the generic "返回", the same text that the explicit back
  // item uses.
  struct Case {
    std::string name;
    std::function<void(UINavigationItem& below, UINavigationItem& top)> set;
    std::optional<std::string> backTitle;  // none: no back button
  } cases[] = {
      {"title below", [](UINavigationItem&, UINavigationItem&) {}, "列表"},
      {"back item below",
       [](UINavigationItem& below, UINavigationItem&) {
         // The back item is set on the item below, not on the one showing: an item describes the
         // button that leads back to it.
         below.setBackBarButtonItem(
             UIBarButtonItem::initWithTitle("返回", UIBarButtonItemStyle::Plain, {}));
       },
       "返回"},
      {"no title below", [](UINavigationItem& below, UINavigationItem&) { below.setTitle({}); },
       "返回"},
      {"hidden", [](UINavigationItem&, UINavigationItem& top) { top.setHidesBackButton(true); },
       std::nullopt},
      {"left items",
       [](UINavigationItem&, UINavigationItem& top) {
         // Left items take the back button's place unless the top item asks for both, as the last
         // row does.
         top.setLeftBarButtonItem(UIBarButtonItem::initWithBarButtonSystemItem(
             UIBarButtonSystemItem::Cancel, {}));
       },
       std::nullopt},
      {"left items beside it",
       [](UINavigationItem&, UINavigationItem& top) {
         top.setLeftBarButtonItem(UIBarButtonItem::initWithBarButtonSystemItem(
             UIBarButtonSystemItem::Cancel, {}));
         top.setLeftItemsSupplementBackButton(true);
       },
       "列表"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh items and a fresh bar for each row keep one row's settings out of the next.
    auto below = std::make_shared<UINavigationItem>(std::string("列表"));
    auto top = std::make_shared<UINavigationItem>(std::string("详情"));
    auto bar = std::make_shared<UINavigationBar>();
    bar->setItems({below, top});
    // Runs after the items are already in the bar, so the rows also check that the bar takes in
    // later changes to its items.
    c.set(*below, *top);
    bar->layoutIfNeeded();
    if (!c.backTitle) {
      EXPECT_EQ(bar->backButton(), nullptr);
      // With no back button showing, the tap reports false and there is nothing to pop.
      EXPECT_FALSE(bar->tapBackButton());
      continue;
    }
    ASSERT_TRUE(bar->backButton());
    EXPECT_EQ(bar->backButton()->currentTitle(), c.backTitle);
    if (top->leftItemsSupplementBackButton()) {
      // The system Cancel item shows as "取消". It must start to the right of the back button's
      // edge, so the two do not overlap.
      auto cancel = buttonTitled(*bar, "取消");
      ASSERT_TRUE(cancel);
      EXPECT_GT(cancel->frame().origin.x, CGRectGetMaxX(bar->backButton()->frame()));
    }
    // Without a delegate the bar pops its own item.
    tap(*bar->backButton());
    // The bar had two items; after the pop the lower one is on top.
    EXPECT_EQ(bar->topItem(), below);
  }
}

TEST_F(BarsTest, SystemItemsAndTitleViewsShowAsThePlatformShowsThem) {
  auto bar = std::make_shared<UINavigationBar>();
  auto item = std::make_shared<UINavigationItem>(std::string("标题"));
  auto titleView = std::make_shared<UIView>(CGRectMake(0, 0, 100, 30));
  item->setTitleView(titleView);
  int added = 0;
  item->setLeftBarButtonItem(UIBarButtonItem::initWithBarButtonSystemItem(
      UIBarButtonSystemItem::Add, TargetAction([&added](const ObjectPtr&) { ++added; })));
  // An item without an action still gets its button and its title.
  item->setRightBarButtonItem(
      UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Done, {}));
  bar->setItems({item});
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->titleLabel(), nullptr) << "the title view shows instead";
  // The view keeps its own 100 by 30 size and is centred: 110 + 50 = 160 and 7 + 15 = 22, the
  // middle of a bar 320 wide and 44 high.
  EXPECT_EQ(titleView->frame(), CGRectMake(110, 7, 100, 30));
  auto add = buttonTitled(*bar, "+");
  ASSERT_TRUE(add) << "a pictured system item shows its glyph";
  tap(*add);
  EXPECT_EQ(added, 1);
  auto done = buttonTitled(*bar, "完成");
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->titleLabel()->font().bold) << "the Done style is bold";
  // Changing the item's title view lays the bar out again.
  item->setTitleView(nullptr);
  bar->layoutIfNeeded();
  EXPECT_EQ(titleView->superview(), nullptr);
  ASSERT_TRUE(bar->titleLabel());
  EXPECT_EQ(bar->titleLabel()->text(), "标题");
}

TEST_F(BarsTest, AppearanceProxiesGiveDefaultsThatInstancesOverride) {
  TextAttributes style;
  style.font = UIFont::systemFontOfSize(14);
  style.textColor = UIColor::blackColor();
  style.textShadowColor = UIColor::clearColor();
  // Set before any item below is created. An item without attributes of its own answers with
  // these.
  UIBarButtonItem::appearance().setTitleTextAttributes(style, UIControlStateNormal);
  TextAttributes grey;
  grey.textColor = UIColor(0.5, 1);
  // The highlighted state gets a colour and no font, and the normal state's attributes stay as
  // they were.
  UIBarButtonItem::appearance().setTitleTextAttributes(grey, UIControlStateHighlighted);
  UINavigationBar::appearance().setBarTintColor(kRed);
  TextAttributes title;
  title.textColor = kGreen;
  title.font = UIFont::systemFontOfSize(17);
  UINavigationBar::appearance().setTitleTextAttributes(title);
  auto empty = testImage(1, 1, "empty");
  UITabBar::appearance().setShadowImage(empty);

  auto item = UIBarButtonItem::initWithTitle("发表", UIBarButtonItemStyle::Plain, {});
  // Reads the proxy's value through an item that was never styled itself.
  EXPECT_EQ(item->titleTextAttributesForState(UIControlStateNormal), style);
  auto own = UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStyle::Plain, {});
  TextAttributes red;
  red.textColor = kRed;
  // Attributes set on the item win over the proxy for that state, so its button comes out red
  // where its neighbour's is black.
  own->setTitleTextAttributes(red, UIControlStateNormal);

  auto navItem = std::make_shared<UINavigationItem>(std::string("设置"));
  navItem->setRightBarButtonItems({item, own});
  auto bar = std::make_shared<UINavigationBar>();
  bar->setItems({navItem});
  bar->layoutIfNeeded();
  auto button = buttonTitled(*bar, "发表");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->titleLabel()->font(), UIFont::systemFontOfSize(14));
  EXPECT_EQ(button->titleColorForState(UIControlStateNormal), UIColor::blackColor());
  EXPECT_EQ(button->titleColorForState(UIControlStateHighlighted), UIColor(0.5, 1));
  EXPECT_EQ(buttonTitled(*bar, "取消")->titleColorForState(UIControlStateNormal), kRed);
  EXPECT_EQ(bar->barTintColor(), kRed);
  EXPECT_EQ(bar->titleLabel()->textColor(), kGreen);
  EXPECT_EQ(bar->titleLabel()->font(), UIFont::systemFontOfSize(17));
  // The same rule for a bar: its own tint replaces the proxy's red.
  bar->setBarTintColor(kGreen);
  EXPECT_EQ(bar->barTintColor(), kGreen);

  // Every tab bar, the ones made before too.
  EXPECT_EQ(UITabBar().shadowImage(), empty);
  auto tabs = std::make_shared<UITabBarController>();
  EXPECT_EQ(tabs->tabBar()->shadowImage(), empty);

  // The proxies belong to the application context.
  AppContext fresh;
  // While `fresh` exists, the proxies that are looked up are its own and hold nothing, so the red
  // tint, the title attributes and the shadow image set earlier are not seen.
  EXPECT_FALSE(UINavigationBar().barTintColor());
  EXPECT_FALSE(UIBarButtonItem::appearance().titleTextAttributesForState(UIControlStateNormal));
  EXPECT_FALSE(UITabBar().shadowImage());
}

TEST_F(BarsTest, ToolbarItemsShowAsButtonsInARowWithSpaces) {
  auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 0, 320, 44));
  std::vector<std::string> taps;
  auto action = [&taps](const std::string& name) {
    // `name` is copied into the handler because the parameter is gone once `action` returns.
    // `taps` is held by reference and outlives the toolbar's use of it here.
    return TargetAction([&taps, name](const ObjectPtr&) { taps.push_back(name); });
  };
  auto refresh =
      UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Refresh, action("reload"));
  auto next = UIBarButtonItem::initWithTitle("下一页", UIBarButtonItemStyle::Plain, action("next"));
  auto fixed = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace, {});
  // A fixed space takes its size from the item's width; the flexible one is given none and takes
  // up what is left of the row.
  fixed->setWidth(20);
  auto custom = std::make_shared<UIView>(CGRectMake(0, 0, 30, 30));
  toolbar->setItems({refresh,
                     UIBarButtonItem::initWithBarButtonSystemItem(
                         UIBarButtonSystemItem::FlexibleSpace, {}),
                     next, fixed, UIBarButtonItem::initWithCustomView(custom)});
  toolbar->layoutIfNeeded();
  auto reload = buttonTitled(*toolbar, "↻");
  auto nextButton = buttonTitled(*toolbar, "下一页");
  ASSERT_TRUE(reload);
  ASSERT_TRUE(nextButton);
  // The row keeps 12 points from the edge at both ends, hence 320 - 12 for the last item.
  EXPECT_EQ(reload->frame().origin.x, 12);
  // The flexible space pushes the rest to the right edge.
  EXPECT_DOUBLE_EQ(CGRectGetMaxX(custom->frame()), 320 - 12);
  // The gap is the 20 points of fixed space plus one ordinary spacing of 10. The spacing is
  // counted once, not on both sides of the space, which would give 40.
  EXPECT_DOUBLE_EQ(custom->frame().origin.x - CGRectGetMaxX(nextButton->frame()), 20 + 10);
  // Tapped in the opposite order to the layout, so the recorded names show that each button runs
  // its own item's action.
  tap(*nextButton);
  tap(*reload);
  EXPECT_EQ(taps, (std::vector<std::string>{"next", "reload"}));
  // The same item keeps its button; a removed item's button leaves the bar.
  toolbar->setItems({next});
  toolbar->layoutIfNeeded();
  EXPECT_EQ(buttonTitled(*toolbar, "下一页"), nextButton);
  // The local pointers hold on to the old button and the custom view, so both can be asked for
  // their superview after leaving the toolbar.
  EXPECT_EQ(reload->superview(), nullptr);
  EXPECT_EQ(custom->superview(), nullptr);
}

TEST_F(BarsTest, TabBarItemsShowPicturesTitlesAndBadgesAndSelectThroughTheController) {
  auto a = titled("首页"), b = titled("版块"), c = titled("设置");
  auto day = testImage(30, 30, "tab_site_hot.png");
  auto daySelected = testImage(30, 30, "tab_site_hot_s.png");
  // The selected picture comes first and the unselected one second; swapping them would turn the
  // image checks below around.
  a->tabBarItem()->setFinishedSelectedImage(daySelected, day);
  auto tabs = std::make_shared<UITabBarController>();
  tabs->setViewControllers({a, b, c});
  showWindow(tabs);
  const auto& bar = tabs->tabBar();
  // Set after the tab bar is already showing, so the badge has to reach an existing item view at
  // the next layout.
  b->tabBarItem()->setBadgeValue(std::string("12"));
  bar->layoutIfNeeded();
  const auto& views = bar->itemViews();
  const double width = bar->bounds().size.width;
  ASSERT_EQ(views.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(views[i]->superview(), bar.get());
    // The tabs share the width equally: a bar 375 points wide would give each 125.
    EXPECT_DOUBLE_EQ(views[i]->frame().size.width, width / 3);
  }
  EXPECT_EQ(views[0]->imageView()->image(), daySelected) << "the first tab is selected";
  // A 30-point icon over a title has 29 points of room: it is shrunk whole, not cut.
  const CGRect icon = views[0]->imageView()->frame();
  // Equal sides mean the square picture kept its shape when it was shrunk.
  EXPECT_DOUBLE_EQ(icon.size.width, icon.size.height);
  EXPECT_LE(CGRectGetMaxY(icon), views[0]->titleLabel()->frame().origin.y);
  EXPECT_EQ(views[0]->imageView()->contentMode(), UIViewContentMode::ScaleAspectFit);
  EXPECT_EQ(views[0]->titleLabel()->text(), "首页");
  EXPECT_FALSE(views[1]->badgeView()->isHidden());
  EXPECT_EQ(views[1]->badgeLabel()->text(), "12");
  EXPECT_TRUE(views[2]->badgeView()->isHidden());
  // Kept to show that the selected title differs in colour even before any attributes are set.
  const UIColor unselected = views[1]->titleLabel()->textColor();
  EXPECT_NE(views[0]->titleLabel()->textColor(), unselected);

  // Title styles per state, as a theme sets them.
  TextAttributes night;
  night.textColor = UIColor(148.0 / 255, 1);
  TextAttributes nightSelected;
  nightSelected.textColor = UIColor(0, 64.0 / 255, 132.0 / 255, 1);
  // These go on items already in the bar, so views that have been drawn once must pick up the new
  // styles too.
  for (const auto& controller : {a, b, c}) {
    controller->tabBarItem()->setTitleTextAttributes(night, UIControlStateNormal);
    controller->tabBarItem()->setTitleTextAttributes(nightSelected, UIControlStateSelected);
  }
  // The third tab is tapped, so the first must lose both its selected colour and its selected
  // picture in the layout below.
  tap(*views[2]);
  EXPECT_EQ(tabs->selectedIndex(), 2) << "the tap selects through the tab bar controller";
  bar->layoutIfNeeded();
  // The attribute colours are optional values; dereferencing is fine here because both were set
  // above.
  EXPECT_EQ(views[2]->titleLabel()->textColor(), *nightSelected.textColor);
  EXPECT_EQ(views[0]->titleLabel()->textColor(), *night.textColor);
  EXPECT_EQ(views[0]->imageView()->image(), day);

  // An empty value removes the badge: its view stays in place but is hidden again.
  b->tabBarItem()->setBadgeValue(std::nullopt);
  bar->layoutIfNeeded();
  EXPECT_TRUE(views[1]->badgeView()->isHidden());
}

TEST_F(BarsTest, FingerTapsOnBarsReachTheirItems) {
  auto root = titled("首页"), detail = titled("详情");
  std::vector<std::string> taps;
  auto save = UIBarButtonItem::initWithTitle(
      "保存", UIBarButtonItemStyle::Plain,
      TargetAction([&taps](const ObjectPtr&) { taps.push_back("save"); }));
  detail->navigationItem()->setRightBarButtonItem(save);
  auto next = UIBarButtonItem::initWithTitle(
      "下一页", UIBarButtonItemStyle::Plain,
      TargetAction([&taps](const ObjectPtr&) { taps.push_back("next"); }));
  // Placed at y 200 in the detail view, clear of the navigation bar at the top and the tab bar at
  // the bottom, so a finger can reach its button.
  auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 200, 320, 44));
  toolbar->setItems({next});
  detail->view()->addSubview(toolbar);
  auto nav = std::make_shared<UINavigationController>(root);
  auto other = titled("设置");
  auto tabs = std::make_shared<UITabBarController>();
  tabs->setViewControllers({nav, other});
  auto window = showWindow(tabs);
  // Pushed after the window is shown, so the detail's view and bar items enter a live hierarchy.
  nav->pushViewController(detail, false);
  // Window first, then the bars inside it. fingerTap works out its point from the current frames,
  // so all of them must be settled before the first touch.
  window->layoutIfNeeded();
  nav->navigationBar()->layoutIfNeeded();
  toolbar->layoutIfNeeded();

  // An item hands out its view as a plain view, so it is cast back to a button; the check stops
  // the test if the item has no button on show.
  auto saveButton = std::dynamic_pointer_cast<UIButton>(save->shownView());
  ASSERT_TRUE(saveButton);
  // Unlike tap, this sends a touch at a point in the window, so it fails if another view covers
  // the button or an ancestor does not pass the touch on.
  fingerTap(*saveButton);
  auto nextButton = std::dynamic_pointer_cast<UIButton>(next->shownView());
  ASSERT_TRUE(nextButton);
  fingerTap(*nextButton);
  EXPECT_EQ(taps, (std::vector<std::string>{"save", "next"}));

  // The last touch on the navigation bar leaves the controller with its root alone, down from two.
  fingerTap(*nav->navigationBar()->backButton());
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "the back button pops";

  tabs->tabBar()->layoutIfNeeded();
  // Index 1 is the second controller, `other`. The navigation controller was selected until now,
  // so the index moves from 0 to 1.
  fingerTap(*tabs->tabBar()->itemViews()[1]);
  EXPECT_EQ(tabs->selectedIndex(), 1);
}

}  // namespace
}  // namespace qimu
