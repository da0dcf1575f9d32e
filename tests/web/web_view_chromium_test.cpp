// A web view's snapshot opened in a real browser (headless Chromium, where it is installed):
// its inlined style sheet and script take effect, the page's base address is kept, the
// document's edits show, and it renders at the phone's size.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/net/curl_transport.h"
#include "platform/web/ui_web_view.h"
#include "platform/web/web_script.h"
#include "sample-site/hosts.h"
#include "sample-site/sample_site_fixture.h"
#include "support/headless_chromium.h"
#include "support/keep_error.h"

namespace qimu {
namespace {

class ChromiumSnapshotTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    if (access(kChromium, X_OK) != 0) {
      GTEST_SKIP() << "Chromium is not installed at " << kChromium
                   << ": the snapshot is not opened in a browser";
    }
    SampleSiteTest::SetUp();
    HttpTransport::setCurrent(nullptr);
    setConnectToEntries(parseConnectToList(site.connectToSpec()));
    std::string pattern = ::testing::TempDir() + "/qimu-chromium-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
  }
  void TearDown() override {
    if (dir.empty()) return;
    setConnectToEntries({});
    RunLoop::main().runPending();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    SampleSiteTest::TearDown();
  }
  // Runs headless Chromium on the file with a fresh profile; the site's hosts reach the
  // sample site and no other name resolves, so nothing leaves the machine. Its standard
  // output, or nothing when it failed.
  std::optional<std::string> chromium(const std::string& file, const std::string& mode) {
    const std::string profile = dir + "/profile-" + std::to_string(++runs);
    return runHeadlessChromium(file, mode, profile, site.port());
  }

  std::string dir;
  int runs = 0;
};

TEST_F(ChromiumSnapshotTest, TheSnapshotOpensWithItsSheetScriptBaseAndEdits) {
  auto serve = [&](const char* path, const char* type, std::string body) {
    site.route("GET", std::string(sample::hosts::kBoard), path, [type, body](const auto&) {
      sample::Response r;
      r.contentType = type;
      r.body = body;
      return r;
    });
  };
  // "中文" in GBK.
  serve("/thread.html", "text/html; charset=GBK",
        "<html><head><meta charset='gbk'><link rel='stylesheet' href='/s.css'>"
        "<script src='/j.js'></script></head><body><p class='t'>\xD6\xD0\xCE\xC4</p>"
        "<div id='postwrap'></div><div id='out'></div></body></html>");
  serve("/s.css", "text/css", "p.t{color:rgb(255, 0, 0)}");
  serve("/j.js", "application/javascript",
        "document.addEventListener('DOMContentLoaded', function () {"
        "  var p = document.querySelector('p.t');"
        "  document.getElementById('out').textContent ="
        "    [document.baseURI, getComputedStyle(p).color, p.textContent].join('|');"
        "});");
  auto web = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 480));
  web->loadRequest(NSMutableURLRequest(*URL::parse("http://bbs.example.com/thread.html")));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10));
  RunLoop::main().runPending();
  // What the reader does to its page: a section written, the body's class switched.
  web->stringByEvaluatingJavaScriptFromString(
      "document.getElementById('postwrap').innerHTML='<div class=\"post\">楼主</div>';"
      "document.body.className='night';");
  const std::string file = dir + "/snapshot.html";
  Error error;
  ASSERT_TRUE(keepError(web->snapshot(file), error)) << error.localizedDescription();

  std::optional<std::string> dom = chromium(file, "--dump-dom");
  ASSERT_TRUE(dom) << "Chromium failed to open the snapshot";
  auto shown = WebDocument::parseString(*dom, URL());
  EXPECT_EQ(shown->valuesForXPath("//div[@id='out']"),
            std::vector<std::string>{"http://bbs.example.com/thread.html|rgb(255, 0, 0)|中文"})
      << *dom;
  EXPECT_EQ(shown->valuesForXPath("//div[@id='postwrap']/div[@class='post']"),
            std::vector<std::string>{"楼主"});
  EXPECT_EQ(shown->valuesForXPath("//body/@class"), std::vector<std::string>{"night"});

  const std::string shot = dir + "/shot.png";
  ASSERT_TRUE(chromium(file, "--screenshot=" + shellQuoted(shot)));
  ASSERT_TRUE(std::filesystem::exists(shot));
  // The PNG header's width and height: the phone-sized window.
  FILE* png = std::fopen(shot.c_str(), "rb");
  ASSERT_TRUE(png);
  unsigned char header[24] = {};
  ASSERT_EQ(std::fread(header, 1, sizeof header, png), sizeof header);
  std::fclose(png);
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  EXPECT_EQ(be32(16), 320);
  EXPECT_EQ(be32(20), 480);
}

// The reader's page script runs in the browser that shows a snapshot, and the headless web view
// answers the same page functions itself: on one page both give the same answers, and the
// script defines no page function the web view does not answer.
TEST_F(ChromiumSnapshotTest, TheWebViewAnswersThePageFunctionsAsThePageScriptDoes) {
  std::ifstream file(std::filesystem::path(QIMU_SOURCE_DIR) / "app/resources/ThreadPage.js");
  std::stringstream read;
  read << file.rdbuf();
  const std::string script = read.str();
  ASSERT_FALSE(script.empty());
  std::vector<std::string> defined;
  for (size_t at = script.find("function "); at != std::string::npos;
       at = script.find("function ", at + 1)) {
    if (at != 0 && script[at - 1] != '\n') continue;
    const size_t name = at + 9;
    defined.push_back(script.substr(name, script.find('(', name) - name));
  }
  std::vector<std::string> answered(WebScript::pageFunctions().begin(),
                                    WebScript::pageFunctions().end());
  std::sort(defined.begin(), defined.end());
  std::sort(answered.begin(), answered.end());
  EXPECT_EQ(defined, answered);

  const std::string body =
      "<p id='authorwrap'><a id='authorbnt' style='font-size:9px'>a</a></p>"
      "<div id='postwrap'>old</div>"
      "<img src='http://img.example.com/big.png' width='200' height='120'>"
      "<img src='http://img.example.com/small.png' width='40' height='40'>"
      "<a id='show' href='http://showimg/p1'>x</a>"
      "<img id='p1' style='display:none' src='' original='http://img.example.com/p1.png'>";
  // What each call leaves, read back the same way in both. (The functions that answer from
  // the page's layout, getImageArray, getURL and getImg, answer in the web view from what the
  // browser showing it reports, so they are compared where a browser shows the page: the
  // display's browser checks.)
  const std::vector<std::pair<std::string, std::vector<std::string>>> calls = {
      {"setSection('postwrap', '<b>new</b>')", {"document.getElementById('postwrap').innerHTML"}},
      {"configureAuthorButton('20px', '30px', '4px')",
       {"document.getElementById('authorbnt').style.fontSize",
        "document.getElementById('authorbnt').style.lineHeight",
        "document.getElementById('authorbnt').style.marginTop"}},
      {"displayImage(document.getElementById('show'))",
       {"document.getElementById('p1').style.display", "document.getElementById('p1').src",
        "document.getElementById('show').style.display"}},
  };
  auto web = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 480));
  web->loadHTMLString("<html><head><script>" + script + "</script></head><body>" + body +
                          "</body></html>",
                      URL::parse("http://bbs.example.com/t.html"));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10));
  std::vector<std::string> headless;
  for (const auto& [call, readBacks] : calls) {
    std::string seen = web->stringByEvaluatingJavaScriptFromString(call);
    for (const std::string& readBack : readBacks) {
      seen += "|" + web->stringByEvaluatingJavaScriptFromString(readBack);
    }
    headless.push_back(seen);
  }

  std::string run = "var out = [], answer;";
  for (const auto& [call, readBacks] : calls) {
    run += "answer = " + call + "; answer = answer == null ? '' : String(answer);";
    for (const std::string& readBack : readBacks) run += "answer += '|' + (" + readBack + ");";
    run += "out.push(answer);";
  }
  run += "document.getElementById('out').textContent = JSON.stringify(out);";
  const std::string page = dir + "/page.html";
  std::ofstream(page) << "<html><head><base href='http://bbs.example.com/t.html'><script>" << script
                      << "</script></head><body>" << body << "<div id='out'></div><script>"
                      << run << "</script></body></html>";
  std::optional<std::string> dom = chromium(page, "--dump-dom");
  ASSERT_TRUE(dom) << "Chromium failed to open the page";
  auto shown = WebDocument::parseString(*dom, URL());
  const auto out = shown->valuesForXPath("//div[@id='out']");
  ASSERT_EQ(out.size(), 1u) << *dom;
  std::string expected = "[";
  for (const std::string& answer : headless) {
    expected += (expected.size() > 1 ? ",\"" : "\"") + answer + "\"";
  }
  expected += "]";
  EXPECT_EQ(out[0], expected);
}

}  // namespace
}  // namespace qimu
