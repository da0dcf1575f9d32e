/*
 * Exercises the shared application object through its public calls and checks what callers see:
 * the network indicator, life-cycle events, URL opening, windows and screen, action routing and
 * the view tree dump. The test cases share no data of their own beyond the fixture's `app`
 * pointer, yet they do expect the application to begin in its starting state: Inactive, no URL
 * opener, no visible windows. Order matters inside a test, since later checks build on the state
 * that earlier calls left. Delegates, openers and handlers write into local lists, which are
 * compared at the end.
 */
#include "platform/ui/ui_application.h"

#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/view_tree_dump.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::UITest;
using Log = std::vector<std::string>;

class ApplicationTest : public UITest {
 protected:
  // Member initialisers run after the base constructor, so whatever UITest sets up on construction
  // is in place before the shared application is fetched. GoogleTest builds a new fixture for
  // every test, so the pointer is fetched anew each time.
  std::shared_ptr<UIApplication> app = UIApplication::sharedApplication();
};

TEST_F(ApplicationTest, NetworkActivityStaysOnWhileAnyHolderHoldsIt) {
  // The addresses serve as the holders' identities; the values themselves are not used.
  int screenA = 0, screenB = 0;
  app->setNetworkActivityIndicatorVisible(true, &screenA);
  // Asking twice must not count twice. The holders go {A}, {A}, {A, B}, {B}, {}, so A's one
  // release below is enough to let go.
  app->setNetworkActivityIndicatorVisible(true, &screenA);
  app->setNetworkActivityIndicatorVisible(true, &screenB);
  app->setNetworkActivityIndicatorVisible(false, &screenA);
  EXPECT_TRUE(app->isNetworkActivityIndicatorVisible()) << "B's load still shows";
  app->setNetworkActivityIndicatorVisible(false, &screenB);
  EXPECT_FALSE(app->isNetworkActivityIndicatorVisible()) << "each holder holds once";
  // B no longer holds anything. This release must change nothing, or the anonymous count that
  // follows would start off wrong.
  app->setNetworkActivityIndicatorVisible(false, &screenB);
  app->setNetworkActivityIndicatorVisible(true);
  app->setNetworkActivityIndicatorVisible(true);
  app->setNetworkActivityIndicatorVisible(false);
  EXPECT_TRUE(app->isNetworkActivityIndicatorVisible()) << "anonymous calls count";
  app->setNetworkActivityIndicatorVisible(false);
  // Anonymous calls have no identity, so they are counted: 1, 2, 1, 0, and this extra release
  // stays at 0. If it went to -1, the next request would only reach 0 and the indicator would stay
  // off.
  app->setNetworkActivityIndicatorVisible(false);
  EXPECT_FALSE(app->isNetworkActivityIndicatorVisible());
  app->setNetworkActivityIndicatorVisible(true);
  EXPECT_TRUE(app->isNetworkActivityIndicatorVisible()) << "the count never goes below zero";
}

TEST_F(ApplicationTest, LifeCycleTellsTheDelegateThenPostsInPlatformOrder) {
  // The delegate and the observers write to one list, which is what makes their relative order
  // visible.
  auto log = std::make_shared<Log>();
  struct Delegate : UIApplicationDelegate {
    std::shared_ptr<Log> log;
    using UIApplicationDelegate::application;
    // Declaring `application` here would hide the base class's functions of that name; the
    // using-declaration above brings them back into scope.
    bool application(UIApplication&, const Dictionary&) override {
      log->push_back("didFinishLaunching");
      return true;
    }
    void applicationDidBecomeActive(UIApplication&) override { log->push_back("didBecomeActive"); }
    void applicationWillResignActive(UIApplication&) override { log->push_back("willResignActive"); }
    void applicationDidEnterBackground(UIApplication&) override { log->push_back("didEnterBackground"); }
    void applicationWillEnterForeground(UIApplication&) override {
      log->push_back("willEnterForeground");
    }
    void applicationWillTerminate(UIApplication&) override { log->push_back("willTerminate"); }
  };
  auto delegate = std::make_shared<Delegate>();
  delegate->log = log;
  app->setDelegate(delegate);
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name :
       {UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
        UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
        UIApplicationWillEnterForegroundNotification, UIApplicationWillTerminateNotification}) {
    center.addObserver(this, name, nullptr, [log](const Notification& n) {
      // Cutting the 13-character prefix turns "UIApplicationDidBecomeActive..." into
      // "DidBecomeActive...". Delegate entries start in lower case and notifications in upper
      // case, so the log shows which side spoke.
      log->push_back(n.name.substr(std::string("UIApplication").size()));
    });
  }
  EXPECT_EQ(app->applicationState(), UIApplicationState::Inactive);
  // One launch call reports two steps, finishing the launch and then becoming active, and ends in
  // the Active state.
  EXPECT_TRUE(app->launch());
  EXPECT_EQ(app->applicationState(), UIApplicationState::Active);
  app->enterBackground();
  EXPECT_EQ(app->applicationState(), UIApplicationState::Background);
  app->enterBackground();  // already there: nothing
  app->enterForeground();
  // The application is active again at this point, so terminating resigns active first and does
  // not pass through the background.
  app->terminate();
  center.removeObserver(this);
  // Eight events, each as a delegate call followed by its notification, make sixteen entries. The
  // second enterBackground adds none, and returning from the background also reports becoming
  // active again.
  EXPECT_EQ(*log, (Log{"didFinishLaunching", "DidFinishLaunchingNotification", "didBecomeActive",
                       "DidBecomeActiveNotification", "willResignActive",
                       "WillResignActiveNotification", "didEnterBackground",
                       "DidEnterBackgroundNotification", "willEnterForeground",
                       "WillEnterForegroundNotification", "didBecomeActive",
                       "DidBecomeActiveNotification", "willResignActive",
                       "WillResignActiveNotification", "willTerminate",
                       "WillTerminateNotification"}));
}

TEST_F(ApplicationTest, OpensAddressesThroughTheInstalledOpener) {
  const URL url = *URL::parse("https://example.com/app");
  LogCapture capture;
  // Without an opener the call fails and logs a single line, which the capture counts.
  EXPECT_FALSE(app->openURL(url)) << "no opener installed";
  EXPECT_EQ(capture.lines().size(), 1u);
  struct Opener : ApplicationURLOpener {
    std::vector<std::string> opened;
    bool canOpenURL(const URL& u) override { return u.scheme() == "https"; }
    bool openURL(const URL& u) override {
      // The opener checks the scheme itself, so a refused URL is never recorded in `opened`.
      if (!canOpenURL(u)) return false;
      opened.push_back(u.absoluteString());
      return true;
    }
  };
  auto opener = std::make_shared<Opener>();
  app->setURLOpener(opener);
  EXPECT_TRUE(app->canOpenURL(url));
  EXPECT_TRUE(app->openURL(url));
  // The scheme is "tel", so the opener refuses and the application passes that on as false.
  EXPECT_FALSE(app->openURL(*URL::parse("tel:10086")));
  EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://example.com/app"}));
}

TEST_F(ApplicationTest, WindowsKeyWindowAndScreen) {
  auto first = std::make_shared<UIWindow>();
  auto overlay = std::make_shared<UIWindow>();
  overlay->setWindowLevel(UIWindowLevelStatusBar);
  EXPECT_TRUE(app->windows().empty()) << "windows start hidden";
  // The overlay is shown first but expected last in the list: windows are ordered by level, lowest
  // first, not by when they appeared.
  overlay->setHidden(false);
  first->makeKeyAndVisible();
  EXPECT_EQ(app->windows(), (std::vector<std::shared_ptr<UIWindow>>{first, overlay}));
  EXPECT_EQ(app->keyWindow(), first);
  EXPECT_TRUE(first->isKeyWindow());
  // Hiding the key window takes its key status away. The overlay is still visible but sits at the
  // status bar level, so it is not made key in its place.
  first->setHidden(true);
  EXPECT_EQ(app->keyWindow(), nullptr) << "no other normal-level window";
  EXPECT_EQ(app->windows().size(), 1u);

  EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 375, 667));
  EXPECT_EQ(UIScreen::mainScreen()->scale(), 2);
  EXPECT_EQ(app->statusBarFrame(), CGRectMake(0, 0, 375, 20));
  // The application frame is the screen less the 20-point status bar: it starts at y 20 and is 667
  // - 20 = 647 high.
  EXPECT_EQ(UIScreen::mainScreen()->applicationFrame(), CGRectMake(0, 20, 375, 647));
  app->setStatusBarHidden(true, UIStatusBarAnimation::Fade);
  EXPECT_EQ(app->statusBarFrame(), CGRectZero);
  EXPECT_EQ(app->lastStatusBarAnimation(), UIStatusBarAnimation::Fade);
  // Brightness is limited to 1 at the top, so 1.7 is stored as 1.
  UIScreen::mainScreen()->setBrightness(1.7);
  EXPECT_EQ(UIScreen::mainScreen()->brightness(), 1);
}

TEST_F(ApplicationTest, ActionsTravelUpTheResponderChainFromTheFirstResponder) {
  class Field : public UIView {
   public:
    using UIView::UIView;
    bool canBecomeFirstResponder() const override { return true; }
    // Refuses "copy:" even though a handler for it is added below, which shows that this answer
    // outranks having a handler.
    bool canPerformAction(std::string_view action, const ObjectPtr& sender) const override {
      return action == "copy:" ? false : UIView::canPerformAction(action, sender);
    }
  };
  auto root = std::make_shared<UIViewController>();
  auto window = showWindow(root);
  auto field = std::make_shared<Field>(CGRectMake(0, 0, 100, 30));
  root->view()->addSubview(field);
  std::vector<std::string> performed;
  field->addActionHandler("copy:", [&](const ObjectPtr&) { performed.push_back("field copy"); });
  field->addActionHandler("paste:", [&](const ObjectPtr&) { performed.push_back("field paste"); });
  root->addActionHandler("copy:", [&](const ObjectPtr&) { performed.push_back("controller copy"); });

  EXPECT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(window->firstResponder().get(), field.get());
  // A null target starts the search at the first responder.
  EXPECT_TRUE(app->sendAction("copy:", nullptr, nullptr));   // the field refuses: its controller
  EXPECT_TRUE(app->sendAction("paste:", nullptr, nullptr));
  // No responder on the chain has a handler for this action, so nothing runs and the result is
  // false.
  EXPECT_FALSE(app->sendAction("selectAll:", nullptr, nullptr));
  EXPECT_EQ(performed, (std::vector<std::string>{"controller copy", "field paste"}));
  EXPECT_EQ(field->targetForAction("copy:", nullptr), root.get());

  field->removeFromSuperview();
  EXPECT_FALSE(field->isFirstResponder()) << "leaving the window resigns";
  // Field is willing to become first responder, so the refusal comes from the missing window
  // alone.
  auto loose = std::make_shared<Field>();
  EXPECT_FALSE(loose->becomeFirstResponder()) << "no window, no first responder";
}

TEST_F(ApplicationTest, TheViewTreeDumpShowsASmallScreen) {
  auto root = std::make_shared<UIViewController>();
  auto window = showWindow(root);
  auto header = std::make_shared<UIView>(CGRectMake(0, 20, 375, 44));
  header->setTag(7879);
  auto shade = std::make_shared<UIView>(CGRectMake(0, 0, 375, 667));
  shade->setHidden(true);
  shade->setAlpha(0.5);
  shade->setUserInteractionEnabled(false);
  root->view()->addSubview(header);
  root->view()->addSubview(shade);
  // Added last, yet it appears before `shade` in the dump, because a view's children are written
  // before its next sibling. The frame is relative to `header`.
  header->addSubview(std::make_shared<UIView>(CGRectMake(10.5, 0, 44, 44)));
  // Indentation grows by two spaces per level. The tag, hidden, alpha and interaction marks appear
  // just on the views where they were changed from the default.
  EXPECT_EQ(dumpViewTree(*window),
            "UIWindow frame={{0, 0}, {375, 667}}\n"
            "  UIView frame={{0, 0}, {375, 667}}\n"
            "    UIView frame={{0, 20}, {375, 44}} tag=7879\n"
            "      UIView frame={{10.5, 0}, {44, 44}}\n"
            "    UIView frame={{0, 0}, {375, 667}} hidden alpha=0.5 noninteractive\n");
}

}  // namespace
}  // namespace qimu
