// Static pages: exact bytes and Content-Type, 404, host folders, and no way out of the folder.
#include "sample-site/static_pages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>

#include "sample-site/hosts.h"
#include "sample-site/sample_site.h"
#include "sample-site/sample_site_fixture.h"
#include "sample_site/site_test_support.h"

namespace qimu::sample {
namespace {

using testing::get;
using testing::readFile;
using testing::TempPages;

// GBK bytes to UTF-8 with the C library's converter; "" when the bytes are not valid GBK.
std::string gbkToUtf8(std::string gbk) {
  // iconv_open takes the target encoding first and the source second, and reports failure as the
  // value -1 cast to iconv_t, not as a null handle.
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // A two-byte GBK character becomes at most three UTF-8 bytes and ASCII stays at one, so twice
  // the input length is always enough room.
  std::string out(gbk.size() * 2, '\0');
  // iconv moves in and dst forward and counts inLeft and outLeft down as it works, so they are
  // separate variables and the strings themselves stay in place.
  char* in = gbk.data();
  size_t inLeft = gbk.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  // The return value counts irreversible conversions, so zero is the normal success and -1 alone
  // means an error.
  size_t done = iconv(cd, &in, &inLeft, &dst, &outLeft);
  // Closed before the result is looked at, so the failure return below does not leak the
  // descriptor.
  iconv_close(cd);
  // This covers an invalid sequence and a character cut off at the end. Partly converted text is
  // dropped, so a caller never compares half a page.
  if (done == static_cast<size_t>(-1) || inLeft != 0) return {};
  // outLeft is the unused tail. Two ASCII letters and one three-byte character make 4 bytes in, 8
  // reserved, 5 written and 3 left, so the result is cut to 5.
  out.resize(out.size() - outLeft);
  return out;
}

using SampleSitePagesTest = SampleSiteTest;

TEST_F(SampleSitePagesTest, GbkPageIsServedByteForByteAsGbk) {
  auto res = get(site.port(), hosts::kBoard, "/sample/list.html");
  // ASSERT rather than EXPECT, because the lines below dereference res and a failed request has no
  // response to read.
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=GBK");
  const std::string served = res->body;
  // Compared with the file on disk as raw bytes, so any re-encoding or newline change on the way
  // out would show.
  EXPECT_EQ(served, readFile(defaultPagesDir() + "/bbs.example.com/sample/list.html"));
  const std::string original = readFile(QIMU_FIXTURES_DIR + "/sample-site/list.utf8.html");
  // gbkToUtf8 returns an empty string on failure. With an empty original the last comparison would
  // then pass without proving anything.
  ASSERT_FALSE(original.empty());
  EXPECT_NE(served, original) << "the page must hold GBK bytes, not UTF-8";
  // Decoding the served bytes and getting the UTF-8 text back shows two things at once: the page
  // is valid GBK, and it says the same as its source.
  EXPECT_EQ(gbkToUtf8(served), original);
}

TEST_F(SampleSitePagesTest, PingAnswersJson) {
  auto res = get(site.port(), hosts::kPassport, "/ajax/ping");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The path has no suffix, and a suffix lookup alone would give application/octet-stream, so the
  // JSON type has to be set some other way for this answer.
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=UTF-8");
  EXPECT_EQ(res->body, R"({"ok":1})");
}

TEST(SampleSiteStaticTest, PagesAreFoundByHostAndPath) {
  // The test builds its own page tree, so the expected bodies do not depend on the pages that ship
  // with the sample site.
  TempPages pages;
  pages.write("bbs.example.com/index.html", "board home");
  pages.write("bbs.example.com/forum/index.html", "forum home");
  // The file name holds a real blank, while the request below spells it %20. The page is found
  // only if the path is decoded before the lookup.
  pages.write("bbs.example.com/a b.html", "spaced");
  pages.write("bbs2.example.com/index.html", "second board");
  pages.write("weather.example.com/sk_2d/101010100.html", "{\"t\":1}");
  // pages is declared before site and so is destroyed after it: the folder outlives the server
  // that reads from it.
  SampleSite site(pages.root().string());
  ASSERT_TRUE(site.start());

  struct Case {
    std::string_view host;
    std::string target;
    int status;
    std::string body;
  };
  // A path ending in a slash stands for index.html in that folder. The weather page is asked for
  // on two hosts: its own host answers 200, the board 404, so the host picks the folder before the
  // path is looked up.
  const Case cases[] = {
      {hosts::kBoard, "/", 200, "board home"},
      {hosts::kBoard, "/forum/", 200, "forum home"},
      {hosts::kBoard, "/forum", 404, "Not Found"},  // a folder is no page
      {hosts::kBoard, "/a%20b.html", 200, "spaced"},
      {hosts::kBoard, "/index.html?page=2", 200, "board home"},  // the query plays no part
      {hosts::kSecondBoard, "/", 200, "second board"},
      {hosts::kWeather, "/sk_2d/101010100.html", 200, "{\"t\":1}"},
      {hosts::kBoard, "/sk_2d/101010100.html", 404, "Not Found"},  // another host's page
      {hosts::kSearch, "/", 404, "Not Found"},                     // host without pages
      {"unknown.example.org", "/", 404, "Not Found"},
      {hosts::kBoard, "/missing.html", 404, "Not Found"},
  };
  for (const auto& c : cases) {
    // The trace puts host and target into any failure message, since all cases share the same
    // check lines.
    SCOPED_TRACE(std::string(c.host) + c.target);
    auto res = get(site.port(), c.host, c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body, c.body);
  }
  // A POST never reads a page.
  auto res = testing::clientFor(site.port())
                 .Post("/index.html", testing::hostHeader(hosts::kBoard), "", "text/plain");
  ASSERT_TRUE(res);
  // The GET cases above show that /index.html exists for this host, so the 404 comes from the
  // method and not from a missing page.
  EXPECT_EQ(res->status, 404);
}

TEST(SampleSiteStaticTest, QueryItemsPickTheirOwnPages) {
  TempPages pages;
  pages.write("bbs.example.com/7_1.html", "page one");
  pages.write("bbs.example.com/7_only.html", "only author");
  pages.write("bbs.example.com/secret.txt", "not reachable");
  // A rule has three fields split by runs of blanks: host and path pattern, query item, and the
  // page to serve instead. For /7_1.html?only=1 the pattern 7_*.html matches, the item only=1 is
  // present, and 7_only.html is served. The last line has just two fields and must be skipped
  // without disturbing the others.
  pages.write("query-pages.txt",
              "# comment\n"
              "bbs.example.com/7_*.html  only=1  /7_only.html\n"
              "bbs.example.com/8.html    only=1  /../secret.txt\n"
              "bbs.example.com/9.html    broken-line\n");
  SampleSite site(pages.root().string());
  ASSERT_TRUE(site.start());
  // The item may stand anywhere in the query. only=10 and xonly=1 both contain the text only=1, so
  // a plain substring search would wrongly pick the other page. Forbidden instead of Not Found
  // shows that the picked path was refused by the path check, not merely missed.
  const std::pair<std::string, std::string> cases[] = {
      {"/7_1.html", "page one"},
      {"/7_1.html?only=1&qvyrefer=true", "only author"},
      {"/7_1.html?qvyrefer=true&only=1", "only author"},
      {"/7_1.html?only=10", "page one"},       // whole items only
      {"/7_1.html?xonly=1", "page one"},
      {"/8.html?only=1", "Forbidden"},          // a picked path is checked like any other
      {"/9.html?broken-line", "Not Found"},
  };
  for (const auto& [target, body] : cases) {
    SCOPED_TRACE(target);
    auto res = get(site.port(), hosts::kBoard, target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, body);
  }
}

// This runs against the shipped pages and their own query rules, whereas the test above uses
// made-up ones.
TEST_F(SampleSitePagesTest, TheForumsQueryPagesAreServedAtTheSitesAddresses) {
  const std::string pages = defaultPagesDir();
  struct Case {
    std::string_view host;
    std::string target;
    std::string file;
  };
  // The same path leads to different files by query alone: /s with pn=50 gets the second result
  // page and without it the first. An address without a page number gets the file ending in _1.
  const Case cases[] = {
      {hosts::kBoard, "/10010001.html", "bbs.example.com/10010001_1.html"},
      {hosts::kBoard, "/10010001.html?only=1&qvyrefer=true", "bbs.example.com/10010001_only_1.html"},
      {hosts::kBoard, "/10010001_2.html", "bbs.example.com/10010001_2.html"},
      {hosts::kSearch, "/s?q1=%E7%88%AC%E5%B1%B1", "search.example.com/s"},
      {hosts::kSearch, "/s?q1=%E7%88%AC%E5%B1%B1&pn=50", "search.example.com/s-page2.html"},
      {hosts::kSearch, "/s?q1=nothing", "search.example.com/s-none.html"},
      {hosts::kSearch, "/s?q1=broken", "search.example.com/s-error.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.target);
    auto res = get(site.port(), c.host, c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The body is compared with the file read at run time, so editing a page's text does not break
    // the test, but picking the wrong file does.
    EXPECT_EQ(res->body, readFile(pages + "/" + c.file));
  }
}

TEST(SampleSiteStaticTest, NoRequestReadsOutsideTheHostFolder) {
  TempPages pages;
  // The secret lies in the pages root, next to the host folders, so a single step up from a host
  // folder would reach it.
  pages.write("secret.txt", "SECRET");
  pages.write("bbs.example.com/index.html", "home");
  pages.write("bbs2.example.com/private.html", "OTHER HOST");
  // The request path for this link has no dots or odd characters. Only a check on the resolved
  // location can tell that it leaves the host folder.
  std::filesystem::create_symlink(pages.root() / "secret.txt",
                                  pages.root() / "bbs.example.com" / "link.html");
  SampleSite site(pages.root().string());
  ASSERT_TRUE(site.start());

  struct Case {
    std::string host, target;
  };
  // The targets try plain, percent-encoded and backslash forms of stepping up. The last hosts try
  // the same through the folder name: host "." with /secret.txt would join to root/./secret.txt,
  // which is the secret itself, and an empty host would end up there too.
  const Case cases[] = {
      {"bbs.example.com", "/../secret.txt"},
      {"bbs.example.com", "/sample/../../secret.txt"},
      {"bbs.example.com", "/%2e%2e/secret.txt"},
      {"bbs.example.com", "/..%2fsecret.txt"},
      {"bbs.example.com", "/../bbs2.example.com/private.html"},
      {"bbs.example.com", "/..%5csecret.txt"},
      {"bbs.example.com", "/%2e%2e%5csecret.txt"},
      {"bbs.example.com", "/link.html"},  // a link pointing out of the folder
      {"..", "/secret.txt"},
      {".", "/secret.txt"},
      {"bbs.example.com/..", "/secret.txt"},
      {"bbs.example.com%2f..", "/secret.txt"},
      {"", "/secret.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Host " + c.host + " " + c.target);
    auto res = get(site.port(), c.host, c.target);
    ASSERT_TRUE(res);
    // Refused and not found are both acceptable; what the test pins down is that neither marker
    // text appears in the body.
    EXPECT_TRUE(res->status == 403 || res->status == 404) << res->status;
    EXPECT_EQ(res->body.find("SECRET"), std::string::npos);
    EXPECT_EQ(res->body.find("OTHER HOST"), std::string::npos);
  }
}

TEST(SampleSiteStaticTest, ContentTypeComesFromTheRulesThenTheSuffix) {
  TempPages pages;
  // Pattern and type are split at the first blank or tab only, since the type itself contains a
  // blank. The carriage return on the GBK line must not end up in the type. Order matters: the
  // special folder's rule has to stand before the wider *.html rule.
  pages.write("content-types.txt",
              "# comment\n"
              "\n"
              "bbs.example.com/special/*.html   text/html; charset=GB18030\n"
              "bbs.example.com/*.html\ttext/html; charset=GBK\r\n"
              "broken-line-without-type\n"
              "*.html text/html; charset=never-reached-for-bbs\n");
  // No server is needed here; the rules are asked directly with host and path joined by a slash.
  StaticPages rules(pages.root());
  struct Case {
    std::string path, type;
  };
  // thread/1001_1.html misses the special rule and takes the next one. 1.shtml does not end in
  // .html, so the last rule passes it by and the suffix decides. A name without a suffix falls
  // through to application/octet-stream.
  const Case cases[] = {
      {"bbs.example.com/special/a.html", "text/html; charset=GB18030"},  // first match wins
      {"bbs.example.com/thread/1001_1.html", "text/html; charset=GBK"},  // '*' crosses '/'
      {"search.example.com/s.html", "text/html; charset=never-reached-for-bbs"},
      {"bbs.example.com/data.json", "application/json; charset=UTF-8"},
      {"conf.example.com/apps/1/conf.plist", "application/x-plist"},
      {"conf.example.com/download/push_apps.txt", "text/plain; charset=UTF-8"},
      {"bbs.example.com/face/1.gif", "image/gif"},
      {"bbs.example.com/x.jpeg", "image/jpeg"},
      {"weather.example.com/html/weather/1.shtml", "text/html; charset=UTF-8"},
      {"bbs.example.com/blob", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules.contentTypeFor(c.path), c.type) << c.path;
  }
  // Without a rules file every page is typed by its suffix.
  TempPages bare;
  // The same kind of path that the rules above typed as GBK gets UTF-8 here, so the GBK charset
  // comes from the rules file alone.
  EXPECT_EQ(StaticPages(bare.root()).contentTypeFor("bbs.example.com/a.html"),
            "text/html; charset=UTF-8");
}

TEST(SampleSiteStaticTest, HostNamesThatMayNameAFolder) {
  // Digits alone are enough for a label, so a numeric IPv4 address passes.
  for (const char* good : {"bbs.example.com", "a-b.example.com", "localhost", "127.0.0.1"}) {
    EXPECT_TRUE(isPlainHostName(good)) << good;
  }
  // An empty name or "." would mean the pages root, and ".." its parent. Empty labels are refused
  // in any position. The percent sign is refused as it stands, so a%2fb cannot turn into a/b in a
  // later decoding step. A bracketed IPv6 address is a legal Host value but is refused as a folder
  // name too.
  for (const char* bad :
       {"", ".", "..", "a..b", ".a", "a.", "a/b", "a\\b", "[::1]", "a b", "a%2fb"}) {
    EXPECT_FALSE(isPlainHostName(bad)) << bad;
  }
}

}  // namespace
}  // namespace qimu::sample
