// The site's settings tab against the sample site: an open thread follows the theme and the
// font size chosen in the settings at once, and the user-centre row knows the logged-in
// member.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "kit/settings_cells.h"
#include "platform/ui/view_controller_by_name.h"
#include "platform/web/web_document.h"
#include "reader/thread_view_controller.h"
#include "screens/account/add_user_view_controller.h"
#include "site/model/kiv_bbs_author.h"
#include "site/model/kiv_bbs_item.h"
#include "site_reader/thread_view_controller_iphone.h"
#include "site_screens/settings/setting_view_controller_iphone.h"
#include "lists_site_test_support.h"
#include "support/wait_on_main_loop.h"

namespace qimu::lists_test {
namespace {

// Puts a scripted user on top of the sample-site fixture, so a test can line up its answer before
// the tap that raises the question. choose() is the main path: it queues the answer, taps the
// settings row and waits until the open thread's page has changed.
class SettingsSiteTest : public SiteListTest {
 protected:
  void SetUp() override {
    SiteListTest::SetUp();
    scope = std::make_unique<ScopedAlertResponder>(user);
  }
  void TearDown() override {
    // The reverse of SetUp: the responder goes before the base fixture takes its own state down.
    scope.reset();
    SiteListTest::TearDown();
  }
  std::shared_ptr<SettingViewController_iPhone> openSettings() {
    auto screen = std::dynamic_pointer_cast<SettingViewController_iPhone>(
        viewControllerNamed("SettingViewController_iPhone", "BBSPullRefreshTableViewController"));
    if (!screen) return nullptr;
    show(screen);
    return screen;
  }
  // Finds a row by its tag, so that the tests do not depend on the layout of the table: a tag held
  // by items()[1][2] gives row 2 of section 1. A missing tag is recorded as a failure, yet row 0
  // of section 0 is returned and the caller goes on with it.
  NSIndexPath pathOfTag(SettingViewController& screen, long tag) {
    const auto& sections = screen.items();
    for (size_t s = 0; s < sections.size(); ++s) {
      for (size_t r = 0; r < sections[s].size(); ++r) {
        if (sections[s][r]["tag"].intValue() == tag) {
          return NSIndexPath::indexPathForRow(static_cast<long>(r), static_cast<long>(s));
        }
      }
    }
    ADD_FAILURE() << "no row " << tag;
    return NSIndexPath::indexPathForRow(0, 0);
  }
  // Answers the row's choice with `answer` and waits until the open thread's body shows it:
  // its `attribute` changes.
  void choose(SettingViewController& screen, long tag, const std::string& answer,
              ThreadViewController& reader, const std::string& attribute) {
    // Read ahead of the tap, because the change is found by comparing with it. Choosing the value
    // already in force would change nothing and run into the deadline.
    const std::vector<std::string> before = readerBody(reader, attribute);
    user->tapTitled(answer);
    screen.tableView()->selectRowByUser(pathOfTag(screen, tag));
    // The script's step is used up once the question was asked. Waiting for that first tells a row
    // that asked nothing from a page that did not follow the choice.
    ASSERT_TRUE(waitOnMainLoop([&] { return user->pendingSteps() == 0; })) << "no choice was asked";
    ASSERT_TRUE(waitOnMainLoop([&] { return readerBody(reader, attribute) != before; }))
        << "the thread's body kept its " << attribute << " after " << answer;
  }
  std::vector<std::string> readerBody(ThreadViewController& reader, const std::string& attribute) {
    const auto& document = reader.webView()->document();
    // A marker unlike the empty list a body without the attribute gives. It also counts as a
    // change in choose(), so the exact value still needs its own check afterwards.
    if (!document) return {"<no page>"};
    return document->valuesForXPath("//body/@" + attribute);
  }

  std::shared_ptr<ScriptedAlertResponder> user = std::make_shared<ScriptedAlertResponder>();
  // Filled in SetUp, as a member built with the fixture would be installed before the base
  // fixture's SetUp had run.
  std::unique_ptr<ScopedAlertResponder> scope;
};

TEST_F(SettingsSiteTest, AnOpenThreadFollowsTheThemeAndFontChosenInTheSettings) {
  auto settings = Settings::defaultSetting();
  // Known starting values, set before the thread opens: the first page must come out as day0, and
  // each choice below then differs from what is in force, as choose() requires.
  settings->setNight(false);
  settings->setThreadBKOption(0);
  settings->setFontType(0);
  auto screen = openSettings();
  ASSERT_TRUE(screen);
  auto reader = std::dynamic_pointer_cast<ThreadViewController>(
      viewControllerNamed("ThreadViewController_iPhone", "ThreadViewController"));
  ASSERT_TRUE(reader);
  auto item = kivBBSItem::create();
  item->urlString = "http://bbs.example.com/10110001.html";
  reader->setMBBSItem(item);
  navigation->pushViewController(reader, false);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return reader->loadStatus() >= kThreadLoadDone; }, 20));
  // The load status alone does not show that the web view has a page, so the body's class is
  // waited for separately.
  ASSERT_TRUE(waitOnMainLoop([&] {
    const auto& document = reader->webView()->document();
    return document && !document->valuesForXPath("//body/@class").empty();
  })) << "the thread's page did not show";
  EXPECT_EQ(readerBody(*reader, "class"), std::vector<std::string>{"day0"});

  // An ASSERT inside choose() only leaves choose(); the wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(choose(*screen, SettingViewController::kThemeTag, "夜行小虾", *reader, "class"));
  EXPECT_EQ(readerBody(*reader, "class"), std::vector<std::string>{"night"});
  // Starts from night, so the day theme's class must replace the night one: the comparison allows
  // the single value day3 and nothing beside it.
  ASSERT_NO_FATAL_FAILURE(choose(*screen, SettingViewController::kThemeTag, "红粉佳人", *reader, "class"));
  EXPECT_EQ(readerBody(*reader, "class"), std::vector<std::string>{"day3"});

  // The style's full text is not pinned down. It must differ from the earlier one and mention
  // font-size, while the stored option must have gone from 0 to 2.
  const std::vector<std::string> before = readerBody(*reader, "style");
  ASSERT_NO_FATAL_FAILURE(choose(*screen, SettingViewController::kFontSizeTag, "大号", *reader, "style"));
  const std::vector<std::string> after = readerBody(*reader, "style");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(before, after);
  EXPECT_NE(after.front().find("font-size"), std::string::npos) << after.front();
  EXPECT_EQ(settings->fontType(), 2);
}

TEST_F(SettingsSiteTest, TheUserCentreRowKnowsTheLoggedInMember) {
  auto screen = openSettings();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->userCenter(), "尚未登录 >");
  EXPECT_EQ(screen->getCurrentAuthor(), nullptr);
  auto login = std::dynamic_pointer_cast<AddUserViewController>(screen->getAddUserViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->nibName(), std::optional<std::string>(AddUserViewController::kInterfaceFileEx));

  logIn();
  // The same screen is asked again without being reopened, so the row's text and the author must
  // follow the login state of the moment.
  EXPECT_EQ(screen->userCenter(), std::string(sample::kSampleMemberName) + " >");
  auto author = std::dynamic_pointer_cast<kivBBSAuthor>(screen->getCurrentAuthor());
  ASSERT_TRUE(author);
  EXPECT_EQ(author->author_name, std::optional<std::string>(sample::kSampleMemberName));
  EXPECT_EQ(author->author_id, BBSLoginCenter::loginCenter()->currentUser()->userid());
  EXPECT_TRUE(author->author_login);
}

}  // namespace
}  // namespace qimu::lists_test
