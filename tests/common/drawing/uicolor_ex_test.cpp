/*
 * Checks the colour helpers in both directions: strings are parsed to colours, and colours are
 * formatted back to hex text, tested for null, drawn with and copied. Parsed results are compared
 * exactly against rgbaNumber, which rebuilds the expected colour from a number in the same float
 * precision. Literal checks beside the tables keep a mistake in that helper from hiding one in the
 * parser. The tests are independent of each other, except that the pattern colour test changes the
 * main bundle's resource path and has to put it back.
 */
#include "common/drawing/uicolor_ex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/app_home.h"

namespace qimu {
namespace {

// The colour a 32-bit RRGGBBAA number stands for, channels in single precision.
UIColor rgbaNumber(uint32_t n) {
  // The mask keeps the lowest byte, so the caller only has to shift. The division is done in float
  // and widened afterwards: 88/255 has different digits in float and in double, and the exact
  // comparisons below would fail on a quotient taken in double.
  auto ch = [](uint32_t byte) {
    return static_cast<double>(static_cast<float>(byte & 0xFF) / 255.0f);
  };
  // The top byte is red and the lowest is alpha: 0xA54A00AA gives 0xA5, 0x4A, 0x00 and alpha 0xAA.
  return UIColor(ch(n >> 24), ch(n >> 16), ch(n >> 8), ch(n));
}

// A string and the number it has to be read as. Short input fills the number from the right, so
// its missing digits count as zeros on the red side.
struct ColorStringCase {
  const char* text;
  uint32_t number;
};

// Covers well-formed strings, short ones, unreadable ones and ones that are too long; every row
// yields a colour, and no input makes the parser fail.
TEST(UIColorExTest, ColorStringsReadAsTheScannerReadsThem) {
  const ColorStringCase cases[] = {
      {"585858FF", 0x585858FF},      // opaque dark grey
      {"A54A00AA", 0xA54A00AA},      // alpha 170/255
      {"f7f7e0FF", 0xF7F7E0FF},      // lower case as written
      {"F7F7E0FF", 0xF7F7E0FF},      //
      {"0xF7F7F7FF", 0xF7F7F7FF},    // prefix of the ad rows
      {"0XF7F7F7FF", 0xF7F7F7FF},    //
      {"  \tF7F7F7FF", 0xF7F7F7FF},  // leading blanks skipped
      {"\n585858FF", 0x585858FF},    //
      {"FFFFFF", 0x00FFFFFF},        // six digits: the low 24 bits, opaque cyan
      {"FF", 0x000000FF},            // alpha only: opaque black
      {"", 0},                       // nothing to read
      {"#A54A00FF", 0},              // '#' is not a digit
      {"GFFFFFFF", 0},               // a letter beyond F
      {"   ", 0},                    //
      {"0x", 0},                     // the 0 is read, the x stops it
      {"0xZZ", 0},                   //
      {"123456789", 0xFFFFFFFF},     // beyond 32 bits saturates: opaque white
      {"FFFFFFFFFFFF", 0xFFFFFFFF},
      {"A54A00FF-tail", 0xA54A00FF},  // what follows the digits is ignored
      {"A54A00FFzz", 0xA54A00FF},
      {"000000FF", 0x000000FF},
  };
  for (const auto& c : cases) {
    // Several rows give the same number, so a failure message needs the text to tell them apart.
    SCOPED_TRACE(c.text);
    UIColor color = kw_colorWithString(c.text);
    EXPECT_EQ(color, rgbaNumber(c.number));
    // This holds for the unreadable rows too: they give transparent black in RGB, not a colour
    // without a reference.
    EXPECT_EQ(color.colorSpace(), ColorSpace::RGB);
  }
  // These values are written out without rgbaNumber. 0x58 is 88, and "FFFFFF" becomes 0x00FFFFFF,
  // so red is 0 while green, blue and alpha are 1.
  UIColor grey = kw_colorWithString("585858FF");
  EXPECT_FLOAT_EQ(grey.red(), 88.0f / 255.0f);
  EXPECT_DOUBLE_EQ(grey.alpha(), 1.0);
  EXPECT_FLOAT_EQ(kw_colorWithString("A54A00AA").alpha(), 170.0f / 255.0f);
  UIColor cyan = kw_colorWithString("FFFFFF");
  EXPECT_EQ(cyan, UIColor(0.0, 1.0, 1.0, 1.0));
  EXPECT_EQ(kw_colorWithString("123456789"), UIColor(1.0, 1.0, 1.0, 1.0));
  EXPECT_EQ(kw_colorWithString(""), UIColor(0.0, 0.0, 0.0, 0.0));
}

TEST(UIColorExTest, ArgbStringsPutAlphaFirst) {
  // The leading AA moves to the end before the comparison: AA112233 in alpha-first order is
  // 112233AA with alpha last.
  EXPECT_EQ(colorWithARGBString("AA112233"), rgbaNumber(0x112233AA));
  EXPECT_EQ(colorWithARGBString("0xFF585858"), rgbaNumber(0x585858FF));
  // No digit can be read, so the number is 0 and all four channels are zero, as with the
  // alpha-last reader.
  EXPECT_EQ(colorWithARGBString("xyz"), UIColor(0.0, 0.0, 0.0, 0.0));
}

TEST(UIColorExTest, HtmlHexStringGivesEveryByteBack) {
  // Red rises, blue steps by 7 and green falls, so each channel meets all 256 values (7 is odd, so
  // its multiples modulo 256 do not repeat early). Byte 40 gives "28D718FF" and has to come back
  // as "#28d718". The formatter truncates, so a product that landed just under a whole number
  // would show up here as a byte one too small.
  for (unsigned byte = 0; byte < 256; ++byte) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02XFF", byte, 255 - byte, (byte * 7) % 256);
    char expected[16];
    std::snprintf(expected, sizeof expected, "#%02x%02x%02x", byte, 255 - byte, (byte * 7) % 256);
    ASSERT_EQ(htmlHexString(kw_colorWithString(text)), std::optional<std::string>(expected))
        << text;
  }
  EXPECT_EQ(htmlHexString(kw_colorWithString("A54A00FF")), "#a54a00");
  // Alpha is dropped.
  EXPECT_EQ(htmlHexString(kw_colorWithString("A54A0000")), "#a54a00");
}

TEST(UIColorExTest, HtmlHexStringByComponentCount) {
  // The number of components decides the reading: two are grey and alpha, four are red, green,
  // blue and alpha, and other counts give no text.
  struct Case {
    std::vector<double> components;
    std::optional<std::string> html;
  };
  // Worked values: 0.6 * 255 is 153, or 99; 0.999 * 255 is 254.745, cut to 254, or fe; 0.25 * 255
  // is 63.75, cut to 63, or 3f.
  const Case cases[] = {
      {{0.5, 1.0}, "#7f7f7f"},               // grey: 127.5 truncated
      {{1.0, 0.0}, "#ffffff"},               //
      {{-0.2, 0.6, 1.0, 1.0}, "#0099ff"},    // negatives give 0
      {{0.999, 0.5, 0.25, 0.1}, "#fe7f3f"},  // truncation toward zero
      {{}, std::nullopt},                    // no colour reference
      {{0.5}, std::nullopt},
      {{0.1, 0.2, 0.3}, std::nullopt},
      {{0.1, 0.2, 0.3, 0.4, 0.5}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.components.size());
    EXPECT_EQ(htmlHexString(UIColor::withComponents(c.components)), c.html);
  }
}

TEST(UIColorExTest, HexStringFromColorClampsAndUsesTheArgument) {
  // The receiver is white, so a result of "#FFFFFF" would betray that it was formatted in place of
  // the argument.
  UIColor receiver = kw_colorWithString("FFFFFFFF");
  // 1.2 is held to 1 and -0.1 to 0, while 0.5 gives 127.5, cut to 7F. The digits are upper case
  // here and lower case in htmlHexString.
  EXPECT_EQ(hexStringFromColor(receiver, UIColor(1.2, -0.1, 0.5, 1.0)), "#FF007F");
  EXPECT_EQ(hexStringFromColor(receiver, kw_colorWithString("A54A00FF")), "#A54A00");
  // Three components are enough here although htmlHexString refuses them, and a two-component
  // grey, which htmlHexString accepts, gives nothing.
  EXPECT_EQ(hexStringFromColor(receiver, UIColor::withComponents({0.0, 1.0, 0.0})), "#00FF00");
  EXPECT_EQ(hexStringFromColor(receiver, UIColor(0.5, 1.0)), std::nullopt);
}

TEST(UIColorExTest, IsNullByComponents) {
  // A colour is null when it has no component other than zero, alpha included, whatever their
  // count. Opaque black is therefore not null, since its alpha is 1.
  struct Case {
    UIColor color;
    bool null;
  };
  const Case cases[] = {
      {UIColor(), true},             // no colour reference
      {UIColor(0, 0, 0, 1), false},  // opaque black
      {UIColor(0, 0, 0, 0), true},   // transparent black
      {UIColor(0.2, 0, 0, 0), false},
      {UIColor::withComponents({0, 0, 0}), true},
      {UIColor::withComponents({0, 0.1, 0}), false},
      {UIColor::withComponents({0.4}), false},
      {UIColor::withComponents({0}), true},
      {UIColor(1.0, 1.0), false},  // opaque white as a grey
      {UIColor(0.0, 0.0), true},   // transparent black as a grey
      {UIColor(0.0, 1.0), false},  // opaque black as a grey
      {UIColor::withComponents({0.1, 0.2, 0.3, 0.4, 0.5}), false},
      {UIColor::withComponents({0, 0, 0, 0, 0}), true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(isNull(cases[i].color), cases[i].null);
  }
}

TEST(UIColorExTest, SetToContextSetsFillAndStroke) {
  UIColor orange = kw_colorWithString("A54A00FF");
  CGContext context(CGSize{4, 4}, 1);
  // Each of the two calls records a fill colour and then a stroke colour, hence four operations in
  // that order.
  setToContext(orange, &context);
  setFullToContext(orange, &context);
  std::vector<DrawingOperationKind> kinds;
  for (const DrawingOperation& op : context.operations()) kinds.push_back(op.kind);
  EXPECT_EQ(kinds, (std::vector<DrawingOperationKind>{
                       DrawingOperationKind::SetFillColor, DrawingOperationKind::SetStrokeColor,
                       DrawingOperationKind::SetFillColor, DrawingOperationKind::SetStrokeColor}));
  EXPECT_EQ(context.state().fillColor, orange);
  EXPECT_EQ(context.state().strokeColor, orange);
  // Nothing else sets a colour before this fill, so the pixel shows that the colour in the state
  // reaches the bitmap with its bytes unchanged.
  context.fillRect(CGRectMake(0, 0, 4, 4));
  EXPECT_EQ(context.pixelAt(1, 1), (std::array<uint8_t, 4>{0xA5, 0x4A, 0x00, 0xFF}));

  CGContext untouched(CGSize{4, 4}, 1);
  // A colour without a reference records no operation at all, so the colours already set in a
  // context stay in force.
  setToContext(UIColor(), &untouched);
  setFullToContext(UIColor(), &untouched);
  EXPECT_TRUE(untouched.operations().empty());
  setToContext(orange, nullptr);  // no context: nothing happens
}

TEST(UIColorExTest, ConstructorsAndPatternColours) {
  // These four fractions are exact in binary, so float arguments can be compared with double
  // literals. 51/255 below is not exact and is compared to float precision only.
  EXPECT_EQ(createRGBValue(0.25f, 0.5f, 1.0f, 0.75f), UIColor(0.25, 0.5, 1.0, 0.75));
  UIColor fromIntegers = colorFromRGBIntegers(255, 51, 0, 0.5f);
  EXPECT_DOUBLE_EQ(fromIntegers.red(), 1.0);
  EXPECT_FLOAT_EQ(fromIntegers.green(), 0.2f);
  EXPECT_DOUBLE_EQ(fromIntegers.blue(), 0.0);
  EXPECT_DOUBLE_EQ(fromIntegers.alpha(), 0.5);

  // Only the alpha changes: a grey stays a two-component grey, and a colour without a reference
  // stays without one.
  EXPECT_EQ(createCopyWithAlpha(UIColor(0.1, 0.2, 0.3, 1.0), 0.4), UIColor(0.1, 0.2, 0.3, 0.4));
  EXPECT_EQ(createCopyWithAlpha(UIColor(0.5, 1.0), 0.0), UIColor(0.5, 0.0));
  EXPECT_FALSE(createCopyWithAlpha(UIColor(), 0.3).hasColorReference());

  ScopedTestHome home;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // lookup. Its three letters are no real picture, yet a pattern colour is expected.
  std::ofstream(home.path() + "/tile.png") << "png";
  Bundle::main().setResourcePath(home.path());
  std::optional<UIColor> pattern = imageColor("tile.png");
  std::optional<UIColor> missing = imageColor("none.png");
  // Put back before the first ASSERT, which would leave the test on failure and skip the reset.
  Bundle::main().setResourcePath("");
  ASSERT_TRUE(pattern.has_value());
  EXPECT_EQ(pattern->colorSpace(), ColorSpace::Pattern);
  EXPECT_EQ(pattern->patternImageName(), "tile.png");
  EXPECT_FALSE(missing.has_value());
}

TEST(UIColorExTest, PaletteSmoke) {
  const UIColor palette[] = {
      lightBlueExColor(),  redExColor(),       greenExColor(),      blueExColor(),
      yellowExColor(),     magentaExColor(),   cyanExColor(),       grayExColor(),
      blackExColor(),      orangeExColor(),    darkGreenExColor(),  tealExColor(),
      tanExColor(),        brownExColor(),     violetExColor(),     goldExColor(),
      darkBlueExColor(),   pinkExColor(),      lavenderExColor(),   brickRedExColor(),
      peachExColor(),      burgundyExColor(),  grassGreenExColor(), ochreExColor(),
      purpleExColor(),     lightGrayExColor(), charcoalExColor(),   gridBlueExColor(),
      gridOrangeExColor(), fiestaExColor(),    lightOliveExColor(), lipstickExColor(),
      cuteTealExColor(),   sulphurExColor(),   gridGreenExColor(),  whiteExColor(),
  };
  // Black, white and the greys must also have four components and not the two of a grey colour.
  for (const UIColor& color : palette) {
    EXPECT_EQ(color.numberOfComponents(), 4u);
    EXPECT_DOUBLE_EQ(color.alpha(), 1.0);
  }
  EXPECT_EQ(lightGrayExColor(), UIColor(0.73, 0.73, 0.73, 1));
  EXPECT_NE(darkGreenExColor(), orangeExColor());
  EXPECT_EQ(darkGreenExColor(), UIColor(0, 0.4, 0, 1));
  EXPECT_EQ(htmlHexString(whiteExColor()), "#ffffff");

  // The operations that do nothing can be called.
  colorlog(redExColor());
  getStringForHSL(redExColor(), 0.1f, 0.2f, 0.3f);
  getStringForRGB(redExColor(), blueExColor());
}

}  // namespace
}  // namespace qimu
