#include "common/text/nsstring_filter_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/ustring.h"

namespace qimu {
namespace {

// 10-point characters, 12.5-point lines: a 50 x 40 box holds 3 lines of 5 characters.
const FixedMetricsFont kFont{10.0};
const PageBox kBox{0, 0, 50, 40};

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Pages must cover the text in order, without gaps or overlaps, and none may be empty.
void expectCovers(const std::vector<PageRange>& pages, const std::string& text) {
  size_t next = 0;
  for (const auto& page : pages) {
    EXPECT_EQ(page.location, next);
    EXPECT_GT(page.length, 0u);
    next = page.location + page.length;
  }
  EXPECT_EQ(next, utf16Length(text));
}

TEST(NSStringFilterPagesTest, FixedMetricsMeasureWrappedLines) {
  struct Case {
    std::u16string text;
    double width;
    double lines;
  } cases[] = {
      {u"", 50, 0},       {u"abc", 50, 1},   {u"abc\n", 50, 1},      {u"\n\n", 50, 2},
      {u"abcdef", 50, 2}, {u"abcde", 50, 1}, {u"ab\ncdefgh", 50, 3}, {u"abc", 5, 3},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(kFont.heightOfText(c.text, c.width), c.lines * kFont.lineHeight())
        << fromUTF16(c.text);
  }
}

TEST(NSStringFilterPagesTest, PagesFollowParagraphsAndCutTheOneThatOverflows) {
  struct Case {
    std::string name, text;
    std::vector<PageRange> pages;
  } cases[] = {
      {"empty", "", {}},
      {"short", "abc", {{0, 3}}},
      // The third paragraph fills the page exactly and closes it.
      {"exact fill", "aa\nbb\ncc\ndd", {{0, 9}, {9, 2}}},
      {"exact fill at the end", "aa\nbb\ncc\n", {{0, 9}}},
      // 17 characters need 4 lines: the first 15 fill the page.
      {"long paragraph", "abcdefghijklmnopq", {{0, 15}, {15, 2}}},
      // One line used, so 10 characters of the next paragraph still fit.
      {"cut after a paragraph", "ab\n" + repeat("x", 12), {{0, 13}, {13, 2}}},
      // A paragraph longer than a page goes on over as many pages as it needs.
      {"several pages", repeat("y", 40), {{0, 15}, {15, 15}, {30, 10}}},
      // An emoji is two units and never cut in half.
      {"surrogate pairs", repeat("\xF0\x9F\x98\x80", 16), {{0, 30}, {30, 2}}},
      {"chinese", repeat("中", 16) + "\n末", {{0, 15}, {15, 3}}},
  };
  for (const auto& c : cases) {
    const auto pages = getPagesOfString(c.text, kFont, kBox);
    EXPECT_EQ(pages, c.pages) << c.name;
    expectCovers(pages, c.text);
  }
}

TEST(NSStringFilterPagesTest, ABoxShorterThanALineStillTakesOneLinePerPage) {
  const auto pages = getPagesOfString("aa\nbb\ncc", kFont, PageBox{0, 0, 50, 5});
  EXPECT_EQ(pages, (std::vector<PageRange>{{0, 3}, {3, 3}, {6, 2}}));
  // A box too narrow for one character still shows one per line.
  const auto narrow = getPagesOfString("abcd", kFont, PageBox{0, 0, 1, 25});
  EXPECT_EQ(narrow, (std::vector<PageRange>{{0, 2}, {2, 2}}));
}

}  // namespace
}  // namespace qimu
