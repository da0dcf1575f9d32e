// The user centre against the sample site: the logged-in user's own centre (four thread
// channels, the message and tool pages behind the segment bar), another member's page (two
// channels, no segment bar, the black-list button), logging out and removing the account
// from the tool page, the reader's author link opening the member's page, and the lists a
// member's page and the reading list show from the threads of the site.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/app/utility.h"
#include "engine/model/bbs_msg_item.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/view_controller_by_name.h"
#include "screens/account/add_user_view_controller.h"
#include "screens/account/user_account_view_controller.h"
#include "screens/account/user_centre_list_view_controller.h"
#include "screens/account/user_tool_view_controller.h"
#include "screens/lists/item_cell.h"
#include "site/model/kiv_bbs_author.h"
#include "site/model/kiv_bbs_item.h"
#include "site_reader/thread_view_controller_iphone.h"
#include "lists_site_test_support.h"
#include "support/wait_on_main_loop.h"

namespace qimu::lists_test {
namespace {

class UserCentreTest : public SiteListTest {
 protected:
  void TearDown() override {
    centre.reset();
    below.reset();
    SiteListTest::TearDown();
  }

  static std::shared_ptr<kivBBSAuthor> ownMember() {
    auto author = std::make_shared<kivBBSAuthor>();
    author->author_login = true;
    author->author_id = std::string(sample::kSampleMemberId);
    author->author_name = std::string(sample::kSampleMemberName);
    return author;
  }
  static std::shared_ptr<kivBBSAuthor> otherMember(OptString name = std::string("山友")) {
    auto author = std::make_shared<kivBBSAuthor>();
    author->author_id = std::string("1001");
    author->author_name = std::move(name);
    return author;
  }

  // The user centre pushed over a first screen, as the settings screen and the reader open it.
  void openCentre(std::shared_ptr<BBSAuthor> author) {
    centre = std::dynamic_pointer_cast<UserAccountViewController>(
        ClassRegistry::shared().createAs<UIViewController>("UserAccountViewController"));
    ASSERT_TRUE(centre);
    centre->setAuthor(std::move(author));
    below = std::make_shared<BaseModalViewController>();
    show(below);
    navigation->pushViewController(centre, false);
    ASSERT_TRUE(waitOnMainLoop(
        [&] { return centre->appearanceState() == UIViewController::AppearanceState::Appeared; }))
        << "the user centre did not appear";
    waitForThreads();
  }
  std::shared_ptr<UserThreadTopicViewController> threads() const {
    return std::dynamic_pointer_cast<UserThreadTopicViewController>(centre->threadViewController());
  }
  void waitForThreads() {
    ASSERT_TRUE(waitOnMainLoop([&] { return threads() != nullptr; }))
        << "the user centre has no thread list";
    waitForList(*threads());
  }
  // A tap in the middle of the view, as a person taps it; waits until `shown` holds (what the
  // tap brings, described by `what`).
  void tapView(const UIViewPtr& view, const std::function<bool()>& shown, const char* what) {
    ASSERT_NO_FATAL_FAILURE(tapView(view));
    ASSERT_TRUE(waitOnMainLoop(shown)) << what << " did not come";
  }
  // A tap that is to change nothing: waits until the tap was delivered and what it queued ran.
  void tapView(const UIViewPtr& view) {
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->window()) << view->className() << " is not on screen";
    const CGRect frame = view->convertRectToView(view->bounds(), window.get());
    TouchInjector::tap(window.get(), CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    TouchInjector::runUntilIdle();
    RunLoop::main().runPending();
  }
  // The screen below the user centre shown again.
  bool belowShown() const {
    return navigation->topViewController() == below &&
           below->appearanceState() == UIViewController::AppearanceState::Appeared;
  }
  void tapChannel(TopicViewController& list, long index) {
    ASSERT_TRUE(list.sectionScrollView());
    ChannelView& strip = *list.sectionScrollView()->channelView();
    ASSERT_GT(strip.rectArray().size(), static_cast<size_t>(index));
    const CGRect rect = strip.convertRectToView(*strip.rectArray()[index], window.get());
    TouchInjector::tap(window.get(), CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)));
    TouchInjector::runUntilIdle();
    waitForList(list);
  }
  static std::vector<std::string> titles(TopicViewController& list) {
    std::vector<std::string> out;
    if (!list.items()) return out;
    for (const ObjectPtr& object : *list.items()) {
      if (auto item = std::dynamic_pointer_cast<BBSItem>(object)) out.push_back(item->title.value_or(""));
    }
    return out;
  }
  static std::vector<std::string> channelTitles(TopicViewController& list) {
    std::vector<std::string> out;
    for (const Value& title : list.getSectionArray()) out.push_back(title.stringValue());
    return out;
  }
  bool inContainer(const UIViewControllerPtr& page) const {
    return page && page->viewIfLoaded() && page->viewIfLoaded()->superview() == centre->container().get();
  }

  std::shared_ptr<UserAccountViewController> centre;
  std::shared_ptr<BaseModalViewController> below;
};

TEST_F(UserCentreTest, TheOwnCentreListsFourChannelsBehindTheSegmentBar) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  ASSERT_NO_FATAL_FAILURE(openCentre(ownMember()));
  EXPECT_EQ(centre->taLabel()->text(), "  我的信息");
  EXPECT_EQ(centre->titleLable()->text(), std::string(sample::kSampleMemberName));
  ASSERT_TRUE(centre->segView());
  EXPECT_EQ(centre->segView()->superview(), centre->view().get());
  EXPECT_TRUE(navigation->isNavigationBarHidden());

  auto list = threads();
  EXPECT_EQ(channelTitles(*list),
            (std::vector<std::string>{"我的收藏", "我的发帖", "我的回帖", "最近阅读"}));
  EXPECT_TRUE(inContainer(list));
  EXPECT_EQ(requestsTo("/ugc/collection").size(), 1u);
  EXPECT_TRUE(titles(*list).empty()) << "the sample member has no favourites";

  // The second channel: the member's own topics (rows without a link are left out).
  ASSERT_NO_FATAL_FAILURE(tapChannel(*list, 1));
  EXPECT_EQ(list->selectIndex(), 1);
  EXPECT_EQ(titles(*list), (std::vector<std::string>{"周末去哪儿爬山？求推荐路线", "简版页面的帖子"}));
  ASSERT_EQ(requestsTo("/ugc/post").size(), 1u);
  EXPECT_NE(requestsTo("/ugc/post").front().header("Cookie"), "") << "sent with the login cookies";
  ASSERT_NO_FATAL_FAILURE(tapChannel(*list, 2));
  // Replies: only those that lead to a thread of the forum.
  EXPECT_EQ(titles(*list), (std::vector<std::string>{"回复：周末去哪儿爬山"}));

  // The message page (the site's member has no message channel: an empty list) and the tool
  // page; switching back shows the same thread list, still on its channel.
  ASSERT_NO_FATAL_FAILURE(tapView(
      centre->b2(), [&] { return inContainer(centre->msgViewController()); }, "the message page"));
  auto messagesPage = std::dynamic_pointer_cast<UserMsgViewController>(centre->msgViewController());
  ASSERT_TRUE(messagesPage);
  EXPECT_FALSE(inContainer(list));
  EXPECT_TRUE(channelTitles(*messagesPage).empty());
  EXPECT_EQ(messagesPage->numberOfRows(), 0);
  ASSERT_NO_FATAL_FAILURE(tapView(
      centre->b3(), [&] { return inContainer(centre->toolViewController()); }, "the tool page"));
  EXPECT_EQ(centre->selectIndex(), 2);
  ASSERT_NO_FATAL_FAILURE(tapView(
      centre->b1(), [&] { return inContainer(centre->threadViewController()); }, "the thread list"));
  EXPECT_EQ(centre->threadViewController(), list);
  EXPECT_EQ(list->selectIndex(), 2);
  EXPECT_EQ(centre->currentViewController(), list);

  // A tapped row opens the thread on the user centre's navigation controller.
  ASSERT_NO_FATAL_FAILURE(tapRow(*list->tableView(), 0));
  EXPECT_TRUE(std::dynamic_pointer_cast<ThreadViewController>(navigation->topViewController()));
}

TEST_F(UserCentreTest, AnotherMembersPageHasTwoChannelsAndNoSegmentBar) {
  ASSERT_NO_FATAL_FAILURE(openCentre(otherMember()));
  EXPECT_EQ(centre->taLabel()->text(), "  TA的帖子");
  EXPECT_EQ(centre->titleLable()->text(), "山友");
  EXPECT_EQ(centre->segView()->superview(), nullptr);
  const CGRect frame = centre->container()->frame();
  EXPECT_EQ(frame.origin.y, UserAccountViewController::kHeaderHeight);
  EXPECT_EQ(frame.origin.y + frame.size.height, centre->view()->bounds().size.height);
  EXPECT_EQ(frame.size.width, centre->view()->bounds().size.width);

  auto list = threads();
  EXPECT_EQ(channelTitles(*list), (std::vector<std::string>{"TA的发帖", "TA的回帖"}));
  EXPECT_EQ(titles(*list), (std::vector<std::string>{"最后一页的主题"}));
  EXPECT_EQ(requestsTo("/space/1001/subject").size(), 1u);
  // The replies' page is not on the site: the list stays empty.
  ASSERT_NO_FATAL_FAILURE(tapChannel(*list, 1));
  EXPECT_EQ(requestsTo("/space/1001/reply").size(), 1u);
  EXPECT_TRUE(titles(*list).empty());
}

// Another member's lists hold the threads of the site the member started and replied to: the
// starter of the sample thread has it among the topics, and among the replies the thread the
// member answered in too.
TEST_F(UserCentreTest, AnotherMembersListsShowTheThreadsTheMemberStartedAndRepliedTo) {
  auto starter = otherMember(std::string("山间小路"));
  starter->author_id = std::string("501");
  ASSERT_NO_FATAL_FAILURE(openCentre(starter));
  auto list = threads();
  const auto holds = [](const std::vector<std::string>& shown, const std::string& title) {
    return std::find(shown.begin(), shown.end(), title) != shown.end();
  };
  EXPECT_TRUE(holds(titles(*list), "周末去哪儿爬山？求推荐路线"));
  ASSERT_NO_FATAL_FAILURE(tapChannel(*list, 1));
  EXPECT_TRUE(holds(titles(*list), "回复：周末去哪儿爬山？求推荐路线"));
}

// 最近阅读 leads with the thread the member has just read in the reader.
TEST_F(UserCentreTest, TheReadingListLeadsWithTheThreadJustRead) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  auto reader = std::make_shared<ThreadViewController_iPhone>();
  auto item = kivBBSItem::create();
  item->urlString = std::string("http://bbs.example.com/10110002.html");
  reader->setMBBSItem(item);
  show(reader);
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] { return !reader->isDownloading() && reader->loadStatus() >= kThreadLoadDone; }, 20));

  ASSERT_NO_FATAL_FAILURE(openCentre(ownMember()));
  auto list = threads();
  ASSERT_NO_FATAL_FAILURE(tapChannel(*list, 3));
  ASSERT_FALSE(titles(*list).empty());
  EXPECT_EQ(titles(*list).front(), "家常红烧肉怎么做才不腻");
}

TEST_F(UserCentreTest, TheBlackListButtonAddsAndRemovesTheMember) {
  ASSERT_NO_FATAL_FAILURE(openCentre(otherMember()));
  EXPECT_EQ(centre->filterLabel()->text(), "加入黑名单");
  ASSERT_NO_FATAL_FAILURE(tapView(
      centre->filterButton(), [&, count = messages->size()] { return messages->size() > count; },
      "the message strip"));
  EXPECT_TRUE(Settings::defaultSetting()->isFilterPoster(std::string("山友")));
  EXPECT_EQ(centre->filterLabel()->text(), "取消");
  EXPECT_EQ(messages->back(), "成功加入黑名单,将过滤此人相关言论！");

  // Kept: after a restart the member's page opens with "取消".
  restart();
  ASSERT_NO_FATAL_FAILURE(openCentre(otherMember()));
  EXPECT_EQ(centre->filterLabel()->text(), "取消");
  ASSERT_NO_FATAL_FAILURE(tapView(
      centre->filterButton(), [&, count = messages->size()] { return messages->size() > count; },
      "the message strip"));
  EXPECT_FALSE(Settings::defaultSetting()->isFilterPoster(std::string("山友")));
  EXPECT_EQ(centre->filterLabel()->text(), "加入黑名单");
  EXPECT_EQ(messages->back(), "已经从黑名单中删除！");
  restart();
  EXPECT_FALSE(Settings::defaultSetting()->isFilterPoster(std::string("山友")));

  // A member without a name: the button does nothing.
  ASSERT_NO_FATAL_FAILURE(openCentre(otherMember(std::nullopt)));
  const std::vector<std::string> before = Settings::defaultSetting()->filterPosters();
  const size_t shown = messages->size();
  ASSERT_NO_FATAL_FAILURE(tapView(centre->filterButton()));
  EXPECT_EQ(Settings::defaultSetting()->filterPosters(), before);
  EXPECT_EQ(messages->size(), shown);
}

TEST_F(UserCentreTest, LogOutReturnsToTheScreenBelow) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  ASSERT_NO_FATAL_FAILURE(openCentre(ownMember()));
  ASSERT_NO_FATAL_FAILURE(tapView(
      centre->b3(), [&] { return inContainer(centre->toolViewController()); }, "the tool page"));
  auto tools = std::dynamic_pointer_cast<UserToolViewController>(centre->toolViewController());
  ASSERT_TRUE(tools);
  ASSERT_NO_FATAL_FAILURE(tapView(tools->btnLogin(), [&] { return belowShown(); }, "the screen below"));
  EXPECT_FALSE(BBSLoginCenter::loginCenter()->isLogined());
  EXPECT_EQ(navigation->topViewController(), below);
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  // Logging out keeps the stored name and password.
  EXPECT_EQ(Settings::defaultSetting()->username(), std::string(sample::kSampleMemberName));
  EXPECT_EQ(Settings::defaultSetting()->password(), std::string(sample::kSampleMemberPassword));
}

TEST_F(UserCentreTest, RemovingTheAccountForgetsTheNameAndPassword) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  ASSERT_NO_FATAL_FAILURE(openCentre(ownMember()));
  ASSERT_NO_FATAL_FAILURE(tapView(
      centre->b3(), [&] { return inContainer(centre->toolViewController()); }, "the tool page"));
  auto tools = std::dynamic_pointer_cast<UserToolViewController>(centre->toolViewController());
  ASSERT_TRUE(tools);
  ASSERT_NO_FATAL_FAILURE(tapView(tools->btnDel(), [&] { return belowShown(); }, "the screen below"));
  EXPECT_FALSE(BBSLoginCenter::loginCenter()->isLogined());
  EXPECT_EQ(navigation->topViewController(), below);
  EXPECT_EQ(Settings::defaultSetting()->username(), std::nullopt);
  EXPECT_EQ(Settings::defaultSetting()->password(), std::nullopt);

  // After a restart the login screen opens with empty fields.
  restart();
  EXPECT_EQ(Settings::defaultSetting()->username(), std::nullopt);
  auto login = std::dynamic_pointer_cast<AddUserViewController>(
      viewControllerNamed("AddUserViewController", AddUserViewController::kInterfaceFile));
  ASSERT_TRUE(login);
  show(login);
  EXPECT_EQ(login->txtUser()->text(), "");
  EXPECT_EQ(login->txtPwd()->text(), "");
}

TEST_F(UserCentreTest, TheReadersAuthorLinkOpensTheMembersPage) {
  auto reader = std::dynamic_pointer_cast<ThreadViewController>(
      ClassRegistry::shared().createAs<UIViewController>("ThreadViewController_iPhone"));
  ASSERT_TRUE(reader);
  show(reader);
  reader->showAuthor("http://author:1001/");
  waitOnMainLoop([&] {
    centre = std::dynamic_pointer_cast<UserAccountViewController>(navigation->topViewController());
    return centre != nullptr;
  });
  ASSERT_TRUE(centre);
  ASSERT_TRUE(std::dynamic_pointer_cast<kivBBSAuthor>(centre->author()));
  EXPECT_EQ(centre->author()->author_id, "1001");
  ASSERT_NO_FATAL_FAILURE(waitForThreads());
  EXPECT_EQ(titles(*threads()), (std::vector<std::string>{"最后一页的主题"}));

  // The close button goes back to the reader.
  ASSERT_NO_FATAL_FAILURE(tapView(
      centre->closeButton(),
      [&] {
        return navigation->topViewController() == reader &&
               reader->appearanceState() == UIViewController::AppearanceState::Appeared;
      },
      "the reader"));
  EXPECT_EQ(navigation->topViewController(), reader);
}

}  // namespace
}  // namespace qimu::lists_test

namespace qimu::lists_test {
namespace {

// Keeps the message of each alert and taps its first button.
class UserCentreAlerts : public ScriptedAlertResponder {
 public:
  UserCentreAlerts() : ScriptedAlertResponder(0) {}
  std::optional<AlertAnswer> respond(const UIAlertView& alert) override {
    messages.push_back(alert.message().value_or(""));
    return ScriptedAlertResponder::respond(alert);
  }
  std::vector<std::string> messages;
};

TEST_F(UserCentreTest, AMessageRowShowsTheMessageAndATapShowsItInAnAlert) {
  auto cell = Utility::loadNib<MsgItemCell>("MsgItemCell");
  ASSERT_TRUE(cell);
  auto message = BBSMsgItem::create();
  message->content = std::string("周六一起去香山吗？");
  message->otherAuthor = std::string("山友");
  message->postDateString = std::string("12-03 18:20");
  cell->setItem(message);
  EXPECT_EQ(cell->titleLabel()->text(), "周六一起去香山吗？");
  EXPECT_EQ(cell->writterLabel()->text(), "山友");
  EXPECT_EQ(cell->dateLabel()->text(), "12-03 18:20");
  // A row that is no message keeps no author of the row before.
  auto thread = BBSItem::create();
  thread->content = std::string("帖子");
  cell->setItem(thread);
  EXPECT_EQ(cell->writterLabel()->text(), std::nullopt);
  cell->setItem(nullptr);
  EXPECT_EQ(cell->titleLabel()->text(), std::nullopt);
  EXPECT_EQ(cell->writterLabel()->text(), std::nullopt);

  ASSERT_NO_FATAL_FAILURE(openCentre(ownMember()));
  ASSERT_NO_FATAL_FAILURE(tapView(
      centre->b2(), [&] { return inContainer(centre->msgViewController()); }, "the message page"));
  auto messagesPage = std::dynamic_pointer_cast<UserMsgViewController>(centre->msgViewController());
  ASSERT_TRUE(messagesPage);
  EXPECT_EQ(messagesPage->itemCellClass(), "MsgItemCell");
  auto alerts = std::make_shared<UserCentreAlerts>();
  ScopedAlertResponder scoped(alerts);
  EXPECT_TRUE(messagesPage->willPresendThreadWithItem(message));
  RunLoop::main().runUntil([&] { return !alerts->messages.empty(); }, 5);
  EXPECT_EQ(alerts->messages, std::vector<std::string>{"周六一起去香山吗？"});
  EXPECT_EQ(navigation->topViewController(), centre) << "no thread opens for a message";
}

}  // namespace
}  // namespace qimu::lists_test
