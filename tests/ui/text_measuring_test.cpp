#include "platform/ui/text_measuring.h"

#include <gtest/gtest.h>

namespace qimu {
namespace {

TEST(TextMeasuringTest, EstimatesUntilAMeasurerIsInstalled) {
  setTextMeasurer({});
  const UIFont font = UIFont::systemFontOfSize(10);
  struct Case {
    const char* text;
    CGSize constraint;
    CGSize expected;
  } cases[] = {
      {"ab", {0, 0}, {10, 12}},            // Latin: half the font size a character
      {"标题", {0, 0}, {20, 12}},          // other scripts: the font size
      {"标题文字", {25, 0}, {20, 24}},     // two lines within 25 points
      {"标题文字", {25, 12}, {20, 12}},    // as many lines as fit the height
      {"ab\ncd", {0, 0}, {10, 24}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(measureText(c.text, font, c.constraint, NSLineBreakMode::ByWordWrapping), c.expected)
        << c.text;
  }
  EXPECT_EQ(textLineHeight(font), 12);

  int calls = 0;
  setTextMeasurer(TextMeasurer{[&](const std::string&, const UIFont&, CGSize, NSLineBreakMode) {
                                 ++calls;
                                 return CGSize{7, 9};
                               },
                               [](const UIFont&) { return 9.0; }});
  EXPECT_EQ(measureText("x", font, {}, NSLineBreakMode::ByClipping), (CGSize{7, 9}));
  EXPECT_EQ(textLineHeight(font), 9);
  EXPECT_EQ(calls, 1);
  setTextMeasurer({});
  EXPECT_FALSE(hasTextMeasurer());
}

}  // namespace
}  // namespace qimu
