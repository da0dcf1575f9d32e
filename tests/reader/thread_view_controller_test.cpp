// The reader on a fake network and a scripted parser: where a thread opens, the requests it
// makes, the page it renders, the reading state it writes back (also across a restart),
// paging and its guards, the two only-author views, failures, and the settings it follows.
#include "reader/thread_view_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/net/kw_mutable_url_request.h"
#include "engine/parse/bbs_content_parser.h"
#include "engine/store/favories.h"
#include "engine/store/history.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/ns_mutable_url_request.h"
#include "platform/net/response_cache.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_segmented_control.h"
#include "platform/ui/ui_window.h"
#include "support/fake_transport.h"
#include "support/test_context.h"

namespace qimu {
namespace {

constexpr char kControllerThread[] = "http://bbs.example.com/abcd/10010001.html";

std::string controllerPageURL(uint64_t page) {
  return page == 1 ? kControllerThread
                   : "http://bbs.example.com/abcd/10010001_" + std::to_string(page) + ".html";
}

// Page links that can reach any page of the thread.
class AnyScriptedPageLink : public BBSLink {
 public:
  bool canGetAnyPage() const override { return true; }
  OptString getPageLink(uint64_t page) const override {
    if (page > static_cast<uint64_t>(totalPage)) return std::nullopt;
    return controllerPageURL(page);
  }
};

// One page as the scripted parser answers it.
struct ScriptedPage {
  std::string title = "山路";
  uint64_t access = 120;
  uint64_t reply = 45;
  bool owner = true;
  int replies = 3;
  int current = 1;
  int total = 3;
  // The page's own link to the next page, when it has one.
  OptString next = std::nullopt;
};

// The pages the parser knows, by response body.
std::map<std::string, ScriptedPage>& scriptedPages() {
  static std::map<std::string, ScriptedPage> pages;
  return pages;
}

std::shared_ptr<BBSPost> makePost(const std::string& name, const std::string& id,
                                  const std::string& text) {
  auto post = BBSPost::create();
  post->rpUserName = name;
  post->rpUserID = id;
  post->rpDateString = "2026-12-01";
  post->mContentString = "<p>" + text + "</p>";
  return post;
}

// A parser that reads its page from the scripted pages (the body is the key).
class ScriptedParser : public BBSContentParser {
 public:
  std::string className() const override { return "ScriptedParser"; }
  bool initWithGBKData(const Data& data) override {
    auto found = scriptedPages().find(std::string(data.begin(), data.end()));
    if (found == scriptedPages().end()) return false;
    page_ = found->second;
    return true;
  }
  std::shared_ptr<BBSPost> getOwner() override {
    return page_.owner ? makePost("楼主", "1", page_.title + " 正文") : nullptr;
  }
  std::optional<PostList> getAllPost() override {
    PostList list;
    for (int i = 1; i <= page_.replies; ++i) {
      const std::string name = i % 2 ? "楼主" : "网友" + std::to_string(i);
      list.push_back(makePost(name, std::to_string(100 + i),
                              "第" + std::to_string(page_.current) + "页回复" + std::to_string(i)));
    }
    return list;
  }
  std::shared_ptr<BBSLink> getLinkInfo() override {
    auto link = std::make_shared<AnyScriptedPageLink>();
    link->currentPage = page_.current;
    link->totalPage = page_.total;
    link->nextPageLink = page_.next;
    return link;
  }
  OptString getPostsTitleAndPostsReplyInfo(uint64_t* access, uint64_t* reply) override {
    *access = page_.access;
    *reply = page_.reply;
    return page_.title;
  }

 private:
  ScriptedPage page_;
};

// The reader with the scripted parser.
class TestReader : public ThreadViewController {
 public:
  std::string parserClass() override { return "ScriptedParser"; }
};

// An item whose site has its own only-author pages.
class AuthorPageItem : public BBSItem {
 public:
  OptString authorPostUrl() const override { return std::string(kControllerThread) + "?only=1"; }
};

class ThreadViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scriptedPages().clear();
    registerClasses();
    for (int page = 1; page <= 3; ++page) serve(page, ScriptedPage{.current = page});
  }
  void TearDown() override {
    navigation.reset();
    window.reset();
    reader.reset();
    settle(0.5);
    scriptedPages().clear();
  }
  void registerClasses() {
    ClassRegistry::shared().registerClass("ScriptedParser", "BBSContentParser",
                                          [] { return ObjectPtr(std::make_shared<ScriptedParser>()); });
  }

  // Page n of the thread answers with the scripted page.
  void serve(int page, ScriptedPage scripted, const std::string& url = "") {
    const std::string body = "page-" + std::to_string(page) + "-" + std::to_string(scriptedPages().size());
    scriptedPages()[body] = scripted;
    fake()->respond("GET", url.empty() ? controllerPageURL(page) : url, FakeResponse::text(body));
  }
  std::shared_ptr<FakeTransport> fake() { return context->transport(); }

  // Runs the loop for that many seconds of the manual clock.
  void settle(double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
      RunLoop::main().runPending();
      context->clock()->advance(0.05);
    }
    RunLoop::main().runPending();
  }

  // Pushes a reader of the item and lets it open its first page.
  void open(BBSItemPtr item, std::shared_ptr<TestReader> screen = nullptr) {
    reader = screen ? screen : std::make_shared<TestReader>();
    reader->setMBBSItem(std::move(item));
    auto root = std::make_shared<UIViewController>();
    navigation = std::make_shared<UINavigationController>(root);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(reader, false);
    settle(1);
  }
  BBSItemPtr threadItem() {
    auto item = BBSItem::create();
    item->urlString = kControllerThread;
    return item;
  }

  std::vector<std::string> values(const std::string& xpath) {
    return reader->webView()->document()->valuesForXPath(xpath);
  }
  std::string value(const std::string& xpath) {
    auto all = values(xpath);
    return all.empty() ? "<none>" : all.front();
  }
  // The thread's pages requested, in order.
  std::vector<std::string> requested() {
    std::vector<std::string> urls;
    for (const auto& request : fake()->requests()) {
      if (request.url.host() == "bbs.example.com") urls.push_back(request.url.absoluteString());
    }
    return urls;
  }

  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<TestReader> reader;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
};

TEST_F(ThreadViewControllerTest, AThreadOpensRendersAndWritesItsReadingStateBack) {
  BBSItemPtr item = threadItem();
  open(item);

  ASSERT_EQ(requested(), std::vector<std::string>{kControllerThread});
  auto sent = fake()->lastRequestTo(kControllerThread);
  ASSERT_TRUE(sent);
  EXPECT_EQ(headerValue(sent->headers, "Accept-Encoding"), "sdch");
  EXPECT_EQ(headerValue(sent->headers, "User-Agent"), KWMutableURLRequest::PCUserAgent());

  EXPECT_EQ(reader->htmlType(), kThreadHtmlThread);
  EXPECT_EQ(reader->loadStatus(), kThreadLoadDone);
  EXPECT_EQ(value("//div[@class='header']"), "山路");
  EXPECT_EQ(value("//span[@class='tb']"), "访问120 | 回复45");
  EXPECT_EQ(value("//span[@class='tp']"), "\u00a0\u00a0第1页 | 共3页 ");
  EXPECT_EQ(values("//div[@class='postcontent']/p"),
            (std::vector<std::string>{"山路 正文", "第1页回复1", "第1页回复2", "第1页回复3"}));
  EXPECT_EQ(values("//div[@class='lk']//span[@class!='posttime']/@class"),
            (std::vector<std::string>{"louzhu", "louzhu", "author", "louzhu"}));
  EXPECT_EQ(reader->coverView()->superview(), nullptr) << "the cover is hidden";
  EXPECT_EQ(value("//body/@class"), "day0");

  EXPECT_EQ(item->title, "山路");
  EXPECT_EQ(item->author, "楼主");
  EXPECT_EQ(item->authorid, "1");
  EXPECT_EQ(item->mLastAccessURL, kControllerThread);
  EXPECT_EQ(item->mLastPageIndex, 1);
  EXPECT_EQ(item->mTotalPages, 3);
  ASSERT_TRUE(History::defaultHistory()->getLastItem());
  EXPECT_EQ(History::defaultHistory()->getLastItem()->urlString, kControllerThread);
}

TEST_F(ThreadViewControllerTest, AFavouriteOpensAtItsLastPageAndTheStateSurvivesARestart) {
  // The history says page 3, the favourites page 2: the favourite wins.
  BBSItemPtr inHistory = threadItem();
  inHistory->mLastAccessURL = controllerPageURL(3);
  inHistory->mLastPageIndex = 3;
  History::defaultHistory()->addHistory(inHistory);
  BBSItemPtr favourite = threadItem();
  favourite->mLastAccessURL = controllerPageURL(2);
  favourite->mLastPageIndex = 2;
  Favories::defaultFavories()->addFavor(favourite);

  open(threadItem());
  EXPECT_EQ(requested(), std::vector<std::string>{controllerPageURL(2)});
  EXPECT_EQ(value("//span[@class='tp']"), "\u00a0\u00a0第2页 | 共3页 ");
  reader->nextPage(nullptr);
  settle(1);
  EXPECT_EQ(requested().back(), controllerPageURL(3));
  EXPECT_EQ(Favories::defaultFavories()->list().front()->mLastPageIndex, 3);

  // The application saves the stores when it leaves the foreground.
  ASSERT_TRUE(History::defaultHistory()->saveHistory());
  ASSERT_TRUE(Favories::defaultFavories()->saveFavories());
  reader.reset();
  navigation.reset();
  window.reset();
  settle(0.5);
  context->restart();
  registerClasses();
  serve(3, ScriptedPage{.current = 3});
  BBSItemPtr again = threadItem();
  open(again);
  EXPECT_EQ(requested().back(), controllerPageURL(3));
  EXPECT_EQ(again->mLastPageIndex, 3);
}

TEST_F(ThreadViewControllerTest, CountsTitleAndAuthorAreOnlyFilledWhereTheItemHasNone) {
  scriptedPages().clear();
  serve(1, ScriptedPage{.title = "新标题", .access = 0, .reply = 0});
  BBSItemPtr item = threadItem();
  item->title = "列表标题";
  item->author = "列表作者";
  item->setMAccessNumber(7);
  item->setMReplyNumber(kBBSItemUnknownReplyNumber);
  open(item);
  EXPECT_EQ(item->title, "列表标题");
  EXPECT_EQ(item->author, "列表作者");
  EXPECT_EQ(item->mAccessNumber(), 7u);
  EXPECT_EQ(value("//span[@class='tb']"), "访问7");
  EXPECT_EQ(reader->posterName(), "楼主");
}

TEST_F(ThreadViewControllerTest, APageWithoutPostsLeavesTheStoresAlone) {
  scriptedPages().clear();
  serve(1, ScriptedPage{.owner = false, .replies = 0});
  BBSItemPtr item = threadItem();
  open(item);
  EXPECT_EQ(value("//div[@class='er']"),
            "抱歉，您所访问的页面不存在，该页面可能已被删除、更名或暂时不可用。");
  EXPECT_FALSE(item->mLastAccessURL);
  EXPECT_TRUE(History::defaultHistory()->list().empty());
}

// A page the site answers it does not have is said to be missing, not a network failure; any
// other failure shows the error page.
TEST_F(ThreadViewControllerTest, APageTheSiteDoesNotHaveSaysSo) {
  const std::string notFound = "抱歉，您所访问的页面不存在，该页面可能已被删除、更名或暂时不可用。";
  const std::string failed = "页面加载失败，请检查网络后重试。";
  const struct {
    const char* name;
    FakeResponse answer;
    const std::string& text;
  } cases[] = {
      {"404", FakeResponse::text("<html><body>Not Found</body></html>", 404), notFound},
      {"500", FakeResponse::text("<html><body>oops</body></html>", 500), failed},
      {"refused", FakeResponse::failure(Error::withDescription("NSURLErrorDomain", -1004, "refused")), failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake()->respond("GET", kControllerThread, c.answer);
    if (!reader) {
      open(threadItem());
    } else {
      reader->refreshCurrentPage();
      settle(1);
    }
    EXPECT_EQ(reader->htmlType(), kThreadHtmlError);
    EXPECT_EQ(reader->loadStatus(), kThreadLoadFailed);
    EXPECT_EQ(value("//div[@id='postwrap']//div[@class='er']"), c.text);
  }
}

TEST_F(ThreadViewControllerTest, FailuresShowTheErrorPageUnderTheLoadingHeader) {
  fake()->respond("GET", kControllerThread,
                  FakeResponse::failure(Error::withDescription("NSURLErrorDomain", -1004, "refused")));
  open(threadItem());
  EXPECT_EQ(reader->htmlType(), kThreadHtmlError);
  EXPECT_EQ(reader->loadStatus(), kThreadLoadFailed);
  EXPECT_FALSE(reader->successLoad());
  EXPECT_EQ(value("//span[@class='tp']"), "\u00a0\u00a0第1页 | 共1页 ");
  EXPECT_GE(reader->webView()->document()->countForXPath("//div[@id='postwrap']/*"), 1u);
  EXPECT_EQ(reader->coverView()->superview(), nullptr);

  // So is the site's error page, and a page no parser reads.
  fake()->respond("GET", kControllerThread, FakeResponse::text("page-error", 500));
  scriptedPages()["page-error"] = ScriptedPage{};
  reader->refreshCurrentPage();
  settle(1);
  EXPECT_EQ(reader->htmlType(), kThreadHtmlError);
  EXPECT_EQ(reader->loadStatus(), kThreadLoadFailed);
  EXPECT_TRUE(History::defaultHistory()->list().empty());

  fake()->respond("GET", kControllerThread, FakeResponse::text("<html>maintenance</html>"));
  reader->refreshCurrentPage();
  settle(1);
  EXPECT_EQ(reader->htmlType(), kThreadHtmlError);
  EXPECT_EQ(reader->loadStatus(), kThreadLoadFailed);
  EXPECT_FALSE(reader->contentParser());

  // The refresh from the error page requests the page again, and it renders.
  serve(1, ScriptedPage{});
  reader->refreshCurrentPage();
  settle(1);
  EXPECT_EQ(reader->htmlType(), kThreadHtmlThread);
  EXPECT_EQ(value("//div[@class='header']"), "山路");
}

// An answer that is no page (random bytes; a gzip body, with or without the header saying
// so, which the request did not ask for) is a failed load: the error page, and nothing stored
// changes: the history and the item keep the page read before, and no cache entry is made of
// it.
TEST_F(ThreadViewControllerTest, AnAnswerThatIsNoPageIsAFailureAndChangesNothingStored) {
  HttpRequest::setDefaultCacheEnabled(true);
  std::shared_ptr<ResponseCache> cache = HttpRequest::defaultCache();
  ASSERT_TRUE(cache);
  BBSItemPtr item = threadItem();
  open(item);
  ASSERT_EQ(reader->loadStatus(), kThreadLoadDone);
  const URL address = *URL::parse(kControllerThread);
  ASSERT_TRUE(cache->cachedResponseForURL(address)) << "a page read is kept";
  const auto historyBefore = History::defaultHistory()->list().size();
  ASSERT_EQ(historyBefore, 1u);

  std::string random(4096, '\0');
  uint32_t seed = 52;
  for (char& c : random) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  // The start of a gzip stream of a page.
  const std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xb3\xc9\x28\xc9\xcd", 15);
  FakeResponse announced = FakeResponse::text(gzip);
  announced.headers.emplace_back("Content-Encoding", "gzip");
  // Bytes that only look like text at their start: high bytes all through, and a page's
  // text with binary data after its first KiB.
  std::string high(4000, '\0');
  for (char& c : high) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(0x80 | (seed >> 25));
  }
  std::string textThenBinary = "<html><head><title>t</title></head><body>";
  while (textThenBinary.size() < 1100) textThenBinary += "<p>The road up the hill.</p>\n";
  textThenBinary += random;
  struct Case {
    const char* name;
    FakeResponse answer;
  } cases[] = {
      {"random bytes", FakeResponse::text(random)},
      {"gzip not asked for", announced},
      {"gzip unannounced", FakeResponse::text(gzip)},
      {"high bytes", FakeResponse::text(high, 200, "text/html; charset=GBK")},
      {"text, then binary data", FakeResponse::text(textThenBinary, 200, "text/html; charset=GBK")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A parser as lenient as the site's, which makes an empty page of anything.
    scriptedPages()[std::string(c.answer.body.begin(), c.answer.body.end())] =
        ScriptedPage{.owner = false, .replies = 0, .total = 1};
    // The page is asked of the site again, not answered from the cache.
    cache->removeCachedDataForURL(address);
    fake()->respond("GET", kControllerThread, c.answer);
    reader->refreshCurrentPage();
    settle(1);
    EXPECT_EQ(reader->htmlType(), kThreadHtmlError);
    EXPECT_EQ(reader->loadStatus(), kThreadLoadFailed);
    EXPECT_FALSE(reader->successLoad());
    EXPECT_EQ(History::defaultHistory()->list().size(), historyBefore);
    EXPECT_EQ(item->mLastAccessURL, kControllerThread);
    EXPECT_EQ(item->mTotalPages, 3);
    EXPECT_FALSE(cache->cachedResponseForURL(address));
  }
}

// Every refresh the person asks for asks the site again, even where the response cache keeps
// the page read before: the loading cover's button, the footer's link and a pull at the top
// each show the page as the site has it now.
TEST_F(ThreadViewControllerTest, EveryRefreshThePersonAsksForAsksTheSiteAgain) {
  HttpRequest::setDefaultCacheEnabled(true);
  std::shared_ptr<ResponseCache> cache = HttpRequest::defaultCache();
  ASSERT_TRUE(cache);
  open(threadItem());
  ASSERT_EQ(reader->loadStatus(), kThreadLoadDone);
  ASSERT_TRUE(cache->cachedResponseForURL(*URL::parse(kControllerThread))) << "the page read is kept";
  ASSERT_EQ(reader->postList().size(), 3u);

  const struct {
    const char* name;
    std::function<void()> ask;
  } roads[] = {
      {"the loading cover's button",
       [&] {
         for (const UIViewPtr& view : reader->coverView()->subviews()) {
           if (auto button = std::dynamic_pointer_cast<UIButton>(view)) {
             button->sendActionsForControlEvents(UIControlEventTouchUpInside);
           }
         }
       }},
      {"the footer's link",
       [&] {
         reader->webView(*reader->webView(), NSMutableURLRequest(*URL::parse("http://refresh/")),
                         UIWebViewNavigationType::LinkClicked);
       }},
      {"a pull at the top", [&] { reader->pullFromTop(*reader->webView()); }},
  };
  int replies = 3;
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    // Someone replied meanwhile.
    serve(1, ScriptedPage{.replies = ++replies});
    road.ask();
    settle(1);
    EXPECT_EQ(reader->loadStatus(), kThreadLoadDone);
    EXPECT_EQ(reader->postList().size(), static_cast<size_t>(replies));
  }
}

// A reader on the engine's own thread-page parser.
class EngineParserReader : public TestReader {
 public:
  std::string parserClass() override { return "BBSContentParser"; }
};

// Bytes the engine's parser makes no page of (nothing, zero bytes, a page without a body) are
// reported like a failed request: the error page, and nothing kept of the page.
TEST_F(ThreadViewControllerTest, BytesThatMakeNoPageShowTheErrorPage) {
  const std::string bodies[] = {std::string(), std::string(8, '\0'),
                                "<html><head><title>t</title></head></html>"};
  fake()->respond("GET", kControllerThread, FakeResponse::text(bodies[0]));
  open(threadItem(), std::make_shared<EngineParserReader>());
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.size());
    fake()->respond("GET", kControllerThread, FakeResponse::text(body));
    reader->refreshCurrentPage();
    settle(1);
    EXPECT_EQ(reader->htmlType(), kThreadHtmlError);
    EXPECT_EQ(reader->loadStatus(), kThreadLoadFailed);
    EXPECT_FALSE(reader->successLoad());
    EXPECT_FALSE(reader->contentParser());
    EXPECT_TRUE(History::defaultHistory()->list().empty());
  }
}

TEST_F(ThreadViewControllerTest, PagingGoesWhereTheLinksReachAndNoFurther) {
  open(threadItem());
  // The last page takes a second to come.
  FakeResponse slow = FakeResponse::text("page-3-slow");
  slow.delay = 1;
  scriptedPages()["page-3-slow"] = ScriptedPage{.current = 3};
  fake()->respond("GET", controllerPageURL(3), slow);
  struct Case {
    int64_t page;
    bool goes;
  } cases[] = {{0, false}, {-3, false}, {1, false}, {4, false}, {3, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(reader->goToPage(c.page), c.goes) << "page " << c.page;
  }
  settle(0.2);
  EXPECT_TRUE(reader->isDownloading());
  EXPECT_FALSE(reader->goToPage(2)) << "a request is running";
  settle(1.5);
  EXPECT_EQ(requested().back(), controllerPageURL(3));
  EXPECT_EQ(reader->loadingPage(), 3);

  const size_t before = requested().size();
  reader->nextPage(nullptr);
  reader->endPage(nullptr);
  settle(1);
  EXPECT_EQ(requested().size(), before) << "nothing after the last page";

  reader->prevPage(nullptr);
  settle(1);
  EXPECT_EQ(requested().back(), controllerPageURL(2));
  reader->firstPage(nullptr);
  settle(1);
  EXPECT_EQ(requested().back(), controllerPageURL(1));
  EXPECT_EQ(values("//div[@class='postcontent']/p")[1], "第1页回复1");
  const size_t atFirst = requested().size();
  reader->prevPage(nullptr);
  reader->firstPage(nullptr);
  settle(1);
  EXPECT_EQ(requested().size(), atFirst) << "nothing before the first page";
}

TEST_F(ThreadViewControllerTest, ForcingTheLastPageShowsItsLoadingHeaderWhileItComes) {
  open(threadItem());
  FakeResponse slow = FakeResponse::text("page-3-slow");
  slow.delay = 1;
  scriptedPages()["page-3-slow"] = ScriptedPage{.current = 3};
  fake()->respond("GET", controllerPageURL(3), slow);
  reader->forceToEndPage();
  settle(0.2);
  EXPECT_EQ(value("//span[@class='tp']"), "\u00a0\u00a0第3页 | 共3页 ");
  EXPECT_EQ(reader->webView()->document()->countForXPath("//div[@id='postwrap']/*"), 0u);
  EXPECT_EQ(reader->coverView()->superview(), reader->view().get());
  EXPECT_EQ(reader->indicatorLabel()->text(), "下载第3页...");
  settle(1.5);
  EXPECT_EQ(requested().back(), controllerPageURL(3));
  EXPECT_EQ(values("//div[@class='postcontent']/p")[1], "第3页回复1");
  EXPECT_EQ(reader->coverView()->superview(), nullptr);
}

// A page turn whose page comes within the loading page's delay gives the web view one new
// document, the page; one that takes longer shows its loading header (and no posts) first.
// Either way the page opens at its top, though the person had scrolled the page before it
// far down. The browser showing the web view is sent the document as it stands between two
// pieces of the reader's work, with the page scroller's offset.
TEST_F(ThreadViewControllerTest, APageThatComesWithinTheDelayIsTheOneDocumentOfItsTurn) {
  const double quick = ThreadViewController::kLoadingPageDelay / 3;
  struct Case {
    const char* turn;
    double answerAfter;
    std::vector<std::string> documents;
  } cases[] = {
      {"next by the page's link", quick, {"第2页 with 4 posts at 0"}},
      {"next by the page's link", 1, {"第2页 with 0 posts at 0", "第2页 with 4 posts at 0"}},
      {"go to", quick, {"第2页 with 4 posts at 0"}},
      {"go to", 1, {"第2页 with 0 posts at 0", "第2页 with 4 posts at 0"}},
  };
  scriptedPages().clear();
  serve(1, ScriptedPage{.next = controllerPageURL(2)});
  open(threadItem());
  UIScrollView& scroller = reader->webView()->scrollView();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.turn) + ", answered after " + std::to_string(c.answerAfter) + " s");
    if (reader->nextLinks()->currentPage != 1) {
      ASSERT_TRUE(reader->goToPage(1));
      settle(1);
    }
    // Far down the page, as the browser showing it reports it.
    scroller.setContentSize(CGSize{320, 6000});
    scroller.setContentOffset(CGPoint{0, 4000});
    FakeResponse answer = FakeResponse::text("page-2-timed");
    answer.delay = c.answerAfter;
    scriptedPages()["page-2-timed"] = ScriptedPage{.current = 2};
    fake()->respond("GET", controllerPageURL(2), answer);
    const auto shown = [&] {
      const std::string page = value("//span[@class='tp']");
      const size_t at = page.find("第");
      return page.substr(at, page.find(" |") - at) + " with " +
             std::to_string(values("//div[@class='postcontent']").size()) + " posts at " +
             std::to_string(static_cast<int>(scroller.contentOffset().y));
    };
    std::vector<std::string> documents;
    uint64_t version = reader->webView()->contentVersion();
    if (std::string(c.turn) == "go to") {
      ASSERT_TRUE(reader->goToPage(2));
    } else {
      ASSERT_TRUE(reader->nextLinks()->nextPageLink);
      reader->nextPage(nullptr);
    }
    for (double t = 0; t < 1.5; t += 0.01) {
      RunLoop::main().runPending();
      if (reader->webView()->contentVersion() != version) {
        version = reader->webView()->contentVersion();
        documents.push_back(shown());
      }
      context->clock()->advance(0.01);
    }
    EXPECT_EQ(documents, c.documents);
    EXPECT_EQ(requested().back(), controllerPageURL(2));
  }
  // A turn that fails as quickly shows the error page under the page's loading header, and
  // keeps it, at its top.
  ASSERT_TRUE(reader->goToPage(1));
  settle(1);
  scroller.setContentOffset(CGPoint{0, 4000});
  fake()->respond("GET", controllerPageURL(2),
                  FakeResponse::failure(Error::withDescription("NSURLErrorDomain", -1004, "refused"),
                                        quick));
  reader->nextPage(nullptr);
  settle(1);
  EXPECT_EQ(reader->htmlType(), kThreadHtmlError);
  EXPECT_EQ(value("//span[@class='tp']"), "\u00a0\u00a0第2页 | 共3页 ");
  EXPECT_GE(reader->webView()->document()->countForXPath("//div[@id='postwrap']/*"), 1u);
  EXPECT_EQ(scroller.contentOffset().y, 0);
}

// An open gives the web view the template (the thread's title over an empty page) and then,
// when the page comes within the loading page's delay, the page: two documents. Only a page
// that takes longer shows its loading header (at the page the thread was left at) between them.
TEST_F(ThreadViewControllerTest, AnOpenWhosePageComesWithinTheDelayShowsTheTemplateThenThePage) {
  const double quick = ThreadViewController::kLoadingPageDelay / 3;
  struct Case {
    int leftAt;
    double answerAfter;
    std::vector<std::string> documents;
  } cases[] = {
      {1, quick, {"第1页 with 0 posts", "第1页 with 4 posts"}},
      {1, 1, {"第1页 with 0 posts", "第1页 with 0 posts", "第1页 with 4 posts"}},
      {2, quick, {"第1页 with 0 posts", "第2页 with 4 posts"}},
      {2, 1, {"第1页 with 0 posts", "第2页 with 0 posts", "第2页 with 4 posts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("left at page " + std::to_string(c.leftAt) + ", answered after " +
                 std::to_string(c.answerAfter) + " s");
    // A fresh process each time, with nothing read before but what the case says.
    context.reset();
    context = std::make_unique<TestContext>();
    registerClasses();
    scriptedPages().clear();
    if (c.leftAt > 1) {
      BBSItemPtr read = threadItem();
      read->mLastAccessURL = controllerPageURL(c.leftAt);
      read->mLastPageIndex = c.leftAt;
      History::defaultHistory()->addHistory(read);
    }
    scriptedPages()["page-timed"] = ScriptedPage{.current = c.leftAt};
    FakeResponse answer = FakeResponse::text("page-timed");
    answer.delay = c.answerAfter;
    fake()->respond("GET", controllerPageURL(c.leftAt), answer);

    reader = std::make_shared<TestReader>();
    reader->setMBBSItem(threadItem());
    navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(reader, false);
    const auto shown = [&] {
      const std::string page = value("//span[@class='tp']");
      const size_t at = page.find("第");
      if (at == std::string::npos) return std::string("no header");
      return page.substr(at, page.find(" |") - at) + " with " +
             std::to_string(values("//div[@class='postcontent']").size()) + " posts";
    };
    // The documents as the browser showing the web view is sent them: as they stand between
    // two pieces of the reader's work.
    std::vector<std::string> documents;
    uint64_t version = 0;
    for (double t = 0; t < 2; t += 0.01) {
      RunLoop::main().runPending();
      const uint64_t now = reader->webView() ? reader->webView()->contentVersion() : 0;
      if (now != version && reader->webView()->document()) {
        version = now;
        documents.push_back(shown());
      }
      context->clock()->advance(0.01);
    }
    EXPECT_EQ(documents, c.documents);
    EXPECT_EQ(requested(), std::vector<std::string>{controllerPageURL(c.leftAt)});
    EXPECT_EQ(reader->htmlType(), kThreadHtmlThread);
    navigation.reset();
    window.reset();
    reader.reset();
    settle(0.5);
  }
}

TEST_F(ThreadViewControllerTest, APhoneTurnsOnlyToPortraitEitherWayUpATabletToEveryOrientation) {
  struct Case {
    UserInterfaceIdiom idiom;
    UIInterfaceOrientationMask turns;
  } cases[] = {
      {UserInterfaceIdiom::Phone,
       UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown},
      {UserInterfaceIdiom::Pad, UIInterfaceOrientationMaskAll},
  };
  for (const Case& c : cases) {
    ScopedDeviceProfile device(DeviceProfile{.idiom = c.idiom});
    auto screen = std::make_shared<TestReader>();
    EXPECT_TRUE(screen->shouldAutorotate());
    EXPECT_EQ(screen->supportedInterfaceOrientations(), c.turns);
  }
}

TEST_F(ThreadViewControllerTest, TheBottomBarFollowsThePage) {
  open(threadItem());
  auto enabled = [&](long tag) { return reader->toolbarButton(tag)->isEnabled(); };
  EXPECT_FALSE(enabled(ThreadViewController::kFirstButtonTag));
  EXPECT_FALSE(enabled(ThreadViewController::kPrevButtonTag));
  EXPECT_TRUE(enabled(ThreadViewController::kNextButtonTag));
  EXPECT_TRUE(enabled(ThreadViewController::kLastButtonTag));
  EXPECT_TRUE(enabled(ThreadViewController::kPageButtonTag));
  EXPECT_TRUE(enabled(ThreadViewController::kShareButtonTag));
  // The bar's last button goes to the last page.
  reader->toolbarButton(ThreadViewController::kLastButtonTag)
      ->sendActionsForControlEvents(UIControlEventTouchUpInside);
  settle(1);
  EXPECT_EQ(requested().back(), controllerPageURL(3));
  EXPECT_TRUE(enabled(ThreadViewController::kFirstButtonTag));
  EXPECT_FALSE(enabled(ThreadViewController::kNextButtonTag));
  EXPECT_FALSE(enabled(ThreadViewController::kLastButtonTag));
}

TEST_F(ThreadViewControllerTest, TheStartersPostsAreFilteredHereWithoutAnAuthorPage) {
  open(threadItem());
  const size_t before = requested().size();
  reader->swithAuthor();
  settle(0.5);
  EXPECT_EQ(reader->viewType(), kThreadViewStarterFiltered);
  EXPECT_EQ(requested().size(), before) << "filtered from the page already read";
  EXPECT_EQ(values("//div[@class='postcontent']/p"),
            (std::vector<std::string>{"山路 正文", "第1页回复1", "第1页回复3"}));
  EXPECT_EQ(value("//a[@id='authorbnt']"), "全文模式");
  reader->swithAuthor();
  settle(0.5);
  EXPECT_EQ(reader->viewType(), kThreadViewAllPosts);
  EXPECT_EQ(values("//div[@class='postcontent']/p").size(), 4u);

  // A segmented control's choice switches the same way.
  auto control = std::make_shared<UISegmentedControl>(std::vector<std::string>{"全部", "楼主"});
  control->setSelectedSegmentIndex(1);
  reader->viewChanged(control);
  settle(0.5);
  EXPECT_EQ(reader->viewType(), kThreadViewStarterFiltered);
  EXPECT_EQ(values("//div[@class='postcontent']/p").size(), 3u);
}

TEST_F(ThreadViewControllerTest, APageReadInTheFilteredViewIsWhereTheThreadWasLeft) {
  auto item = threadItem();
  open(item);
  reader->swithAuthor();
  settle(0.5);
  ASSERT_EQ(reader->viewType(), kThreadViewStarterFiltered);
  reader->toolbarButton(ThreadViewController::kNextButtonTag)
      ->sendActionsForControlEvents(UIControlEventTouchUpInside);
  settle(1);
  ASSERT_EQ(requested().back(), controllerPageURL(2));
  EXPECT_EQ(item->mLastAccessURL, controllerPageURL(2));
  EXPECT_EQ(item->mLastPageIndex, 2);
  EXPECT_EQ(History::defaultHistory()->list().front()->mLastAccessURL, controllerPageURL(2));
}

TEST_F(ThreadViewControllerTest, TheSitesOnlyAuthorPagesAreNotWhereTheThreadWasLeft) {
  const std::string authorPage = std::string(kControllerThread) + "?only=1";
  serve(1, ScriptedPage{.replies = 1, .total = 1}, authorPage);
  auto item = std::make_shared<AuthorPageItem>();
  item->urlString = kControllerThread;
  open(item);
  reader->swithAuthor();
  settle(1);
  EXPECT_EQ(requested().back(), authorPage);
  EXPECT_EQ(reader->viewType(), kThreadViewSiteOnlyAuthor);
  EXPECT_EQ(value("//a[@id='authorbnt']"), "全文模式");
  EXPECT_EQ(item->mLastAccessURL, kControllerThread) << "the all-posts page stays the one to reopen";
  EXPECT_EQ(History::defaultHistory()->getLastItem()->mLastAccessURL, kControllerThread);

  reader->swithAuthor();
  settle(1);
  EXPECT_EQ(requested().back(), kControllerThread);
  EXPECT_EQ(reader->viewType(), kThreadViewAllPosts);
}

TEST_F(ThreadViewControllerTest, BlackListedRepliesAreHiddenAndCounted) {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  settings->setEnableFilter(true);
  settings->addFilterPoster(std::string("网友2"));
  open(threadItem());
  EXPECT_EQ(reader->filterCounts(), 1);
  EXPECT_EQ(values("//div[@class='postcontent']/p"),
            (std::vector<std::string>{"山路 正文", "第1页回复1", "第1页回复3"}));
  settings->setEnableFilter(false);
  EXPECT_FALSE(reader->isBackListOfAuthor(std::string("网友2")));
}

TEST_F(ThreadViewControllerTest, ThemeAndFontFollowTheSettings) {
  open(threadItem());
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  WebDocument& doc = *reader->webView()->document();
  settings->setNight(true);
  EXPECT_EQ(value("//body/@class"), "day0") << "the update waits 0.1 s";
  settle(0.2);
  EXPECT_EQ(value("//body/@class"), "night");
  EXPECT_EQ(doc.styleProperty(doc.body(), "background"), "#181818");

  settings->setFontType(0);
  settings->setFontType(2);
  settle(0.2);
  EXPECT_EQ(doc.styleProperty(doc.body(), "font-size"), "20px");
  EXPECT_EQ(doc.styleProperty(doc.getElementById("authorbnt"), "font-size"), "14px");
  EXPECT_EQ(reader->getFontSize(), 20);
  EXPECT_EQ(reader->getLineHeight(), 30);

  settings->setNight(false);
  settings->setThreadBKOption(2);
  settle(0.2);
  EXPECT_EQ(value("//body/@class"), "day2");

  // The scroll slider follows its setting, below the status bar on a phone.
  EXPECT_EQ(reader->webView()->mSliderMeginTop(), 68);
  settings->setWebSliderLeft(2);
  settle(0.2);
  EXPECT_FALSE(reader->webView()->webscrollView()) << "the platform's indicator";
  settings->setWebSliderLeft(0);
  settle(0.2);
  EXPECT_TRUE(reader->webView()->webscrollView());
}

TEST_F(ThreadViewControllerTest, AReaderWithoutAThreadShowsTheHelpPage) {
  open(nullptr);
  EXPECT_EQ(reader->htmlType(), kThreadHtmlHelpTemplate);
  EXPECT_TRUE(requested().empty());
  EXPECT_NE(value("//div[@id='postwrap']//div[@class='header']").find("帮助"), std::string::npos);
  EXPECT_FALSE(reader->goToPage(2));
  reader->swithAuthor();
  EXPECT_EQ(reader->viewType(), kThreadViewAllPosts);
}

TEST_F(ThreadViewControllerTest, LeavingRestoresTheBarsAndStyleThatCoveringKeeps) {
  struct Case {
    bool night;
    UIStatusBarStyle afterLeaving;
  } cases[] = {{false, UIStatusBarStyle::Default}, {true, UIStatusBarStyle::BlackOpaque}};
  std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
  for (const Case& c : cases) {
    Settings::defaultSetting()->setNight(c.night);
    application->setStatusBarStyle(UIStatusBarStyle::Default);
    open(threadItem());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(application->statusBarStyle(), UIStatusBarStyle::LightContent);

    // Covered by a screen the reader opened, and back: still the reader's bars.
    reader->presentViewController(std::make_shared<UIViewController>(), false);
    settle(0.5);
    EXPECT_TRUE(reader->isPushOtherViewController());
    reader->dismissViewControllerAnimated(false);
    settle(0.5);
    EXPECT_FALSE(reader->isPushOtherViewController());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(application->statusBarStyle(), UIStatusBarStyle::LightContent);

    // Left: the navigation bar as it was found, the style of the theme or the one found.
    navigation->popViewControllerAnimated(false);
    settle(0.5);
    EXPECT_FALSE(navigation->isNavigationBarHidden()) << "night " << c.night;
    EXPECT_EQ(application->statusBarStyle(), c.afterLeaving) << "night " << c.night;
  }
}

TEST_F(ThreadViewControllerTest, TheBarsHideByThemselvesAndATapBringsThemBack) {
  open(threadItem());
  EXPECT_TRUE(reader->showToolbar());
  settle(15);
  EXPECT_FALSE(reader->showToolbar());
  EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
  reader->singleTap();
  EXPECT_TRUE(reader->showToolbar());
  settle(9);
  EXPECT_TRUE(reader->showToolbar());
  settle(1.5);
  EXPECT_FALSE(reader->showToolbar());
}

}  // namespace
}  // namespace qimu
