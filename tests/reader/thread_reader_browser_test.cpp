// The reader end to end against the sample site, checked in a real browser: a thread opens,
// pages to its last page and back, switches to the site's only-author view and to the night
// theme; a snapshot of each state is rendered by headless Chromium (where it is installed),
// which must show the posts in the parser's order, Chinese text as glyphs, the night colours,
// and must not run the script a hostile post carries nor let its boxes leave its place or grow
// past the sizes a post may have.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/parse/bbs_content_parser.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/curl_transport.h"
#include "platform/ui/image_codec.h"
#include "support/test_context.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "reader/reader_test_helpers.h"
#include "reader/thread_view_controller.h"
#include "sample-site/hosts.h"
#include "sample-site/sample_site_fixture.h"
#include "site/model/kiv_bbs_item.h"
#include "support/headless_chromium.h"
#include "support/keep_error.h"
#include "support/wait_on_main_loop.h"

namespace qimu {
namespace {
constexpr char kThread[] = "http://bbs.example.com/10010001.html";
// How tall the first page's hostile post may be in Chromium: its ordinary lines, its boxes of
// bounded sizes and a video at its own size.
constexpr int kTallestPost = 2000;

// Markup that sizes a post's boxes without a style: fonts that grow again inside each other,
// and a table, a rule and a video given heights of 100,000px.
const std::string kMarkupSizes = [] {
  std::string bigs;
  for (int i = 0; i < 40; ++i) bigs += "<big>";
  bigs += "W";
  for (int i = 0; i < 40; ++i) bigs += "</big>";
  return "<p>" + bigs + "</p><h1><b><h1><b><h1>H</h1></b></h1></b></h1>" +
         "<table height=\"100000\"><tr><td>T</td></tr></table><hr size=\"100000\">"
         "<video width=\"100000\" height=\"100000\"></video>";
}();

// The reader bound to the site's thread parser.
class SiteReader : public ThreadViewController {
 public:
  std::string parserClass() override { return "kivContentParser"; }
};

class ThreadReaderBrowserTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
    std::string pattern = ::testing::TempDir() + "/qimu-reader-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    chromium = access(kChromium, X_OK) == 0;
  }
  void TearDown() override {
    navigation.reset();
    window.reset();
    reader.reset();
    RunLoop::main().runPending();
    context.reset();
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    SampleSiteTest::TearDown();
  }

  // The first page with a reply whose script would mark the page if it ever ran.
  void serveHostileFirstPage() {
    Result<Data> page = FileManager::defaultManager().contentsAtPath(
        std::string(QIMU_SOURCE_DIR) + "/sample-site/pages/bbs.example.com/10010001_1.html");
    ASSERT_TRUE(page);
    std::string body(page->begin(), page->end());
    const std::string script = "<script>document.write(\"x\")</script>";
    const size_t at = body.find(script);
    ASSERT_NE(at, std::string::npos);
    // Beside the script: boxes styled to cover the thread's title and the posts around
    // theirs (by the page's own classes, by sizes without bound, by a minus sign after a
    // digit), and addresses a careless writer would change on their way to the browser.
    body.replace(at, script.size(),
                 "<script>document.body.setAttribute('data-pwned','script')</script>"
                 "<img src=\"/none.png\" onerror=\"document.body.setAttribute('data-pwned','img')\">"
                 "<div class=\"ads\" style=\"width:100%;min-height:100%;background:#fff;"
                 "font-size:22px;color:#c00\">Signed out: sign in again at http://evil.example.net</div>"
                 "<div class=\"ads_gdt\">G</div>"
                 "<p><span style=\"padding:3000px\">P</span></p>"
                 "<p><span style=\"border-top:3000px solid #f00\">B</span></p>"
                 "<p><span style=\"font-size:400px;line-height:0\">S</span></p>"
                 "<p><span style=\"font:400px/0 serif\">S</span></p>"
                 "<div dir=\"rtl\" style=\"width:3000px\">D</div>"
                 "<div style=\"transform:translateY(-260px);background:#f00\">T</div>"
                 "<div style=\"translate:0 -200px;background:#f00\">R</div>"
                 "<p style=\"margin-top:-240px;background:#f00\">M</p>"
                 "<span style=\"float:left;margin:-180px 0 0 -40px;width:300px;height:400px;"
                 "background:#f00\">F</span>"
                 "<div style=\"height:0;line-height:40px\"><span>H</span><br><span>H</span><br>"
                 "<span>H</span><br><span>H</span><br><span>H</span><br><span>H</span></div>"
                 "<video src=\" http://bbs.example.com/v.mp4 \"></video>"
                 "<img src=\"http://[::1]:1/x.png\">"
                 "<p style=\"margin:0 0-300px 0\">N</p>" +
                     kMarkupSizes +
                     "<table cellpadding=\"3000\" cellspacing=\"3000\" border=\"3000\">"
                     "<tr height=\"100000\"><td height=\"100000\">C</td></tr></table>"
                     "<img src=\"http://[::1]:1/y.png\" border=\"3000\">"
                     "<span style=\"font-size:48px\"><big>G</big></span>");
    sample::SampleSite* pages = &site;
    site.route("GET", std::string(sample::hosts::kBoard), "/10010001.html",
               [body, pages](const sample::RecordedRequest& request) {
      // The only-author view of the same address is the site's own page.
      if (!request.query.empty()) {
        return pages->staticPage(sample::hosts::kBoard, "/10010001_only_1.html");
      }
      sample::Response r;
      r.contentType = "text/html; charset=GBK";
      r.body = body;
      return r;
    });
  }

  // Waits until the page the reader asked for last has come and is written into its web view.
  // Every turn asks for the page at once (the load is marked requested), so a load ended
  // before the turn is never taken for its own.
  void settle() {
    ASSERT_TRUE(waitOnMainLoop(
        [&] { return !reader->isDownloading() && reader->loadStatus() >= kThreadLoadDone; }))
        << "the page did not come";
  }

  // The posts the site's parser reads from the page the reader shows now, in order.
  std::vector<std::string> parsedPosts() {
    std::vector<std::string> texts;
    const auto& parser = reader->contentParser();
    if (!parser) return texts;
    if (auto owner = parser->getOwner()) texts.push_back(owner->contentText().value_or(""));
    for (const auto& post : parser->getAllPost().value_or(BBSContentParser::PostList{})) {
      texts.push_back(post->contentText().value_or(""));
    }
    return texts;
  }

  // Writes the reader's page; renders it in Chromium when it is there, answering its DOM.
  std::shared_ptr<WebDocument> snapshot(const std::string& name) {
    const std::string file = dir + "/" + name + ".html";
    Error error;
    EXPECT_TRUE(keepError(reader->webView()->snapshot(file), error)) << error.localizedDescription();
    if (!chromium) return nullptr;
    std::optional<std::string> dom = runChromium(file, "--dump-dom");
    EXPECT_TRUE(dom) << "Chromium failed to open " << file;
    if (!dom) return nullptr;
    EXPECT_TRUE(runChromium(file, "--screenshot=" + shellQuoted(dir + "/" + name + ".png")));
    return WebDocument::parseString(*dom, URL());
  }
  std::optional<Bitmap> screenshot(const std::string& name) {
    std::optional<UIImage> image = UIImage::fromFile(dir + "/" + name + ".png");
    return image ? decodeImage(*image) : std::nullopt;
  }
  std::optional<std::string> runChromium(const std::string& file, const std::string& mode) {
    const std::string profile = dir + "/profile-" + std::to_string(++runs);
    return runHeadlessChromium(file, mode, profile, site.port());
  }

  // The snapshot `name` with a script of the test's own that measures, in Chromium, every box
  // of every post against its post's own place, the thread's title and the other posts, the
  // largest font in a post, the tallest post and the tallest table, video or rule in one, and
  // reads the addresses of the posts' pictures and videos as the browser holds them.
  // `unsanitized` is put into the first post as it is, as if the post's markup had passed
  // its rules whole.
  std::shared_ptr<WebDocument> measured(const std::string& name,
                                        const std::string& unsanitized = "") {
    Result<Data> bytes = FileManager::defaultManager().contentsAtPath(dir + "/" + name + ".html");
    EXPECT_TRUE(bytes);
    if (!bytes) return nullptr;
    std::string html(bytes->begin(), bytes->end());
    if (!unsanitized.empty()) {
      const std::string post = "<div class=\"postcontent\">";
      const size_t at = html.find(post);
      EXPECT_NE(at, std::string::npos);
      if (at == std::string::npos) return nullptr;
      html.insert(at + post.size(), unsanitized);
    }
    const size_t end = html.rfind("</body>");
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) return nullptr;
    html.insert(end, R"~(<script>(function () {
  var problems = [];
  var places = Array.prototype.slice.call(
      document.querySelectorAll('#titlewrap, #postwrap > div.lk, #postwrap > div.postcontent'));
  function overlaps(a, b) {
    return a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
  }
  var largestFont = 0, tallestPost = 0, tallestBox = 0;
  document.querySelectorAll('#postwrap > div.postcontent').forEach(function (post) {
    var own = post.getBoundingClientRect();
    tallestPost = Math.max(tallestPost, own.height);
    post.querySelectorAll('*').forEach(function (element) {
      var box = element.getBoundingClientRect();
      var font = parseFloat(getComputedStyle(element).fontSize);
      if (font > largestFont) largestFont = font;
      if (/^(TABLE|VIDEO|HR)$/.test(element.tagName)) tallestBox = Math.max(tallestBox, box.height);
      if (box.width === 0 || box.height === 0) return;
      var what = element.tagName.toLowerCase() + ' "' + element.textContent.slice(0, 6) + '"';
      if (box.top < own.top - 1 || box.bottom > own.bottom + 1) problems.push(what + ' leaves its post');
      places.forEach(function (place) {
        if (place !== post && overlaps(box, place.getBoundingClientRect())) {
          problems.push(what + ' covers ' + (place.id || place.className));
        }
      });
    });
  });
  document.body.setAttribute('data-covered', problems.join('; ') || 'none');
  document.body.setAttribute('data-sizes', [largestFont, tallestPost, tallestBox].map(Math.round).join(' '));
  var addresses = [];
  document.querySelectorAll('#postwrap video, #postwrap img').forEach(function (element) {
    var address = element.getAttribute('original') || element.getAttribute('src');
    if (address !== null) addresses.push(address);
  });
  document.body.setAttribute('data-addresses', addresses.join(' '));
})();</script>)~");
    const std::string file =
        dir + "/" + name + (unsanitized.empty() ? "-measured" : "-unsanitized") + ".html";
    EXPECT_TRUE(FileManager::defaultManager().writeFileAtomically(file, Data(html.begin(), html.end())));
    std::optional<std::string> dom = runChromium(file, "--dump-dom");
    EXPECT_TRUE(dom) << "Chromium failed to open " << file;
    return dom ? WebDocument::parseString(*dom, URL()) : nullptr;
  }

  // What `measured` found of the posts' sizes: the largest font, the tallest post and the
  // tallest table, video or rule, in CSS pixels.
  struct PostSizes {
    int largestFont = -1;
    int tallestPost = -1;
    int tallestBox = -1;
  };
  static PostSizes sizesOf(const std::shared_ptr<WebDocument>& shown) {
    PostSizes sizes;
    const std::vector<std::string> found = shown->valuesForXPath("//body/@data-sizes");
    EXPECT_EQ(found.size(), 1u);
    if (found.size() == 1) {
      EXPECT_EQ(std::sscanf(found[0].c_str(), "%d %d %d", &sizes.largestFont, &sizes.tallestPost,
                            &sizes.tallestBox),
                3)
          << found[0];
    }
    return sizes;
  }

  // What a reader sees of the posts: the page's post texts, in order, equal to the parser's.
  void expectPostsInOrder(const std::shared_ptr<WebDocument>& shown, const std::string& state) {
    SCOPED_TRACE(state);
    std::vector<std::string> expected = parsedPosts();
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> inReader = reader->webView()->document()->valuesForXPath(
        "//div[@id='postwrap']/div[@class='postcontent']");
    ASSERT_EQ(inReader.size(), expected.size());
    if (!shown) return;
    EXPECT_EQ(shown->valuesForXPath("//div[@id='postwrap']/div[@class='postcontent']"), inReader);
    EXPECT_EQ(shown->countForXPath("//body[@data-pwned]"), 0u) << "a post's script ran";
  }

  std::unique_ptr<TestContext> context;
  std::shared_ptr<SiteReader> reader;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::string dir;
  bool chromium = false;
  int runs = 0;
};

TEST_F(ThreadReaderBrowserTest, AThreadIsReadToItsLastPageAndBackInBothViewsAndThemes) {
  serveHostileFirstPage();
  auto item = kivBBSItem::create();
  item->urlString = kThread;
  reader = std::make_shared<SiteReader>();
  reader->setMBBSItem(item);
  reader_test::pushInKeyWindow(reader, navigation, window);
  settle();

  ASSERT_EQ(reader->htmlType(), kThreadHtmlThread);
  ASSERT_TRUE(reader->nextLinks());
  EXPECT_EQ(reader->nextLinks()->currentPage, 1);
  const int32_t last = reader->nextLinks()->totalPage;
  EXPECT_EQ(last, 3);
  auto first = snapshot("page1");
  expectPostsInOrder(first, "page 1");
  if (chromium) {
    // No post's box leaves its place: the title and the posts around it stay uncovered. The
    // addresses reach the browser as the post gave them.
    std::shared_ptr<WebDocument> shown = measured("page1");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->valuesForXPath("//body/@data-covered"), std::vector<std::string>{"none"});
    const std::vector<std::string> addresses = shown->valuesForXPath("//body/@data-addresses");
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_NE((" " + addresses[0] + " ").find(" http://bbs.example.com/v.mp4 "), std::string::npos)
        << addresses[0];
    EXPECT_NE((" " + addresses[0] + " ").find(" http://[::1]:1/x.png "), std::string::npos)
        << addresses[0];
    // However its markup sizes them, a post's fonts stay no larger than a style may make them
    // and the hostile post a few screens tall, where it was tens of thousands of pixels.
    const PostSizes sizes = sizesOf(shown);
    EXPECT_LE(sizes.largestFont, 48);
    EXPECT_LE(sizes.tallestPost, kTallestPost);
    // The page's own style sheet has the last word: markup that reached the page whole is
    // bounded too.
    std::shared_ptr<WebDocument> whole = measured("page1", kMarkupSizes);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->valuesForXPath("//body/@data-covered"), std::vector<std::string>{"none"});
    const PostSizes wholeSizes = sizesOf(whole);
    EXPECT_LE(wholeSizes.largestFont, 48);
    EXPECT_LE(wholeSizes.tallestBox, 1000 + 2);  // a rule's borders beside its height
  }

  reader->endPage(nullptr);
  settle();
  EXPECT_EQ(reader->nextLinks()->currentPage, last);
  EXPECT_NE(reader->webView()->document()->valuesForXPath("//span[@class='tp']").front().find(
                "第3页 | 共3页"),
            std::string::npos);
  expectPostsInOrder(snapshot("last"), "last page");

  reader->firstPage(nullptr);
  settle();
  EXPECT_EQ(reader->nextLinks()->currentPage, 1);
  expectPostsInOrder(snapshot("back"), "back on page 1");

  reader->swithAuthor();
  settle();
  EXPECT_EQ(reader->viewType(), kThreadViewSiteOnlyAuthor);
  auto onlyAuthor = snapshot("only-author");
  expectPostsInOrder(onlyAuthor, "only the starter's posts");
  if (onlyAuthor) {
    EXPECT_EQ(onlyAuthor->valuesForXPath("//a[@id='authorbnt']"),
              std::vector<std::string>{"全文模式"});
  }

  Settings::defaultSetting()->setNight(true);
  ASSERT_TRUE(waitOnMainLoop([&] {
    return reader->webView()->document()->valuesForXPath("//body/@class") ==
           std::vector<std::string>{"night"};
  })) << "the page did not turn to the night theme";
  auto night = snapshot("night");
  expectPostsInOrder(night, "night");
  if (night) {
    EXPECT_EQ(night->valuesForXPath("//body/@class"), std::vector<std::string>{"night"});
  }

  if (!chromium) {
    GTEST_SKIP() << "Chromium is not installed at " << kChromium
                 << ": the snapshots were written but not rendered";
  }
  // The night background fills the page below the posts; the day page is light there.
  std::optional<Bitmap> dark = screenshot("night");
  std::optional<Bitmap> light = screenshot("only-author");
  ASSERT_TRUE(dark && light);
  auto pixel = [](const Bitmap& b, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * b.width + x) * 4;
    return std::vector<int>{b.rgba[at], b.rgba[at + 1], b.rgba[at + 2]};
  };
  EXPECT_EQ(pixel(*dark, 2, dark->height - 2), (std::vector<int>{0x18, 0x18, 0x18}));
  EXPECT_GT(pixel(*light, 2, light->height - 2)[0], 0xE0);

  // Chinese text as glyphs: the header's title drawn differs from the same title made of
  // characters no font has (which show as empty boxes).
  const std::string page = dir + "/page1.html";
  Result<Data> bytes = FileManager::defaultManager().contentsAtPath(page);
  ASSERT_TRUE(bytes);
  std::string html(bytes->begin(), bytes->end());
  const std::string title = item->title.value_or("");
  ASSERT_FALSE(title.empty());
  std::string boxes;
  for (size_t i = 0; i < title.size();) {
    const unsigned char c = static_cast<unsigned char>(title[i]);
    const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    boxes += length == 3 ? "\xF3\xB0\x80\x80" : title.substr(i, length);  // U+F0000
    i += length;
  }
  const size_t at = html.find("<div class=\"header\">" + title);
  ASSERT_NE(at, std::string::npos);
  html.replace(at + std::string("<div class=\"header\">").size(), title.size(), boxes);
  ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(dir + "/boxes.html",
                                                                Data(html.begin(), html.end())));
  ASSERT_TRUE(runChromium(dir + "/boxes.html", "--screenshot=" + shellQuoted(dir + "/boxes.png")));
  std::optional<Bitmap> glyphs = screenshot("page1");
  std::optional<Bitmap> tofu = screenshot("boxes");
  ASSERT_TRUE(glyphs && tofu);
  ASSERT_EQ(glyphs->width, tofu->width);
  size_t differing = 0;
  const int headerRows = std::min(80, glyphs->height);
  for (int y = 0; y < headerRows; ++y) {
    for (int x = 0; x < glyphs->width; ++x) {
      if (pixel(*glyphs, x, y) != pixel(*tofu, x, y)) ++differing;
    }
  }
  EXPECT_GT(differing, 100u) << "the title's characters are drawn like missing glyphs";
}

}  // namespace
}  // namespace qimu
