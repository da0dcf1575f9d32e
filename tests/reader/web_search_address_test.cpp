// The web search address both selection menus search with: the word cleaned, escaped whole as
// one query component (GB 18030, UTF-8 when it has no GB 18030 form), on the configured host
// and path.
#include "reader/web_search_address.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace qimu {
namespace {

constexpr char kPrefix[] = "http://m.search.example.com/ssid=0/from=0000/bd_pade_type/s?word=";

TEST(WebSearchAddressTest, TheWordIsSearchedIntact) {
  const struct {
    const char* selection;
    const char* query;  // nullptr: nothing to search
  } cases[] = {
      {"C&A", "C%26A"},
      {"1+1=2", "1%2B1%3D2"},
      {"a b/c?d#e%f", "a%20b%2Fc%3Fd%23e%25f"},
      {"\t 你好\r\n", "%C4%E3%BA%C3"},   // GB 18030, cleaned at both ends
      {"\xF0\x9F\x98\x80", "%94%39%FC%36"},  // beyond two bytes: each of GB 18030's four
      {"\r\n\t", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    const std::string word = WebSearchAddress::searchWord(c.selection);
    if (!c.query) {
      EXPECT_TRUE(word.empty());
      continue;
    }
    std::optional<URL> url = WebSearchAddress::addressForWord(word);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), std::string(kPrefix) + c.query);
  }
}

TEST(WebSearchAddressTest, TextWithoutAnyEncodingGivesNoAddressAndTheHostIsConfiguration) {
  EXPECT_FALSE(WebSearchAddress::addressForWord("\xFF\xFE"));

  setenv("QIMU_HOST_SEARCH_MOBILE", "m.find.example.net", 1);
  setenv("QIMU_SEARCH_MOBILE_PATH", "/s", 1);
  std::optional<URL> url = WebSearchAddress::addressForWord("x");
  unsetenv("QIMU_HOST_SEARCH_MOBILE");
  unsetenv("QIMU_SEARCH_MOBILE_PATH");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->absoluteString(), "http://m.find.example.net/s?word=x");
}

}  // namespace
}  // namespace qimu
