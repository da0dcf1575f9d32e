#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/text/icu_regex.h"

namespace qimu {
namespace {

TEST(IcuRegexTest, MatchesGiveGroupRangesInUtf16Units) {
  const auto regex = IcuRegex::compile("(\\d+)(x)?");
  ASSERT_TRUE(regex);
  EXPECT_EQ(regex->numberOfCaptureGroups(), 2u);
  // "中" is one unit and the emoji two, so "12" starts at unit 3.
  const auto matches =
      regex->allMatches(std::string("中\xF0\x9F\x98\x80"
                                    "12x 7"));
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0][0].location, 3u);
  EXPECT_EQ(matches[0][0].length, 3u);
  EXPECT_EQ(matches[0][1].text, "12");
  EXPECT_EQ(matches[0][2].text, "x");
  EXPECT_EQ(matches[1][1].location, 7u);
  EXPECT_FALSE(matches[1][2].matched());  // the optional group took no part
  EXPECT_EQ(matches[1][2].text, "");
  EXPECT_FALSE(regex->firstMatch("none"));
}

TEST(IcuRegexTest, OptionsAndReplacement) {
  const auto plain = IcuRegex::compile("<br>");
  const auto folded = IcuRegex::compile("<br>", IcuRegex::kCaseInsensitive);
  ASSERT_TRUE(plain && folded);
  EXPECT_FALSE(plain->isFound("a<BR>"));
  EXPECT_TRUE(folded->isFound("a<BR>"));

  const auto dot = IcuRegex::compile("a.b");
  const auto dotAll = IcuRegex::compile("a.b", IcuRegex::kDotMatchesLineEnds);
  EXPECT_FALSE(dot->isFound("a\nb"));
  EXPECT_TRUE(dotAll->isFound("a\nb"));

  const auto swap = IcuRegex::compile("(\\w+)=(\\w+)");
  EXPECT_EQ(swap->replaceAll("a=1&b=中", "$2:$1"), "1:a&中:b");
  EXPECT_EQ(swap->replaceAll("none", "$2"), "none");
}

TEST(IcuRegexTest, ABadPatternIsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(IcuRegex::compile("(unclosed", IcuRegex::kNoOptions, &error));
  EXPECT_FALSE(error.empty());
}

// Each thread keeps matchers of the patterns it used last: a pattern gone out of scope, more
// patterns than a thread keeps, and several threads on one pattern must all still match right.
TEST(IcuRegexTest, MatchersKeptByAThreadStayCorrect) {
  for (int round = 0; round < 3; ++round) {
    // A short-lived pattern whose matcher the thread keeps after the pattern's last copy goes.
    const auto transient = IcuRegex::compile("t(\\d)");
    ASSERT_TRUE(transient);
    EXPECT_EQ(transient->firstMatch("at" + std::to_string(round))->groups[1].text,
              std::to_string(round));
  }
  std::vector<IcuRegex> many;
  for (int i = 0; i < 40; ++i) many.push_back(*IcuRegex::compile("n" + std::to_string(i) + "\\b"));
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 40; ++i) {
      EXPECT_TRUE(many[i].isFound("x n" + std::to_string(i) + " y")) << i;
      EXPECT_FALSE(many[i].isFound("x n" + std::to_string(i) + "0 y")) << i;
    }
  }

  const auto floor = IcuRegex::compile("(\\d+)楼");
  ASSERT_TRUE(floor);
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const std::string number = std::to_string(t * 1000 + i);
        const std::optional<IcuRegex::Match> match = floor->firstMatch("第" + number + "楼");
        if (!match || match->groups[1].text != number) ++wrong[t];
        if (floor->replaceAll(number + "楼", "[$1]") != "[" + number + "]") ++wrong[t];
        if (floor->allMatches("1楼 2楼").size() != 2) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace qimu
