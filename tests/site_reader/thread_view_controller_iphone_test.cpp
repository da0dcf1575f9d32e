// The site's reader on a fake network: its hooks and name, the reply request it builds from
// the page's reply form (fields, headers, host, quote heading, the texts it does not send),
// the answers it reads, and the feedback page.
#include "site_reader/thread_view_controller_iphone.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/parse/bbs_content_parser.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "site/model/kiv_bbs_item.h"
#include "site/model/kiv_bbs_post.h"
#include "reader/inside_web_view_controller.h"
#include "reader/reader_screen_fixture.h"
#include "site_reader_test_support.h"

namespace qimu {
namespace {

using testing::fieldNames;
using testing::fieldValue;
using testing::formFields;

// The two threads share a path and differ only in host, so a reply address built from a fixed host
// would pass for the first and fail for the second.
constexpr char kThread[] = "http://bbs.example.com/10110001.html";
constexpr char kSecondThread[] = "http://bbs2.example.com/10110001.html";

// The reply form fields the scripted page carries.
std::optional<Dictionary>& pageParams() {
  // The reader creates its parser by class name, so a test has no parser object to hand fields to;
  // this static is the channel between them. An empty optional stands for a page with no reply
  // form at all, which differs from a form with a field missing.
  static std::optional<Dictionary> params;
  return params;
}

// One page with a starter's post and the scripted reply form.
class ReplyFormParser : public BBSContentParser {
 public:
  std::string className() const override { return "ReplyFormParser"; }
  // Any non-empty body counts as a page, which is why the fake transport can answer with just
  // "page"; the bytes themselves are not read.
  bool initWithGBKData(const Data& data) override { return !data.empty(); }
  std::shared_ptr<BBSPost> getOwner() override {
    auto post = kivBBSPost::create();
    // This name comes back in the quote heading: a reply to the starter opens the editor with
    // "[引用：楼主]".
    post->rpUserName = "楼主";
    post->rpUserID = "601";
    post->mContentString = "<p>正文</p>";
    return post;
  }
  // An empty list rather than no list: the page was read and simply has no posts besides the
  // starter's.
  std::optional<PostList> getAllPost() override { return PostList{}; }
  // Hands out a copy of the fields as they are at the time of the call, so a test can change
  // pageParams() after open() and the next reply is built from the changed form.
  std::optional<Dictionary> getReplyParams() override { return pageParams(); }
};

// The site's reader with only the parser swapped. The name returned here must match the one
// registered in SetUp, as the parser is looked up by it.
class TestSiteReader : public ThreadViewController_iPhone {
 public:
  std::string parserClass() override { return "ReplyFormParser"; }
};

// SetUp scripts the form, the account, the parser class and both pages; a test then calls open(),
// and usually reply(), which goes straight to the reader's request step without the editor.
class ThreadViewControllerIPhoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arrangeReplyForm();
    ClassRegistry::shared().registerClass("ReplyFormParser", "BBSContentParser", [] {
      return ObjectPtr(std::make_shared<ReplyFormParser>());
    });
    context->transport()->respond("GET", kThread, FakeResponse::text("page"));
    context->transport()->respond("GET", kSecondThread, FakeResponse::text("page"));
  }
  // A page with the whole reply form, and an account.
  void arrangeReplyForm() {
    // Assigns the whole dictionary, so calling this again brings back fields an earlier case
    // removed. The account is set again for the same reason.
    pageParams() = Dictionary{{"subjectId", Value("10110001")},
                              {"currformid", Value("form_10110001")},
                              {"fmtoken", Value("tok-10110001")}};
    Settings::defaultSetting()->setUsername(std::string("hiker"));
    Settings::defaultSetting()->setPassword(std::string("secret1"));
  }
  // The account logged in, with a session cookie.
  static void logIn() { Settings::setLoginBridge(std::make_shared<reader_test::LoggedInBridge>()); }
  void TearDown() override {
    // The screens go first, then the run loop is settled so that work they left queued runs while
    // the context and its clock still exist. The form fields are cleared by hand because the
    // static outlives the fixture.
    navigation.reset();
    window.reset();
    reader.reset();
    settle(0.5);
    pageParams().reset();
  }
  void settle(double seconds) {
    // Time moves in steps of 0.05 seconds with queued work run before each, so work that schedules
    // further delayed work gets its turn within the same wait; settle(1) takes about 20 steps. The
    // last runPending picks up what fell due on the final advance.
    for (double t = 0; t < seconds; t += 0.05) {
      RunLoop::main().runPending();
      context->clock()->advance(0.05);
    }
    RunLoop::main().runPending();
  }
  void open(const std::string& url = kThread) {
    reader = std::make_shared<TestSiteReader>();
    auto item = BBSItem::create();
    item->urlString = url;
    // The item has to be set before the push, since showing the reader starts the load of its
    // address. The window is already visible by then, so the reader really appears, and the settle
    // gives the fake answer time to be parsed.
    reader->setMBBSItem(item);
    navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(reader, false);
    settle(1);
    ASSERT_TRUE(reader->contentParser());
  }
  // The request step's request for the text; its outcome through `outcome`.
  std::shared_ptr<HttpRequest> reply(const std::string& text, SendOutcome* outcome) {
    // The reader is passed to its own method as the calling screen. The request is only built
    // here, not started, and it may be null even when the outcome is GoOn, so callers look at
    // both.
    SendStep step = reader->ReplyPostRequestMessage(*reader, text);
    if (outcome) *outcome = step.outcome;
    return step.request;
  }

  // Declared first and so destroyed last: the fake transport and clock outlive the reader and the
  // windows below.
  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<TestSiteReader> reader;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
};

TEST_F(ThreadViewControllerIPhoneTest, TheListScreensFindTheSitesReaderByName) {
  // Made through the registry instead of as TestSiteReader, so the parser class checked below is
  // the site's own.
  auto created =
      ClassRegistry::shared().createAs<ThreadViewController>("ThreadViewController_iPhone");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->className(), "ThreadViewController_iPhone");
  EXPECT_EQ(created->parserClass(), "kivContentParser");
  EXPECT_EQ(created->authorClass(), "kivBBSAuthor");
  EXPECT_EQ(created->nibName(), "ThreadViewController");

  // A post without a floor gives empty text, not a lone pair of spaces; with "5楼" the two
  // non-breaking spaces follow it.
  auto post = kivBBSPost::create();
  EXPECT_EQ(created->customFloorText(post), "");
  post->mFloor = std::string("5楼");
  EXPECT_EQ(created->customFloorText(post), "5楼&nbsp;&nbsp;");
}

TEST_F(ThreadViewControllerIPhoneTest, TheSitesStyleRulesFollowTheReadersInThePage) {
  open();
  const std::string css = reader->templateCss();
  const size_t quote = css.find("blockquote{margin-left:5px;padding-left:2px;border-left:2px "
                                "solid #ccc;color:#444;font-size:80%;}");
  ASSERT_NE(quote, std::string::npos);
  // A missing "body.night{" fails here too, because find then returns npos, the largest size_t,
  // which is not less than quote.
  EXPECT_LT(css.find("body.night{"), quote) << "after the reader's own rules";
  const std::vector<std::string> order = {"body.night blockquote{border-left:solid #333;}",
                                          "font[size=\"7\"]{font-size: 95%;}",
                                          "font[size=\"4\"]{font-size: 95%;}",
                                          ".yyhf{margin-left:5px;font-size:80%;}"};
  // Between rules of equal weight CSS lets the later one win, so position matters as much as
  // presence. Each rule must start after the one before it, beginning from the blockquote rule.
  size_t last = quote;
  for (const std::string& rule : order) {
    const size_t at = css.find(rule);
    ASSERT_NE(at, std::string::npos) << rule;
    EXPECT_GT(at, last) << rule;
    last = at;
  }
}

TEST_F(ThreadViewControllerIPhoneTest, AReplyIsTheSitesFormPostedToTheThreadsBoardHost) {
  logIn();
  struct Case {
    std::string thread, address;
  };
  for (const Case& c : {Case{kThread, "http://bbs.example.com/ajax/reply/full"},
                        Case{kSecondThread, "http://bbs2.example.com/ajax/reply/full"}}) {
    SCOPED_TRACE(c.thread);
    open(c.thread);
    // Starts as a value the test does not expect, so GoOn can only come from the request step.
    SendOutcome state = SendOutcome::Refused;
    std::shared_ptr<HttpRequest> request = reply(std::string("好路线\r\n谢谢"), &state);
    ASSERT_TRUE(request);
    EXPECT_EQ(state, SendOutcome::GoOn);
    EXPECT_EQ(request->url().absoluteString(), c.address);
    EXPECT_EQ(request->requestMethod(), "POST");
    EXPECT_FALSE(request->allowCompressedResponse());
    EXPECT_EQ(request->requestHeaders().get("Referer").stringValue(), c.thread);
    EXPECT_EQ(request->requestHeaders().get("X-Requested-With").stringValue(), "XMLHttpRequest");
    EXPECT_EQ(request->requestHeaders().get("Accept-Encoding").stringValue(), "sdch");
    EXPECT_EQ(request->requestHeaders().get("Content-Type").stringValue(),
              "application/x-www-form-urlencoded");
    // The logged-in session's cookies, and nothing of the shared cookie store.
    EXPECT_FALSE(request->useCookiePersistence());
    ASSERT_EQ(request->requestCookies().size(), 1u);
    EXPECT_EQ(request->requestCookies()[0].name(), "sid");
    testing::FormFields fields = formFields(*request);
    // Compared as a whole list, so an extra field, a missing one or a changed order fails. The
    // empty giftMp is still sent as a field.
    EXPECT_EQ(fieldNames(fields),
              (std::vector<std::string>{"giftMp", "financialPwd", "anonymous", "currformid",
                                        "fmtoken", "content", "subjectId"}));
    EXPECT_EQ(fieldValue(fields, "giftMp"), "");
    EXPECT_EQ(fieldValue(fields, "anonymous"), "false");
    EXPECT_EQ(fieldValue(fields, "currformid"), "form_10110001");
    EXPECT_EQ(fieldValue(fields, "fmtoken"), "tok-10110001");
    EXPECT_EQ(fieldValue(fields, "subjectId"), "10110001");
    // The first line stays bare and each further line, split at "\r\n", becomes a paragraph:
    // "好路线\r\n谢谢" gives "好路线<p>谢谢</p>", followed by the signature paragraph.
    EXPECT_EQ(fieldValue(fields, "content"),
              "好路线<p>谢谢</p><p>[发自iPhone客户端 • 栖木漫阅]</p>");
  }
}

TEST_F(ThreadViewControllerIPhoneTest, AFormWithoutItsIdIsSentUnderTheDefaultId) {
  logIn();
  open();
  // The first pass removes the field, the second puts it back with an empty value; both must fall
  // back to the same default id.
  for (const bool empty : {false, true}) {
    if (empty) {
      pageParams()->set("currformid", Value(""));
    } else {
      pageParams()->remove("currformid");
    }
    std::shared_ptr<HttpRequest> request = reply(std::string("没有表单号"), nullptr);
    ASSERT_TRUE(request);
    EXPECT_EQ(fieldValue(formFields(*request), "currformid"), "fmRpley") << empty;
  }
}

TEST_F(ThreadViewControllerIPhoneTest, WhatTheReplyLacksEndsTheSendWithInputMissing) {
  open();
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  // An empty user name counts as missing just as an unset password does, and a form lacking one
  // needed field ends the same way as no form.
  const std::vector<Case> cases = {
      {"no user name", [] { Settings::defaultSetting()->setUsername(std::string()); }},
      {"no password", [] { Settings::defaultSetting()->setPassword(std::nullopt); }},
      {"no form token", [] { pageParams()->remove("fmtoken"); }},
      {"no subject id", [] { pageParams()->remove("subjectId"); }},
      {"no reply form", [] { pageParams().reset(); }},
  };
  for (const Case& c : cases) {
    // Restores everything before each case, so that only the one thing named in it is missing.
    arrangeReplyForm();
    c.arrange();
    SendOutcome state = SendOutcome::Refused;
    EXPECT_FALSE(reply(std::string("一条回复"), &state)) << c.what;
    EXPECT_EQ(state, SendOutcome::InputMissing) << c.what;
  }
}

TEST_F(ThreadViewControllerIPhoneTest, TheQuoteHeadingIsTakenOutOnlyAsTheEditorWroteIt) {
  logIn();
  open();
  auto quoted = kivBBSPost::create();
  quoted->rpUserName = "老司机";
  quoted->rpUserID = "609";
  EXPECT_EQ(reader->doCustomReply(quoted), "[引用：老司机]\n---------------------\n");
  EXPECT_EQ(reader->mReplyPost(), quoted);
  // doCustomReply returns the heading with "\n", but the form recognised in the sent text has
  // "\r\n". A heading with plain "\n" is left in, and is not split into paragraphs either.
  const std::string hidden = "[引用：老司机]\r\n---------------------\r\n";

  struct Case {
    std::string text;
    std::optional<std::string> content;  // none: nothing is sent
  };
  const std::string sign = "<p>[发自iPhone客户端 • 栖木漫阅]</p>";
  // The length is judged after the heading is taken out, and in characters, not bytes: "好" is
  // three bytes in UTF-8 yet too short, while the two characters of "同意" are enough.
  const std::vector<Case> cases = {
      {hidden + "同意", "同意" + sign},
      // Other line ends, or an edited heading, are the user's text.
      {"[引用：老司机]\n---------------------\n同意",
       "[引用：老司机]\n---------------------\n同意" + sign},
      {"[引用：老司机]\r\n-----\r\n同意", "[引用：老司机]<p>-----</p><p>同意</p>" + sign},
      // Nothing but the heading, or one character under it: not a reply.
      {hidden, std::nullopt},
      {hidden + "好", std::nullopt},
      {"好", std::nullopt},
  };
  for (const Case& c : cases) {
    SendOutcome state = SendOutcome::Refused;
    std::shared_ptr<HttpRequest> request = reply(c.text, &state);
    // Text too short to send is not an error: the outcome stays GoOn and only the null request
    // says that nothing goes out, unlike missing input, which has its own outcome.
    EXPECT_EQ(state, SendOutcome::GoOn) << c.text;
    ASSERT_EQ(static_cast<bool>(request), static_cast<bool>(c.content)) << c.text;
    if (request) {
      EXPECT_EQ(fieldValue(formFields(*request), "content"), *c.content) << c.text;
    }
  }

  // A finished send drops the quote: the heading is the user's text again.
  reader->ReplyPostFinish(*reader);
  EXPECT_TRUE(reader->mReplyCancelled());
  EXPECT_FALSE(reader->mReplyPost());
  // The heading is removed only while mReplyPost holds the quoted post. With it gone the same text
  // is split like any other: the first heading line stays bare, the dashes and "同意" become
  // paragraphs.
  std::shared_ptr<HttpRequest> request = reply(hidden + "同意", nullptr);
  ASSERT_TRUE(request);
  EXPECT_EQ(fieldValue(formFields(*request), "content"),
            "[引用：老司机]<p>---------------------</p><p>同意</p>" + sign);
  // Quoting again clears the cancelled flag; a cancel then leaves the same state as a finished
  // send.
  reader->doCustomReply(quoted);
  EXPECT_FALSE(reader->mReplyCancelled());
  reader->ReplyPostCancel(*reader);
  EXPECT_TRUE(reader->mReplyCancelled());
  EXPECT_FALSE(reader->mReplyPost());
}

TEST_F(ThreadViewControllerIPhoneTest, ATypedScriptIsSentAsText) {
  logIn();
  open();
  // Markup characters the user typed are escaped once, while the tags the reader adds for
  // paragraphs and for the face code {1234} must stay real tags.
  std::shared_ptr<HttpRequest> request =
      reply(std::string("<script>alert('x')</script>\r\nA & B {1234}"), nullptr);
  ASSERT_TRUE(request);
  EXPECT_EQ(fieldValue(formFields(*request), "content"),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;<p>A &amp; B "
            "<img src=\"http://img.example.com/public/images/face/1234.gif\"></p>"
            "<p>[发自iPhone客户端 • 栖木漫阅]</p>");
}

TEST_F(ThreadViewControllerIPhoneTest, AQuotedReplyOpensTheSitesEditorWithTheQuoteHeading) {
  Settings::setLoginBridge(std::make_shared<reader_test::LoggedInBridge>());
  ClassRegistry::shared().registerClass<reader_test::ReplyEditorDouble>(
      "kivReplyTextViewController_iPhone", "UIViewController");
  InterfaceFiles::shared().registerFile("ReplyTextViewController", [] {
    return std::vector<ObjectPtr>{std::make_shared<UIView>()};
  });
  open();
  ASSERT_TRUE(reader->poster());
  reader->webView()->clickLink("http://reply:" + reader->poster()->postID().value_or(""));
  settle(1);
  auto editor = std::dynamic_pointer_cast<reader_test::ReplyEditorDouble>(
      reader->presentedViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->content, "[引用：楼主]\n---------------------\n");
  // The cast matters: the delegate is held as a pointer to the protocol base, whose address within
  // the reader can differ from the reader's own.
  EXPECT_EQ(editor->delegate.lock().get(), static_cast<ReplyTextThreadProtocal*>(reader.get()));
  EXPECT_EQ(reader->mReplyPost(), reader->poster());
  EXPECT_FALSE(reader->mReplyCancelled());
}

TEST_F(ThreadViewControllerIPhoneTest, AReportShowsTheSitesFeedbackPageWithTheSessionWhenLoggedIn) {
  // The pass without a login must come first, because the bridge installed in the second stays in
  // place.
  for (const bool loggedIn : {false, true}) {
    SCOPED_TRACE(loggedIn ? "logged in" : "not logged in");
    if (loggedIn) Settings::setLoginBridge(std::make_shared<reader_test::LoggedInBridge>());
    open();
    reader->webView()->clickLink("http://report:" + reader->poster()->postID().value_or(""));
    settle(1);
    auto browser =
        std::dynamic_pointer_cast<InsideWebViewController>(reader->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->url(), "http://help.example.com/feedback/add.page");
    EXPECT_EQ(browser->mDefaultCookies().size(), loggedIn ? 1u : 0u);
    reader->dismissViewControllerAnimated(false);
    settle(1);
  }
}

TEST_F(ThreadViewControllerIPhoneTest, AnItemWithoutItsSiteIdTakesThePagesSidToBeUnfollowed) {
  open();
  auto item = kivBBSItem::create();
  item->urlString = kThread;
  // The page's reply form names no "sid": nothing to unfollow.
  EXPECT_FALSE(reader->removeFavoryThread(item));
  EXPECT_FALSE(item->mItemSID);
  // With a sid in the page's form, the call copies it into the item; the check is on what is left
  // in the item, not on the return value.
  pageParams()->set("sid", Value("10110001"));
  reader->removeFavoryThread(item);
  EXPECT_EQ(item->mItemSID, "10110001");
}

TEST_F(ThreadViewControllerIPhoneTest, TheSitesAnswerSaysWhetherTheReplyWasTaken) {
  struct Case {
    std::optional<std::string> answer;  // none: the request failed
    SendOutcome outcome;
    std::string message;
  };
  // The success flag alone does not decide: "1" with the message about an expired code is still
  // refused. Text that is not JSON, an empty body and a failed request all end in the plain
  // failure message.
  const std::vector<Case> cases = {
      {R"({"success":"1","msg":"ok"})", SendOutcome::Done, "回复成功"},
      {R"({"success":"0","msg":"回复内容不能为空"})", SendOutcome::Refused, "回复失败"},
      {R"({"success":"0","msg":"你的回复中含有违禁词或多次回复相同内容"})", SendOutcome::Refused,
       "回复失败，你的回复中含有违禁词或多次回复相同内容！"},
      {R"({"success":"1","msg":"验证码超时，请重新输入"})", SendOutcome::Refused, "验证码超时！"},
      {"success", SendOutcome::Refused, "回复失败"},
      {"", SendOutcome::Refused, "回复失败"},
      {std::nullopt, SendOutcome::Refused, "回复失败"},
  };
  // Never opened: judging an answer needs only the finished request, not a loaded page.
  auto screen = std::make_shared<TestSiteReader>();
  for (const Case& c : cases) {
    // The case's index in the vector gives each its own address, /answer/0 to /answer/6, so no
    // case can get another's scripted answer. This relies on c being a reference into the vector,
    // not a copy.
    const std::string address = "http://bbs.example.com/answer/" + std::to_string(&c - cases.data());
    context->transport()->respond(
        "POST", address,
        c.answer ? FakeResponse::text(*c.answer, 200, "application/json; charset=UTF-8")
                 : FakeResponse::failure(Error("NSURLErrorDomain", -1004, {})));
    std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*URL::parse(address));
    request->setRequestMethod("POST");
    // Runs to its end before returning, so the answer or the error is already in the request when
    // the reader judges it.
    request->startSynchronous();
    const SendStep step = screen->ReplyPostHandleResult(*screen, *request);
    EXPECT_EQ(step.message, c.message) << c.answer.value_or("<failed>");
    EXPECT_EQ(step.outcome, c.outcome) << c.answer.value_or("<failed>");
  }
}

}  // namespace
}  // namespace qimu
