// The report editor: its rows (the reported member, the poster, the reason "广告" or the kept
// draft), the confirmation before a send, and the send rule: a report counts only when the
// login step let it go on and the request reached the site and was taken; every other end
// keeps the draft and the editor, puts the text on the pasteboard and says why.
#include <gtest/gtest.h>

#include "editors_test_support.h"
#include "engine/app/settings.h"
#include "platform/foundation/user_defaults.h"
#include "screens/editors/report_thread_view_controller.h"
#include "screens/editors/report_title_cell.h"

namespace qimu::editors_test {
namespace {

constexpr char kReportAddress[] = "http://bbs.example.com/feedback/report";
constexpr char kReportDraftKey[] = "_global_ReportThreadViewController_initContent_post_cache_";

// A report sender whose steps follow the test's script. Without `takesLogin` it has no login
// step (the state stays as the editor set it).
class ScriptedReportSender : public ReportThreadProtocol {
 public:
  bool takesLogin = true;
  int loginState = kReplySendGoOn;
  std::optional<std::string> loginMessage;
  int requestState = kReplySendGoOn;
  bool givesRequest = true;
  int resultState = kReplySendDone;
  std::optional<std::string> resultMessage = std::string("举报成功");

  int requestCalls = 0, resultCalls = 0, cancelCalls = 0, finishCalls = 0;
  std::vector<std::string> texts;

  std::optional<std::string> ReportPost(Object&, int* state) override {
    if (!takesLogin) return std::nullopt;
    *state = loginState;
    return loginMessage;
  }
  std::shared_ptr<HttpRequest> ReportPost(Object&, const std::optional<std::string>& message,
                                          std::optional<std::string>*, int* state) override {
    ++requestCalls;
    texts.push_back(message.value_or(""));
    *state = requestState;
    if (!givesRequest) return nullptr;
    auto request = HttpRequest::requestWithURL(*URL::parse(kReportAddress));
    request->setRequestMethod("POST");
    request->addPostValue("reason", message.value_or(""));
    return request;
  }
  std::optional<std::string> ReportPost(Object&, HttpRequest*, int* result) override {
    ++resultCalls;
    *result = resultState;
    return resultMessage;
  }
  void ReportPostCancel(Object&) override { ++cancelCalls; }
  void ReportPostFinish(Object&) override { ++finishCalls; }
};

class ReportEditorTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    context->transport()->respond("POST", kReportAddress, FakeResponse::text("{\"ok\":1}"));
  }
  void dropScreens() override {
    report.reset();
    EditorTest::dropScreens();
  }
  // The editor as the reader opens it: the sender and the reported post (by "网友甲") handed
  // over before the view loads, shown modally with the presenter as its dismiss delegate.
  void open() {
    editor = std::dynamic_pointer_cast<ReplyTextViewController>(viewControllerNamed(
        "ReportThreadViewController", ReportThreadViewController::kInterfaceFile));
    report = std::dynamic_pointer_cast<ReportThreadViewController>(editor);
    ASSERT_TRUE(report);
    auto post = std::make_shared<BBSPost>();
    post->rpUserName = std::string("网友甲");
    report->setReportDelegate(reporter);
    report->setReportPoster(post);
    presenter = std::make_shared<Presenter>();
    report->setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate>(presenter));
    window = std::make_shared<UIWindow>();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    presenter->presentViewController(report, false);
    settle();
  }
  // Taps send and answers the confirmation with "继续".
  void send() {
    responder->tapTitled("继续");
    report->sendAction(nullptr);
    settle(1);
  }
  std::optional<std::string> storedDraft() const {
    const Value value = UserDefaults::standard().objectForKey(kReportDraftKey);
    const std::string* text = value.string();
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }

  std::shared_ptr<ScriptedReportSender> reporter = std::make_shared<ScriptedReportSender>();
  std::shared_ptr<ReportThreadViewController> report;
};

TEST_F(ReportEditorTest, TheRowsNameTheMemberAndStartFromTheReasonOrTheKeptDraft) {
  ASSERT_NO_FATAL_FAILURE(open());
  auto title = std::dynamic_pointer_cast<ReportTitleCell>(report->replayTitleTextCellFromTableView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->mNameValue()->text(), "网友甲");
  EXPECT_EQ(report->postTitle(), "网友甲");
  EXPECT_FALSE(report->titleCellFirstResponder());
  EXPECT_EQ(report->reportType(), -1);
  EXPECT_EQ(report->mLabel()->text(), "举报");
  ASSERT_TRUE(textView());
  EXPECT_EQ(textView()->text(), "广告");
  EXPECT_TRUE(textView()->isFirstResponder());
  EXPECT_FALSE(report->keyBoardTopView()) << "no keyboard bar";

  // A draft kept from an earlier report comes back instead of the reason.
  restart();
  UserDefaults::standard().setObject(Value(std::string("重复发帖")), kReportDraftKey);
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(textView()->text(), "重复发帖");
}

struct ReportOutcome {
  const char* name;
  bool takesLogin;
  int loginState;
  int requestState;
  bool givesRequest;
  FakeResponse site;
  int resultState;
  std::optional<std::string> resultMessage;
  // The alert after the send (none: no alert); whether the report counted.
  std::optional<std::string> alert;
  bool reported;
};

TEST_F(ReportEditorTest, OnlyAReportTheSiteTookCounts) {
  const FakeResponse ok = FakeResponse::text("{\"ok\":1}");
  const std::vector<ReportOutcome> cases = {
      {"taken", true, 1, 1, true, ok, 0, std::string("举报成功"), std::string("举报成功"), true},
      {"no login step", false, 1, 1, true, ok, 0, std::string("举报成功"), std::string("登录失败"),
       false},
      {"login step leaves 0", true, 0, 1, true, ok, 0, std::string("举报成功"),
       std::string("登录失败"), false},
      {"login failed with its own text", true, 2, 1, true, ok, 0, std::string("x"),
       std::string("登录失败"), false},
      {"no request, state left at 1", true, 1, 1, false, ok, 0, std::nullopt,
       std::string("举报失败"), false},
      {"no request, yet done", true, 1, 0, false, ok, 0, std::nullopt, std::string("举报失败"),
       false},
      {"network failure the result step calls done", true, 1, 1, true,
       FakeResponse::failure(Error("NSURLErrorDomain", -1004, {})), 0, std::string("举报成功"),
       std::string("网络错误"), false},
      {"server error the result step calls done", true, 1, 1, true,
       FakeResponse::text("busy", 500), 0, std::string("举报成功"), std::string("网络错误"), false},
      {"refused with the site's text", true, 1, 1, true, ok, -1, std::string("已经举报过了"),
       std::string("已经举报过了"), false},
      {"refused without a text", true, 1, 1, true, ok, -1, std::nullopt, std::string("举报失败!"),
       false},
      {"input missing", true, 1, 3, false, ok, 0, std::nullopt, std::string("举报失败"), false},
      {"network error from the request step", true, 1, 4, false, ok, 0, std::nullopt,
       std::string("网络错误"), false},
      {"cancelled: nothing shown", true, 1, 6, false, ok, 0, std::nullopt, std::nullopt, false},
  };
  for (const ReportOutcome& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    reporter = std::make_shared<ScriptedReportSender>();
    reporter->takesLogin = c.takesLogin;
    reporter->loginState = c.loginState;
    reporter->requestState = c.requestState;
    reporter->givesRequest = c.givesRequest;
    reporter->resultState = c.resultState;
    reporter->resultMessage = c.resultMessage;
    context->transport()->respond("POST", kReportAddress, c.site);
    UserDefaults::standard().setObject(Value(std::string("冒充官方")), kReportDraftKey);
    UIPasteboard::generalPasteboard().setString(std::string("before"));
    ASSERT_NO_FATAL_FAILURE(open());
    const size_t requestsBefore = context->transport()->requestCount();
    ASSERT_NO_FATAL_FAILURE(send());

    std::vector<std::string> expected{"请确保举报信息属实，确认提交？"};
    if (c.alert) expected.push_back(*c.alert);
    EXPECT_EQ(responder->messages, expected);
    EXPECT_EQ(shown(), !c.reported) << "the editor stays unless the report counted";
    EXPECT_EQ(reporter->finishCalls, c.reported ? 1 : 0);
    EXPECT_EQ(storedDraft(), c.reported ? std::nullopt : std::optional<std::string>("冒充官方"));
    EXPECT_EQ(pasteboard(), c.reported ? "before" : "冒充官方");
    const bool loginLetItGo = c.takesLogin && c.loginState == kReplySendGoOn;
    EXPECT_EQ(reporter->requestCalls, loginLetItGo ? 1 : 0);
    if (loginLetItGo) {
      EXPECT_EQ(reporter->texts.front(), "冒充官方");
    }
    EXPECT_EQ(context->transport()->requestCount() - requestsBefore,
              loginLetItGo && c.givesRequest ? 1u : 0u);
    EXPECT_FALSE(report->mReplyRequest());
    EXPECT_FALSE(report->mShowView()) << "the overlay is gone";
  }
}

TEST_F(ReportEditorTest, NothingIsSentWithoutTheUsersConfirmationOrWithoutAText) {
  ASSERT_NO_FATAL_FAILURE(open());
  responder->tapTitled("取消");
  report->sendAction(nullptr);
  settle(1);
  EXPECT_EQ(responder->messages, std::vector<std::string>{"请确保举报信息属实，确认提交？"});
  EXPECT_EQ(reporter->requestCalls, 0);
  EXPECT_TRUE(shown());

  responder->messages.clear();
  type("");
  report->sendAction(nullptr);
  settle(1);
  EXPECT_EQ(responder->messages, std::vector<std::string>{"举报内容不能为空"});
  EXPECT_EQ(reporter->requestCalls, 0);
}

TEST_F(ReportEditorTest, LeavingTellsTheSenderAndStayingStillSends) {
  ASSERT_NO_FATAL_FAILURE(open());
  // "取消" in the draft question: the editor stays and a later send goes through.
  responder->tapTitled("取消");
  report->backAction(nullptr);
  settle(1);
  EXPECT_EQ(reporter->cancelCalls, 1);
  EXPECT_TRUE(shown());
  EXPECT_FALSE(report->isCanceled());
  ASSERT_NO_FATAL_FAILURE(send());
  EXPECT_EQ(reporter->finishCalls, 1);
  EXPECT_FALSE(shown());

  // "存储草稿": the editor closes and the text is kept for the next report.
  restart();
  reporter = std::make_shared<ScriptedReportSender>();
  ASSERT_NO_FATAL_FAILURE(open());
  type("恶意灌水");
  responder->tapTitled("存储草稿");
  report->backAction(nullptr);
  settle(1);
  EXPECT_EQ(reporter->cancelCalls, 1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(reporter->requestCalls, 0);
  EXPECT_EQ(storedDraft(), "恶意灌水");
}

}  // namespace
}  // namespace qimu::editors_test
