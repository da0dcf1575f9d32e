// The site's reader against the sample site, playing the reply editor's part: a logged-in
// member replies to a thread and sees the reply when the page is reloaded, answers the
// verification code where the thread asks for one (a wrong code first), is refused for a
// forbidden word and for saying the same thing twice, quotes a post, and follows and unfollows
// a thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/login/kw_asc_view.h"
#include "engine/parse/bbs_content_parser.h"
#include "engine/store/history.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/response_cache.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "sample-site/forum_routes.h"
#include "sample-site/generated_forum.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "sample-site/social_login_endpoints.h"
#include "site/login/social_login_round.h"
#include "site/login/bbs_login_center.h"
#include "site/login/kiv_bbs_user.h"
#include "site/model/kiv_bbs_item.h"
#include "site/parse/kiv_content_parser.h"
#include "site_reader/thread_view_controller_iphone.h"
#include "site_reader_test_support.h"
#include "support/test_context.h"
#include "support/wait_on_main_loop.h"

namespace qimu {
namespace {

using testing::fieldNames;
using testing::fieldValue;
using testing::formFields;

constexpr char kLastPage[] = "http://bbs.example.com/10110001_3.html";
constexpr char kCodeThread[] = "http://bbs.example.com/10110007.html";

// The site's parser, reading a page whose reply form asks for a verification code.
class CodeAskingParser : public kivContentParser {
 public:
  std::optional<Dictionary> getReplyParams() override {
    std::optional<Dictionary> params = kivContentParser::getReplyParams();
    if (params) params->set("needcap", Value("NEED"));
    return params;
  }
};

class CodeAskingReader : public ThreadViewController_iPhone {
 public:
  std::string parserClass() override { return "CodeAskingParser"; }
};

class SiteReplyEndToEndTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    sample::installForumRoutes(site);
    sample::installMemberEndpoints(site);
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
    ClassRegistry::shared().registerClass("CodeAskingParser", "kivContentParser", [] {
      return ObjectPtr(std::make_shared<CodeAskingParser>());
    });
  }
  void TearDown() override {
    if (driver) driver->invalidate();
    navigation.reset();
    window.reset();
    reader.reset();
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
    ASSERT_TRUE(user->startLoginUser(name, password, &error,
                                     [&](const BBSUserPtr&, const OptString&,
                                         const std::optional<Error>&) { finished = true; }));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished && !user->isLogining(); }, 20));
    RunLoop::main().runPending();
    ASSERT_TRUE(BBSLoginCenter::loginCenter()->isLogined());
  }

  void open(const std::string& url, std::shared_ptr<ThreadViewController_iPhone> screen = nullptr,
            int32_t expected = kThreadLoadDone) {
    reader = screen ? screen : std::make_shared<ThreadViewController_iPhone>();
    auto item = kivBBSItem::create();
    item->urlString = url;
    reader->setMBBSItem(item);
    navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(reader, false);
    settle(expected);
  }
  // Waits until the page the reader asked for last has come (or failed) and is shown. Opening
  // and reloading mark the load requested at once, so a load ended before is never taken for it.
  void settle(int32_t expected = kThreadLoadDone) {
    ASSERT_TRUE(waitOnMainLoop(
        [&] { return !reader->isDownloading() && reader->loadStatus() >= kThreadLoadDone; }))
        << "the page's load did not end";
    ASSERT_EQ(reader->loadStatus(), expected);
  }

  // One send as the reply editor runs it: the request step, the request run synchronously,
  // the answer read. The message, or "<not sent>" with the outcome of the request step.
  std::string send(const std::string& text, SendOutcome* outcome = nullptr,
                   testing::FormFields* sent = nullptr) {
    SendStep step = reader->ReplyPostRequestMessage(*reader, text);
    if (outcome) *outcome = step.outcome;
    std::shared_ptr<HttpRequest> request = step.request;
    if (!request) return "<not sent>";
    if (sent) *sent = formFields(*request);
    request->setTimeOutSeconds(60);
    request->startSynchronous();
    SendStep result = reader->ReplyPostHandleResult(*reader, *request);
    if (outcome) *outcome = result.outcome;
    if (result.outcome == SendOutcome::Done) reader->ReplyPostFinish(*reader);
    return result.message.value_or("<no message>");
  }

  // The address, as the hot list gives it ("/<id>.html"), of a generated thread of one page;
  // "" when the board has none.
  static std::string hotListAddressOfAThreadOfOnePage() {
    for (int n = 0; n < sample::generatedThreadCount("1", "13"); ++n) {
      const std::string id = sample::generatedThreadId("1", "13", n);
      if (sample::generatedThreadPages(id) == 1) return "http://bbs.example.com/" + id + ".html";
    }
    return {};
  }

  // The replies of the page shown, as the site's parser reads them (paragraphs joined by a
  // space).
  std::vector<std::string> replies() {
    std::vector<std::string> texts;
    for (const auto& post : reader->contentParser()->getAllPost().value_or(BBSContentParser::PostList{})) {
      texts.push_back(post->rpUserName.value_or("") + ": " + post->contentText().value_or(""));
    }
    return texts;
  }

  std::vector<sample::RecordedRequest> requestsTo(const std::string& path) {
    std::vector<sample::RecordedRequest> found;
    for (const auto& request : site.requests()) {
      if (request.path == path) found.push_back(request);
    }
    return found;
  }

  std::unique_ptr<TestContext> context;
  std::shared_ptr<ThreadViewController_iPhone> reader;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<Timer> driver;
};

TEST_F(SiteReplyEndToEndTest, AReplyIsTakenAndShowsWhenTheThreadIsReloaded) {
  logIn();
  open(kLastPage);
  const size_t before = replies().size();
  ASSERT_GT(before, 0u);

  SendOutcome state = SendOutcome::GoOn;
  EXPECT_EQ(send("西线更好走\r\n<script>alert(1)</script> & 带水", &state), "回复成功");
  EXPECT_EQ(state, SendOutcome::Done);
  auto posted = requestsTo("/ajax/reply/full");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].header("Referer"), kLastPage);
  EXPECT_EQ(posted[0].header("X-Requested-With"), "XMLHttpRequest");
  EXPECT_NE(posted[0].header("Cookie").find("_xs="), std::string::npos)
      << "the account's session goes with the reply";

  reader->refreshCurrentPage();
  settle();
  std::vector<std::string> after = replies();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back(), std::string(sample::kSampleMemberName) +
                              ": 西线更好走 <script>alert(1)</script> & 带水"
                              " [发自iPhone客户端 • 栖木漫阅]");
  // In the reader's page the typed script is text, not an element.
  const auto document = reader->webView()->document();
  EXPECT_EQ(document->countForXPath("//div[@id='postwrap']//script"), 0u);
  const std::vector<std::string> shown =
      document->valuesForXPath("//div[@id='postwrap']/div[@class='postcontent']");
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().find("<script>alert(1)</script> & 带水"), std::string::npos)
      << shown.back();
}

// A reply goes out as the account the person sees: after a member logs out and logs in
// through a social platform, the reply is the social member's, although the cookie store
// still holds the first member's session; on a fresh home a social login alone replies too.
TEST_F(SiteReplyEndToEndTest, AReplyIsByTheAccountLoggedInAfterASwitchOrASocialLoginAlone) {
  for (const bool switched : {false, true}) {
    SCOPED_TRACE(switched ? "hiker, logged out, then the social login" : "the social login alone");
    if (switched) {
      logIn();
      BBSLoginCenter::loginCenter()->logOut();
    }
    testing::logInThroughSocialPlatform();
    open(kLastPage);
    const size_t before = replies().size();
    const std::string text = switched ? "换个帐号再来" : "第一次用QQ登录";
    ASSERT_EQ(send(text), "回复成功");
    const auto posted = requestsTo("/ajax/reply/full");
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().header("Cookie").find("_xs="), std::string::npos)
        << "no other account's session goes with the reply: " << posted.back().header("Cookie");
    reader->refreshCurrentPage();
    settle();
    ASSERT_EQ(replies().size(), before + 1);
    EXPECT_EQ(replies().back(), std::string(sample::kSocialMemberName) + ": " + text +
                                    " [发自iPhone客户端 • 栖木漫阅]");
    BBSLoginCenter::loginCenter()->logOut();
  }
}

// Logged out while the editor is open, a reply is not sent under whatever session the cookie
// store still holds: the send is refused, saying why.
TEST_F(SiteReplyEndToEndTest, AReplyWithNobodyLoggedInIsRefusedSayingWhy) {
  logIn();
  open(kLastPage);
  BBSLoginCenter::loginCenter()->logOut();
  const SendStep step = reader->ReplyPostRequestMessage(*reader, "没登录也想说两句");
  EXPECT_EQ(step.outcome, SendOutcome::Refused);
  EXPECT_EQ(step.message, "尚未登录无法回帖");
  EXPECT_FALSE(step.request);
}

// A reply to one of the site's generated threads, opened as the hot list opens threads
// ("/<id>.html"), shows when the page is reloaded, as on the site's stored threads.
TEST_F(SiteReplyEndToEndTest, AReplyToAGeneratedThreadShowsWhenThePageIsReloaded) {
  logIn();
  const std::string address = hotListAddressOfAThreadOfOnePage();
  ASSERT_FALSE(address.empty()) << "the board has a thread of one page";
  open(address);
  const size_t before = replies().size();
  ASSERT_EQ(send("公园的长椅刚刷过漆"), "回复成功");
  reader->refreshCurrentPage();
  settle();
  ASSERT_EQ(replies().size(), before + 1);
  EXPECT_EQ(replies().back(), std::string(sample::kSampleMemberName) +
                                  ": 公园的长椅刚刷过漆 [发自iPhone客户端 • 栖木漫阅]");
}

// With the response cache on, a thread opened again after a reply the site took shows the
// reply: the page kept from before the reply does not stand in for it.
TEST_F(SiteReplyEndToEndTest, AThreadOpenedAgainAfterAReplyShowsIt) {
  HttpRequest::setDefaultCacheEnabled(true);
  logIn();
  open(kLastPage);
  ASSERT_TRUE(HttpRequest::defaultCache()->cachedResponseForURL(*URL::parse(kLastPage)))
      << "the page read is kept";
  const size_t before = replies().size();
  ASSERT_EQ(send("小心别坐上去"), "回复成功");
  open(kLastPage);
  ASSERT_EQ(replies().size(), before + 1);
  EXPECT_EQ(replies().back(), std::string(sample::kSampleMemberName) +
                                  ": 小心别坐上去 [发自iPhone客户端 • 栖木漫阅]");
}

// With the response cache on, a thread of one page opened as the hot list opens threads
// ("/<id>.html"), replied to, and opened again from the hot list shows the reply: the copy of
// the page kept from before the reply does not stand in for it.
TEST_F(SiteReplyEndToEndTest, AThreadOpenedAgainFromTheHotListAfterAReplyShowsIt) {
  HttpRequest::setDefaultCacheEnabled(true);
  logIn();
  const std::string hotListAddress = hotListAddressOfAThreadOfOnePage();
  ASSERT_FALSE(hotListAddress.empty()) << "the board has a thread of one page";
  open(hotListAddress);
  ASSERT_TRUE(HttpRequest::defaultCache()->cachedResponseForURL(*URL::parse(hotListAddress)))
      << "the page read is kept";
  const size_t before = replies().size();
  ASSERT_EQ(send("热帖里再打开也看得到"), "回复成功");

  open(hotListAddress);
  EXPECT_EQ(reader->currentURL(), hotListAddress);
  ASSERT_EQ(replies().size(), before + 1);
  EXPECT_EQ(replies().back(), std::string(sample::kSampleMemberName) +
                                  ": 热帖里再打开也看得到 [发自iPhone客户端 • 栖木漫阅]");
}

// Answers that are no page reach the reader as failures through the real transport: a gzip
// stream cut short (its Content-Length the half's), high bytes, a page's text followed by
// binary data. The reader shows its error page, and neither the history nor the response
// cache keeps anything of them.
TEST_F(SiteReplyEndToEndTest, AnswersThatAreNoPageShowTheErrorPageAndStoreNothing) {
  HttpRequest::setDefaultCacheEnabled(true);
  std::string page = "<html><head><title>t</title></head><body>";
  while (page.size() < 1100) page += "<p>The road up the hill.</p>\n";
  std::string binary(3000, '\0'), high(4000, '\0');
  uint32_t seed = 11;
  for (std::string* bytes : {&binary, &high}) {
    for (char& c : *bytes) {
      seed = seed * 1664525u + 1013904223u;
      c = static_cast<char>((seed >> 24) | (bytes == &high ? 0x80u : 0u));
    }
  }
  // The start of the gzip stream of a page, 15 of its bytes.
  const std::string cutGzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xb3\xc9\x28\xc9\xcd", 15);
  const struct {
    const char* path;
    std::string body;
    std::string encoding;
  } answers[] = {
      {"/broken/cut-gzip.html", cutGzip, "gzip"},
      {"/broken/high-bytes.html", high, ""},
      {"/broken/text-then-binary.html", page + binary, ""},
  };
  for (const auto& answer : answers) {
    site.route("GET", "bbs.example.com", answer.path, [answer](const sample::RecordedRequest&) {
      sample::Response response;
      response.contentType = "text/html; charset=GBK";
      response.body = answer.body;
      if (!answer.encoding.empty())
        response.headers.emplace_back("Content-Encoding", answer.encoding);
      return response;
    });
  }
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.path);
    const std::string address = std::string("http://bbs.example.com") + answer.path;
    open(address, nullptr, kThreadLoadFailed);
    EXPECT_EQ(reader->htmlType(), kThreadHtmlError);
    EXPECT_FALSE(reader->successLoad());
    EXPECT_FALSE(reader->contentParser());
    EXPECT_TRUE(History::defaultHistory()->list().empty());
    EXPECT_FALSE(HttpRequest::defaultCache()->cachedResponseForURL(*URL::parse(address)));
  }
}

TEST_F(SiteReplyEndToEndTest, TheSiteRefusesForbiddenWordsAndTheSameReplyTwiceAndTakesAQuote) {
  logIn();
  open(kLastPage);
  SendOutcome state = SendOutcome::GoOn;
  EXPECT_EQ(send("这里" + std::string(sample::kSampleForbiddenWord), &state),
            "回复失败，你的回复中含有违禁词或多次回复相同内容！");
  EXPECT_EQ(state, SendOutcome::Refused);
  EXPECT_EQ(send("第一次说", &state), "回复成功");
  EXPECT_EQ(send("第一次说", &state), "回复失败，你的回复中含有违禁词或多次回复相同内容！");
  EXPECT_EQ(state, SendOutcome::Refused);

  // A quoted reply: the editor's text starts with the post's heading, its line ends turned
  // into CR LF as the editor sends them; the heading does not go to the site.
  ASSERT_FALSE(reader->postList().empty());
  std::string quoted = reader->doCustomReply(reader->postList().front()).value_or("");
  for (size_t at = quoted.find('\n'); at != std::string::npos; at = quoted.find('\n', at + 2)) {
    quoted.replace(at, 1, "\r\n");
  }
  EXPECT_EQ(send(quoted + "说得对", &state), "回复成功");

  reader->refreshCurrentPage();
  settle();
  std::vector<std::string> shown = replies();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2],
            std::string(sample::kSampleMemberName) + ": 第一次说 [发自iPhone客户端 • 栖木漫阅]");
  EXPECT_EQ(shown.back(),
            std::string(sample::kSampleMemberName) + ": 说得对 [发自iPhone客户端 • 栖木漫阅]");
}

TEST_F(SiteReplyEndToEndTest, AThreadThatAsksForACodeTakesTheReplyWithTheCheckedCode) {
  logIn();
  open(kCodeThread, std::make_shared<CodeAskingReader>());
  kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
  auto typed = std::make_shared<int>(0);
  auto shownOver = std::make_shared<UIWindow*>(nullptr);
  driver = Timer::scheduled(0.01, true, [user, typed, shownOver](Timer&) {
    KWAscViewPtr panel = user->topView();
    if (panel && panel->window()) *shownOver = panel->window();
    // A wrong code first, the right one once the panel shows a new image.
    if (!panel || !panel->imagePath() || panel->currentRequest() || *typed == 2) return;
    if (!panel->statusText().empty()) return;
    panel->mTextField().setText(*typed == 0 ? std::string("zzzz")
                                            : std::string(sample::kSampleCaptchaCode));
    ++*typed;
    panel->submit();
  });
  SendOutcome state = SendOutcome::GoOn;
  testing::FormFields sent;
  EXPECT_EQ(send("要验证码的回复", &state, &sent), "回复成功");
  EXPECT_EQ(state, SendOutcome::Done);
  EXPECT_EQ(*typed, 2);
  EXPECT_EQ(*shownOver, window.get()) << "the panel showed over the reader's window";
  EXPECT_EQ(requestsTo("/captcha/getCaptcha.do").size(), 2u) << "a new image after the wrong code";
  EXPECT_EQ(requestsTo("/checkReplyForbid.do").size(), 2u);
  EXPECT_EQ(fieldNames(sent),
            (std::vector<std::string>{"giftMp", "financialPwd", "anonymous", "currformid", "fmtoken",
                                      "content", "subjectId", "needcap", "captcha", "encodes"}));
  EXPECT_EQ(fieldValue(sent, "needcap"), "need");
  EXPECT_EQ(fieldValue(sent, "captcha"), sample::kSampleCaptchaCode);
  EXPECT_EQ(fieldValue(sent, "encodes"), std::string(sample::kSampleCaptchaAnswerPrefix) + "tok-10110007");
  EXPECT_FALSE(user->topView()) << "the panel is gone";

  reader->refreshCurrentPage();
  settle();
  ASSERT_FALSE(replies().empty());
  EXPECT_EQ(replies().back(),
            std::string(sample::kSampleMemberName) + ": 要验证码的回复 [发自iPhone客户端 • 栖木漫阅]");
}

TEST_F(SiteReplyEndToEndTest, ACancelledCodeEndsTheSendWithoutARequest) {
  logIn();
  open(kCodeThread, std::make_shared<CodeAskingReader>());
  kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
  driver = Timer::scheduled(0.01, true, [user](Timer&) {
    KWAscViewPtr panel = user->topView();
    if (panel && panel->imagePath()) panel->cancel();
  });
  SendOutcome state = SendOutcome::GoOn;
  EXPECT_EQ(send("取消验证码", &state), "<not sent>");
  EXPECT_EQ(state, SendOutcome::Cancelled);
  EXPECT_TRUE(reader->mReplyCancelled());
  EXPECT_TRUE(requestsTo("/ajax/reply/full").empty());
}

TEST_F(SiteReplyEndToEndTest, FavouritesAreFollowedAndUnfollowedOnTheSite) {
  logIn();
  open(kLastPage);
  auto waitFor = [&](const std::string& path, size_t count) {
    return RunLoop::main().runUntil([&] { return requestsTo(path).size() >= count; }, 10);
  };

  auto followed = kivBBSItem::create();
  followed->urlString = kLastPage;
  followed->threadID = std::string("10110001");
  EXPECT_FALSE(reader->customFavoryThread(followed)) << "the site answers later";
  ASSERT_TRUE(waitFor("/ajax/subject/add-favorite", 1));
  auto follow = requestsTo("/ajax/subject/add-favorite").front();
  EXPECT_EQ(follow.param("subjectId"), "10110001");
  EXPECT_EQ(follow.header("Referer"), kLastPage);

  // Without a thread id the site item's own id is followed; a plain item has none.
  auto bySid = kivBBSItem::create();
  bySid->urlString = kLastPage;
  bySid->mItemSID = std::string("10110002");
  reader->customFavoryThread(bySid);
  ASSERT_TRUE(waitFor("/ajax/subject/add-favorite", 2));
  EXPECT_EQ(requestsTo("/ajax/subject/add-favorite").back().param("subjectId"), "10110002");
  auto plain = BBSItem::create();
  plain->urlString = kLastPage;
  EXPECT_FALSE(reader->customFavoryThread(plain));

  reader->removeFavoryThread(bySid);
  ASSERT_TRUE(waitFor("/ajax/subject/del-favorite", 1));
  EXPECT_EQ(requestsTo("/ajax/subject/del-favorite").front().param("subjectId"), "10110002");
  // An item without its site id is unfollowed only when the page names one ("sid").
  EXPECT_FALSE(reader->removeFavoryThread(followed));
  EXPECT_FALSE(reader->removeFavoryThread(plain));
  // A request of the member's is started at once and is the member's until answered: once
  // none is left, whatever these two sent has reached the site.
  kivBBSUserPtr user = BBSLoginCenter::loginCenter()->currentSiteUser();
  ASSERT_TRUE(waitOnMainLoop([&] { return user->subTaskRequestList().count() == 0; }))
      << "the member's requests were not answered";
  EXPECT_EQ(requestsTo("/ajax/subject/del-favorite").size(), 1u);
  EXPECT_EQ(requestsTo("/ajax/subject/add-favorite").size(), 2u);
}

}  // namespace
}  // namespace qimu
