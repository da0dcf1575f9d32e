/*
 * Checks that measuring, line breaking and drawing of text agree with each other. Most tests
 * measure a text first and use that result as the yardstick for a layout, so limits follow the
 * installed font and are not fixed numbers. Where real glyphs matter, the text is drawn into a
 * pushed context and its ink is found through the alpha bytes of the bitmap. Tolerances leave room
 * for differences between fonts and for rounding.
 */
#include "platform/graphics/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/nsstring_drawing.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {
namespace {

// At 15 points one em is 15 points wide, which the width check for Chinese characters relies on.
const UIFont kFont = UIFont::systemFontOfSize(15);

// Counts the pixels with any alpha at all, soft glyph edges included. It starts at byte 3 and
// steps by 4 because alpha comes last in each pixel.
int inkedPixels(const CGContext& context) {
  const Bitmap b = context.bitmap();
  int n = 0;
  for (size_t i = 3; i < b.rgba.size(); i += 4) n += b.rgba[i] > 0;
  return n;
}

TEST(TextLayoutTest, ChineseTextHasInkAndGrowsWithItsLength) {
  const CGSize two = sizeWithFont("论坛", kFont);
  const CGSize four = sizeWithFont("论坛首页", kFont);
  EXPECT_GT(four.width, two.width * 1.8);
  // A CJK character is about one em wide.
  EXPECT_NEAR(two.width / 2, 15, 2);
  // The height of a single line depends on the font and not on how many characters it holds.
  EXPECT_EQ(two.height, four.height);
  EXPECT_GE(two.height, 15);

  CGContext context(CGSize{80, 30}, 2);
  UIGraphicsPushContext(&context);
  const CGSize drawn = drawAtPoint(std::string("论坛首页"), CGPoint{2, 2}, kFont);
  UIGraphicsPopContext();
  // Drawing returns the size it took, which must equal the measured one, or a view sized by
  // measuring would not fit its text.
  EXPECT_EQ(drawn, four);
  EXPECT_GT(inkedPixels(context), 200);
  const auto text = context.operationsOfKind(DrawingOperationKind::DrawText).at(0);
  EXPECT_EQ(text.text, "论坛首页");
  EXPECT_EQ(text.font, kFont);
  // Drawn in the fill colour (black by default): inked pixels are dark.
  EXPECT_EQ(context.pixelAt(0, 0)[3], 0);
}

TEST(TextLayoutTest, FontsFallBackToTheSystemFontAndBoldIsWider) {
  const std::string text = "Forum threads 123";
  EXPECT_EQ(sizeWithFont(text, UIFont::fontWithName("NoSuchFamily", 15)), sizeWithFont(text, kFont));
  EXPECT_FALSE(isFontFamilyInstalled("NoSuchFamily"));
  EXPECT_TRUE(isFontFamilyInstalled("System"));
  EXPECT_GE(sizeWithFont(text, UIFont::boldSystemFontOfSize(15)).width, sizeWithFont(text, kFont).width);
  EXPECT_GT(sizeWithFont(text, UIFont::systemFontOfSize(30)).width, sizeWithFont(text, kFont).width * 1.8);
  const FontMetrics metrics = fontMetrics(kFont);
  EXPECT_GT(metrics.ascender, 0);
  // The descender is negative, as it lies below the baseline, so subtracting it below adds its
  // depth to the ascender.
  EXPECT_LT(metrics.descender, 0);
  EXPECT_GE(metrics.lineHeight, metrics.ascender - metrics.descender - 0.01);
}

// A width measured at a size holds the text as its glyphs take it at any scale (the display's
// browser places them at the font's own advances, zoomed): it is at least the width measured
// at ten times the size, scaled down. Glyph positions rounded to whole points made "123" at 15
// points a point narrower than that, and the label sized to it showed "1…".
TEST(TextLayoutTest, AMeasuredWidthHoldsTheTextAtEveryScale) {
  const UIFont bold = UIFont::boldSystemFontOfSize(17);
  struct Case {
    std::string text;
    UIFont font;
  } cases[] = {{"123", kFont},    {"QQ登录", kFont},           {"Delete", kFont},
               {"Cancel", kFont}, {"夜晚模式", kFont},         {"space return", kFont},
               {"Forum", bold},   {"Select All 全选 1/2", bold}};
  for (const auto& c : cases) {
    UIFont large = c.font;
    large.pointSize *= 10;
    const double width = measureTextLine(c.text, c.font).width;
    // Allows a tenth of a point for rounding: a width of 250 at ten times the size asks for at
    // least 24.9 here.
    EXPECT_GE(width + 0.1, measureTextLine(c.text, large).width / 10)
        << "\"" << c.text << "\" at " << c.font.pointSize << " points";
    // Broken to its own measured width it stays one line, whole.
    const TextLines shown =
        layoutLines(c.text, c.font, CGSize{width, 0}, NSLineBreakMode::ByTruncatingTail);
    // This mode would swap the end for an ellipsis if the width fell short, so getting the whole
    // text back proves that it fits.
    EXPECT_EQ(shown.lines, std::vector<std::string>{c.text});
  }
}

TEST(TextLayoutTest, WrappingGivesMoreLinesForLongerText) {
  const double line = sizeWithFont("x", kFont).height;
  struct Case {
    std::string text;
    NSLineBreakMode mode;
    size_t lines;
  };
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
  // The last text is one unbroken run of 40 letters, too wide for 100 points. Word wrapping has no
  // space to break at and must split inside the word.
  const Case cases[] = {
      {"alpha", NSLineBreakMode::ByWordWrapping, 1},
      {words, NSLineBreakMode::ByWordWrapping, 0},  // 0: more than one
      {"一二三四五六七八九十一二三四五六七八九十", NSLineBreakMode::ByCharWrapping, 0},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", NSLineBreakMode::ByWordWrapping, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A height of 0 sets no limit, so all lines come back and nothing is truncated.
    TextLines laid = layoutLines(c.text, kFont, CGSize{100, 0}, c.mode);
    if (c.lines) {
      EXPECT_EQ(laid.lines.size(), c.lines);
    } else {
      EXPECT_GT(laid.lines.size(), 1u);
    }
    EXPECT_LE(laid.size.width, 100);
    // Allows one point of rounding per line, so three lines may be off by three points.
    EXPECT_NEAR(laid.size.height, line * laid.lines.size(), laid.lines.size());
    EXPECT_FALSE(laid.truncated);
    std::string joined;
    for (const auto& l : laid.lines) joined += l;
    std::string compact = c.text;
    // Spaces are removed on both sides because a break may swallow the space it falls on; every
    // other character must survive in order.
    std::erase(compact, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, compact);  // nothing lost
  }
  // Word wrapping keeps words whole.
  for (const std::string& l : layoutLines(words, kFont, CGSize{100, 0},
                                          NSLineBreakMode::ByWordWrapping).lines) {
    EXPECT_NE(words.find(l), std::string::npos) << l;
  }
  // Height limits the lines to those that fit.
  const CGSize twoLines = sizeWithFont(words, kFont, CGSize{100, line * 2.5},
                                       NSLineBreakMode::ByWordWrapping);
  // Room for 2.5 lines holds two whole ones, and the size returned covers only those.
  EXPECT_NEAR(twoLines.height, 2 * line, 2);
}

TEST(TextLayoutTest, TruncationPutsAnEllipsisWhereTheModeSays) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Half of the full width, so every mode is forced to cut.
  const double width = sizeWithFont(text, kFont).width / 2;
  struct Case {
    NSLineBreakMode mode;
    bool keepsStart;
    bool keepsEnd;
  };
  const Case cases[] = {
      {NSLineBreakMode::ByTruncatingTail, true, false},
      {NSLineBreakMode::ByTruncatingHead, false, true},
      {NSLineBreakMode::ByTruncatingMiddle, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // A height of 1 is less than a line needs, yet one line is still laid out; the height serves
    // to keep the text from wrapping onto a second.
    TextLines laid = layoutLines(text, kFont, CGSize{width, 1}, c.mode);
    ASSERT_EQ(laid.lines.size(), 1u);
    EXPECT_TRUE(laid.truncated);
    const std::string& shown = laid.lines[0];
    EXPECT_NE(shown.find("…"), std::string::npos) << shown;
    // Compared with the flag and not just expected true, so cutting at the head must also remove
    // the "abc".
    EXPECT_EQ(shown.starts_with("abc"), c.keepsStart) << shown;
    EXPECT_EQ(shown.ends_with("789"), c.keepsEnd) << shown;
    EXPECT_LE(laid.size.width, width);
    EXPECT_LE(sizeWithFont(text, kFont, width, c.mode).width, width);
  }
  // Clipping cuts without an ellipsis; a short text is not cut at all.
  TextLines clipped = layoutLines(text, kFont, CGSize{width, 1}, NSLineBreakMode::ByClipping);
  EXPECT_EQ(clipped.lines.at(0).find("…"), std::string::npos);
  EXPECT_FALSE(layoutLines("abc", kFont, CGSize{width, 1}, NSLineBreakMode::ByTruncatingTail).truncated);
}

TEST(TextLayoutTest, AlignmentPlacesTheInk) {
  // Gives the average x of all inked pixels, or -1 if there are none. At scale 1 this is directly
  // comparable with points in the 200-point-wide rectangle.
  const auto inkCentre = [](NSTextAlignment alignment) {
    CGContext context(CGSize{200, 30}, 1);
    UIGraphicsPushContext(&context);
    drawInRect(std::string("abc"), CGRectMake(0, 0, 200, 30), kFont,
               NSLineBreakMode::ByClipping, alignment);
    UIGraphicsPopContext();
    const Bitmap b = context.bitmap();
    double sum = 0, n = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (b.rgba[(size_t(y) * b.width + x) * 4 + 3] > 0) {
          sum += x;
          ++n;
        }
    return n ? sum / n : -1;
  };
  EXPECT_LT(inkCentre(NSTextAlignment::Left), 30);
  EXPECT_NEAR(inkCentre(NSTextAlignment::Center), 100, 10);
  // The short text is pushed against the right edge, so its centre sits half its own width before
  // 200.
  EXPECT_GT(inkCentre(NSTextAlignment::Right), 170);
}

}  // namespace
}  // namespace qimu
