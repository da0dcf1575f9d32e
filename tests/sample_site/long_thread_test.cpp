// The long thread: pages of about 100 KB that still read as the site's pages (GBK, links to
// the thread's own pages, a reply id each).
#include "sample-site/long_thread.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

#include "sample-site/hosts.h"

namespace qimu::sample {
namespace {

// Whether all of `gbk` converts to UTF-8.
bool isWholeGbk(std::string gbk) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t converter = iconv_open("UTF-8", "GBK");
  // A GBK character takes one or two bytes and at most three in UTF-8, so three output bytes for
  // each input byte are enough and iconv never stops for lack of room.
  std::string out(gbk.size() * 3 + 16, '\0');
  char* in = gbk.data();
  size_t inLeft = gbk.size();
  char* to = out.data();
  size_t toLeft = out.size();
  const size_t done = iconv(converter, &in, &inLeft, &to, &toLeft);
  iconv_close(converter);
  // An invalid or cut-off character makes iconv return -1, so a page that ends in the middle of a
  // character fails here.
  return done != static_cast<size_t>(-1) && inLeft == 0;
}

TEST(LongThreadTest, EachPageIsAboutItsSizeInGbkAndNamesOnlyItsOwnPages) {
  SampleSite site;
  for (const char* path : {"/10090001.html", "/10090001_1.html", "/10090001_2.html", "/10090001_3.html"}) {
    SCOPED_TRACE(path);
    auto page = longThreadPage(site, hosts::kBoard, path);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string& body = page->body;
    EXPECT_GE(body.size(), kLongThreadPageBytes);
    EXPECT_LT(body.size(), kLongThreadPageBytes * 6 / 5);
    EXPECT_TRUE(isWholeGbk(body));
    EXPECT_EQ(body.find("10010001"), std::string::npos) << "a link leads back to the short thread";
    EXPECT_NE(body.find("/10090001_2.html"), std::string::npos);
    std::set<std::string> ids;
    size_t count = 0;
    for (size_t at = body.find("id=\"reply-"); at != std::string::npos; at = body.find("id=\"reply-", at + 1)) {
      // The offset 4 skips id=" so that the search finds the closing quote and not the opening
      // one.
      ids.insert(body.substr(at, body.find('"', at + 4) - at));
      ++count;
    }
    EXPECT_GT(count, 100u);
    // The set drops duplicates, so a repeated id makes it smaller than the count.
    EXPECT_EQ(ids.size(), count) << "two replies share an id";
  }
  // Pages 0 and 4 lie just outside the valid 1 to 3.
  for (const char* other : {"/10090001_4.html", "/10090001_0.html", "/10090002.html", "/10010001.html"}) {
    EXPECT_FALSE(longThreadPage(site, hosts::kBoard, other)) << other;
  }
}

}  // namespace
}  // namespace qimu::sample
