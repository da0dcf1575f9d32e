// The web view as a view, its string pages and their snapshots, the selection as the copy
// command archives it, and pages whose markup or encoding is broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/base64.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/ui/view_tree_dump.h"
#include "platform/web/ui_web_view.h"
#include "sample-site/hosts.h"
#include "sample-site/sample_site_fixture.h"
#include "support/keep_error.h"

namespace qimu {
namespace {

// A 1 x 1 PNG.
const char kPngBytes[] =
    "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x00\x00\x00\x00"
    "\x3a\x7e\x9b\x55\x00\x00\x00\nIDAT\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01\x48\xaf\xa4"
    "\x71\x00\x00\x00\x00IEND\xae\x42\x60\x82";
// The length is passed because the bytes contain zeros, and a string built from the pointer alone
// would stop at the first. The 1 taken off is the zero that ends the literal.
const std::string kPng(kPngBytes, sizeof kPngBytes - 1);

// Counts how loads end, so that a test can require exactly one finish and no failure for each
// page.
class Ends : public UIWebViewDelegate {
 public:
  void webViewDidFinishLoad(UIWebView& w) override {
    // A finish reported while the view is still loading is not the end of the page and is left
    // out.
    if (!w.isLoading()) ++finished;
  }
  using UIWebViewDelegate::webView;
  // Declaring this overload would hide the others named webView in the base class; the using line
  // above keeps them visible.
  void webView(UIWebView&, const Error&) override { ++failed; }
  int finished = 0;
  int failed = 0;
};

class UIWebViewPageTest : public sample::SampleSiteTest {
 protected:
  // The base class goes first, since the site has to be there before its address list can be read.
  // That list makes requests for the site's host names connect to the test site.
  void SetUp() override {
    SampleSiteTest::SetUp();
    HttpTransport::setCurrent(nullptr);
    setConnectToEntries(parseConnectToList(site.connectToSpec()));
    web = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 480));
    web->setDelegate(ends);
  }
  // Undoes SetUp from the other end: the web view goes first, then the address list, then whatever
  // is still pending runs, and only then is the site taken down.
  void TearDown() override {
    web.reset();
    setConnectToEntries({});
    RunLoop::main().runPending();
    SampleSiteTest::TearDown();
  }
  // Waits up to ten seconds for the load and then lets queued work run. A failed ASSERT here
  // leaves only this helper, so the calling test goes on to its own checks.
  void settle() {
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10));
    RunLoop::main().runPending();
  }
  // The handler runs after this function has returned, so it holds its own copies of the type and
  // the body.
  void serve(std::string_view path, std::string contentType, std::string body) {
    site.route("GET", std::string(sample::hosts::kBoard), std::string(path),
               [contentType, body](const auto&) {
                 sample::Response r;
                 r.contentType = contentType;
                 r.body = body;
                 return r;
               });
  }
  // The path is appended to the host as it stands, so it has to begin with a slash.
  void load(std::string_view path) {
    web->loadRequest(NSMutableURLRequest(*URL::parse("http://bbs.example.com" + std::string(path))));
    settle();
  }

  std::shared_ptr<UIWebView> web;
  std::shared_ptr<Ends> ends = std::make_shared<Ends>();
};

TEST_F(UIWebViewPageTest, TheWebViewIsAViewWhosePageScrollerFollowsItsSize) {
  auto host = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
  host->addSubview(web);
  EXPECT_EQ(web->superview(), host.get());
  EXPECT_EQ(web->className(), "UIWebView");
  // The page scroller is the first subview, holding the page's shadow image views.
  ASSERT_FALSE(web->subviews().empty());
  // scrollView() gives a reference, so the two are compared by address: the scroller is the same
  // object as the first subview.
  EXPECT_EQ(web->subviews().front().get(), &web->scrollView());
  size_t shadows = 0;
  // Hidden image views are passed over, so the count covers only the shadows that would be drawn.
  for (const auto& sub : web->scrollView().subviews()) {
    if (dynamic_cast<UIImageView*>(sub.get()) && !sub->isHidden()) ++shadows;
  }
  EXPECT_EQ(shadows, 4u);
  EXPECT_EQ(web->scrollView().bounds().size, CGSizeMake(320, 480));
  web->setFrame(CGRectMake(0, 44, 320, 392));
  EXPECT_EQ(web->scrollView().bounds().size, CGSizeMake(320, 392));
  host->setFrame(CGRectMake(0, 0, 480, 320));  // no autoresizing: the page keeps its size
  EXPECT_EQ(web->scrollView().bounds().size, CGSizeMake(320, 392));
  web->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // The mask was set while the host was 480 x 320. Going to 320 x 480 gives the whole change to
  // the web view: width 320 - 160 = 160, height 392 + 160 = 552.
  host->setFrame(CGRectMake(0, 0, 320, 480));
  EXPECT_EQ(web->scrollView().bounds().size, CGSizeMake(160, 552));

  web->loadHTMLString("<p>x</p>", URL::parse("http://bbs.example.com/t.html"));
  settle();
  const std::string dump = dumpViewTree(*host);
  EXPECT_NE(dump.find("UIWebView"), std::string::npos) << dump;
  EXPECT_NE(dump.find("url=\"http://bbs.example.com/t.html\""), std::string::npos) << dump;
  web->removeFromSuperview();
  EXPECT_TRUE(host->subviews().empty());
}

TEST_F(UIWebViewPageTest, AStringPageSnapshotKeepsItsBaseOrHasNone) {
  web->loadHTMLString(
      "<html><head><title>t</title></head><body class='day'><a href='next.html'>下一页</a>"
      "</body></html>",
      URL::parse("http://bbs.example.com/dir/page.html"));
  settle();
  // Parsed with an empty address, so the base found below can only come from the snapshot's own
  // markup.
  auto snap = WebDocument::parseString(web->snapshotHTML(), URL());
  EXPECT_EQ(snap->valuesForXPath("//head/base/@href"),
            std::vector<std::string>{"http://bbs.example.com/dir/page.html"});
  EXPECT_EQ(snap->valuesForXPath("//head/meta/@charset"), std::vector<std::string>{"utf-8"});
  EXPECT_EQ(snap->valuesForXPath("//a"), std::vector<std::string>{"下一页"});
  EXPECT_EQ(snap->valuesForXPath("//title"), std::vector<std::string>{"t"});

  // No base: nothing to resolve against, no <base>.
  web->loadHTMLString("<p id='p'>plain</p>", std::nullopt);
  settle();
  std::string path = ::testing::TempDir() + "/qimu_snapshot_plain.html";
  Error error;
  ASSERT_TRUE(keepError(web->snapshot(path), error)) << error.localizedDescription();
  auto written = WebDocument::parse(*FileManager::defaultManager().contentsAtPath(path), "", URL());
  EXPECT_EQ(written->countForXPath("//base"), 0u);
  EXPECT_EQ(written->valuesForXPath("//p[@id='p']"), std::vector<std::string>{"plain"});
  // The directory does not exist, so the write must fail and leave a filled-in error, not just
  // return false.
  EXPECT_FALSE(keepError(web->snapshot("/nonexistent-dir/qimu/snap.html"), error));
  EXPECT_FALSE(error.domain.empty());
}

// A picture opened as the page, from the site or from a file, shows alone: the document holds
// it (a data address, fetched no more), not its bytes read as markup.
TEST_F(UIWebViewPageTest, APictureOpenedAsThePageShowsAlone) {
  serve("/p/code.png", "image/png", kPng);
  const std::string file = ::testing::TempDir() + "/qimu_web_view_picture.png";
  ASSERT_TRUE(writeFileAtomically(file, Data(kPng.begin(), kPng.end())));
  // The exact address the image must have: it embeds the file's bytes, so an altered or shortened
  // picture would not match.
  const std::string expected = "data:image/png;base64," + base64Encode(kPng);
  for (const std::string& address : {std::string("http://bbs.example.com/p/code.png"),
                                    "file://" + file}) {
    SCOPED_TRACE(address);
    // The counter runs on across both addresses, so each pass compares with its own starting
    // value.
    const int finishedBefore = ends->finished;
    web->loadRequest(NSMutableURLRequest(*URL::parse(address)));
    settle();
    EXPECT_EQ(ends->finished, finishedBefore + 1);
    EXPECT_EQ(ends->failed, 0);
    EXPECT_EQ(web->document()->valuesForXPath("//img/@src"), std::vector<std::string>{expected});
    // Selects text nodes that are not just blanks; the picture's bytes read as markup would leave
    // some here.
    EXPECT_EQ(web->document()->valuesForXPath("//body//text()[normalize-space()]"),
              std::vector<std::string>{});
  }
  size_t fetched = 0;
  // Each comparison adds 0 or 1. The single request is the page load from the site: the image
  // inside the document causes no second one, and the file address causes none.
  for (const auto& request : site.requests()) fetched += request.path == "/p/code.png";
  EXPECT_EQ(fetched, 1u);
}

TEST_F(UIWebViewPageTest, TheSelectionArchiveHoldsTheMarkupAndTheLoadedPictures) {
  serve("/sel.html", "text/html; charset=GBK",
        "<html><body><div id='a'>before</div><div id='sel'>\xD6\xD0 <b>bold</b>"
        "<img src='p/one.png'></div><img src='p/two.png'></body></html>");
  serve("/p/one.png", "image/png", kPng);
  // The second picture is served as well, so its absence from the archive comes from the selection
  // and not from a failed load.
  serve("/p/two.png", "image/png", kPng);
  load("/sel.html");
  EXPECT_TRUE(web->selectionPasteboardItems().empty());  // nothing selected

  web->selectElements("//div[@id='sel']");
  EXPECT_EQ(web->selectedText(), "中 bold");
  // The page's script has to see the same selection as the view's own method.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("window.getSelection().toString()"),
            "中 bold");
  auto items = web->selectionPasteboardItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].get("public.utf8-plain-text").stringValue(), "中 bold");
  // The item carries the selection twice, as plain text and as a property list with the markup and
  // pictures; the rest of the test takes the latter apart.
  const Data* archiveBytes = items[0].get("Apple Web Archive pasteboard type").data();
  ASSERT_TRUE(archiveBytes);
  auto archive = propertyListFromData(*archiveBytes);
  ASSERT_TRUE(archive);
  const Value& main = (*archive)["WebMainResource"];
  const Data* markup = main["WebResourceData"].data();
  ASSERT_TRUE(markup);
  // Parsed again as a document of its own, to check which elements the fragment holds without
  // depending on how the markup is written out.
  auto fragment = WebDocument::parseString(std::string(markup->begin(), markup->end()), URL());
  EXPECT_EQ(fragment->valuesForXPath("//div[@id='sel']/b"), std::vector<std::string>{"bold"});
  EXPECT_EQ(fragment->countForXPath("//div[@id='a']"), 0u);
  EXPECT_EQ(main["WebResourceMIMEType"].stringValue(), "text/html");
  EXPECT_EQ(main["WebResourceURL"].stringValue(), "http://bbs.example.com/sel.html");
  const Value& subresources = (*archive)["WebSubresources"];
  ASSERT_TRUE(subresources.array());
  ASSERT_EQ(subresources.array()->size(), 1u);  // only the picture inside the selection
  EXPECT_EQ(subresources[0]["WebResourceURL"].stringValue(), "http://bbs.example.com/p/one.png");
  EXPECT_EQ(subresources[0]["WebResourceMIMEType"].stringValue(), "image/png");
  ASSERT_TRUE(subresources[0]["WebResourceData"].data());
  EXPECT_EQ(*subresources[0]["WebResourceData"].data(), Data(kPng.begin(), kPng.end()));

  // Text set by hand: the archive carries the text, and no pictures.
  web->setSelectedText("typed");
  // The items are built from the selection at the time of the call, so they must be fetched again
  // after the text is set.
  items = web->selectionPasteboardItems();
  ASSERT_EQ(items.size(), 1u);
  archive = propertyListFromData(*items[0].get("Apple Web Archive pasteboard type").data());
  ASSERT_TRUE(archive);
  EXPECT_FALSE((*archive)["WebSubresources"].array());
  const Data* text = (*archive)["WebMainResource"]["WebResourceData"].data();
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end()), "typed");
}

TEST_F(UIWebViewPageTest, CopyWritesTheSelectionToTheGeneralPasteboard) {
  serve("/copy.html", "text/html; charset=GBK",
        "<html><body><p id='a'>\xD6\xD0 one</p><p id='b'>two</p></body></html>");
  load("/copy.html");
  UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
  // A marker that shows whether the refused copy below touched the pasteboard.
  pasteboard.setString("kept");

  // Nothing selected: the command is not offered and the pasteboard keeps what it held.
  EXPECT_FALSE(web->canPerformAction("copy:", nullptr));
  // The command is refused even when it is performed directly, without asking first whether it is
  // offered.
  EXPECT_FALSE(web->performAction("copy:", nullptr));
  EXPECT_EQ(pasteboard.string(), "kept");

  web->selectElements("//p[@id='a']");
  EXPECT_TRUE(web->canPerformAction("copy:", nullptr));
  EXPECT_TRUE(web->performAction("copy:", nullptr));
  // The page was sent as GBK, but the pasteboard text compares equal to a UTF-8 literal, so the
  // characters are converted on the way.
  EXPECT_EQ(pasteboard.string(), "中 one");
  EXPECT_TRUE(pasteboard.containsPasteboardTypes({"Apple Web Archive pasteboard type"}));
}

TEST_F(UIWebViewPageTest, BrokenMarkupAndWrongEncodingsStillGiveAPage) {
  // A null marker means that the text of the first paragraph is not fixed by the test, as for
  // undecodable bytes. The last body is given an explicit length because it has a zero byte in the
  // middle.
  struct Case {
    const char* what;
    const char* contentType;
    std::string body;
    const char* marker;  // the text of <p id='m'> as read
  } cases[] = {
      {"unclosed and stray tags", "text/html; charset=UTF-8",
       "<html><body><div><p id='m'>kept<table><td>cell</div></b></i></span>", "kept"},
      {"GBK answer with a bad byte pair", "text/html; charset=GBK",
       "<html><body><p id='m'>ok\xFF\xFF</p><p id='n'>after</p></body></html>", nullptr},
      {"UTF-8 named, GBK sent", "text/html; charset=UTF-8",
       "<html><body><p id='m'>\xD6\xD0\xCE\xC4</p><p id='n'>after</p></body></html>", nullptr},
      {"a charset nobody knows", "text/html; charset=x-no-such-charset",
       "<html><body><p id='m'>plain</p><p id='n'>after</p></body></html>", "plain"},
      {"no charset anywhere, Latin-1 bytes", "text/html",
       "<html><body><p id='m'>caf\xE9</p><p id='n'>after</p></body></html>", "café"},
      {"a meta charset only", "text/html",
       "<html><head><meta charset='gbk'></head><body><p id='m'>\xD6\xD0</p><p id='n'>after</p>"
       "</body></html>",
       "中"},
      {"bytes that are no HTML", "application/octet-stream", std::string("\x01\x02\x03junk\x00tail", 13),
       nullptr},
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a path of its own, so no page can be answered by the route of an earlier one.
    const std::string path = "/broken" + std::to_string(++page) + ".html";
    serve(path, c.contentType, c.body);
    const int finishedBefore = ends->finished;
    load(path);
    // Bad markup or encoding is no load failure: the page finishes once, like a good one.
    EXPECT_EQ(ends->finished, finishedBefore + 1);
    EXPECT_EQ(ends->failed, 0);
    ASSERT_TRUE(web->document());
    EXPECT_FALSE(web->document()->serialize().empty());
    if (c.marker) {
      EXPECT_EQ(web->document()->valuesForXPath("//p[@id='m']"), std::vector<std::string>{c.marker});
    }
    // Bodies without a second paragraph skip this check; the others must give its text back even
    // after undecodable bytes.
    if (c.body.find("id='n'") != std::string::npos) {
      // What follows a bad byte is not lost.
      EXPECT_EQ(web->document()->valuesForXPath("//p[@id='n']"), std::vector<std::string>{"after"});
    }
    // The snapshot of whatever was read is valid UTF-8 HTML.
    auto snap = WebDocument::parseString(web->snapshotHTML(), URL());
    // Holds for the GBK pages too: the snapshot names its own encoding, not the one the page was
    // sent in.
    EXPECT_EQ(snap->valuesForXPath("//head/meta/@charset"), std::vector<std::string>{"utf-8"});
  }
}

}  // namespace
}  // namespace qimu
