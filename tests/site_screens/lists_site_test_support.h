#pragma once
// What the site's list screens' tests share: the sample site with its forum routes and member
// endpoints, the client sent there, a window with a navigation controller, and waiting for a
// list's loads to end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "kit/base_modal_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/image_downloader.h"
#include "support/test_context.h"
#include "support/wait_on_main_loop.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_window.h"
#include "sample-site/forum_routes.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "screens/lists/topic_view_controller.h"
#include "site/login/bbs_login_center.h"
#include "site/login/kiv_bbs_user.h"

namespace qimu::lists_test {

class SiteListTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    installViewDrawing();
    sample::installForumRoutes(site);
    sample::installMemberEndpoints(site);
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
    startObserving();
  }
  void TearDown() override {
    // Pictures still on their way (the ranking's badges) end before the network goes.
    RunLoop::main().runUntil([] { return ImageDownloader::sharedDownloader().activeDownloadCount() == 0; }, 10);
    closeWindow();
    NotificationCenter::defaultCenter().removeObserver(messageObserver);
    context.reset();
    SampleSiteTest::TearDown();
  }
  void startObserving() {
    messages = std::make_shared<std::vector<std::string>>();
    auto shown = messages;
    messageObserver = NotificationCenter::defaultCenter().addObserver(
        APP_STATUES_BAR_MESSAGENOTIFICATION, nullptr, [shown](const Notification& n) {
          if (const std::string* text = n.object.string()) shown->push_back(*text);
        });
  }
  void closeWindow() {
    if (window) window->setRootViewController(nullptr);
    window.reset();
    navigation.reset();
    // What the screens queued as they went runs while their context is still there.
    RunLoop::main().runPending();
  }
  // A new process on the same home.
  void restart() {
    closeWindow();
    NotificationCenter::defaultCenter().removeObserver(messageObserver);
    context->restart();
    startObserving();
  }

  void show(UIViewControllerPtr screen) {
    navigation = std::make_shared<UINavigationController>(std::move(screen));
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    ASSERT_TRUE(waitOnMainLoop([&] {
      return navigation->topViewController()->appearanceState() ==
             UIViewController::AppearanceState::Appeared;
    })) << "the screen did not appear";
  }
  // Waits for the list's load to come and end, then for the rows it shows. A first page (the
  // list shown, a channel chosen) is the list refreshing, which may start a moment after the
  // call; it has ended when the list refreshes no more. The next page (the load-more row
  // tapped) has ended when its answer was handled, which replaces the list's paging links.
  void waitForList(TopicViewController& list) {
    const std::shared_ptr<BBSLink> linksBefore = list.linkInfo();
    bool refreshed = false;
    ASSERT_TRUE(waitOnMainLoop([&] {
      const bool refreshing = list.userReflushEvent() || list.isLoading();
      refreshed = refreshed || refreshing;
      if (refreshing || list.loadingMore()) return false;
      return refreshed || list.linkInfo() != linksBefore;
    })) << "the list's load did not come or did not end";
    // The table's reload comes on the next turn.
    RunLoop::main().runPending();
  }
  void logIn() {
    const std::string name(sample::kSampleMemberName), password(sample::kSampleMemberPassword);
    Settings::defaultSetting()->setUsername(name);
    Settings::defaultSetting()->setPassword(password);
    kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
    bool finished = false;
    Error error;
    ASSERT_TRUE(user->startLoginUser(name, password, &error,
                                     [&](const BBSUserPtr&, const OptString&,
                                         const std::optional<Error>&) { finished = true; }));
    ASSERT_TRUE(waitOnMainLoop([&] { return finished && !user->isLogining(); }))
        << "the login did not end";
    // What the login's end queued (the screens' updates) runs.
    RunLoop::main().runPending();
    ASSERT_TRUE(BBSLoginCenter::loginCenter()->isLogined());
  }
  // The requests the site received at a path, in order.
  std::vector<sample::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<sample::RecordedRequest> out;
    for (const sample::RecordedRequest& r : site.requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }
  // A tap on the row, scrolled into view first.
  void tapRow(UITableView& table, long row, long section = 0) {
    const NSIndexPath path = NSIndexPath::indexPathForRow(row, section);
    table.scrollToRowAtIndexPath(path, UITableViewScrollPosition::None, false);
    table.layoutIfNeeded();
    ASSERT_TRUE(table.cellForRowAtIndexPath(path)) << "row " << row;
    table.selectRowByUser(path);
    // What the tap queued runs (a screen it pushes is on top at once).
    RunLoop::main().runPending();
  }

  std::unique_ptr<TestContext> context;
  std::shared_ptr<std::vector<std::string>> messages;
  ObserverToken messageObserver;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UINavigationController> navigation;
};

}  // namespace qimu::lists_test
