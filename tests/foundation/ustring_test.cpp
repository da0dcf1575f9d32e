/*
 * Checks the helpers that measure, cut, search, convert, validate and rewrite UTF-8 text.
 * Positions and lengths are in UTF-16 units, so the emoji is four bytes, two units and one code
 * point. Most tests run a table of cases through a few calls and put the row in the failure
 * message. Malformed bytes are expected to read as U+FFFD.
 */
#include "platform/foundation/ustring.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace qimu {
namespace {

// UTF-16 positions: 'a' 0, '中' 1, the emoji's pair 2 and 3, 'b' 4.
const std::string kMixed = "a中😀b";

TEST(UStringTest, LengthsCountUTF16UnitsAndCodePoints) {
  struct Case {
    std::string text;
    size_t units;
    size_t codePoints;
  };
  const Case cases[] = {
      {"", 0, 0},   {"abc", 3, 3},       {"中文", 2, 2}, {kMixed, 5, 4},
      {"😀😀", 4, 2}, {"e\xcc\x81", 2, 2},  // a combining accent is a character of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf16Length(c.text), c.units);
    EXPECT_EQ(codePointCount(c.text), c.codePoints);
    EXPECT_EQ(toUTF16(c.text).size(), c.units);
  }
}

TEST(UStringTest, SubstringCountsUTF16UnitsAndNeverHalvesAPair) {
  struct Case {
    size_t from;
    size_t length;
    std::string expected;
  };
  const Case cases[] = {
      {0, 1, "a"},
      {1, 1, "中"},
      {2, 2, "😀"},
      {1, 3, "中😀"},
      {2, 1, ""},  // ends inside the pair: the end moves back to the pair's start
      {1, 2, "中"},
      {3, 2, "😀b"},  // starts inside the pair: the start moves back too
      {3, 1, "😀"},
      {4, 1, "b"},
      {0, 5, kMixed},
      {0, 99, kMixed},  // cut at the end
      {1, kUTF16NotFound, "中😀b"},
      {5, 1, ""},
      {9, 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "," + std::to_string(c.length));
    // The end is counted from the start as given, before that moves. For 3 and 1 the end is 4 and
    // the start drops to 2, giving the whole emoji; counted from 2, the end would split the pair
    // and leave nothing.
    EXPECT_EQ(utf16Substring(kMixed, c.from, c.length), c.expected);
  }
}

TEST(UStringTest, SubstringToAndFromSplitTheTextWithoutLoss) {
  const std::string texts[] = {kMixed, "😀😀", "中文abc", ""};
  for (const auto& text : texts) {
    for (size_t i = 0; i <= utf16Length(text) + 1; ++i) {
      SCOPED_TRACE(text + " at " + std::to_string(i));
      const std::string head = utf16SubstringTo(text, i);
      const std::string tail = utf16SubstringFrom(text, i);
      // Both calls have to put a pair cut at its middle on the same side, or the emoji would be
      // lost or doubled. The loop also tries one position past the end.
      EXPECT_EQ(head + tail, text);
      EXPECT_TRUE(isValidUTF8(head));
      EXPECT_TRUE(isValidUTF8(tail));
    }
  }
  EXPECT_EQ(utf16SubstringTo(kMixed, 2), "a中");
  EXPECT_EQ(utf16SubstringFrom(kMixed, 4), "b");
}

TEST(UStringTest, IndexOfGivesUTF16Positions) {
  struct Case {
    std::string text;
    std::string needle;
    size_t from;
    // Counted from the start of the text, not from `from`: a search for 中 from 2 skips the one at
    // 1 and gives 5. An empty needle is not found, unlike with std::string::find.
    size_t expected;
  };
  const Case cases[] = {
      {"a中😀b中", "中", 0, 1},
      {"a中😀b中", "中", 2, 5},
      {"a中😀b中", "b", 0, 4},
      {"a中😀b中", "😀b", 0, 2},
      {"a中😀b中", "c", 0, kUTF16NotFound},
      {"a中😀b中", "", 0, kUTF16NotFound},
      {"a中😀b中", "a", 6, kUTF16NotFound},
      {"abc", "ABC", 0, kUTF16NotFound},  // case-sensitive
      {"", "a", 0, kUTF16NotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.needle);
    EXPECT_EQ(utf16IndexOf(c.text, c.needle, c.from), c.expected);
  }
}

TEST(UStringTest, CharacterAtGivesUTF16Units) {
  // Unlike the substring calls, this hands out each half of the pair by itself. The last two
  // entries are positions 5 and 6, at and past the end, which read as 0.
  const char16_t expected[] = {u'a', u'中', 0xD83D, 0xDE00, u'b', 0, 0};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(utf16CharacterAt(kMixed, i), expected[i]);
  }
}

// The check skips runs of ASCII eight bytes at a time: a sequence is judged the same wherever it
// falls against those runs, and a long page of mostly markup is read to its end.
TEST(UStringTest, ValidityDoesNotDependOnWhereASequenceFalls) {
  // Some rows sit on a limit of UTF-8: f4 8f bf bf is U+10FFFF, the last code point, and f4 90 80
  // 80 is one past it; ed 9f bf is U+D7FF, just below the surrogates.
  const std::pair<const char*, bool> sequences[] = {
      {"\xc3\xa9", true},             {"\xe4\xb8\xad", true},
      {"\xf0\x9f\x98\x80", true},     {"\xf4\x8f\xbf\xbf", true},
      {"\xed\x9f\xbf", true},         {"\xff", false},
      {"\x80", false},                 {"\xc0\x80", false},
      {"\xc1\xbf", false},             {"\xe0\x9f\xbf", false},
      {"\xed\xa0\x80", false},         {"\xf0\x8f\xbf\xbf", false},
      {"\xf4\x90\x80\x80", false},     {"\xf5\x80\x80\x80", false},
      {"\xe4\xb8", false},             {"\xe4\x41\xad", false},
  };
  for (const auto& [sequence, valid] : sequences) {
    // Up to 17 letters make two whole eight-byte blocks and one more, so the sequence starts at
    // each offset in a block and sometimes straddles two.
    for (size_t before = 0; before <= 17; ++before) {
      for (size_t after : {0, 1, 7, 8, 9}) {
        const std::string text = std::string(before, 'a') + sequence + std::string(after, 'z');
        EXPECT_EQ(isValidUTF8(text), valid) << before << " + " << ::testing::PrintToString(text);
      }
    }
  }
  // A sequence cut short by the end of the text, after a long ASCII run.
  EXPECT_FALSE(isValidUTF8(std::string(64, 'a') + "\xf0\x9f\x98"));
  EXPECT_TRUE(isValidUTF8(std::string(4096, '<') + "\xe4\xb8\xad" + std::string(4096, '>')));
}

TEST(UStringTest, IllFormedUTF8ReadsAsReplacementCharacters) {
  struct Case {
    const char* label;
    std::string text;
    // A cut-off but so far valid start such as e4 b8 becomes one U+FFFD, while c0 80 becomes two,
    // because c0 can begin no sequence and 80 is then a stray byte.
    std::u16string units;
  };
  const Case cases[] = {
      {"stray byte",
       "a\xff"
       "b",
       u"a\uFFFDb"},
      {"overlong", "\xc0\x80", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"cut short", "x\xe4\xb8", u"x\uFFFD"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(isValidUTF8(c.text));
    EXPECT_EQ(toUTF16(c.text), c.units);
    EXPECT_EQ(utf16Length(c.text), c.units.size());
    // Every piece handed back is valid UTF-8.
    for (size_t i = 0; i <= c.units.size(); ++i) {
      EXPECT_TRUE(isValidUTF8(utf16Substring(c.text, i, 1)));
      EXPECT_TRUE(isValidUTF8(utf16SubstringFrom(c.text, i)));
    }
    EXPECT_TRUE(isValidUTF8(uppercaseString(c.text)));
  }
  // The literal is split because a hex escape takes in the hex digits that follow it, and b is
  // one.
  EXPECT_EQ(utf16Substring("a\xff"
                           "b",
                           1, 2),
            "\xef\xbf\xbd"
            "b");
  EXPECT_TRUE(isValidUTF8(kMixed));
  EXPECT_TRUE(isValidUTF8(""));
}

TEST(UStringTest, UTF16ConversionRoundTripsAndReplacesLoneSurrogates) {
  EXPECT_EQ(toUTF16(kMixed), u"a中😀b");
  EXPECT_EQ(fromUTF16(u"a中😀b"), kMixed);
  // Only the unpaired half is replaced; the b after it is kept.
  EXPECT_EQ(fromUTF16(std::u16string{u'a', char16_t(0xD83D), u'b'}),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(fromUTF16(std::u16string{char16_t(0xDE00)}), "\xef\xbf\xbd");
  EXPECT_EQ(fromUTF16(u""), "");
}

TEST(UStringTest, CaseMappingUsesFullUnicodeRules) {
  struct Case {
    std::string text;
    std::string upper;
    std::string lower;
  };
  const Case cases[] = {
      {"Abc 中文", "ABC 中文", "abc 中文"},
      {"straße", "STRASSE", "straße"},
      {"ÀÉÎ", "ÀÉÎ", "àéî"},
      {"ΟΔΟΣ", "ΟΔΟΣ", "οδος"},  // final sigma
      {"COOKIE", "COOKIE", "cookie"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Mapping one character at a time would fail here: ß grows into SS, and the lowercase of Σ
    // depends on its place in the word.
    EXPECT_EQ(uppercaseString(c.text), c.upper);
    EXPECT_EQ(lowercaseString(c.text), c.lower);
  }
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

TEST(ReplaceOccurrencesTest, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    const char* text;
    const char* target;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"a  b   c", "  ", " ", "a b  c"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"中文中文", "文", "国", "中国中国"},
      {"abc", "", "x", "abc"},
      {"", "a", "b", ""},
  };
  for (const auto& c : cases) {
    // Of three spaces the first two become one and the third stays, leaving two. Searching the
    // inserted text again would keep finding a in the "aaa" row. An empty target changes nothing.
    EXPECT_EQ(replaceOccurrences(c.text, c.target, c.replacement), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

TEST(TrimWhitespaceTest, TrimsTheSpacesAndLineBreaksOfEveryScript) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"  标题  ", "标题"},
      {"\u3000\u00a0标题\u00a0\u3000", "标题"},            // ideographic and no-break spaces
      {"\u2003\u2028a b\u2029\u0085", "a b"},            // em space, separators, next line
      {"a\u3000b", "a\u3000b"},                           // inside stays
      {"\u200ba\u200b", "\u200ba\u200b"},                 // a zero-width space is no space
      {"\xff a \xff", "\xEF\xBF\xBD a \xEF\xBF\xBD"},     // ill-formed bytes stop the trim
  };
  for (const auto& c : cases) {
    // The result is repaired as well as trimmed: each ff comes back as U+FFFD, which is not white
    // space, so the spaces between them stay.
    EXPECT_EQ(trimWhitespaceAndNewlines(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace qimu
