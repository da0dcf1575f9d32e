// A new topic from the site's composer against the sample site: the board tree loaded into the
// settings on first use, the three requests of the site's exchange with their multipart forms,
// the thread kept as the first favourite; the site's refusals, a form page without its token,
// and the union post's fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "engine/store/favories.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "support/test_context.h"
#include "support/wait_on_main_loop.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/ui_window.h"
#include "sample-site/forum_routes.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/new_topic_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "screens/editors/reply_text_cell.h"
#include "site/login/bbs_login_center.h"
#include "site/login/kiv_bbs_user.h"
#include "site/model/kiv_union_bbs_topic.h"
#include "site/login/social_login_round.h"
#include "site/post/new_thread_exchange.h"
#include "site_screens/editors/post_new_thread_view_controller.h"

namespace qimu {
namespace {

// The site's sender as the application delegate is: the composer's choice through the site's
// exchange.
class ExchangeSender : public PostNewThreadProtocal {
 public:
  // The cast to a reference throws std::bad_cast for an editor of another class, so this sender
  // serves the composer alone. The choice is read anew at each call: the request step and the
  // result step both see what the composer holds at that moment, and nothing is kept in between.
  static NewThreadChoice choiceOf(Object& editor) {
    auto& composer = dynamic_cast<PostNewThreadViewController&>(editor);
    return NewThreadChoice{composer.postTitle(), composer.selectArea(), composer.selectTopic(),
                           composer.unionInfo()};
  }
  // The login step needs nothing from the editor, so no choice is read here. It runs before any
  // form page is asked for: without an account the send ends here and /subject/add gets no
  // request.
  std::optional<SendStep> PostNewThreadWithHandleLogin(Object&) override {
    return NewThreadExchange::loginStep();
  }
  SendStep PostNewThreadRequestMessage(Object& editor, const std::string& text) override {
    return NewThreadExchange::requestStep(choiceOf(editor), text);
  }
  SendStep PostNewThreadHandleResult(Object& editor, HttpRequest& request) override {
    return NewThreadExchange::resultStep(choiceOf(editor), request);
  }
  void PostNewThreadFinish(Object&) override { NewThreadExchange::finishStep(); }
};

// Answers each alert with the scripted answer 0 and keeps its message. The tests use the list
// twice over: as the sign that a send has ended, and as the exact record of what was said, so a
// second, unexpected alert makes the comparison fail.
class MessageResponder : public ScriptedAlertResponder {
 public:
  MessageResponder() : ScriptedAlertResponder(0) {}
  std::optional<AlertAnswer> respond(const UIAlertView& alert) override {
    // An alert without a message is kept as an empty string, so it still counts as an alert for
    // the wait in sendAndWait().
    messages.push_back(alert.message().value_or(""));
    return ScriptedAlertResponder::respond(alert);
  }
  std::vector<std::string> messages;
};

std::string partOf(const sample::RecordedRequest& request, const std::string& name) {
  for (const auto& part : request.parts) {
    if (part.name == name) return part.content;
  }
  return "<none>";
}

// Keeps the order of the parts and any repeated name, so one comparison checks which parts were
// sent, how often and in what order.
std::vector<std::string> partNames(const sample::RecordedRequest& request) {
  std::vector<std::string> names;
  for (const auto& part : request.parts) names.push_back(part.name);
  return names;
}

class NewTopicEndToEndTest : public sample::SampleSiteTest {
 protected:
  // The base class comes first because the routes and the context both work on its site. The
  // context is built from the site's connect address, and the responder is set last, before a test
  // opens a screen.
  void SetUp() override {
    SampleSiteTest::SetUp();
    sample::installForumRoutes(site);
    sample::installMemberEndpoints(site);
    sample::installNewTopicEndpoints(site);
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
    UIAlertView::setResponder(responder);
  }
  void TearDown() override {
    // The screens are let go before the context, and the context before the site: what they still
    // have queued needs both.
    composer.reset();
    navigation.reset();
    window.reset();
    // What the screens queued as they went runs while their context is still there.
    RunLoop::main().runPending();
    context.reset();
    SampleSiteTest::TearDown();
  }

  void logIn() {
    const std::string name(sample::kSampleMemberName), password(sample::kSampleMemberPassword);
    Settings::defaultSetting()->setUsername(name);
    Settings::defaultSetting()->setPassword(password);
    kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
    bool finished = false;
    Error error;
    // The callback ignores its arguments: it tells that the login has ended, not that it
    // succeeded. It writes to a local variable by reference, so the function has to wait for it
    // below.
    ASSERT_TRUE(user->startLoginUser(name, password, &error,
                                     [&](const BBSUserPtr&, const OptString&,
                                         const std::optional<Error>&) { finished = true; }));
    // Both conditions count: the callback has been called and the user no longer reports a login
    // under way. The wait is limited to 20 seconds.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished && !user->isLogining(); }, 20));
    RunLoop::main().runPending();
  }

  // The composer as the application delegate opens it; waits until it shows with a board
  // chosen (on first use it loads the site's board tree a moment after its view).
  void open() {
    composer = Utility::loadNib<PostNewThreadViewController>("NewThreadViewController");
    ASSERT_TRUE(composer);
    composer->setMPostDelegate(sender);
    // A plain controller lies at the bottom of the stack, so the composer is pushed on top of
    // something and can be popped when it closes. The tests tell closed from open by comparing
    // topViewController() with the composer.
    navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(composer, false);
    ASSERT_TRUE(waitOnMainLoop([&] {
      return composer->appearanceState() == UIViewController::AppearanceState::Appeared &&
             composer->selectTopic();
    })) << "the composer did not show with a board chosen";
  }
  // The two texts go into the cells of the composer's table, so open() must have succeeded first;
  // a row that is not there ends the function with a fatal failure.
  void write(const std::string& title, const std::string& text) {
    auto titleRow = composer->postTitleTextCellFromTableView();
    ASSERT_TRUE(titleRow);
    titleRow->mTextFiled()->setText(title);
    auto textRow = composer->replayTextCellFromTableView();
    ASSERT_TRUE(textRow);
    textRow->mTextView()->setText(text);
  }
  // Taps send and waits for the alert: the send's last step (a composer that closes has gone
  // by then).
  void sendAndWait() {
    // The list of messages is not emptied beforehand, so this serves one send per test: on a
    // second call the wait would be over at once because of the first message.
    composer->sendAction(nullptr);
    ASSERT_TRUE(waitOnMainLoop([&] { return !responder->messages.empty(); }, 30))
        << "the send said nothing";
    RunLoop::main().runPending();
  }
  // Compares the path alone, not the host or the method, and returns copies in the order in which
  // the site recorded them.
  std::vector<sample::RecordedRequest> requestsTo(const std::string& path) {
    std::vector<sample::RecordedRequest> found;
    for (const auto& request : site.requests()) {
      if (request.path == path) found.push_back(request);
    }
    return found;
  }

  std::unique_ptr<TestContext> context;
  std::shared_ptr<ExchangeSender> sender = std::make_shared<ExchangeSender>();
  std::shared_ptr<MessageResponder> responder = std::make_shared<MessageResponder>();
  std::shared_ptr<PostNewThreadViewController> composer;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
};

TEST_F(NewTopicEndToEndTest, ANewTopicIsPostedAndKeptAsTheFirstFavourite) {
  logIn();
  // Makes sure the settings hold no boards after the login, so the tree found further down must
  // have come from opening the composer.
  ASSERT_FALSE(Settings::defaultSetting()->bbsArray());
  // A failed ASSERT inside open() returns only from open(). The wrapper ends the test as well,
  // before it uses a composer that is not there.
  ASSERT_NO_FATAL_FAILURE(open());
  // The site's board tree came into the settings; its first area and first real board are
  // chosen.
  std::optional<BBSAreaList> areas = Settings::defaultSetting()->bbsArray();
  ASSERT_TRUE(areas && !areas->empty());
  ASSERT_EQ(composer->selectArea(), areas->front());
  ASSERT_TRUE(composer->selectTopic());
  // The entry at index 0 is passed over and the one at index 1 is chosen.
  EXPECT_EQ(composer->selectTopic(), (*areas->front()->list)[1]);

  write("周末去爬山", "有一起的吗\n带上{0001}");
  sendAndWait();
  EXPECT_EQ(responder->messages, std::vector<std::string>{"发帖成功!"});
  EXPECT_NE(navigation->topViewController(), composer) << "the composer closed";

  ASSERT_EQ(requestsTo("/subject/add").size(), 1u);
  auto audits = requestsTo("/ajax/audit/subject-add");
  ASSERT_EQ(audits.size(), 1u);
  const auto& audit = audits[0];
  EXPECT_EQ(partNames(audit), (std::vector<std::string>{"title", "body", "date"}));
  EXPECT_EQ(partOf(audit, "title"), "周末去爬山");
  // The line break splits the text: the first line stays bare and the second gets its own <p>. In
  // it {0001} turns into an image whose file is 0001.gif, and the signature follows as a paragraph
  // of its own.
  EXPECT_EQ(partOf(audit, "body"),
            "有一起的吗<p>带上<img src=\"http://img.example.com/public/images/face/0001.gif\"></p>"
            "<p>[发自iPhone客户端 • 栖木漫阅]</p>");
  EXPECT_EQ(partOf(audit, "date").size(), 12u);
  EXPECT_EQ(audit.header("Origin"), "http://bbs.example.com");
  EXPECT_EQ(audit.header("Referer"), "http://bbs.example.com/topic/prePost.do?pid=0");
  // rfind with position 0 can match only at the very start, so a result of 0 means the header
  // begins with this text. The boundary is looked for separately, since its value is not fixed
  // here.
  EXPECT_EQ(audit.header("Content-Type").rfind("multipart/form-data; ", 0), 0u);
  EXPECT_NE(audit.header("Content-Type").find("boundary="), std::string::npos);

  auto subjects = requestsTo("/ajax/subject/add");
  ASSERT_EQ(subjects.size(), 1u);
  const auto& subject = subjects[0];
  EXPECT_EQ(partNames(subject),
            (std::vector<std::string>{"attr", "union", "unionName", "mainPlateId", "subPlateId",
                                      "title", "tag", "isHidden", "imgUrl", "isVideo", "topic",
                                      "fmtoken", "currformid", "date"}));
  EXPECT_EQ(partOf(subject, "attr"), "普通");
  EXPECT_EQ(partOf(subject, "union"), "0");
  EXPECT_EQ(partOf(subject, "unionName"), "非联盟帖");
  EXPECT_EQ(partOf(subject, "mainPlateId"), composer->selectTopic()->sectionid.value_or(""));
  EXPECT_EQ(partOf(subject, "subPlateId"), composer->selectTopic()->index.value_or(""));
  EXPECT_EQ(partOf(subject, "topic"), "周末去爬山");
  EXPECT_EQ(partOf(subject, "fmtoken"), sample::kSampleNewTopicToken);
  EXPECT_EQ(partOf(subject, "currformid"), "form-42");
  // The counterpart of the check after a social login, where this same cookie must be absent.
  EXPECT_NE(subject.header("Cookie").find("_xs="), std::string::npos);

  const auto& favourites = Favories::defaultFavories()->list();
  ASSERT_FALSE(favourites.empty());
  EXPECT_EQ(favourites.front()->title, "周末去爬山");
  EXPECT_EQ(favourites.front()->urlString, "http://bbs.example.com/10120001.html");
  // The thread's id is the number in its address: 10120001 from /10120001.html.
  EXPECT_EQ(favourites.front()->threadID, "10120001");
  EXPECT_FALSE(UserDefaults::standard().stringForKey(
      "_global_PostNewThreadViewController_initContent_post_cache_"));
}

// After the member logs out and logs in through a social platform, the topic goes out with
// the social member's session alone, not with the session the cookie store still holds.
TEST_F(NewTopicEndToEndTest, ATopicAfterASwitchToASocialLoginGoesOutAsTheSocialMember) {
  logIn();
  BBSLoginCenter::loginCenter()->logOut();
  testing::logInThroughSocialPlatform();
  ASSERT_NO_FATAL_FAILURE(open());
  write("换了帐号发帖", "用QQ登录发的");
  sendAndWait();
  EXPECT_EQ(responder->messages, std::vector<std::string>{"发帖成功!"});
  // All three requests are checked, since each one carries its own Cookie header and a single one
  // with the old session would be enough to mix the two members.
  for (const char* path : {"/subject/add", "/ajax/audit/subject-add", "/ajax/subject/add"}) {
    const auto sent = requestsTo(path);
    ASSERT_EQ(sent.size(), 1u) << path;
    const std::string cookies = sent[0].header("Cookie");
    EXPECT_EQ(cookies.find("_xs="), std::string::npos) << path << ": " << cookies;
    EXPECT_NE(cookies.find(std::string(sample::kSocialSessionCookie) + "="), std::string::npos)
        << path << ": " << cookies;
  }
}

TEST_F(NewTopicEndToEndTest, TheAuditsRefusalEndsTheSendBeforeTheSubject) {
  logIn();
  ASSERT_NO_FATAL_FAILURE(open());
  const std::string text = "卖" + std::string(sample::kSampleForbiddenWord);
  write("广告", text);
  sendAndWait();
  EXPECT_EQ(responder->messages, std::vector<std::string>{"失败!"});
  EXPECT_EQ(navigation->topViewController(), composer);
  // The refused text is on the pasteboard in full, with the leading character as well as the
  // forbidden word, and the composer stays on top.
  EXPECT_EQ(UIPasteboard::generalPasteboard().string(), text);
  EXPECT_EQ(requestsTo("/ajax/audit/subject-add").size(), 1u);
  EXPECT_TRUE(requestsTo("/ajax/subject/add").empty());
}

TEST_F(NewTopicEndToEndTest, AFormPageWithoutItsTokenSendsNothingMore) {
  // Set after the routes from SetUp(), for the same address. The page still has its send link with
  // a currformid, so the token is what it lacks.
  site.route("GET", "bbs.example.com", "/subject/add", [](const sample::RecordedRequest&) {
    sample::Response page;
    page.contentType = "text/html; charset=UTF-8";
    page.body = "<html><body><div><a class=\"postSub-nm\" currformid=\"f\">发表</a></div></body></html>";
    return page;
  });
  logIn();
  ASSERT_NO_FATAL_FAILURE(open());
  write("标题", "正文");
  sendAndWait();
  EXPECT_EQ(responder->messages, std::vector<std::string>{"不能发帖"});
  EXPECT_TRUE(requestsTo("/ajax/audit/subject-add").empty());
}

TEST_F(NewTopicEndToEndTest, WithoutAnAccountTheLoginStepSaysSo) {
  // There is no logIn() here: the board tree loads without an account, and only the send asks for
  // one.
  ASSERT_NO_FATAL_FAILURE(open());
  write("标题", "正文");
  sendAndWait();
  EXPECT_EQ(responder->messages, std::vector<std::string>{"帐号密码不能为空"});
  EXPECT_TRUE(requestsTo("/subject/add").empty());
}

// Builds the requests directly and reads their bodies; no composer is opened and nothing is sent.
TEST_F(NewTopicEndToEndTest, AUnionPostTakesThePlateOrTheFirstOne) {
  auto area = BBSArea::initWithValue(std::string("联盟"), std::string("unionId"));
  auto union301 = BBSTopic::initWithValueIndex<kivUnionBBSTopic>("摄影联盟", "301");
  NewThreadChoice choice{std::string("联盟里的帖子"), area, union301, std::nullopt};
  // Turns a multipart body into "name=value" strings. For name="union", a blank line and 301, the
  // name starts 6 characters after the match, the value 4 characters after the start of the blank
  // line's CR LF CR LF and runs to the next CR LF: "union=301". It suits plain one-line fields;
  // filename=" would match too.
  auto fieldsOf = [](const HttpRequest& request) {
    std::vector<std::string> fields;
    Result<Data> body = request.postBody();
    // A body that cannot be had gives an empty text and so no fields, which the size check after
    // the first call reports.
    const std::string text = body ? std::string(body->begin(), body->end()) : std::string();
    for (size_t at = text.find("name=\""); at != std::string::npos; at = text.find("name=\"", at + 1)) {
      const size_t end = text.find('"', at + 6);
      const size_t value = text.find("\r\n\r\n", end) + 4;
      fields.push_back(text.substr(at + 6, end - at - 6) + "=" +
                       text.substr(value, text.find("\r\n", value) - value));
    }
    return fields;
  };
  std::vector<std::string> fields = fieldsOf(*NewThreadExchange::subjectRequest(choice, "t", std::nullopt));
  ASSERT_GE(fields.size(), 5u);
  // Without union information mainPlateId falls back to 1. Unlike in an ordinary post, mainPlateId
  // stands before union, and the board's index 301 serves as both union and subPlateId.
  EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 5),
            (std::vector<std::string>{"attr=普通", "mainPlateId=1", "union=301",
                                      "unionName=摄影联盟", "subPlateId=301"}));
  // With no form id passed in, the field holds "myForm".
  EXPECT_EQ(fields[12], "currformid=myForm");

  // With one entry in the dictionary its value becomes mainPlateId: 148 in place of 1.
  choice.unionInfo = Dictionary{{"原创区", Value(std::string("148"))}};
  fields = fieldsOf(*NewThreadExchange::subjectRequest(choice, "t", std::string("f")));
  EXPECT_EQ(fields[1], "mainPlateId=148");
  // A union board is a union post whatever its area.
  choice.area = BBSArea::initWithValue(std::string("生活"), std::string("1"));
  EXPECT_TRUE(NewThreadExchange::isUnionPost(choice));
  // The area stays the ordinary one and only the board changes, from kivUnionBBSTopic to a plain
  // BBSTopic, so the different answer comes from the board.
  choice.topic = BBSTopic::initWithValueIndex(std::string("美食"), std::string("12"));
  EXPECT_FALSE(NewThreadExchange::isUnionPost(choice));
}

}  // namespace
}  // namespace qimu
