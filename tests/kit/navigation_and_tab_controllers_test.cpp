// The themed containers and the controllers' bar buttons.
#include <gtest/gtest.h>

#include "engine/app/settings.h"
#include "kit/kw_bbs_tab_bar_controller.h"
#include "kit/kw_image_picker_controller.h"
#include "kit/kw_mf_mail_compose_view_controller.h"
#include "kit/kw_sheet_navigation_controller.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "kit_test_support.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/ui_bar_button_item.h"

namespace qimu {
namespace {

// Builds navigation, tab, sheet, mail and picker controllers and reads back the colours, images,
// text styles and buttons they end up with. Much of the styling follows the shared Settings
// object, so the theme tests show a controller in a window, flip night mode and look at the bars
// again. Other shared state matters too: the global appearance objects for tab bars and bar
// buttons, and the simulated system version, which is set before the controller under test is
// made. Where a presentation or dismissal has to finish, the manual clock is moved on.
class NavigationAndTabControllersTest : public ::testing::Test {
 protected:
  std::shared_ptr<UIWindow> showWindow(UIViewControllerPtr root) {
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    return window;
  }
  // The title matters beyond display: the tab bar controller picks a tab's icon by it.
  static std::shared_ptr<UIViewController> titled(const std::string& title) {
    auto controller = std::make_shared<UIViewController>();
    controller->setTitle(title);
    return controller;
  }
  static std::string imageName(const std::optional<UIImage>& image) {
    return image ? image->name() : "(none)";
  }

  ScopedTestHome home;
  ScopedManualClock clock;
};

TEST_F(NavigationAndTabControllersTest, TabIconsComeFromTheFirstMatchingRow) {
  struct Case {
    const char* title;
    const char* base;
  };
  // Two titles may share one icon, as the first two do. 图片搜索 and 看图 have a character in common yet
  // must give the search and the photo icon.
  for (const Case& c : {Case{"溪鸣热帖", "tab_site_hot"}, Case{"排行榜", "tab_site_hot"},
                        Case{"澜数码", "tab_bbs_site"}, Case{"书签", "tab_site_mark"},
                        Case{"设置", "tab_bbs_setting"}, Case{"分类", "tab_site_topic"},
                        Case{"图片搜索", "tab_bbs_search"}, Case{"看图", "tab_bbs_photo"}}) {
    EXPECT_EQ(KWBBSTabBarController::iconBaseForTitle(c.title), c.base) << c.title;
  }
  // A title with no row gives no icon name, and its tab then has no image at all, as the next test
  // checks.
  EXPECT_EQ(KWBBSTabBarController::iconBaseForTitle("我的收藏"), std::nullopt);
  // Suffixes go before the extension, night's _nt first and the selected _s after it: tab_site_hot
  // becomes tab_site_hot_nt_s.png.
  EXPECT_EQ(KWBBSTabBarController::iconResource("tab_site_hot", false, false), "tab_site_hot.png");
  EXPECT_EQ(KWBBSTabBarController::iconResource("tab_site_hot", true, true),
            "tab_site_hot_nt_s.png");
}

TEST_F(NavigationAndTabControllersTest, NightModeReThemesTheContainersInPlace) {
  auto tabs = std::make_shared<KWBBSTabBarController>();
  tabs->setViewControllers({titled("溪鸣热帖"), titled("我的收藏")});
  auto nav = std::make_shared<KWNavigationController>(tabs);
  showWindow(nav);
  // The same item objects are read again after the switch to night, which shows that they are
  // updated and not replaced.
  const auto items = tabs->tabBar()->items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(imageName(items[0]->finishedSelectedImage()), "tab_site_hot_s.png");
  EXPECT_EQ(imageName(items[0]->finishedUnselectedImage()), "tab_site_hot.png");
  EXPECT_EQ(imageName(items[1]->finishedSelectedImage()), "(none)");
  ASSERT_TRUE(tabs->lineView());
  EXPECT_EQ(tabs->lineView()->superview(), tabs->tabBar().get());
  EXPECT_DOUBLE_EQ(tabs->lineView()->frame().size.height, 0.6);

  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  // A copy, because the colour that Settings returns changes with night mode and the day value is
  // needed for comparison afterwards.
  const UIColor dayBackground = settings->backgroundColor();
  EXPECT_EQ(nav->navigationBar()->barTintColor(), dayBackground);
  EXPECT_FALSE(nav->navigationBar()->isTranslucent());
  EXPECT_EQ(nav->preferredStatusBarStyle(), UIStatusBarStyle::Default);

  // The observers run inside this call: no clock step or redraw comes between it and the checks.
  settings->setNight(true);
  EXPECT_EQ(imageName(items[0]->finishedSelectedImage()), "tab_site_hot_nt_s.png");
  EXPECT_EQ(imageName(items[0]->finishedUnselectedImage()), "tab_site_hot_nt.png");
  EXPECT_NE(settings->backgroundColor(), dayBackground);
  EXPECT_EQ(nav->navigationBar()->barTintColor(), settings->backgroundColor());
  EXPECT_EQ(nav->view()->backgroundColor(), settings->backgroundColor());
  EXPECT_EQ(tabs->tabBar()->backgroundColor(), settings->backgroundColor());
  EXPECT_EQ(tabs->lineView()->backgroundColor(), settings->borderColor());
  EXPECT_EQ(nav->preferredStatusBarStyle(), UIStatusBarStyle::LightContent);
}

TEST_F(NavigationAndTabControllersTest, TabTitlesAndTheBarTitleTakeTheThemesTextStyle) {
  auto tabs = std::make_shared<KWBBSTabBarController>();
  tabs->setViewControllers({titled("溪鸣热帖"), titled("设置")});
  auto nav = std::make_shared<KWNavigationController>(tabs);
  showWindow(nav);
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  auto titleColour = [](const std::shared_ptr<UITabBarItem>& item, UIControlState state) {
    std::optional<TextAttributes> attributes = item->titleTextAttributesForState(state);
    return attributes ? attributes->textColor : std::nullopt;
  };
  for (const auto& item : tabs->tabBar()->items()) {
    EXPECT_EQ(titleColour(item, UIControlStateNormal), UIColor(174 / 255.0, 180 / 255.0, 191 / 255.0, 1));
    EXPECT_EQ(titleColour(item, UIControlStateSelected), UIColor(0, 123 / 255.0, 1, 1));
  }
  std::optional<TextAttributes> title = nav->navigationBar()->titleTextAttributes();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->textColor, settings->frontColor());
  EXPECT_EQ(title->textShadowColor, UIColor::clearColor());
  EXPECT_EQ(title->font, UIFont::systemFontOfSize(17));
  EXPECT_EQ(title->textShadowOffset, (CGSize{0, 0}));
  // The empty image is set on the appearance object shared by tab bars, not on this bar alone, so
  // it reaches beyond this controller.
  ASSERT_TRUE(UITabBar::appearance().shadowImage());
  EXPECT_EQ(*UITabBar::appearance().shadowImage(), UIImage::emptyImage())
      << "no tab bar shows the platform's shadow";
  EXPECT_EQ(nav->navigationBar()->shadowImage(), UIImage::emptyImage());

  settings->setNight(true);
  const auto items = tabs->tabBar()->items();
  // Night swaps both colours: the normal title becomes a grey of 148/255, about 0.58, and the
  // selected one a darker blue, with green down from 123 to 64 and blue from 255 to 132.
  EXPECT_EQ(titleColour(items[1], UIControlStateNormal), UIColor::colorWithWhite(148 / 255.0, 1));
  EXPECT_EQ(titleColour(items[1], UIControlStateSelected), UIColor(0, 64 / 255.0, 132 / 255.0, 1));
  EXPECT_EQ(nav->navigationBar()->titleTextAttributes()->textColor, settings->frontColor());
}

TEST_F(NavigationAndTabControllersTest, TheComposerRestylesBeforeSystemSevenAndRestores) {
  // A recognisable style is set globally first, so the test can tell whether the composer puts
  // back what it found. The highlighted state is left unset and must come back as unset, not as an
  // empty style.
  TextAttributes appStyle;
  appStyle.textColor = UIColor(0.2, 0.3, 0.4, 1);
  UIBarButtonItem::Appearance& buttons = UIBarButtonItem::appearance();
  buttons.setTitleTextAttributes(appStyle, UIControlStateNormal);
  // Has to be in place before the composer is created, and stays until the end of the test, so the
  // dismissal runs under 6.1 too.
  ScopedDeviceProfile six(DeviceProfile{.systemVersion = "6.1"});
  auto root = std::make_shared<UIViewController>();
  showWindow(root);
  {
    auto composer = KWMFMailComposeViewController::create();
    composer->setSubject("转发帖子");
    root->presentViewController(composer, false);
    clock.advance(1);
    ASSERT_TRUE(composer->isPresented());
    EXPECT_TRUE(composer->getAttr());
    const std::shared_ptr<UINavigationBar>& bar = composer->navigationBar();
    EXPECT_EQ(bar->superview(), composer->view().get());
    EXPECT_EQ(bar->tintColor(), UIColor::colorWithWhite(248 / 255.0, 1));
    ASSERT_TRUE(bar->backgroundImageForBarMetrics(UIBarMetrics::Default));
    EXPECT_EQ(imageName(bar->backgroundImageForBarMetrics(UIBarMetrics::Default)),
              "nav_img_bk.png");
    EXPECT_EQ(bar->shadowImage(), UIImage::emptyImage());
    EXPECT_EQ(bar->titleTextAttributes(), KWNavigationController::titleTextAttributes());
    EXPECT_EQ(bar->topItem()->title(), "转发帖子");

    // The composer changes the global button style, not just its own buttons, which is why the
    // change has to be undone.
    const auto normal = buttons.titleTextAttributesForState(UIControlStateNormal);
    const auto highlighted = buttons.titleTextAttributesForState(UIControlStateHighlighted);
    ASSERT_TRUE(normal && highlighted);
    EXPECT_EQ(normal->textColor, UIColor::blackColor());
    EXPECT_EQ(normal->font, UIFont::systemFontOfSize(14));
    EXPECT_EQ(normal->textShadowColor, UIColor::clearColor());
    EXPECT_EQ(highlighted->textColor, UIColor::colorWithWhite(0.5, 1));
    // The first saved value belongs to the normal state and the second to the highlighted state;
    // the empty optional records that nothing was set there.
    EXPECT_EQ(composer->oldBarBtnTextAttr(), appStyle);
    EXPECT_EQ(composer->oldBarBtnTextAttr1(), std::nullopt);

    root->dismissViewControllerAnimated(false);
    clock.advance(1);
    EXPECT_FALSE(composer->getAttr());
    EXPECT_EQ(buttons.titleTextAttributesForState(UIControlStateNormal), appStyle)
        << "the application's own style is back";
    // Back to no value: restoring the saved empty optional clears the highlighted style instead of
    // leaving the 0.5 grey behind.
    EXPECT_EQ(buttons.titleTextAttributesForState(UIControlStateHighlighted), std::nullopt);
  }
}

// No device profile is set here, so the test runs on the default simulated version, which has to
// be 7 or later for these results.
TEST_F(NavigationAndTabControllersTest, FromSystemSevenTheComposerKeepsTheGlobalStyle) {
  TextAttributes appStyle;
  appStyle.textColor = UIColor(0.2, 0.3, 0.4, 1);
  UIBarButtonItem::Appearance& buttons = UIBarButtonItem::appearance();
  buttons.setTitleTextAttributes(appStyle, UIControlStateNormal);
  auto root = std::make_shared<UIViewController>();
  showWindow(root);
  auto composer = KWMFMailComposeViewController::create();
  root->presentViewController(composer, false);
  clock.advance(1);
  EXPECT_FALSE(composer->getAttr());
  EXPECT_EQ(buttons.titleTextAttributesForState(UIControlStateNormal), appStyle);
  EXPECT_FALSE(composer->navigationBar()->backgroundImageForBarMetrics(UIBarMetrics::Default));
}

TEST_F(NavigationAndTabControllersTest, BeforeSystemSixTheTabBarsKeepTheirShadow) {
  ScopedDeviceProfile five(DeviceProfile{.systemVersion = "5.1.1"});
  auto tabs = std::make_shared<KWBBSTabBarController>();
  tabs->setViewControllers({titled("设置")});
  tabs->view();
  // The shadow image is a global setting that is skipped on 5.1.1, while the empty background
  // image is still applied to the bar itself.
  EXPECT_FALSE(UITabBar::appearance().shadowImage());
  EXPECT_EQ(tabs->tabBar()->backgroundImage(), UIImage::emptyImage());
}

TEST_F(NavigationAndTabControllersTest, ObservationEndsWithTheControllers) {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  const size_t before = settings->observerCount("night");
  {
    auto tabs = std::make_shared<KWBBSTabBarController>();
    auto nav = std::make_shared<KWNavigationController>(titled("A"));
    tabs->view();
    nav->view();
    // One observer for each of the two controllers on each key; the plain screen inside the
    // navigation controller adds none.
    EXPECT_EQ(settings->observerCount("night"), before + 2);
    EXPECT_EQ(settings->observerCount("threadBKOption"), before + 2);
  }
  // Leaving the block drops the last owners, so this also shows that observing doesn't keep a
  // controller alive.
  EXPECT_EQ(settings->observerCount("night"), before);
  EXPECT_EQ(settings->observerCount("threadBKOption"), before);
}

// A delegate's icons are asked by the base tab bar controller.
TEST_F(NavigationAndTabControllersTest, TheBaseAsksItsDelegateForIcons) {
  class Icons : public UITabBarControllerDelegate, public KWBaseTabBarControllerDelegate {
   public:
    std::optional<UIImage> tabBarItemImage(KWBaseTabBarController&,
                                           const std::shared_ptr<UITabBarItem>&, long index,
                                           bool selected) override {
      // Writes the question down as the tab's index plus "s" when the selected image is wanted, so
      // "1s" is the selected icon of the second tab.
      asked.push_back(std::to_string(index) + (selected ? "s" : ""));
      return std::nullopt;
    }
    std::vector<std::string> asked;
  };
  auto tabs = std::make_shared<KWBaseTabBarController>();
  EXPECT_EQ(tabs->tabBarItemImageIndex(0, true), std::nullopt) << "no delegate: no icon";
  auto icons = std::make_shared<Icons>();
  tabs->setDelegate(icons);
  tabs->setViewControllers({titled("一"), titled("二")});
  tabs->updateBackground();
  // Two tabs with two states give four questions, tab by tab and selected first. The match is
  // exact, so a second round of asking would fail it.
  EXPECT_EQ(icons->asked, (std::vector<std::string>{"0s", "0", "1s", "1"}));
}

TEST_F(NavigationAndTabControllersTest, ContainersTurnAsTheirShownScreenSays) {
  // Rotation is off and the mask is landscape, a pair the containers pick up from the screen they
  // show: the tab controller from its one tab, the modal navigation controller from its one
  // screen.
  class Turning : public UIViewController {
   public:
    bool shouldAutorotate() const override { return false; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
      return UIInterfaceOrientationMaskLandscape;
    }
  };
  auto turning = std::make_shared<Turning>();
  auto tabs = std::make_shared<KWBaseTabBarController>();
  tabs->setViewControllers({turning});
  EXPECT_FALSE(tabs->shouldAutorotate());
  EXPECT_EQ(tabs->supportedInterfaceOrientations(), UIInterfaceOrientationMaskLandscape);
  auto nav = std::make_shared<KWModalNavigationController>(std::make_shared<Turning>());
  EXPECT_FALSE(nav->shouldAutorotate());
  EXPECT_EQ(nav->supportedInterfaceOrientations(), UIInterfaceOrientationMaskLandscape);
}

TEST_F(NavigationAndTabControllersTest, ASheetControllerIsAlwaysAFormSheet) {
  KWSheetNavigationController sheet;
  // The setter takes the call but the requested style is dropped, so callers can't turn the sheet
  // into a full-screen one.
  sheet.setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  EXPECT_EQ(sheet.modalPresentationStyle(), UIModalPresentationStyle::FormSheet);
}

TEST_F(NavigationAndTabControllersTest, TheImageBackButtonFollowsTheThemeAndGoesBack) {
  auto root = titled("R");
  auto pushed = titled("B");
  auto nav = std::make_shared<KWNavigationController>(root);
  nav->pushViewController(pushed, false);
  // Replaces the system's back button: the new one sits in the left item as a custom view, and the
  // system one is hidden so that two don't show.
  setUpImageBackButton(*pushed);
  auto left = pushed->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(left);
  EXPECT_TRUE(pushed->navigationItem()->hidesBackButton());
  auto button = std::dynamic_pointer_cast<UIButton>(left->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame().size, (CGSize{32, 32}));
  EXPECT_EQ(imageName(button->backgroundImageForState(UIControlStateNormal)), "nav_btn_back.png");
  button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "a tap goes back";

  Settings::defaultSetting()->setNight(true);
  setUpImageBackButton(*root);
  auto night = std::dynamic_pointer_cast<UIButton>(root->navigationItem()->leftBarButtonItem()->customView());
  EXPECT_EQ(imageName(night->backgroundImageForState(UIControlStateNormal)), "nav_btn_back_nt.png");

  // Takes the image button away again and leaves the navigation item without a title, though the
  // controller was titled "R".
  setUpEmptyBackButton(*root);
  EXPECT_FALSE(root->navigationItem()->leftBarButtonItem());
  EXPECT_FALSE(root->navigationItem()->title());
}

TEST_F(NavigationAndTabControllersTest, PopCurrentViewControllerGoesBackByTheStack) {
  auto presenter = titled("P");
  showWindow(presenter);
  auto root = titled("R");
  auto nav = std::make_shared<KWNavigationController>(root);
  presenter->presentViewController(nav, false);
  auto pushed = titled("B");
  nav->pushViewController(pushed, false);
  // The stack holds R and B here, so the call pops B and leaves R.
  popCurrentViewController(*pushed);
  clock.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "more than one in the stack: a pop";

  // R is now alone and can't be popped, so the call dismisses the navigation controller that the
  // presenter is showing.
  popCurrentViewController(*root);
  clock.advance(1);
  EXPECT_EQ(presenter->presentedViewController(), nullptr)
      << "the only screen: the whole navigation controller goes";

  auto alone = titled("A");
  presenter->presentViewController(alone, false);
  popCurrentViewController(*alone);
  clock.advance(1);
  EXPECT_EQ(presenter->presentedViewController(), nullptr) << "no navigation: it dismisses itself";
}

TEST_F(NavigationAndTabControllersTest, TheRightButtonSendsItsActionToTheController) {
  auto controller = titled("A");
  int taps = 0;
  // The button sends a named action to its controller, so the handler is registered there and
  // setUpImageRightButton() needs no callback.
  controller->addActionHandler(kRightBtnAction, [&](const ObjectPtr&) { ++taps; });
  setUpImageRightButton(*controller, "发送");
  auto button = std::dynamic_pointer_cast<UIButton>(
      controller->navigationItem()->rightBarButtonItem()->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame().size, (CGSize{64, 32}));
  EXPECT_EQ(button->currentTitle(), "发送");
  EXPECT_EQ(button->currentTitleColor(), Settings::defaultSetting()->frontColor());
  button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(taps, 1);
}

TEST_F(NavigationAndTabControllersTest, ThePickerCancelsThroughItsDelegate) {
  class Delegate : public UIImagePickerControllerDelegate {
   public:
    void imagePickerController(UIImagePickerController&, const UIImagePickerInfo&) override {}
    void imagePickerControllerDidCancel(UIImagePickerController&) override { ++cancels; }
    int cancels = 0;
  };
  EXPECT_TRUE(KWImagePickerController::isPhotoLibraryAvailable());
  EXPECT_TRUE(KWImagePickerController::isSavePhotosAlbomAvailable());
  EXPECT_FALSE(KWImagePickerController::isCameraAvailable());
  auto picker = std::make_shared<KWImagePickerController>();
  auto delegate = std::make_shared<Delegate>();
  picker->setDelegate(delegate);
  // The Cancel button is read after the view has loaded, and a tap on it is passed to the
  // delegate, which counts it.
  picker->view();
  auto cancel = picker->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->systemItem(), UIBarButtonSystemItem::Cancel);
  cancel->tap();
  EXPECT_EQ(delegate->cancels, 1);
  EXPECT_FALSE(picker->shouldAutorotate());
  EXPECT_EQ(picker->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
}

TEST_F(NavigationAndTabControllersTest, TheKitsMailComposerIsKnownByName) {
  // createAs() is asked for the base mail composer type, so the cast is what proves that the name
  // leads to the kit's subclass. A null result would fail the cast too and stop the test before
  // the next check reads it.
  auto composer =
      ClassRegistry::shared().createAs<MFMailComposeViewController>("KWMFMailComposeViewController");
  ASSERT_TRUE(std::dynamic_pointer_cast<KWMFMailComposeViewController>(composer));
  EXPECT_EQ(composer->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
}

}  // namespace
}  // namespace qimu
