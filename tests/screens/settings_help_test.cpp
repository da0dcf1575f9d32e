// The help page: the bundle's page with its two colour marks filled for the theme (and no
// other "%" touched), the title with the version, links tapped leaving for the system browser
// while the page stays, and an empty page when the bundle has none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"
#include "platform/web/web_document.h"
#include "screens/settings/help_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

// Opens the help screen by its registered name in a navigation controller and window, then reads
// the loaded page back through XPath queries on the web view's document. The page takes its
// colours when it is opened, so a test sets the theme before open() and calls TearDown() before it
// opens the page in the other theme. The settings, the bundle and the list of opened addresses are
// shared objects outside the fixture, and TearDown() puts back the bundle's path.
class SettingsHelpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    window.reset();
    help.reset();
    RunLoop::main().runPending();
    // Bundle::main() outlives the test, so a path set by one test must not reach the next.
    Bundle::main().setResourcePath("");
  }
  void open() {
    help = std::dynamic_pointer_cast<HelpViewController>(
        viewControllerNamed("HelpViewController", HelpViewController::kInterfaceFile));
    // A failed ASSERT leaves open() only, and the calling test goes on, so a failure here can be
    // followed by others.
    ASSERT_TRUE(help);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(std::make_shared<UINavigationController>(help));
    window->makeKeyAndVisible();
    settleMainLoop(*context.clock(), 1);
    ASSERT_TRUE(help->webView());
  }
  std::vector<std::string> xpath(const std::string& query) {
    const auto& document = help->webView()->document();
    // Without a document the answer is a marker and not an empty list. A page that never loaded
    // therefore cannot pass for a page without matches.
    if (!document) return {"<no page>"};
    return document->valuesForXPath(query);
  }
  std::string pageStyle() {
    std::vector<std::string> styles = xpath("//style");
    return styles.empty() ? "" : styles.front();
  }

  TestContext context;
  std::shared_ptr<HelpViewController> help;
  std::shared_ptr<UIWindow> window;
};

TEST_F(SettingsHelpTest, ExactlyTheTwoColourMarksAreFilled) {
  struct Case {
    std::string page, filled;
  };
  // Marks are filled from left to right, the first with B and the second with T. In "%@%@%@" the
  // third one stays, and a page with a single mark takes only B.
  const std::vector<Case> cases = {
      {"a{background:%@;color:%@;width:100%}", "a{background:B;color:T;width:100%}"},
      {"%@%@%@", "BT%@"},
      {"only %@", "only B"},
      {"none, 100% %d %s", "none, 100% %d %s"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelpViewController::fillColourMarks(c.page, "B", "T"), c.filled) << c.page;
  }
}

TEST_F(SettingsHelpTest, ThePageTakesTheThemesColoursAndTheTitleTheVersion) {
  Settings::defaultSetting()->setNight(false);
  open();
  EXPECT_EQ(help->title(), std::optional<std::string>("使用帮助 版本(1.0)"));
  std::string style = pageStyle();
  EXPECT_NE(style.find("background:#fff;color:#000;"), std::string::npos) << style;
  EXPECT_NE(style.find("width:100%"), std::string::npos) << style;
  EXPECT_EQ(style.find("%@"), std::string::npos) << style;
  // By day the body's class is the name the settings give for the current theme; at night it is
  // "night".
  EXPECT_EQ(xpath("//body/@class"), std::vector<std::string>{Settings::defaultSetting()->threadCssModel()});
  TearDown();

  Settings::defaultSetting()->setNight(true);
  open();
  style = pageStyle();
  EXPECT_NE(style.find("background:#181818;color:#aaa;"), std::string::npos) << style;
  EXPECT_EQ(xpath("//body/@class"), std::vector<std::string>{"night"});
}

TEST_F(SettingsHelpTest, ATappedLinkOpensInTheSystemBrowserAndThePageStays) {
  URLOpener::installIntoApplication();
  open();
  const std::vector<std::string> links = xpath("//a/@href");
  ASSERT_FALSE(links.empty());
  auto request = [](const std::string& address) {
    return NSMutableURLRequest(*URL::parse(address));
  };
  UIWebView& web = *help->webView();
  // False tells the web view not to load the address, which keeps the help page in place while the
  // link goes to the opener.
  EXPECT_FALSE(help->webView(web, request(links.front()), UIWebViewNavigationType::LinkClicked));
  EXPECT_EQ(URLOpener::openedURLs(), std::vector<std::string>{links.front()});
  // The page's own loads go on in the web view.
  EXPECT_TRUE(help->webView(web, request("file:///help/Help.html"), UIWebViewNavigationType::Other));
  // Still the one tapped link: the file address was not handed to the system browser.
  EXPECT_EQ(URLOpener::openedURLs().size(), 1u);
}

TEST_F(SettingsHelpTest, WithoutAHelpFileThePageIsEmpty) {
  // The home folder has no help page in it, so helpPage() finds nothing to read.
  Bundle::main().setResourcePath(context.homePath());
  EXPECT_EQ(HelpViewController::helpPage(false), "");
  open();
  EXPECT_TRUE(xpath("//a").empty());
}

}  // namespace
}  // namespace qimu
