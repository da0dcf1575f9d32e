// The web view's loads: asynchronous ends, the delegate's questions with their navigation
// types, the back/forward list, sub-resources and frames, errors, and requests as the site
// receives them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/ui/touch_injector.h"
#include "platform/web/ui_web_view.h"
#include "sample-site/hosts.h"
#include "sample-site/sample_site_fixture.h"

namespace qimu {
namespace {

// Records every delegate call; answers NO for the addresses it is told to refuse.
class Recorder : public UIWebViewDelegate {
 public:
  struct Ask {
    std::string url;
    UIWebViewNavigationType type;
  };
  bool webView(UIWebView&, const NSMutableURLRequest& r, UIWebViewNavigationType type) override {
    asks.push_back({r.URLValue().absoluteString(), type});
    events.push_back("ask " + r.URLValue().absoluteString());
    for (const auto& fragment : refuse) {
      if (r.URLValue().absoluteString().find(fragment) != std::string::npos) return false;
    }
    return true;
  }
  void webViewDidStartLoad(UIWebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(UIWebView& w) override {
    events.push_back(w.isLoading() ? "finish (loading)" : "finish");
  }
  void webView(UIWebView& w, const Error& e) override {
    errors.push_back(e);
    events.push_back(std::string(w.isLoading() ? "fail (loading) " : "fail ") +
                     std::to_string(e.code));
  }
  size_t count(std::string_view event) const {
    return static_cast<size_t>(std::count(events.begin(), events.end(), std::string(event)));
  }

  std::vector<Ask> asks;
  std::vector<std::string> events;
  std::vector<Error> errors;
  std::vector<std::string> refuse;
};

class UIWebViewTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    HttpTransport::setCurrent(nullptr);
    HttpCookieStorage::sharedStorage().removeAllCookies();
    setConnectToEntries(parseConnectToList(site.connectToSpec()));
    web = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 480));
    recorder = std::make_shared<Recorder>();
    web->setDelegate(recorder);
  }
  void TearDown() override {
    web.reset();
    setConnectToEntries({});
    HttpCookieStorage::sharedStorage().removeAllCookies();
    RunLoop::main().runPending();
    SampleSiteTest::TearDown();
  }
  // Turns the loop until nothing of the page is loading any more.
  void settle() {
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10));
    RunLoop::main().runPending();
  }
  static NSMutableURLRequest get(std::string_view host, std::string_view path) {
    return NSMutableURLRequest(*URL::parse(siteUrl(host, path)));
  }
  std::vector<sample::RecordedRequest> requestsTo(std::string_view path) const {
    std::vector<sample::RecordedRequest> out;
    for (const auto& r : site.requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

  std::shared_ptr<UIWebView> web;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(UIWebViewTest, HtmlStringFinishesOnALaterTurnNeverInsideTheCall) {
  web->loadHTMLString("<html><body><div id='postwrap'>x</div></body></html>",
                      URL::parse("http://bbs.example.com/10010001_1.html"));
  EXPECT_TRUE(web->isLoading());
  ASSERT_EQ(recorder->asks.size(), 1u);
  EXPECT_EQ(recorder->asks[0].url, "http://bbs.example.com/10010001_1.html");
  EXPECT_EQ(recorder->asks[0].type, UIWebViewNavigationType::Other);
  EXPECT_EQ(recorder->count("start"), 0u);  // nothing inside the call
  settle();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{
                                  "ask http://bbs.example.com/10010001_1.html", "start", "finish"}));
  EXPECT_EQ(web->document()->valuesForXPath("//div[@id='postwrap']"),
            std::vector<std::string>{"x"});
  EXPECT_TRUE(site.requests().empty());  // a string page asks the network nothing
}

TEST_F(UIWebViewTest, LinksReachTheDelegateAsThePlatformGivesThem) {
  web->loadHTMLString("<html><body><a href='x'>x</a></body></html>",
                      URL::parse("http://bbs.example.com/dir/page.html"));
  settle();
  recorder->asks.clear();
  recorder->refuse = {"/"};  // refuse every navigation: only the asks are of interest
  struct Case {
    const char* href;
    bool window;
    const char* delivered;
    UIWebViewNavigationType type;
  } cases[] = {
      {"next.html", false, "http://bbs.example.com/dir/next.html", UIWebViewNavigationType::LinkClicked},
      {"/10010001_2.html", false, "http://bbs.example.com/10010001_2.html",
       UIWebViewNavigationType::LinkClicked},
      {"http://next", false, "http://next/", UIWebViewNavigationType::LinkClicked},
      {"http://clickads", false, "http://clickads/", UIWebViewNavigationType::LinkClicked},
      {"http://reply:3F2504E0-4F89-11D3-9A0C-0305E82C3301", false,
       "http://reply:3F2504E0-4F89-11D3-9A0C-0305E82C3301", UIWebViewNavigationType::LinkClicked},
      {"http://author:1234567890", false, "http://author:1234567890",
       UIWebViewNavigationType::LinkClicked},
      {"http://toguser", false, "http://toguser/", UIWebViewNavigationType::LinkClicked},
      {"showimg:http://img.example.com/a.jpg", false, "showimg:http://img.example.com/a.jpg",
       UIWebViewNavigationType::LinkClicked},
      {"http://vlet", true, "http://vlet/", UIWebViewNavigationType::Other},
      {"http://weborg", true, "http://weborg/", UIWebViewNavigationType::Other},
  };
  for (const auto& c : cases) {
    recorder->asks.clear();
    recorder->refuse = {""};
    if (c.window) {
      web->openWindow(c.href);
    } else {
      web->clickLink(c.href);
    }
    ASSERT_EQ(recorder->asks.size(), 1u) << c.href;
    EXPECT_EQ(recorder->asks[0].url, c.delivered) << c.href;
    EXPECT_EQ(recorder->asks[0].type, c.type) << c.href;
  }
  RunLoop::main().runPending();
  EXPECT_FALSE(web->isLoading());  // refused navigations load nothing
  EXPECT_EQ(recorder->count("start"), 1u);
}

TEST_F(UIWebViewTest, ATappedElementsClickHandlerRunsOnThatElement) {
  web->loadHTMLString(
      "<html><body>"
      "<div class='longbtn' onclick=\"window.open('http://weborg','_blank');\">a</div>"
      "<p><a class='append' href='http://showimg/p1' onclick='displayImage(this);'>b</a>"
      "<img id='p1' style='display:none' original='http://img.example.com/p1.jpg' src=''></p>"
      "<div class='longbtn' onclick=\"window.open('http://vlet','_blank');\">c</div>"
      "</body></html>",
      URL::parse("http://bbs.example.com/10010001.html"));
  settle();
  recorder->asks.clear();
  recorder->refuse = {""};

  // The handlers in document order: each opens its window, as the page's script would.
  EXPECT_TRUE(web->runClickHandler(2, "window.open('http://vlet','_blank');"));
  EXPECT_TRUE(web->runClickHandler(0, "window.open('http://weborg','_blank');"));
  ASSERT_EQ(recorder->asks.size(), 2u);
  EXPECT_EQ(recorder->asks[0].url, "http://vlet/");
  EXPECT_EQ(recorder->asks[0].type, UIWebViewNavigationType::Other);
  EXPECT_EQ(recorder->asks[1].url, "http://weborg/");

  // `this` is the tapped element: the hidden picture shows in place of its link.
  EXPECT_TRUE(web->runClickHandler(1, "displayImage(this);"));
  EXPECT_EQ(web->document()->valuesForXPath("//img[@id='p1']/@src"),
            std::vector<std::string>{"http://img.example.com/p1.jpg"});
  EXPECT_NE(web->document()->valuesForXPath("//a[@class='append']/@style").at(0).find("none"),
            std::string::npos);

  // A handler the document no longer holds there (the page changed meanwhile) does not run.
  recorder->asks.clear();
  EXPECT_FALSE(web->runClickHandler(0, "window.open('http://vlet','_blank');"));
  EXPECT_FALSE(web->runClickHandler(3, "window.open('http://vlet','_blank');"));
  EXPECT_TRUE(recorder->asks.empty());
}

TEST_F(UIWebViewTest, BackForwardAndReloadAskWithTheirTypes) {
  web->loadRequest(get(sample::hosts::kBoard, "/10010001_1.html"));
  settle();
  web->clickLink("/10010001_2.html");
  settle();
  EXPECT_TRUE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward());
  EXPECT_EQ(web->request()->URLValue().absoluteString(), "http://bbs.example.com/10010001_2.html");
  recorder->asks.clear();
  web->goBack();
  settle();
  ASSERT_FALSE(recorder->asks.empty());  // the page, then its pictures
  EXPECT_EQ(recorder->asks[0].type, UIWebViewNavigationType::BackForward);
  EXPECT_EQ(web->request()->URLValue().absoluteString(), "http://bbs.example.com/10010001_1.html");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());
  recorder->asks.clear();
  web->reload();
  settle();
  EXPECT_EQ(recorder->asks[0].type, UIWebViewNavigationType::Reload);
  EXPECT_TRUE(web->canGoForward());  // a reload keeps the forward entry
  recorder->asks.clear();
  web->goForward();
  settle();
  EXPECT_EQ(recorder->asks[0].type, UIWebViewNavigationType::BackForward);
  EXPECT_EQ(web->request()->URLValue().absoluteString(), "http://bbs.example.com/10010001_2.html");
  // The GBK page reads as text.
  EXPECT_FALSE(web->document()->title().empty());
  // A new page after going back drops the forward entries.
  web->goBack();
  settle();
  web->clickLink("/10020001_1.html");
  settle();
  EXPECT_FALSE(web->canGoForward());
}

TEST_F(UIWebViewTest, RequestGoesOutWithItsCookiesAgentAndReferer) {
  HttpCookieStorage::sharedStorage().setCookie(*HttpCookie::fromProperties(
      Dictionary{{"Name", Value("store")}, {"Value", Value("1")}, {"Domain", Value(".example.com")}}));
  NSMutableURLRequest request = get(sample::hosts::kBoard, "/echo");
  request.setValue("desk/1.0", "User-Agent");
  request.setValue("http://bbs.example.com/", "Referer");
  request.setValue("a=1; b=2", "Cookie");
  request.setHTTPShouldHandleCookies(false);
  web->loadRequest(request);
  settle();
  auto echo = requestsTo("/echo");
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].header("User-Agent"), "desk/1.0");
  EXPECT_EQ(echo[0].header("Referer"), "http://bbs.example.com/");
  EXPECT_EQ(echo[0].header("Cookie"), "a=1; b=2");  // not the store's

  // Without settings: the registered agent and the store's cookies.
  site.clearRequests();
  web->loadRequest(get(sample::hosts::kBoard, "/echo"));
  settle();
  echo = requestsTo("/echo");
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].header("User-Agent"), UIWebView::registeredUserAgent());
  EXPECT_EQ(echo[0].cookie("store"), "1");
}

TEST_F(UIWebViewTest, SubresourcesAreAskedFilteredAndFramesGiveTheirOwnPairs) {
  site.route("GET", std::string(sample::hosts::kBoard), "/framed.html", [](const auto&) {
    sample::Response r;
    r.contentType = "text/html; charset=UTF-8";
    r.body =
        "<html><head><link rel='stylesheet' href='/s.css'><script src='/j.js'></script></head>"
        "<body><img src='/p/a.png'><img src='/p/b.jpg'>"
        "<iframe src='/slow?ms=300'></iframe><iframe src='/f2.html'></iframe></body></html>";
    return r;
  });
  recorder->refuse = {".png"};
  web->loadRequest(get(sample::hosts::kBoard, "/framed.html"));
  settle();
  std::vector<std::string> asked;
  for (const auto& a : recorder->asks) asked.push_back(a.url);
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "http://bbs.example.com/framed.html", "http://bbs.example.com/s.css",
                       "http://bbs.example.com/j.js", "http://bbs.example.com/p/a.png",
                       "http://bbs.example.com/p/b.jpg", "http://bbs.example.com/slow?ms=300",
                       "http://bbs.example.com/f2.html"}));
  EXPECT_TRUE(requestsTo("/p/a.png").empty());  // refused: never requested
  ASSERT_EQ(requestsTo("/p/b.jpg").size(), 1u);
  EXPECT_EQ(requestsTo("/p/b.jpg")[0].header("Referer"), "http://bbs.example.com/framed.html");
  // Three start/finish pairs: the page and its two frames; the slow frame ends last, and only
  // its finish leaves nothing loading.
  EXPECT_EQ(recorder->count("start"), 3u);
  EXPECT_EQ(recorder->count("finish (loading)"), 2u);
  EXPECT_EQ(recorder->count("finish"), 1u);
  EXPECT_EQ(recorder->events.back(), "finish");
}

// A post's markup must not make the application's network fetch from this machine: its
// pictures there are not fetched, not even through a redirect from the site, while the site's
// own are (the site itself on loopback, reached by its host's name).
TEST_F(UIWebViewTest, APostsPicturesOnThisMachineAreNotFetched) {
  const std::string port = std::to_string(site.port());
  setConnectToEntries({std::string(sample::hosts::kBoard) + ":80:127.0.0.1:" + port});
  const std::string loopback = "http://127.0.0.1:" + port;
  web->loadHTMLString("<html><body><img src='" + loopback + "/x.png'><img src='/p/b.jpg'>"
                      "<img src='/redirect?to=" + loopback + "/y.png'>"
                      "<img src='data:image/gif;base64,R0lGODlhAQABAAAAACw='></body></html>",
                      URL::parse("http://bbs.example.com/10010001_1.html"));
  settle();
  EXPECT_TRUE(requestsTo("/x.png").empty());
  EXPECT_TRUE(requestsTo("/y.png").empty());
  EXPECT_EQ(requestsTo("/redirect").size(), 1u);
  EXPECT_EQ(requestsTo("/p/b.jpg").size(), 1u);
  EXPECT_EQ(recorder->events.back(), "finish");

  // A page a person opened on this machine keeps its own pictures.
  site.clearRequests();
  web->loadHTMLString("<html><body><img src='/p/b.jpg'></body></html>", URL::parse(loopback + "/page.html"));
  settle();
  EXPECT_EQ(requestsTo("/p/b.jpg").size(), 1u);
}

TEST_F(UIWebViewTest, ErrorsCarryTheirCodesAndACancelledLoadIsMinus999) {
  web->loadRequest(get(sample::hosts::kBoard, "/slow?ms=3000"));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->count("start") == 1; }, 5));
  web->stopLoading();
  EXPECT_FALSE(web->isLoading());
  RunLoop::main().runPending();
  ASSERT_EQ(recorder->errors.size(), 1u);
  EXPECT_EQ(recorder->errors[0].domain, kNSURLErrorDomain);
  EXPECT_EQ(recorder->errors[0].code, kNSURLErrorCancelled);

  // A new page while one loads: the first fails with -999 while the second is loading.
  recorder->events.clear();
  web->loadRequest(get(sample::hosts::kBoard, "/slow?ms=3000"));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->count("start") == 1; }, 5));
  web->loadRequest(get(sample::hosts::kBoard, "/10010001_1.html"));
  settle();
  EXPECT_EQ(recorder->count("fail (loading) -999"), 1u);
  EXPECT_EQ(recorder->events.back(), "finish");

  // Failures of the page itself.
  struct Case {
    std::string url;
    long code;
  } cases[] = {
      {"file:///nonexistent/qimu/page.html", kNSURLErrorFileDoesNotExist},
      {"ftp://bbs.example.com/a", kNSURLErrorUnsupportedURL},
      {"http://127.0.0.1:1/", kNSURLErrorCannotConnectToHost},
  };
  setConnectToEntries({});
  for (const auto& c : cases) {
    recorder->errors.clear();
    web->loadRequest(NSMutableURLRequest(*URL::parse(c.url)));
    settle();
    ASSERT_EQ(recorder->errors.size(), 1u) << c.url;
    EXPECT_EQ(recorder->errors[0].code, c.code) << c.url;
  }
}

TEST_F(UIWebViewTest, ARefusedRedirectInterruptsTheLoad) {
  recorder->refuse = {"example.com/ajax/ping"};
  web->loadRequest(get(sample::hosts::kBoard, "/redirect?to=/ajax/ping"));
  settle();
  ASSERT_EQ(recorder->asks.size(), 2u);
  EXPECT_EQ(recorder->asks[1].url, "http://bbs.example.com/ajax/ping");
  EXPECT_EQ(recorder->asks[1].type, UIWebViewNavigationType::Other);
  ASSERT_EQ(recorder->errors.size(), 1u);
  EXPECT_EQ(recorder->errors[0].domain, kWebKitErrorDomain);
  EXPECT_EQ(recorder->errors[0].code, kWebKitErrorFrameLoadInterrupted);
  EXPECT_TRUE(requestsTo("/ajax/ping").empty());
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

TEST_F(UIWebViewTest, SnapshotIsSelfContainedWithTheBaseKept) {
  site.route("GET", std::string(sample::hosts::kBoard), "/styled.html", [](const auto&) {
    sample::Response r;
    r.contentType = "text/html; charset=GBK";
    // "中文" in GBK.
    r.body = "<html><head><link rel='stylesheet' href='/s.css'><style>.t{color:red}</style>"
             "</head><body><p class='t'>\xD6\xD0\xCE\xC4</p><img src='p/a.jpg'></body></html>";
    return r;
  });
  site.route("GET", std::string(sample::hosts::kBoard), "/s.css", [](const auto&) {
    sample::Response r;
    r.contentType = "text/css";
    r.body = "p{margin:0}";
    return r;
  });
  web->loadRequest(get(sample::hosts::kBoard, "/styled.html"));
  settle();
  web->stringByEvaluatingJavaScriptFromString("document.body.className=\"night\";");
  auto snap = WebDocument::parseString(web->snapshotHTML(), URL());
  EXPECT_EQ(snap->valuesForXPath("//head/base/@href"),
            std::vector<std::string>{"http://bbs.example.com/styled.html"});
  EXPECT_EQ(snap->valuesForXPath("//head/meta/@charset"), std::vector<std::string>{"utf-8"});
  EXPECT_EQ(snap->valuesForXPath("//style"),
            (std::vector<std::string>{"p{margin:0}", ".t{color:red}"}));
  EXPECT_EQ(snap->countForXPath("//link"), 0u);
  EXPECT_EQ(snap->valuesForXPath("//p"), std::vector<std::string>{"中文"});
  EXPECT_EQ(snap->valuesForXPath("//body/@class"), std::vector<std::string>{"night"});
}

TEST_F(UIWebViewTest, ContentVersionGrowsWheneverTheSnapshotMayChange) {
  site.route("GET", std::string(sample::hosts::kBoard), "/v.html", [](const auto&) {
    sample::Response r;
    r.contentType = "text/html; charset=UTF-8";
    r.body = "<html><head><link rel='stylesheet' href='/v.css'></head><body><p id='a'>x</p></body></html>";
    return r;
  });
  site.route("GET", std::string(sample::hosts::kBoard), "/v.css", [](const auto&) {
    sample::Response r;
    r.contentType = "text/css";
    r.body = "p{margin:0}";
    return r;
  });
  uint64_t last = web->contentVersion();
  const auto grew = [&] {
    const uint64_t now = web->contentVersion();
    const bool more = now > last;
    last = now;
    return more;
  };
  web->loadRequest(get(sample::hosts::kBoard, "/v.html"));
  settle();
  EXPECT_TRUE(grew()) << "a new document and its style sheet";

  // Reading the page changes nothing.
  web->snapshotHTML();
  web->stringByEvaluatingJavaScriptFromString("document.title");
  web->document()->valuesForXPath("//p");
  EXPECT_FALSE(grew());

  web->stringByEvaluatingJavaScriptFromString("document.getElementById('a').innerHTML='y';");
  EXPECT_TRUE(grew()) << "an edit by script";

  // A new page starts its own edits from zero; the version still never goes back.
  web->document()->setAttribute(web->document()->body(), "class", "night");
  web->document()->setAttribute(web->document()->body(), "class", "day");
  grew();
  web->loadHTMLString("<html><body>z</body></html>", std::nullopt);
  settle();
  EXPECT_TRUE(grew());
}

TEST_F(UIWebViewTest, APersonsSelectionComesThroughTheTouchInjection) {
  web->loadHTMLString("<html><body><p>正文一段</p></body></html>", std::nullopt);
  settle();
  TouchInjector::select(web.get(), "正文");
  EXPECT_EQ(web->selectedText(), "") << "on the main loop, not inside the call";
  TouchInjector::runUntilIdle();
  EXPECT_EQ(web->selectedText(), "正文");
  TouchInjector::select(web.get(), "");
  TouchInjector::runUntilIdle();
  EXPECT_EQ(web->selectedText(), "");
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

// The page's posts as the reader writes them: `count` paragraphs of text.
std::string postsOf(int count) {
  std::string html;
  for (int i = 0; i < count; ++i) {
    html += "<div class=\"lk\">" + std::to_string(i + 1) +
            "楼</div><p>上周末和朋友们一起去爬山，山路不算陡，沿途风景很好，山顶还能看到远处的湖。</p>";
  }
  return html;
}

// The page scroller follows what script edits do to the page between two reports of its
// size by the browser showing it: a page whose posts are taken away is short again, and the
// next page written in their place opens at its top; edits that keep the page's length keep
// the place read.
TEST_F(UIWebViewTest, ThePageScrollerFollowsEditsThatShortenThePage) {
  web->loadHTMLString("<html><body><div id='titlewrap'>周末去哪儿爬山 第1页</div>"
                      "<div id='postwrap'>" + postsOf(40) + "</div>"
                      "<div id='footerwrap'><a href='http://next'>下一页</a></div></body></html>",
                      URL::parse("http://bbs.example.com/10010001_1.html"));
  settle();
  UIScrollView& scroller = web->scrollView();
  // Nothing known of the page's size yet: edits move nothing.
  scroller.setContentOffset({0, 300});
  web->stringByEvaluatingJavaScriptFromString("setSection('footerwrap','');");
  EXPECT_EQ(scroller.contentOffset(), CGPointMake(0, 300));

  // The browser reported the page 4000 high; the person read down to its end.
  scroller.setContentSize({320, 4000});
  scroller.setContentOffset({0, 3520});
  // A small edit keeps the place.
  web->stringByEvaluatingJavaScriptFromString("setSection('titlewrap','周末去哪儿爬山 第2页');");
  EXPECT_EQ(scroller.contentOffset(), CGPointMake(0, 3520));
  EXPECT_NEAR(scroller.contentSize().height, 4000, 40);

  // The reader empties the posts while the next page loads: the page is short, at its top.
  web->stringByEvaluatingJavaScriptFromString("setSection('postwrap','');");
  EXPECT_EQ(scroller.contentOffset(), CGPointMake(0, 0));
  EXPECT_EQ(scroller.contentSize().height, 480);
  // The next page's posts come: it is long again and shows its top.
  web->stringByEvaluatingJavaScriptFromString("setSection('postwrap','" + postsOf(30) + "');");
  EXPECT_EQ(scroller.contentOffset(), CGPointMake(0, 0));
  EXPECT_GT(scroller.contentSize().height, 2000);

  // Half the page taken away while read near its end: its new end shows.
  scroller.setContentSize({320, 3000});
  scroller.setContentOffset({0, 2520});
  web->stringByEvaluatingJavaScriptFromString("setSection('postwrap','" + postsOf(15) + "');");
  EXPECT_LT(scroller.contentSize().height, 1700);
  EXPECT_GT(scroller.contentSize().height, 1300);
  EXPECT_EQ(scroller.contentOffset().y, scroller.contentSize().height - 480);
}

// A FIFO whose writer waits for readers: whoever opens it to read is given its text at once
// (a web view that should not have opened it is not left waiting), and the test learns it.
class WaitingFifo {
 public:
  explicit WaitingFifo(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) return;
    writer_ = std::thread([this] {
      for (;;) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || closing_) {
          if (fd >= 0) ::close(fd);
          return;
        }
        opened_ = true;
        static_cast<void>(::write(fd, "FIFO-SECRET", 11));
        ::close(fd);
      }
    });
  }
  ~WaitingFifo() {
    closing_ = true;
    if (writer_.joinable()) {
      // A reader of our own lets the waiting writer go.
      const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      writer_.join();
      if (fd >= 0) ::close(fd);
    }
    ::unlink(path_.c_str());
  }
  bool made() const { return writer_.joinable(); }
  bool opened() const { return opened_; }

 private:
  std::string path_;
  std::thread writer_;
  std::atomic<bool> closing_{false}, opened_{false};
};

class UIWebViewFilesTest : public UIWebViewTest {
 protected:
  void SetUp() override {
    UIWebViewTest::SetUp();
    std::string made = ::testing::TempDir() + "/qimu-web-files-XXXXXX";
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    folder = made;
    bundle = folder + "/bundle";
    ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(bundle));
    Bundle::main().setResourcePath(bundle);
    put(folder + "/secret.css", "SHEET-SECRET");
    put(folder + "/secret.js", "SCRIPT-SECRET");
    put(bundle + "/page.css", "BUNDLE-SHEET");
    ASSERT_EQ(::symlink("../secret.css", (bundle + "/escape.css").c_str()), 0);
  }
  static void put(const std::string& path, std::string_view text) {
    ASSERT_TRUE(writeFileAtomically(path, dataFromString(text)));
  }
  bool loaded(const std::string& address) const { return web->resource(*URL::parse(address)).has_value(); }
  std::string snapshot() const { return web->snapshotHTML(); }
  static bool holdsASecret(const std::string& text) { return text.find("SECRET") != std::string::npos; }

  void TearDown() override {
    UIWebViewTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string folder, bundle;
};

// A page from the network (opened from a post's link) names files of this machine as its sheet,
// script and pictures, among them a FIFO and /dev/zero: none is read, the page still finishes
// (the main loop never waits on a file), a link or a redirect to a file opens nothing, and no
// file's text reaches the page's snapshot.
TEST_F(UIWebViewFilesTest, APageFromTheNetworkReadsNoFile) {
  WaitingFifo fifo(folder + "/fifo");
  ASSERT_TRUE(fifo.made());
  const std::string f = "file://" + folder;
  const std::vector<std::string> parts = {f + "/secret.css", f + "/secret.js", f + "/fifo", "file:///dev/zero",
                                          "file:///etc/hostname"};
  const std::string markup = "<html><head><link rel='stylesheet' href='" + parts[0] + "'><script src='" + parts[1] +
                             "'></script></head><body><img src='" + parts[2] + "'><img src='" + parts[3] +
                             "'><img src='" + parts[4] + "'><a href='" + parts[0] + "'>sheet</a></body></html>";
  site.route("GET", std::string(sample::hosts::kBoard), "/files.html", [markup](const auto&) {
    sample::Response r;
    r.contentType = "text/html; charset=UTF-8";
    r.body = markup;
    return r;
  });
  const std::string pageAddress = siteUrl(sample::hosts::kBoard, "/files.html");
  const auto checkNothingRead = [&] {
    EXPECT_EQ(recorder->events.back(), "finish");
    for (const std::string& part : parts) EXPECT_FALSE(loaded(part)) << part;
    EXPECT_FALSE(holdsASecret(snapshot())) << snapshot();
    EXPECT_FALSE(fifo.opened());
  };
  web->loadRequest(NSMutableURLRequest(*URL::parse(pageAddress)));
  settle();
  checkNothingRead();
  // The same markup as a string page of the network's address.
  web->loadHTMLString(markup, URL::parse(pageAddress));
  settle();
  checkNothingRead();

  recorder->asks.clear();
  web->clickLink(parts[0]);
  settle();
  EXPECT_TRUE(recorder->asks.empty());
  EXPECT_EQ(web->request()->URLValue().absoluteString(), pageAddress);
  EXPECT_FALSE(holdsASecret(snapshot()));

  recorder->errors.clear();
  web->loadRequest(get(sample::hosts::kBoard, "/redirect?to=" + parts[0]));
  settle();
  ASSERT_EQ(recorder->errors.size(), 1u);
  EXPECT_EQ(recorder->errors[0].code, kNSURLErrorNoPermissionsToReadFile);
  EXPECT_FALSE(holdsASecret(snapshot()));
}

// A bundle page reads its own files, and only regular ones inside the bundle: not one a link
// in the bundle leads out to, nor one outside, nor a FIFO (opened without waiting, and left
// unread) or a device.
TEST_F(UIWebViewFilesTest, ABundlePageReadsOnlyRegularFilesInsideTheBundle) {
  WaitingFifo fifo(bundle + "/fifo");
  ASSERT_TRUE(fifo.made());
  const std::string b = "file://" + bundle + "/";
  web->loadHTMLString("<html><head><link rel='stylesheet' href='page.css'><link rel='stylesheet' href='escape.css'>"
                      "<link rel='stylesheet' href='file://" + folder + "/secret.css'></head><body><img src='fifo'>"
                      "<img src='file:///dev/zero'></body></html>",
                      URL::parse(b));
  settle();
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_TRUE(loaded(b + "page.css"));
  for (const std::string& part : {b + "escape.css", "file://" + folder + "/secret.css", b + "fifo",
                                  std::string("file:///dev/zero")}) {
    EXPECT_FALSE(loaded(part)) << part;
  }
  const std::string shown = snapshot();
  EXPECT_NE(shown.find("BUNDLE-SHEET"), std::string::npos) << shown;
  EXPECT_FALSE(holdsASecret(shown)) << shown;
}

// A part named by a host name that resolves to this machine (or redirected to one) is not
// fetched, while the site's own parts, the site on loopback, are.
TEST_F(UIWebViewTest, APartWhoseNameResolvesToThisMachineIsNotFetched) {
  const std::string port = std::to_string(site.port());
  setConnectToEntries({std::string(sample::hosts::kBoard) + ":80:127.0.0.1:" + port});
  setResolveEntries({"rebind.example.net:" + port + ":127.0.0.1"});
  const std::string rebound = "http://rebind.example.net:" + port;
  web->loadHTMLString("<html><body><img src='" + rebound + "/x.png'><img src='/p/b.jpg'>"
                      "<img src='/redirect?to=" + rebound + "/y.png'></body></html>",
                      URL::parse("http://bbs.example.com/10010001_1.html"));
  settle();
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_TRUE(requestsTo("/x.png").empty());
  EXPECT_TRUE(requestsTo("/y.png").empty());
  EXPECT_EQ(requestsTo("/redirect").size(), 1u);
  EXPECT_EQ(requestsTo("/p/b.jpg").size(), 1u);
  setResolveEntries({});
}

}  // namespace
}  // namespace qimu
