// The browser's own controls as the application's: the back button takes the application
// back, the tab's life drives the application's life cycle, the edit menu and the pasteboard
// travel between the application and the page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/display/display_app_back.h"
#include "platform/display/display_diff.h"
#include "platform/display/display_event.h"
#include "platform/display/display_event_delivery.h"
#include "platform/display/display_life_cycle.h"
#include "platform/display/display_page.h"
#include "platform/display/display_tree_builder.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/url.h"
#include "platform/ui/browser_hand_offs.h"
#include "platform/ui/ui_menu_controller.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/ui_tap_gesture_recognizer.h"
#include "display/display_test_screen.h"
#include "platform/foundation/run_loop.h"
#include "ui/ui_test_support.h"

namespace qimu::testing {
namespace {

using Log = std::vector<std::string>;

TEST(DisplayControlsEventTest, TheNewEventsAreReadAndMalformedOnesRefused) {
  auto menu = parseDisplayEvent(R"({"type":"menu","action":"copy:"})");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->type, DisplayEvent::Type::Menu);
  EXPECT_EQ(menu->text, "copy:");
  auto back = parseDisplayEvent(R"({"type":"back"})");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->type, DisplayEvent::Type::Back);
  auto clipboard = parseDisplayEvent(R"({"type":"clipboard","text":"复制的字"})");
  ASSERT_TRUE(clipboard);
  EXPECT_EQ(clipboard->text, "复制的字");
  auto life = parseDisplayEvent(R"({"type":"life","page":"p1","state":"closed"})");
  ASSERT_TRUE(life);
  EXPECT_EQ(life->type, DisplayEvent::Type::Life);
  EXPECT_EQ(life->page, "p1");
  EXPECT_EQ(life->pageState, DisplayEvent::PageState::Closed);

  for (const char* body : {R"({"type":"menu"})", R"({"type":"menu","action":7})",
                           R"({"type":"clipboard"})", R"({"type":"life","page":"p1"})",
                           R"({"type":"life","page":"","state":"hidden"})",
                           R"({"type":"life","page":"p1","state":"asleep"})"}) {
    std::string why;
    EXPECT_FALSE(parseDisplayEvent(body, &why)) << body;
    EXPECT_FALSE(why.empty()) << body;
  }
  std::string why;
  EXPECT_FALSE(parseDisplayEvent(R"({"type":"clipboard","text":")" + std::string(70000, 'a') + "\"}", &why));
}

class DisplayControlsTest : public ::testing::Test {
 protected:
  std::shared_ptr<UIWindow> showWindow(UIViewControllerPtr root) {
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    return window;
  }
  UIViewControllerPtr make(const std::string& name) {
    auto controller = std::make_shared<UIViewController>();
    controller->setTitle(name);
    return controller;
  }
  // Lets every running transition finish.
  void settle() { clock.advance(1); }

  bool deliver(const std::string& body) {
    auto event = parseDisplayEvent(body);
    if (!event) return false;
    return deliverDisplayEvent(*event, builder, pointers, lifeCycle);
  }

  // A fresh application in a home of its own, on a manual clock.
  ScopedTestHome home;
  ScopedDeviceProfile device{DeviceProfile{}};
  ScopedManualClock clock;
  DisplayAssets assets;
  DisplayTreeBuilder builder{assets};
  DisplayPointers pointers;
  DisplayLifeCycle lifeCycle;
};

// The application's own layout: a navigation controller over a tab bar controller whose tabs
// have navigation controllers of their own; screens are pushed on either and presented.
TEST_F(DisplayControlsTest, BackLeavesPushedScreensInnermostFirstAndDismissesPresentedOnes) {
  auto firstTab = std::make_shared<UINavigationController>(make("tab 1"));
  auto tabs = std::make_shared<UITabBarController>();
  tabs->setViewControllers({firstTab, make("tab 2")});
  auto main = std::make_shared<UINavigationController>(tabs);
  auto window = showWindow(main);
  EXPECT_EQ(applicationBackDepth(), 0);
  EXPECT_FALSE(takeApplicationBack()) << "nothing to leave";

  firstTab->pushViewController(make("board"), false);
  EXPECT_EQ(applicationBackDepth(), 1);
  main->pushViewController(make("thread"), false);
  EXPECT_EQ(applicationBackDepth(), 2);
  auto modal = std::make_shared<UINavigationController>(make("login"));
  main->topViewController()->presentViewController(modal, false);
  settle();
  EXPECT_EQ(applicationBackDepth(), 3);
  modal->pushViewController(make("register"), false);
  settle();
  // board, thread, the presented login, and register inside it.
  EXPECT_EQ(applicationBackDepth(), 4);

  ASSERT_TRUE(takeApplicationBack());
  settle();
  EXPECT_EQ(modal->viewControllers().size(), 1u) << "the presented screen's own stack first";
  EXPECT_EQ(applicationBackDepth(), 3);
  ASSERT_TRUE(takeApplicationBack());
  settle();
  EXPECT_FALSE(main->presentedViewController()) << "then the presented screen is dismissed";
  EXPECT_EQ(applicationBackDepth(), 2);
  ASSERT_TRUE(takeApplicationBack());
  settle();
  EXPECT_EQ(main->viewControllers().size(), 1u) << "the stack on screen pops";
  EXPECT_EQ(applicationBackDepth(), 1) << "the tab's own pushed screen shows again";
  ASSERT_TRUE(takeApplicationBack());
  settle();
  EXPECT_EQ(firstTab->viewControllers().size(), 1u);
  EXPECT_EQ(applicationBackDepth(), 0);
  EXPECT_FALSE(takeApplicationBack());

  // The page's back event does the same; with nothing to leave it is refused.
  main->pushViewController(make("thread"), false);
  settle();
  EXPECT_TRUE(deliver(R"({"type":"back"})"));
  settle();
  EXPECT_EQ(main->viewControllers().size(), 1u);
  EXPECT_FALSE(deliver(R"({"type":"back"})"));
}

TEST_F(DisplayControlsTest, TheScreensNodeTellsTheDepthTheBrightnessAndThePasteboard) {
  auto main = std::make_shared<UINavigationController>(make("home"));
  auto window = showWindow(main);
  auto before = builder.build();
  const DisplayNode* screen = before->node(DisplayTree::kScreenId);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->data.at("depth"), "0");
  EXPECT_EQ(screen->data.at("brightness"), "0.5");

  main->pushViewController(make("thread"), false);
  UIScreen::mainScreen()->setBrightness(0.2);
  UIPasteboard::generalPasteboard().setString(std::string("复制 \"链接\" <a>"));
  settle();
  auto after = builder.build();
  const auto& data = after->node(DisplayTree::kScreenId)->data;
  EXPECT_EQ(data.at("depth"), "1");
  EXPECT_EQ(data.at("brightness"), "0.2");
  EXPECT_EQ(data.at("pasteboard"), std::to_string(UIPasteboard::generalPasteboard().changeCount()));
  EXPECT_EQ(data.at("pastetext"), "复制 \"链接\" <a>");

  // The feed carries the facts that changed; the page holds them as the screen's attributes.
  const auto ops = nlohmann::json::parse(diffDisplayTrees(before.get(), *after));
  bool told = false;
  for (const auto& op : ops) {
    if (op["i"] == DisplayTree::kScreenId && op.contains("a")) {
      told = op["a"]["depth"] == "1" && op["a"]["brightness"] == "0.2";
    }
  }
  EXPECT_TRUE(told) << ops.dump();
  const std::string page = renderDisplayPage(*after, "e", 1, "token", "nonce");
  EXPECT_NE(page.find("data-depth=\"1\""), std::string::npos);
  EXPECT_NE(page.find("data-pastetext=\"复制 &quot;链接&quot; &lt;a&gt;\""), std::string::npos);
  EXPECT_NE(page.find("<div id=\"dim\"></div>"), std::string::npos);

  // The person's clipboard reaches the pasteboard; the same text again counts no change.
  EXPECT_TRUE(deliver(R"({"type":"clipboard","text":"从浏览器来"})"));
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "从浏览器来");
  const long count = UIPasteboard::generalPasteboard().changeCount();
  EXPECT_TRUE(deliver(R"({"type":"clipboard","text":"从浏览器来"})"));
  EXPECT_EQ(UIPasteboard::generalPasteboard().changeCount(), count);
}

// The page's pointer events carry the browser's own time stamps: a quick click whose lifting
// comes a second late (the browser was busy) is a tap all the same, a press held longer is
// none however soon its lifting comes; a time stamp that is not one is refused.
TEST_F(DisplayControlsTest, APressIsTimedByThePagesOwnTimeStamps) {
  auto screen = make("taps");
  auto window = showWindow(screen);
  int taps = 0;
  auto recognizer = std::make_shared<UITapGestureRecognizer>();
  recognizer->addTarget(TargetAction([&taps, r = recognizer.get()](const ObjectPtr&) {
    if (r->state() == UIGestureRecognizerState::Recognized) ++taps;
  }));
  screen->view()->addGestureRecognizer(recognizer);
  settle();
  const struct {
    const char* name;
    const char* pressed;
    const char* lifted;
    double liftComesAfter;
    int taps;
  } cases[] = {
      {"quick, lifted a second late", "80000.5", "80100", 1.0, 1},
      {"held 0.9 s, lifted at once", "90000", "90900", 0.05, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    taps = 0;
    ASSERT_TRUE(deliver(std::string(R"({"type":"down","finger":1,"x":100,"y":200,"t":)") + c.pressed + "}"));
    RunLoop::main().runPending();
    clock.advance(c.liftComesAfter);
    ASSERT_TRUE(deliver(std::string(R"({"type":"up","finger":1,"x":100,"y":200,"t":)") + c.lifted + "}"));
    TouchInjector::runUntilIdle();
    EXPECT_EQ(taps, c.taps);
    clock.advance(1);
  }
  for (const char* body : {R"({"type":"down","finger":1,"x":1,"y":1,"t":-5})",
                           R"({"type":"up","finger":1,"x":1,"y":1,"t":"soon"})",
                           R"({"type":"cancel","finger":1,"t":1e300})"}) {
    EXPECT_FALSE(parseDisplayEvent(body)) << body;
  }
}

// A web address the application hands to the system's browser reaches the page among the
// screen's facts (the page opens it in a new tab); nothing else handed to the system does.
TEST_F(DisplayControlsTest, TheScreensNodeTellsTheWebAddressesHandedToTheBrowser) {
  auto window = showWindow(make("help"));
  auto before = builder.build();
  for (const char* address : {"tel:10086", "mailto:help@example.com", "javascript:alert(1)",
                              "file:///etc/passwd", "itms-apps://itunes.apple.com/app/id1", "http:no-host"}) {
    if (auto url = URL::parse(address)) BrowserHandOffs::note(*url);
  }
  auto untouched = builder.build();
  EXPECT_EQ(untouched->node(DisplayTree::kScreenId)->data.at("opened"), "0");
  EXPECT_EQ(untouched->node(DisplayTree::kScreenId)->data.at("openurl"), "");

  BrowserHandOffs::note(*URL::parse("http://help.example.com/faq?from=app&v=1"));
  auto after = builder.build();
  const auto& data = after->node(DisplayTree::kScreenId)->data;
  EXPECT_EQ(data.at("opened"), "1");
  EXPECT_EQ(data.at("openurl"), "http://help.example.com/faq?from=app&v=1");
  const auto ops = nlohmann::json::parse(diffDisplayTrees(before.get(), *after));
  bool told = false;
  for (const auto& op : ops) {
    if (op["i"] == DisplayTree::kScreenId && op.contains("a")) told = op["a"]["opened"] == "1";
  }
  EXPECT_TRUE(told) << ops.dump();
  const std::string page = renderDisplayPage(*after, "e", 1, "token", "nonce");
  EXPECT_NE(page.find("data-openurl=\"http://help.example.com/faq?from=app&amp;v=1\""), std::string::npos);
}

// A view whose edit menu offers copy and a command of its own.
class CopyingView : public UIView {
 public:
  using UIView::UIView;
  std::string className() const override { return "CopyingView"; }
  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(std::string_view action, const ObjectPtr&) const override {
    return action == "copy:" || action == "quote:";
  }
  bool performAction(std::string_view action, const ObjectPtr&) override {
    performed.emplace_back(action);
    return true;
  }
  Log performed;
};

TEST_F(DisplayControlsTest, TheEditMenuShowsOverItsTargetAndItsCommandsReachTheApplication) {
  auto root = make("home");
  auto window = showWindow(root);
  auto view = std::make_shared<CopyingView>(CGRectMake(0, 300, 375, 100));
  root->view()->addSubview(view);
  auto menu = UIMenuController::sharedMenuController();
  menu->setMenuItems({UIMenuItem("引用", "quote:")});
  menu->setTargetRect(CGRectMake(100, 20, 80, 20), view);
  menu->setMenuVisible(true, false);
  ASSERT_TRUE(menu->isMenuVisible());

  auto tree = builder.build();
  const DisplayNode* shown = nullptr;
  for (const auto& [id, node] : tree->nodes) {
    if (node.className == "UIMenuController") shown = &node;
  }
  ASSERT_TRUE(shown) << "the menu is an overlay of the screen";
  EXPECT_EQ(tree->node(DisplayTree::kScreenId)->children.back(), shown->id) << "on top";
  // Above its target (at 320 on the screen), centred on it.
  EXPECT_NE(shown->content.find("left:140px;top:276px"), std::string::npos) << shown->content;
  EXPECT_NE(shown->content.find("data-menu=\"copy:\">"), std::string::npos);
  EXPECT_NE(shown->content.find("data-menu=\"quote:\">引用</button>"), std::string::npos);

  EXPECT_FALSE(deliver(R"({"type":"menu","action":"paste:"})")) << "not on the menu";
  EXPECT_TRUE(deliver(R"({"type":"menu","action":"quote:"})"));
  EXPECT_EQ(view->performed, (Log{"quote:"}));
  EXPECT_FALSE(menu->isMenuVisible());
  EXPECT_FALSE(deliver(R"({"type":"menu","action":"copy:"})")) << "the menu is gone";
  auto after = builder.build();
  for (const auto& [id, node] : after->nodes) EXPECT_NE(node.className, "UIMenuController");
}

// A mouse selects the text of a label the person sees, but not over a web view's frame (the
// frame keeps its clicks), nor a button's title, nor a label that is not shown.
TEST(DisplayLabelSelectionTest, ShownLabelsOverNoWebViewAreSelectable) {
  ScopedTestHome home;
  DisplayTestScreen screen = makeDisplayTestScreen();
  RunLoop::main().runUntil([&] { return !screen.web->isLoading(); }, 5);
  auto over = std::make_shared<UILabel>(CGRectMake(10, 500, 200, 20));
  over->setText(std::string("浮在网页上"));
  auto faded = std::make_shared<UILabel>(CGRectMake(10, 300, 200, 20));
  faded->setText(std::string("看不见"));
  faded->setAlpha(0);
  screen.window->addSubview(over);
  screen.window->addSubview(faded);
  DisplayAssets assets;
  DisplayTreeBuilder builder(assets);
  auto tree = builder.build();
  const auto contentOf = [&](const std::string& text) {
    for (const auto& [id, node] : tree->nodes) {
      if (node.content.find(">" + text + "</span>") != std::string::npos) return node.content;
    }
    return std::string();
  };
  EXPECT_EQ(contentOf("帖子列表").rfind("<div class=\"lbl sel\">", 0), 0u) << contentOf("帖子列表");
  EXPECT_EQ(contentOf("浮在网页上").rfind("<div class=\"lbl\">", 0), 0u) << contentOf("浮在网页上");
  EXPECT_EQ(contentOf("看不见").rfind("<div class=\"lbl\">", 0), 0u);
  EXPECT_EQ(contentOf("刷新").rfind("<div class=\"lbl\">", 0), 0u) << "a button's title";
}

// A one-line label shows in the browser as the platform draws it: a title that fits its frame
// (a button's title is sized to it) shows whole, never with an ellipsis of the browser's own
// where its glyphs take a fraction of a point more; a title the platform cuts shows cut there.
TEST(DisplayLabelLineTest, ALineShowsWholeOrCutAsThePlatformDrawsIt) {
  ScopedTestHome home;
  DisplayTestScreen screen = makeDisplayTestScreen();
  struct Case {
    std::string title;
    double width;  // 0: the button's own size
    bool whole;
  } cases[] = {{"123", 0, true}, {"QQ登录", 0, true}, {"Delete", 0, true}, {"夜晚模式", 40, false}};
  std::vector<std::shared_ptr<UIButton>> buttons;
  for (const auto& c : cases) {
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    button->setTitle(c.title, UIControlStateNormal);
    button->sizeToFit();
    if (c.width > 0) button->setFrame(CGRectMake(0, 0, c.width, 44));
    button->setCenter(CGPoint{160, 100 + 50 * static_cast<double>(buttons.size())});
    screen.window->addSubview(button);
    button->layoutIfNeeded();
    buttons.push_back(button);
  }
  DisplayAssets assets;
  DisplayTreeBuilder builder(assets);
  auto tree = builder.build();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.title);
    std::string content;
    for (const auto& [id, node] : tree->nodes) {
      if (builder.objectFor(id) == buttons[i]->titleLabel()) content = node.content;
    }
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.find("text-overflow:ellipsis"), std::string::npos) << content;
    if (c.whole) {
      EXPECT_NE(content.find(">" + c.title + "</span>"), std::string::npos) << content;
      EXPECT_NE(content.find("overflow:visible"), std::string::npos) << content;
    } else {
      EXPECT_EQ(content.find(c.title), std::string::npos) << content;
      EXPECT_NE(content.find("…</span>"), std::string::npos) << content;
    }
  }
}

TEST_F(DisplayControlsTest, TheLastShownTabHiddenOrClosedSendsTheApplicationToTheBackground) {
  auto log = std::make_shared<Log>();
  struct Delegate : UIApplicationDelegate {
    std::shared_ptr<Log> log;
    void applicationDidBecomeActive(UIApplication&) override { log->push_back("active"); }
    void applicationWillResignActive(UIApplication&) override { log->push_back("resign"); }
    void applicationDidEnterBackground(UIApplication&) override { log->push_back("background"); }
    void applicationWillEnterForeground(UIApplication&) override { log->push_back("foreground"); }
  };
  auto delegate = std::make_shared<Delegate>();
  delegate->log = log;
  auto app = UIApplication::sharedApplication();
  app->setDelegate(delegate);
  ASSERT_TRUE(app->launch());
  log->clear();
  UserDefaults::standard().setObject(Value(std::string("夜间")), "theme");

  EXPECT_TRUE(deliver(R"({"type":"life","page":"a","state":"visible"})"));
  EXPECT_TRUE(deliver(R"({"type":"life","page":"b","state":"visible"})"));
  EXPECT_TRUE(log->empty()) << "already active";
  EXPECT_TRUE(deliver(R"({"type":"life","page":"a","state":"hidden"})"));
  EXPECT_TRUE(log->empty()) << "another page still shows the application";
  EXPECT_TRUE(deliver(R"({"type":"life","page":"b","state":"hidden"})"));
  EXPECT_EQ(*log, (Log{"resign", "background"}));
  EXPECT_EQ(app->applicationState(), UIApplicationState::Background);
  EXPECT_TRUE(deliver(R"({"type":"life","page":"a","state":"hidden"})"));
  EXPECT_EQ(log->size(), 2u) << "once";

  log->clear();
  EXPECT_TRUE(deliver(R"({"type":"life","page":"b","state":"visible"})"));
  EXPECT_EQ(*log, (Log{"foreground", "active"}));
  EXPECT_EQ(app->applicationState(), UIApplicationState::Active);

  // A closed tab ends as a hidden one does, and what the application keeps is written.
  log->clear();
  EXPECT_TRUE(deliver(R"({"type":"life","page":"b","state":"closed"})"));
  EXPECT_EQ(*log, (Log{"resign", "background"}));
  UserDefaults reread(UserDefaults::standard().filePath());
  EXPECT_EQ(reread.stringForKey("theme"), "夜间");

  // A passing interruption (inactive) ends when a page shows.
  app->enterForeground();
  app->resignActive();
  log->clear();
  EXPECT_TRUE(deliver(R"({"type":"life","page":"c","state":"visible"})"));
  EXPECT_EQ(*log, (Log{"active"}));
  app->setDelegate(nullptr);
}

}  // namespace
}  // namespace qimu::testing
