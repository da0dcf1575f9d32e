// digitsAfter reads "prefix(\d+)" without the regular expression where it can: on every text it
// must answer what the pattern's first capture answers.
#include "site/parse/site_scrape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/text/icu_regex.h"

namespace qimu::site {
namespace {

struct DigitsCase {
  const char* prefix;
  const char* pattern;
  std::string_view text;
};

TEST(DigitsAfterTest, AnswersAsThePatternDoes) {
  const DigitsCase cases[] = {
      {"", "(\\d+)", "12楼"},
      {"", "(\\d+)", "第 7 楼"},
      {"", "(\\d+)", "楼主"},
      {"", "(\\d+)", ""},
      {"", "(\\d+)", "no digits"},
      {"", "(\\d+)", "12３楼"},                   // a full-width digit continues the number
      {"", "(\\d+)", "１２楼"},                   // full-width digits alone
      {"", "(\\d+)", "x٣4"},                      // an Arabic-Indic digit before ASCII ones
      {"", "(\\d+)", "12\xff\x33"},               // a stray byte after the digits
      {"", "(\\d+)", "2147483648999"},
      {"space/", "space/(\\d+)", "http://bbs.example.com/space/1234"},
      {"space/", "space/(\\d+)", "/SPACE/77/x"},
      {"space/", "space/(\\d+)", "/space/abc/space/9"},
      {"space/", "space/(\\d+)", "/space/"},
      {"space/", "space/(\\d+)", "/spac/1"},
      {"space/", "space/(\\d+)", "/ſpace/5"},     // a long s folds to "s"
      {"space/", "space/(\\d+)", "/空间/space/8"},
      {"space/", "space/(\\d+)", "/space/8号"},
      {"/space/", "/space/(\\d+)", "space/3 /Space/4"},
  };
  for (const DigitsCase& c : cases) {
    const std::optional<IcuRegex> regex = IcuRegex::compile(c.pattern, IcuRegex::kCaseInsensitive);
    ASSERT_TRUE(regex) << c.pattern;
    EXPECT_EQ(digitsAfter(regex, c.prefix, c.text), capture(regex, std::string(c.text)))
        << c.pattern << " on " << c.text;
  }
  EXPECT_EQ(digitsAfter(std::nullopt, "", "12"), std::nullopt);
}

}  // namespace
}  // namespace qimu::site
