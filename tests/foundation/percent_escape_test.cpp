/*
 * Runs tables of texts through the percent escaping functions and their inverse, in several
 * encodings. Escaping turns the text into bytes of the chosen encoding and writes those that may
 * not stand as %XX; unescaping collects the bytes and reads them back in that encoding. Both
 * return an optional that is empty when a text or an escape has no valid reading, so success
 * tables compare with a string and failure tables with nullopt. The last test chains the two
 * directions.
 */
#include "platform/foundation/percent_escape.h"

#include <gtest/gtest.h>

namespace qimu {
namespace {

// In the unescaping tests the roles turn round: text is the escaped form and escaped holds the
// plain text expected. The failure tables leave it null and never read it.
struct Case {
  const char* text;
  CFStringEncoding encoding;
  const char* escaped;
};

TEST(PercentEscapeTest, LegacyEscapingKeepsWhatMayStandInAURL) {
  // A character outside ASCII has all its bytes escaped, even one that is a letter or digit by
  // itself: the second byte of 镕 in GBK is 0x46, "F", and still becomes %46. The percent sign is
  // escaped too, so text that already holds escapes would be escaped twice.
  const Case cases[] = {
      {"a b", kCFStringEncodingUTF8, "a%20b"},
      {"\"%<>\\^`{|}[]", kCFStringEncodingUTF8, "%22%25%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
      {"\n\t\x7f", kCFStringEncodingUTF8, "%0A%09%7F"},
      // Reserved characters, the fragment mark and the unreserved marks stay.
      {";/?:@&=+$,#-_.!~*'()", kCFStringEncodingUTF8, ";/?:@&=+$,#-_.!~*'()"},
      {"AZaz09", kCFStringEncodingUTF8, "AZaz09"},
      // Chinese is escaped per byte of its form in the encoding.
      {"中文", kCFStringEncodingUTF8, "%E4%B8%AD%E6%96%87"},
      {"中文", kCFStringEncodingGB_18030_2000, "%D6%D0%CE%C4"},
      {"中文 镕", kCFStringEncodingGBK_95, "%D6%D0%CE%C4%20%E9%46"},
      {"😀", kCFStringEncodingGB_18030_2000, "%94%39%FC%36"},
      {"http://s.example.com/s?word=中文&x=1#top", kCFStringEncodingGB_18030_2000,
       "http://s.example.com/s?word=%D6%D0%CE%C4&x=1#top"},
      {"café", kCFStringEncodingISOLatin1, "caf%E9"},
      {"", kCFStringEncodingUTF8, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty optional compares unequal to any string, so an unexpected failure shows up as a
    // mismatch under the traced text.
    EXPECT_EQ(addPercentEscapes(c.text, c.encoding), c.escaped);
  }
}

TEST(PercentEscapeTest, TextWithoutAFormInTheEncodingFails) {
  // One character without a form fails the whole text; the "a " before 中 is not returned as a
  // partial result.
  const Case cases[] = {
      {"a 中", kCFStringEncodingISOLatin1, nullptr},
      {"é", kCFStringEncodingASCII, nullptr},
      {"😀", kCFStringEncodingGBK_95, nullptr},
      {"a\xff", kCFStringEncodingUTF8, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(addPercentEscapes(c.text, c.encoding), std::nullopt);
    EXPECT_EQ(addPercentEscapesToQueryComponent(c.text, c.encoding), std::nullopt);
  }
  // Plain ASCII needs no conversion, so any encoding serves.
  EXPECT_EQ(addPercentEscapes("a/b", kCFStringEncodingASCII), "a/b");
}

TEST(PercentEscapeTest, ExtraCharactersToEscapeOrToKeep) {
  // The two sets adjust the default rule per character. With "?=&+" to escape, the "#" of the
  // first row stays as it is; the second row adds it to the set and gets %23.
  struct ExtraCase {
    const char* text;
    const char* leaveUnescaped;
    const char* escapeAlso;
    const char* escaped;
  };
  const ExtraCase cases[] = {
      // A value that must not add query parameters nor cut the URL.
      {"a?b=c&d+e f#g", "", "?=&+", "a%3Fb%3Dc%26d%2Be%20f#g"},
      {"body&cc=x@y#z", "", "?=&+#", "body%26cc%3Dx@y%23z"},
      // A character that would be escaped is kept when asked.
      {"a b{c}", " ", "", "a b%7Bc%7D"},
      // The quotation mark U+2019 in the set is escaped anyway; the apostrophe stays.
      {"it’s a/b:c'd", "", ":/?#[]@!$&’()*+,;=", "it%E2%80%99s%20a%2Fb%3Ac'd"},
      // Characters of the sets are whole characters, not bytes.
      {"中文", "中", "", "中%E6%96%87"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(addPercentEscapes(c.text, kCFStringEncodingUTF8, c.leaveUnescaped, c.escapeAlso),
              c.escaped);
  }
}

// Stricter than the legacy form: "/", "?", "&", "=" and even "!*'()" are escaped here, so the
// result can stand as one name or value of a query.
TEST(PercentEscapeTest, QueryComponentKeepsOnlyUnreservedCharacters) {
  const Case cases[] = {
      {"a b&c=d/e?f#g", kCFStringEncodingUTF8, "a%20b%26c%3Dd%2Fe%3Ff%23g"},
      {"~-_.AZaz09", kCFStringEncodingUTF8, "~-_.AZaz09"},
      {"!*'();:@+$,%", kCFStringEncodingUTF8, "%21%2A%27%28%29%3B%3A%40%2B%24%2C%25"},
      {"中=1", kCFStringEncodingUTF8, "%E4%B8%AD%3D1"},
      {"中=1", kCFStringEncodingGBK_95, "%D6%D0%3D1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(addPercentEscapesToQueryComponent(c.text, c.encoding), c.escaped);
  }
}

TEST(PercentEscapeTest, UnescapingReadsTheBytesInTheEncoding) {
  // Only the escaped bytes are read in the given encoding; a literal 中 beside them passes through.
  // A plus sign stays a plus, not a space, and there is a single pass: "%2525" gives "%25", not
  // "%".
  const Case cases[] = {
      {"a%20b", kCFStringEncodingUTF8, "a b"},
      {"%E4%B8%AD%e6%96%87", kCFStringEncodingUTF8, "中文"},
      {"%D6%D0%CE%C4", kCFStringEncodingGBK_95, "中文"},
      {"%D6%D0%CE%C4", kCFStringEncodingGB_18030_2000, "中文"},
      {"x=%D6%D0&y=中", kCFStringEncodingGB_18030_2000, "x=中&y=中"},
      {"a+b%2B", kCFStringEncodingUTF8, "a+b+"},
      {"%2525", kCFStringEncodingUTF8, "%25"},
      {"caf%E9", kCFStringEncodingISOLatin1, "café"},
      {"no escapes", kCFStringEncodingUTF8, "no escapes"},
      {"", kCFStringEncodingUTF8, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(replacePercentEscapes(c.text, c.encoding), c.escaped);
  }
}

TEST(PercentEscapeTest, UnescapingFailsOnBadEscapesAndInvalidBytes) {
  // Escapes must form whole characters without help from the literal text around them. In "%D6a"
  // the byte of "a", 0x61, could complete the GBK pair begun by 0xD6, yet the result is a failure.
  const Case cases[] = {
      {"%", kCFStringEncodingUTF8, nullptr},
      {"100%", kCFStringEncodingUTF8, nullptr},
      {"abc%2", kCFStringEncodingUTF8, nullptr},
      {"%zz", kCFStringEncodingUTF8, nullptr},
      {"%4G", kCFStringEncodingUTF8, nullptr},
      {"%E4%B8", kCFStringEncodingUTF8, nullptr},      // cut short
      {"%E4%B8x%AD", kCFStringEncodingUTF8, nullptr},  // a character split by text
      {"%FF", kCFStringEncodingUTF8, nullptr},
      {"%D6%D0", kCFStringEncodingUTF8, nullptr},  // GBK bytes read as UTF-8
      {"%D6", kCFStringEncodingGBK_95, nullptr},   // lead byte alone
      {"%D6a", kCFStringEncodingGBK_95, nullptr},
      {"%80", kCFStringEncodingASCII, nullptr},
      {"a\xff%20", kCFStringEncodingUTF8, nullptr},  // the text itself is not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(replacePercentEscapes(c.text, c.encoding), std::nullopt);
  }
}

TEST(PercentEscapeTest, EscapingThenUnescapingGivesTheTextBack) {
  // The second text holds a bare percent sign, which comes back only because escaping made it %25.
  // The emoji needs an encoding that covers it, which both of the loop below do and GBK does not.
  const char* texts[] = {"中文 a&b=c", "100% <sure> {x|y}", "镕😀\t\"q\"", "plain"};
  for (CFStringEncoding encoding : {kCFStringEncodingUTF8, kCFStringEncodingGB_18030_2000}) {
    for (const char* text : texts) {
      SCOPED_TRACE(text);
      const auto legacy = addPercentEscapes(text, encoding);
      // Asserted rather than expected, since the next line dereferences the optional.
      ASSERT_TRUE(legacy.has_value());
      EXPECT_EQ(replacePercentEscapes(*legacy, encoding), text);
      const auto component = addPercentEscapesToQueryComponent(text, encoding);
      ASSERT_TRUE(component.has_value());
      EXPECT_EQ(replacePercentEscapes(*component, encoding), text);
    }
  }
}

}  // namespace
}  // namespace qimu
