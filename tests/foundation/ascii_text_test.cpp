#include "platform/foundation/ascii_text.h"

#include <gtest/gtest.h>

namespace qimu {
namespace {

TEST(AsciiTextTest, LowercasingTouchesOnlyAsciiCapitals) {
  EXPECT_EQ(asciiLowercase("Content-Type: TEXT/Html"), "content-type: text/html");
  // UTF-8 lead and continuation bytes (here "Ä" and "中") are never mistaken for letters.
  EXPECT_EQ(asciiLowercase("\xc3\x84X\xe4\xb8\xad"), "\xc3\x84x\xe4\xb8\xad");
  EXPECT_EQ(asciiLowercase(""), "");
}

TEST(AsciiTextTest, EqualityIgnoringCase) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"If-None-Match", "if-none-match", true},
      {"Host", "Hosts", false},
      {"", "", true},
      {"\xc3\x84", "\xc3\xa4", false},  // "Ä" and "ä" differ outside ASCII
      {"[", "{", false},                // 0x5b and 0x7b are 0x20 apart but not letters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(asciiEqualsIgnoringCase(c.a, c.b), c.equal);
  }
}

TEST(AsciiTextTest, TrimmingRemovesOnlyTheGivenCharactersAtTheEnds) {
  EXPECT_EQ(trimAscii(" \t\r\n a b \v\f"), "a b");
  EXPECT_EQ(trimAscii(" \t \n"), "");
  EXPECT_EQ(trimAscii(""), "");
  EXPECT_EQ(trimAscii("\xc2\xa0x\xc2\xa0"), "\xc2\xa0x\xc2\xa0");  // no-break space stays
  EXPECT_EQ(trimAscii(" \tvalue\r\n", " \t"), "value\r\n");
}

}  // namespace
}  // namespace qimu
