// The new-topic composer: the board choice rule and the first load of the board tree, the
// title as the user sees it, the checks before a send, its sender's steps and texts shown as
// alerts, and the draft kept under the composer's class.
#include <gtest/gtest.h>

#include "editors_test_support.h"
#include "engine/app/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/touch_injector.h"
#include "screens/editors/bbs_new_thread_view_controller.h"

namespace qimu::editors_test {
namespace {

// Every area gets the same second value, "1", so tests tell areas apart by name or by pointer. An
// empty list gives an area without boards.
BBSAreaPtr areaWith(const std::string& name, const std::vector<std::string>& boards) {
  auto area = BBSArea::initWithValue(name, std::string("1"));
  for (const std::string& board : boards) area->addObject(BBSTopic::initWithValue(board));
  return area;
}

// A new-topic sender whose steps follow the test's script.
class ScriptedTopicSender : public PostNewThreadProtocal {
 public:
  // The defaults describe a send that succeeds without a login step; a test changes just the
  // fields it is about.
  bool takesLogin = false;
  int loginState = kReplySendGoOn;
  int requestState = kReplySendGoOn;
  bool givesRequest = true;
  int resultState = kReplySendDone;
  std::optional<std::string> resultMessage = std::string("发帖成功!");
  int requestCalls = 0, finishCalls = 0;
  std::optional<std::string> title;

  bool respondsToPostNewThreadWithHandleLogin() const override { return takesLogin; }
  using PostNewThreadProtocal::PostNewThread;
  // The login step: it hands back the scripted state and no text. The three steps share one name
  // and differ in their parameters, and overriding some of them would hide the others, hence the
  // using line above.
  std::optional<std::string> PostNewThread(Object&, int* state) override {
    *state = loginState;
    return std::nullopt;
  }
  std::shared_ptr<HttpRequest> PostNewThread(Object& editor, const std::optional<std::string>&,
                                             std::optional<std::string>*, int* state) override {
    // Counted before the script is looked at, so a step that hands out no request counts as well.
    // The title is read from the editor at this moment, which shows what a send would really
    // carry.
    ++requestCalls;
    title = dynamic_cast<NewThreadViewController&>(editor).postTitle();
    *state = requestState;
    // The state has been written by now, so the composer sees both the state and the missing
    // request.
    if (!givesRequest) return nullptr;
    auto request = HttpRequest::requestWithURL(*URL::parse(kSendAddress));
    request->setRequestMethod("POST");
    request->addPostValue("title", title.value_or(""));
    return request;
  }
  // The answer itself is ignored: the scripted state and message decide how the send ends.
  std::optional<std::string> PostNewThread(Object&, HttpRequest*, int* result) override {
    *result = resultState;
    return resultMessage;
  }
  void PostNewThreadFinish(Object&) override { ++finishCalls; }
};

class ComposerTest : public EditorTest {
 protected:
  // The composer pushed on a navigation controller, as the application delegate shows it.
  std::shared_ptr<BBSNewThreadViewController> push() {
    composer = std::make_shared<BBSNewThreadViewController>();
    // The sender is handed over here, so a test that replaces topicSender must do so before it
    // calls push().
    composer->setMPostDelegate(topicSender);
    navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(composer, false);
    settle(1);
    // The composer is also set as the base fixture's editor, so that shared helpers such as type()
    // and textView() work on it.
    editor = composer;
    return composer;
  }
  // Lets go of this fixture's own screens before the base fixture drops the rest.
  void dropScreens() override {
    composer.reset();
    navigation.reset();
    EditorTest::dropScreens();
  }
  void typeTitle(const std::string& title) {
    auto cell = composer->postTitleTextCellFromTableView();
    ASSERT_TRUE(cell);
    // Sets the field's text directly, without ending its editing, so the composer has to read the
    // title from the field itself.
    cell->mTextFiled()->setText(title);
  }
  bool onScreen() const { return navigation->topViewController() == composer; }

  std::shared_ptr<ScriptedTopicSender> topicSender = std::make_shared<ScriptedTopicSender>();
  std::shared_ptr<BBSNewThreadViewController> composer;
  std::shared_ptr<UINavigationController> navigation;
};

TEST_F(ComposerTest, AnAreaBringsItsFirstRealBoard) {
  auto many = areaWith("生活", {"生活全部帖子", "美食", "旅行"});
  auto one = areaWith("单个", {"唯一"});
  auto none = areaWith("空", {});
  auto kept = BBSTopic::initWithValue(std::string("原来的"));
  // With several boards the first is passed over, because it stands for all posts of the area:
  // "生活全部帖子" is skipped and "美食" is taken. A single board is taken as it is, and an area without
  // boards leaves the earlier choice, the very same object.
  EXPECT_EQ(BBSNewThreadViewController::boardForArea(*many, kept)->name, "美食");
  EXPECT_EQ(BBSNewThreadViewController::boardForArea(*one, kept)->name, "唯一");
  EXPECT_EQ(BBSNewThreadViewController::boardForArea(*none, kept), kept);
}

TEST_F(ComposerTest, TheFirstAreaIsChosenAndChoosingItAgainChangesNothing) {
  auto first = areaWith("生活", {"生活全部帖子", "美食", "旅行"});
  auto second = areaWith("体育", {"体育全部帖子", "足球"});
  // The tree must be in the settings before push(), since the composer makes its first choice from
  // it as it loads.
  Settings::defaultSetting()->setBbsArray(BBSAreaList{first, second});
  push();
  EXPECT_EQ(composer->selectArea(), first);
  EXPECT_EQ(composer->currentTopicName(), "美食");
  auto row = composer->getOwnerAndTopicCell();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->areaBtn()->titleForState(UIControlStateNormal), "生活");

  // The board chosen by hand stays when the same area is chosen again.
  BBSBaseSelectController selector;
  // Boards and areas come back through this same method, and the kind of object in the value tells
  // them apart. Entry 2 of the list is "旅行", not the board an area would bring by default.
  composer->BBSBaseSelectControllerDidSelectedType(selector, Value((*first->list)[2]), 2);
  EXPECT_EQ(composer->currentTopicName(), "旅行");
  // Choosing the current area again must not apply the default rule, or "旅行" would fall back to
  // "美食".
  composer->BBSBaseSelectControllerDidSelectedType(selector, Value(first), 0);
  EXPECT_EQ(composer->currentTopicName(), "旅行");
  composer->BBSBaseSelectControllerDidSelectedType(selector, Value(second), 1);
  EXPECT_EQ(composer->currentAreaName(), "体育");
  EXPECT_EQ(composer->currentTopicName(), "足球");
  EXPECT_EQ(row->topicBtn()->titleForState(UIControlStateNormal), "足球");

  // The area selector lists the tree with the chosen area marked.
  composer->selectArea(nullptr);
  settle(1);
  auto shown = std::dynamic_pointer_cast<BBSBaseSelectController>(navigation->topViewController());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title(), "选择分类");
  EXPECT_EQ(shown->mDataSource().size(), 2u);
  // "体育" was chosen last and is the second area of the tree, so index 1 is marked.
  EXPECT_EQ(shown->nSelectedIndex(), 1);
}

TEST_F(ComposerTest, TheTitleIsCheckedFirstThenTheText) {
  Settings::defaultSetting()->setBbsArray(BBSAreaList{areaWith("生活", {"全部", "美食"})});
  push();
  // Three sends: with nothing filled in, with a text alone, and with a title alone. The first
  // lacks both but reports just the title, which shows the order of the checks.
  composer->sendAction(nullptr);
  settle(1.5);
  type("正文");
  composer->sendAction(nullptr);
  settle(1.5);
  typeTitle("标题");
  type("");
  composer->sendAction(nullptr);
  settle(1.5);
  EXPECT_EQ(responder->messages, (std::vector<std::string>{"标题不能为空", "标题不能为空", "内容不能为空"}));
  EXPECT_EQ(topicSender->requestCalls, 0);
}

TEST_F(ComposerTest, TheTitleAsTypedIsSentEvenBeforeItsFieldLetGo) {
  Settings::defaultSetting()->setBbsArray(BBSAreaList{areaWith("生活", {"全部", "美食"})});
  // The title's draft is stored before the composer opens, under a key that holds its class name
  // and the field's name.
  UserDefaults::standard().setObject(Value(std::string("草稿标题")),
                                     "_global_BBSNewThreadViewController_postTitle_post_cache_");
  push();
  auto cell = composer->postTitleTextCellFromTableView();
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textString(), "草稿标题");
  EXPECT_EQ(composer->postTitle(), "草稿标题");
  typeTitle("改过的标题");
  // The typed title wins over the draft at once, although the field has not ended its editing; the
  // send below must carry the same text.
  EXPECT_EQ(composer->postTitle(), "改过的标题");
  type("正文");
  composer->sendAction(nullptr);
  settle(1);
  EXPECT_EQ(topicSender->title, "改过的标题");
  EXPECT_EQ(responder->messages, std::vector<std::string>{"发帖成功!"});
  EXPECT_FALSE(onScreen());
  EXPECT_EQ(topicSender->finishCalls, 1);
}

TEST_F(ComposerTest, TheSendersStatesShowAsAlerts) {
  struct Case {
    const char* name;
    bool takesLogin;
    int loginState;
    int requestState;
    bool givesRequest;
    int resultState;
    std::optional<std::string> resultMessage;
    std::optional<std::string> shown;
  };
  // Only the first row gets as far as the site's answer, and its own message is shown. The login
  // row stops before the request step, although its sender would give a request. The others hand
  // out no request, so their state chooses the text; a cancelled send shows nothing at all.
  const std::vector<Case> cases = {
      {"refused by the site", false, 1, 1, true, -1, std::string("标题太长"), std::string("标题太长")},
      {"no request", false, 1, 1, false, 0, std::nullopt, std::string("不能发帖")},
      {"input missing", false, 1, 3, false, 0, std::nullopt, std::string("不能发帖")},
      {"audit refused", false, 1, -1, false, 0, std::nullopt, std::string("失败!")},
      {"login step leaves 3", true, 3, 1, true, 0, std::nullopt, std::string("登录失败")},
      {"network", false, 1, 4, false, 0, std::nullopt, std::string("网络错误")},
      {"cancelled", false, 1, 6, false, 0, std::nullopt, std::nullopt},
      {"cannot reply: the composer's other text", false, 1, 7, false, 0, std::nullopt,
       std::string("失败!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    Settings::defaultSetting()->setBbsArray(BBSAreaList{areaWith("生活", {"全部", "美食"})});
    // Each row starts with a new sender, so the call counts begin at zero; it is set up after
    // restart() and before push() hands it over.
    topicSender = std::make_shared<ScriptedTopicSender>();
    topicSender->takesLogin = c.takesLogin;
    topicSender->loginState = c.loginState;
    topicSender->requestState = c.requestState;
    topicSender->givesRequest = c.givesRequest;
    topicSender->resultState = c.resultState;
    topicSender->resultMessage = c.resultMessage;
    context->transport()->respond("POST", kSendAddress, FakeResponse::text("{}"));
    push();
    typeTitle("标题");
    type("正文");
    composer->sendAction(nullptr);
    settle(1);
    EXPECT_EQ(responder->messages,
              c.shown ? std::vector<std::string>{*c.shown} : std::vector<std::string>{});
    EXPECT_TRUE(strip.empty()) << "the composer says it in alerts";
    // In none of these cases does the composer close, and the text is on the pasteboard, so the
    // user does not lose what was written.
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(pasteboard(), "正文");
    // A login step that does not go on must end the send before a request is asked for.
    EXPECT_EQ(topicSender->requestCalls, c.takesLogin ? 0 : 1);
  }
}

TEST_F(ComposerTest, LeavingKeepsTitleTextUnderTheComposersClassAndAsksOnce) {
  Settings::defaultSetting()->setBbsArray(BBSAreaList{areaWith("生活", {"全部", "美食"})});
  push();
  typeTitle("留着的标题");
  type("留着的正文");
  // The answer is set before backAction, because the draft question comes up during the call or
  // while the loop settles.
  responder->tapTitled("存储草稿");
  composer->backAction(nullptr);
  settle(1);
  EXPECT_EQ(responder->askedTitles().size(), 1u) << "the draft question is asked once";
  EXPECT_FALSE(onScreen());
  UserDefaults& defaults = UserDefaults::standard();
  // The title and the text are kept under separate keys, and both contain the composer's class
  // name.
  EXPECT_EQ(defaults.stringForKey("_global_BBSNewThreadViewController_postTitle_post_cache_"),
            "留着的标题");
  EXPECT_EQ(defaults.stringForKey("_global_BBSNewThreadViewController_initContent_post_cache_"),
            "留着的正文");

  // The stored drafts outlive the restart, so a new composer starts with both of them.
  restart();
  Settings::defaultSetting()->setBbsArray(BBSAreaList{areaWith("生活", {"全部", "美食"})});
  push();
  EXPECT_EQ(composer->postTitle(), "留着的标题");
  EXPECT_EQ(textView()->text(), "留着的正文");
}

TEST_F(ComposerTest, TheImageBackButtonAsksTheDraftQuestion) {
  Settings::defaultSetting()->setBbsArray(BBSAreaList{areaWith("生活", {"全部", "美食"})});
  push();
  type("写了一半");
  auto item = composer->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(item);
  // The bar item wraps a button as its custom view. Sending the touch event to that button also
  // tests that it is connected, which a direct call of backAction would not.
  auto back = std::dynamic_pointer_cast<UIButton>(item->customView());
  ASSERT_TRUE(back);
  responder->tapTitled("取消");
  back->sendActionsForControlEvents(UIControlEventTouchUpInside);
  settle(1);
  EXPECT_EQ(responder->askedTitles().size(), 1u);
  EXPECT_TRUE(onScreen()) << "取消 keeps the composer";
  // After "取消" the question can be asked again; this time the draft is thrown away and the
  // composer closes.
  responder->tapTitled("删除草稿");
  back->sendActionsForControlEvents(UIControlEventTouchUpInside);
  settle(1);
  EXPECT_FALSE(onScreen());
}

TEST_F(ComposerTest, TapsMoveTheTypingBetweenTheTitleAndTheText) {
  Settings::defaultSetting()->setBbsArray(BBSAreaList{areaWith("生活", {"全部", "美食"})});
  push();
  auto title = composer->postTitleTextCellFromTableView()->mTextFiled();
  auto text = textView();
  ASSERT_TRUE(title && text);
  // The point is given in the view's own coordinates and converted to the window's, where the
  // finger goes down and up at the same spot. The loop then runs until the tap has been handled
  // and the focus has moved.
  auto tapOn = [&](UIView& view, CGPoint inView) {
    CGPoint at = view.convertPointToView(inView, nullptr);
    TouchInjector::fingerUp(TouchInjector::fingerDown(at), at);
    TouchInjector::runUntilIdle();
    settle(0.5);
  };
  tapOn(*title, {20, 10});
  EXPECT_TRUE(title->isFirstResponder());
  // The text view is taller than the screen: a tap near its top, where a person sees it.
  tapOn(*text, {40, 30});
  EXPECT_TRUE(text->isFirstResponder());
  EXPECT_FALSE(title->isFirstResponder());
  // Typed text goes to whatever has the focus, so finding it in the text view proves that the tap
  // moved the typing there.
  TouchInjector::typeText("正文");
  TouchInjector::runUntilIdle();
  EXPECT_EQ(text->text(), "正文");
  tapOn(*title, {20, 10});
  EXPECT_TRUE(title->isFirstResponder());
}

}  // namespace
}  // namespace qimu::editors_test
