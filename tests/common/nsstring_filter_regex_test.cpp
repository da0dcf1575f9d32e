/*
 * Checks the regular expression wrapper: compiling a pattern, finding matches with their groups,
 * replacing, and refusing a bad pattern. Text goes in as UTF-8, but positions come out in UTF-16
 * units.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/icu_regex.h"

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
  // Group 0 is the whole match, "12x", hence three units.
  EXPECT_EQ(matches[0][0].location, 3u);
  EXPECT_EQ(matches[0][0].length, 3u);
  EXPECT_EQ(matches[0][1].text, "12");
  EXPECT_EQ(matches[0][2].text, "x");
  // One unit for the first character, two for the emoji, three for "12x" and one for the blank put
  // "7" at unit 7.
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
  // The replacement names groups by number, and \w also matches a letter outside ASCII. Text
  // between matches, here the "&", is kept.
  EXPECT_EQ(swap->replaceAll("a=1&b=中", "$2:$1"), "1:a&中:b");
  EXPECT_EQ(swap->replaceAll("none", "$2"), "none");
}

TEST(IcuRegexTest, ABadPatternIsRefusedWithAReason) {
  std::string error;
  // The result is empty on failure, and the reason goes to the string passed in.
  EXPECT_FALSE(IcuRegex::compile("(unclosed", IcuRegex::kNoOptions, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qimu
