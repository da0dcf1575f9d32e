#include "common/text/nsstring_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/ustring.h"

namespace qimu {
namespace {

using std::nullopt;
using std::optional;
using std::string;

// ---- Tests and comparisons ----

TEST(NSStringFilterTest, IsContainOfStringNeedsANonEmptyArgument) {
  struct Case {
    string self, text;
    bool expected;
  } cases[] = {
      {"abc", "b", true}, {"abc", "abc", true}, {"abc", "", false},         {"", "", false},
      {"", "a", false},   {"abc", "B", false},  {"中文页面", "文页", true}, {"ab", "abc", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isContainOfString(c.self, c.text), c.expected) << c.self << " / " << c.text;
  }
}

TEST(NSStringFilterTest, IsEqualToNOCASEStringIgnoresCaseAndRefusesAbsent) {
  EXPECT_TRUE(isEqualToNOCASEString("Cookie", "COOKIE"));
  EXPECT_TRUE(isEqualToNOCASEString("", ""));
  EXPECT_TRUE(isEqualToNOCASEString("ÄBC", "äbc"));
  EXPECT_FALSE(isEqualToNOCASEString("Cookie", "Cookies"));
  EXPECT_FALSE(isEqualToNOCASEString("", nullopt));
}

TEST(NSStringFilterTest, IsOnlyNumberAcceptsOnlyTheTenAsciiDigits) {
  struct Case {
    string text;
    bool expected;
  } cases[] = {
      {"", true},    {"0123456789", true}, {"12a", false}, {"１2", false},  // a full-width one
      {"-1", false}, {" 1", false},        {"1.5", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOnlyNumber(c.text), c.expected) << c.text;
}

TEST(NSStringFilterTest, VersionStringCompareOrdersPiecesAsNumbersThenAlphas) {
  struct Case {
    string self, other;
    int expected;
  } cases[] = {
      {"2.0", "2.0a1", 1},
      {"2.0a1", "2.0", -1},
      {"2.0", "2.0", 0},
      {"2.0a2", "2.0a10", -1},
      {"2.0a10", "2.0a2", 1},
      {"2.0a1", "2.0a1", 0},
      // Pieces are whole numbers: a two-digit piece is not older than a one-digit one.
      {"1.9", "1.10", -1},
      {"1.10", "1.9", 1},
      {"9.5", "10.0", -1},
      {"10.0", "9.5", 1},
      {"2.0", "2.0.0", 0},
      {"2.0.1", "2.0", 1},
      {"1.02", "1.2", 0},
      {"2.1a3", "2.0", 1},
      {"2.0", "2.1a3", -1},
      {"", "1.0", -1},
      {"", "", 0},
      {"1.99999999999999999999", "1.99999999999999999998", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(versionStringCompare(c.self, c.other), c.expected) << c.self << " vs " << c.other;
  }
}

// ---- Filters ----

TEST(NSStringFilterTest, CleanersRemoveBreaksAndTrimInTheirOwnOrder) {
  struct Case {
    string input, control, allWarning;
  } cases[] = {
      {"ab\tc", "abc", "abc"},  // a tab inside a word joins it
      {" \r\n  hello \n", "hello", "hello"},
      {"\xE3\x80\x80中文\xE3\x80\x80", "中文", "中文"},  // ideographic spaces
      {"", "", ""},
      {"a \r b", "a  b", "a  b"},  // inner spaces stay
      // Controls are trimmed before white space by one, after it by the other.
      {"\x01 a \x01", "a", " a "},
      // A zero-width space (Cf) behind a blank: only the second cleaner's last trim sees it.
      {" \xE2\x80\x8B x", "\xE2\x80\x8B x", " x"},
      // A line separator (Zl) is a line end, neither a control nor white space.
      {"\xE2\x80\xA8x\xE2\x80\xA8", "\xE2\x80\xA8x\xE2\x80\xA8", "x"},
      {"\xC2\x85x\xC2\xA0", "x", "x"},  // NEL (Cc) and a no-break space (Zs)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filterControlString(c.input), c.control) << c.input;
    EXPECT_EQ(filterAllWarningString(c.input), c.allWarning) << c.input;
  }
}

TEST(NSStringFilterTest, FilterStringToNullRemovesEveryOccurrence) {
  EXPECT_EQ(filterStringToNull("a-b-c", "-"), "abc");
  EXPECT_EQ(filterStringToNull("aaa", "aa"), "a");
  EXPECT_EQ(filterStringToNull("abc", ""), "abc");
  EXPECT_EQ(filterStringToNull("&nbsp;x&nbsp;", "&nbsp;"), "x");
}

// ---- Numbers ----

TEST(NSStringFilterTest, ScanToUint64ReadsTheFirstRunOfDigits) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  struct Case {
    string text;
    bool found;
    uint64_t value;
  } cases[] = {
      {"123", true, 123},
      {"  -42 ", true, 42},  // the sign is skipped with the other non-digits
      {"id=123&page=9", true, 123},
      {"\t7\n", true, 7},
      {"１２3", true, 3},  // full-width digits are skipped
      {"99999999999999999999", true, kMax},
      {"9223372036854775807", true, kMax},
      {"abc", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    uint64_t value = 777;
    EXPECT_EQ(scanToUint64(c.text, &value), c.found) << c.text;
    EXPECT_EQ(value, c.found ? c.value : 777u) << c.text;  // untouched when nothing is read
    EXPECT_EQ(uint64Value(c.text), c.value) << c.text;
  }
  EXPECT_TRUE(scanToUint64("5", nullptr));
}

// ---- Cookie and URL form coding ----

TEST(NSStringFilterTest, FormDecodingTreatsAnEscapedPlusByItsOrder) {
  struct Case {
    string text;
    optional<string> cookie, url;
  } cases[] = {
      {"a%2Bb+c", "a b c", "a+b c"}, {"%E4%B8%AD+x", "中 x", "中 x"},
      {"plain", "plain", "plain"},   {"%FF", nullopt, nullopt},  // not UTF-8
      {"%zz", nullopt, nullopt},                                 // not an escape
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodedCookieValue(c.text), c.cookie) << c.text;
    EXPECT_EQ(stringByDecodingURLFormat(c.text), c.url) << c.text;
  }
}

TEST(NSStringFilterTest, FormEncodingEscapesWhatAUrlCannotHold) {
  EXPECT_EQ(encodedCookieValue("a b&c=中"), "a%20b&c=%E4%B8%AD");
  EXPECT_EQ(stringByEncodingURLFormat("a b/中"), "a+b/%E4%B8%AD");
  EXPECT_EQ(stringByEncodingURLFormat(""), "");
  EXPECT_EQ(encodedCookieValue("\xFF"), nullopt);
  // Encoding then decoding gives the text back.
  const string text = "name with spaces & 中文";
  EXPECT_EQ(stringByDecodingURLFormat(*stringByEncodingURLFormat(text)), text);
}

TEST(NSStringFilterTest, DictionaryFromQueryComponentsKeepsEveryValueOfAKey) {
  const Dictionary d = dictionaryFromQueryComponents("a=1&b&a=2&k=v=w&x=%20y+z&=e&bad=%FF");
  EXPECT_EQ(d.keys(), (std::vector<string>{"a", "k", "x", ""}));
  EXPECT_EQ(d["a"], Value(Array{Value("1"), Value("2")}));
  EXPECT_EQ(d["k"], Value(Array{Value("v")}));
  EXPECT_EQ(d["x"], Value(Array{Value(" y z")}));
  EXPECT_EQ(d[""], Value(Array{Value("e")}));
  EXPECT_FALSE(d.contains("b"));
  EXPECT_FALSE(d.contains("bad"));  // a value that does not decode is not recorded
  EXPECT_TRUE(dictionaryFromQueryComponents("").empty());
}

// ---- Digests and Base64 ----

TEST(NSStringFilterTest, DigestsAreLowerCaseHex) {
  EXPECT_EQ(MD5String(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(MD5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The cache key is the digest of the text up to its first NUL.
  EXPECT_EQ(MD5String(std::string_view("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hex_MD5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hex_SHA1String("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex_MD5String("\xC3"), nullopt);
  EXPECT_EQ(hex_SHA1String("\xC3"), nullopt);
  EXPECT_EQ(hex_BASE64EncodedString("中"), "5Lit");
  EXPECT_EQ(hex_BASE64EncodedString(""), "");
}

TEST(NSStringFilterTest, Base64DecodingIsLenient) {
  struct Case {
    string text;
    Data bytes;
    optional<string> asText;
  } cases[] = {
      {"5Lit", dataFromString("中"), "中"},
      {"YW Jj\n", dataFromString("abc"), "abc"},    // blanks and line ends are skipped
      {"YWI=garbage", dataFromString("ab"), "ab"},  // the first "=" ends the text
      {"YWJjYWI", dataFromString("abc"), "abc"},    // an unpadded last group is dropped
      {"/w==", Data{0xFF}, nullopt},                // not UTF-8 as text
      {"", Data{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex_BASE64DecodedData(c.text), c.bytes) << c.text;
    EXPECT_EQ(hex_BASE64DecodedString(c.text), c.asText) << c.text;
  }
  EXPECT_EQ(hex_BASE64DecodedString(hex_BASE64EncodedString("往返 text")), "往返 text");
}

// ---- Unicode escapes ----

TEST(NSStringFilterTest, UnescapeUnicodeDecodesBothEscapeForms) {
  struct Case {
    string text, expected;
  } cases[] = {
      {"\\u4e2d\\u6587", "中文"},
      {"%u4E2D%u6587!", "中文!"},
      {"x\\u4eXz", "x\xE4\xB8\x80"},           // non-hex digits count 0: U+4E00
      {"\xE4\xB8\xAD\\u6587", "中文"},         // other characters are kept
      {"\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},  // a surrogate pair joins
      {"\\uD800x", "\xEF\xBF\xBDx"},           // a lone surrogate becomes U+FFFD
      {"a\\u00", "a\\u00"},                    // too short a tail is kept, never read past
      {"\\u", "\\u"},
      {"\\", "\\"},
      {"\\x41", "\\x41"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(unescapeUnicode(c.text), c.expected) << c.text;
}

TEST(NSStringFilterTest, StringWithReplaceUnicodeReadsAQuotedPropertyListString) {
  struct Case {
    string text;
    optional<string> expected;
  } cases[] = {
      {"\\u4e2d\\u6587", "中文"},
      {"say \"hi\"", "say \"hi\""},
      {"50%", "50\""},           // "%" becomes a double quote
      {"a\\\\r\\\\nb", "a\nb"},  // a literal backslash-r-backslash-n becomes a line feed
      {"tab\\tend", "tab\tend"},
      {"trailing\\", nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(StringWithReplaceUnicode(c.text), c.expected) << c.text;
}

TEST(NSStringFilterTest, StringWithUnicodeStringWritesEveryUnit) {
  EXPECT_EQ(StringWithUnicodeString("中a", false), "\\u4E2D\\u  61");
  EXPECT_EQ(StringWithUnicodeString("中", true), "%u4E2D");
  EXPECT_EQ(StringWithUnicodeString("\xF0\x9F\x98\x80", false), "\\uD83D\\uDE00");
  EXPECT_EQ(StringWithUnicodeString("", true), nullopt);
  // What it writes reads back.
  EXPECT_EQ(unescapeUnicode(*StringWithUnicodeString("网页", true)), "网页");
}

// ---- HTML clean-up ----

TEST(NSStringFilterTest, StringFlattenHTMLMakesEachTagOneSpace) {
  struct Case {
    string html, expected;
  } cases[] = {
      {"a<b>c", "a c"},
      {"a<b", "a<b"},
      {"abc", "abc"},
      {"", ""},
      {"<p>x</p><p>y</p>", " x  y "},
      {"a<b>c<b>d</b>", "a c d "},
      {"a<>b", "a b"},
      {"x>y<br/>z<", "x>y z<"},
      {"<font color=\"red\">红</font>", " 红 "},
  };
  for (const auto& c : cases) EXPECT_EQ(StringFlattenHTML(c.html), c.expected) << c.html;
}

TEST(NSStringFilterTest, RemoveHTMLTagRemovesBothTagsOfTheName) {
  EXPECT_EQ(RemoveHTMLTag("font", "<FONT color=red>x</font>y"), "xy");
  EXPECT_EQ(RemoveHTMLTag("span", "a< span class='s'>b</ span>c"), "abc");
  EXPECT_EQ(RemoveHTMLTag(nullopt, "<b>x</b>"), "<b>x</b>");
  EXPECT_EQ(RemoveHTMLTag("b", nullopt), nullopt);
  EXPECT_EQ(RemoveHTMLTag("(", "<(>x"), "<(>x");  // no valid pattern: unchanged
  EXPECT_EQ(removeHTMLTag("<i>a</I>", "i"), "a");
}

TEST(NSStringFilterTest, RemoveDoubleBRTagJoinsPairsOfBreaks) {
  EXPECT_EQ(RemoveDoubleBRTagInHtml("a<br><BR/>b"), "a<br>b");
  EXPECT_EQ(RemoveDoubleBRTagInHtml("a<br>\n <br class=x>b<br>"), "a<br>b<br>");
  EXPECT_EQ(RemoveDoubleBRTagInHtml("<br><br><br>"), "<br><br>");  // one pass
  EXPECT_EQ(RemoveDoubleBRTagInHtml(nullopt), nullopt);
  EXPECT_EQ(RemoveDoubleBRTag("x<br> <br>y"), "x<br>y");
}

TEST(NSStringFilterTest, RemoveExtraLineBreaksFlattensWhiteSpace) {
  EXPECT_EQ(RemoveExtraLineBreaksInHtml("a\n\tb"), "a b");
  EXPECT_EQ(RemoveExtraLineBreaksInHtml("<p>\xC2\xA0</p>"), "<p></p>");
  EXPECT_EQ(RemoveExtraLineBreaksInHtml("a    b"), "a  b");  // a single pass
  EXPECT_EQ(RemoveExtraLineBreaksInHtml("x<br>\n<br>y"), "x<br>y");
  EXPECT_EQ(RemoveExtraLineBreaksInHtml(nullopt), nullopt);
  EXPECT_EQ(removeExtraLineBreaks("a\nb"), "a b");
}

TEST(NSStringFilterTest, SimplifyTablesCutsTheWidthOfEveryTable) {
  struct Case {
    string html, expected;
  } cases[] = {
      {"<table width=\"100%\">", "<table idth=\"100%\">"},
      {"<TABLE border=0 WIDTH='50'>", "<TABLE border=0 IDTH='50'>"},
      // One match per line; each loses its own letter, wherever the earlier cuts were.
      {"<table width=\"1\">\n<table width=\"2\">", "<table idth=\"1\">\n<table idth=\"2\">"},
      {"中文<table width=\"1\">", "中文<table idth=\"1\">"},
      {"\xF0\x9F\x98\x80<table width='1'>", "\xF0\x9F\x98\x80<table idth='1'>"},
      {"<table width\"1\">", "<table width\"1\">"},  // nothing between width and quote
      {"<div width=\"1\">", "<div width=\"1\">"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SimplifyTablesInHtml(c.html), c.expected) << c.html;
  EXPECT_EQ(SimplifyTablesInHtml(nullopt), nullopt);
  EXPECT_EQ(SimplifyTables("<table width=\"9\">"), "<table idth=\"9\">");
}

// ---- Text fields ----

TEST(NSStringFilterTest, SubStringFromTakesTheTextBetweenMarkers) {
  struct Case {
    string self;
    optional<string> start, end;
    bool includeAll;
    optional<string> expected;
  } cases[] = {
      {"x[y]z", "[", "]", false, "y"},        {"x[y]z", "[", "]", true, "[y]"},
      {"x[]z", "[", "]", false, ""},          {"<b>中文</b>", "<b>", "</b>", false, "中文"},
      {"x]y[z", "[", "]", false, nullopt},  // end before start
      {"a|b|c", "|", "|", true, nullopt},   // end at the start
      {"abc", "ab", "bc", false, nullopt},  // end inside the start marker
      {"abc", "ab", "bc", true, "abc"},       {"x[y", "[", "]", false, nullopt},
      {"x[y]", nullopt, "]", false, nullopt}, {"x[y]", "", "]", false, nullopt},
  };
  for (const auto& c : cases) {
    const optional<std::string_view> start =
        c.start ? optional<std::string_view>(*c.start) : nullopt;
    const optional<std::string_view> end = c.end ? optional<std::string_view>(*c.end) : nullopt;
    EXPECT_EQ(subStringFrom(c.self, start, end, c.includeAll), c.expected)
        << c.self << " " << c.start.value_or("(absent)") << " " << c.end.value_or("(absent)");
  }
}

TEST(NSStringFilterTest, CompiledPatternsServeManyThreads) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        if (RemoveDoubleBRTag("a<br><br>b") != "a<br>b") ++failures[static_cast<size_t>(t)];
        if (SimplifyTables("<table width='1'>") != "<table idth='1'>") {
          ++failures[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

// Arbitrary bytes (ill-formed UTF-8, stray escapes and tags) never crash an operation, and
// every text that comes back is valid UTF-8.
TEST(NSStringFilterTest, ArbitraryBytesAreHandled) {
  static const char kAlphabet[] = "<>\\u%+=&ab19 \t\r\n\"'\xC3\xE4\xB8\xAD\xFF\x00";
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const size_t length = next() % 24;
    for (size_t i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
    for (const std::string& out :
         {filterControlString(text), filterAllWarningString(text), unescapeUnicode(text),
          RemoveDoubleBRTag(text), removeExtraLineBreaks(text), SimplifyTables(text)}) {
      EXPECT_TRUE(isValidUTF8(out)) << text;
    }
    StringFlattenHTML(text);
    StringWithReplaceUnicode(text);
    StringWithUnicodeString(text, true);
    dictionaryFromQueryComponents(text);
    hex_BASE64DecodedString(text);
    uint64Value(text);
    versionStringCompare(text, "1.0a2");
  }
}

}  // namespace
}  // namespace qimu
