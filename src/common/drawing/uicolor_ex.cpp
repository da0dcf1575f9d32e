/*
 * Converts colours to and from hexadecimal text, applies them to drawing contexts and supplies a
 * fixed palette. Both string readers take their number from scanHexInt and cut it into bytes with
 * channel, differing only in which byte is which component. The two writers scale components by
 * 255, drop the fraction and share formatHex. No state is kept between calls.
 */
#include "common/drawing/uicolor_ex.h"

#include <cstdint>
#include <cstdio>

#include "platform/foundation/app_home.h"
#include "platform/foundation/ascii_text.h"

namespace qimu {

namespace {

bool isScannerSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The platform scanner's hexadecimal read: leading white space skipped, an optional 0x/0X,
// digits up to the first other character; 0 without digits; saturates at FFFFFFFF.
uint32_t scanHexInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isScannerSpace(text[i])) ++i;
  // The prefix is skipped only when a hexadecimal digit follows it, and the length test keeps
  // text[i + 2] in bounds. "0x1F" gives 31; a bare "0x" is read as the digit 0 and stops at the x.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      hexValue(text[i + 2]) >= 0) {
    i += 2;
  }
  uint64_t number = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    int digit = hexValue(text[i]);
    if (digit < 0) break;
    // Once past 32 bits the number stops growing, so the 64-bit accumulator cannot wrap however
    // many digits follow. "100000000" (nine digits) already ends as FFFFFFFF.
    if (!overflow) {
      number = number * 16 + static_cast<uint64_t>(digit);
      if (number > 0xFFFFFFFFull) overflow = true;
    }
  }
  return overflow ? 0xFFFFFFFFu : static_cast<uint32_t>(number);
}

// A byte as a channel fraction, computed in single precision.
double channel(uint32_t byte) {
  // The mask keeps the low byte, so callers only shift. For 585858FF, a shift by 16 gives 5858,
  // the mask leaves 58 (88), and 88 / 255 is about 0.345.
  return static_cast<double>(static_cast<float>(byte & 0xFFu) / 255.0f);
}

// A component scaled to 0...255 and truncated toward zero; negatives give 0.
unsigned truncatedByte(double component) {
  double scaled = component * 255.0;
  // Written as a negated comparison so that NaN also gives 0. The upper limit below is needed
  // because converting a double beyond the range of unsigned is undefined.
  if (!(scaled > 0)) return 0;
  if (scaled >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<unsigned>(scaled);
}

// The format must consume exactly three unsigned values. A field can grow to eight digits, so the
// longest text is 25 characters plus the terminator, well within the buffer.
std::string formatHex(const char* format, unsigned r, unsigned g, unsigned b) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, r, g, b);
  return buffer;
}

}  // namespace

UIColor kw_colorWithString(std::string_view text) {
  uint32_t number = scanHexInt(text);
  // Short strings are not padded on the right: "FF0000" is the number 00FF0000, which gives red 0,
  // green 1, blue 0 and alpha 0.
  return UIColor(channel(number >> 24), channel(number >> 16), channel(number >> 8), channel(number));
}

UIColor colorWithARGBString(std::string_view text) {
  uint32_t number = scanHexInt(text);
  // "80FF0000" gives alpha 128 / 255 (about 0.5) and full red.
  return UIColor(channel(number >> 16), channel(number >> 8), channel(number), channel(number >> 24));
}

std::optional<std::string> htmlHexString(const UIColor& self) {
  const auto& c = self.components();
  unsigned r = 0, g = 0, b = 0;
  if (c.size() == 4) {
    r = truncatedByte(c[0]);
    g = truncatedByte(c[1]);
    b = truncatedByte(c[2]);
  } else if (c.size() == 2) {
    // The first of two components is the grey level, the second its alpha: grey 0.5 scales to
    // 127.5, is cut to 127 and gives "#7f7f7f".
    r = g = b = truncatedByte(c[0]);
  } else {
    return std::nullopt;
  }
  return formatHex("#%02x%02x%02x", r, g, b);
}

std::optional<std::string> hexStringFromColor(const UIColor& /*self*/, const UIColor& color) {
  const auto& c = color.components();
  // Three components are enough here, while htmlHexString wants four or two; a two-component grey
  // gives nothing.
  if (c.size() < 3) return std::nullopt;
  // Limits are tested before scaling, so 1.2 gives 255 and 0.5 gives 127 (7F).
  auto clamp = [](double component) -> unsigned {
    if (component < 0) return 0;
    if (component > 1) return 255;
    return static_cast<unsigned>(component * 255.0);
  };
  return formatHex("#%02X%02X%02X", clamp(c[0]), clamp(c[1]), clamp(c[2]));
}

bool isNull(const UIColor& self) {
  if (!self.hasColorReference()) return true;
  // A colour that has a reference but an empty component list falls through the loop and counts as
  // null too.
  for (double component : self.components()) {
    if (component != 0) return false;
  }
  return true;
}

void setToContext(const UIColor& self, CGContext* context) {
  if (!context || !self.hasColorReference()) return;
  context->setFillColor(self);
  context->setStrokeColor(self);
}

void setFullToContext(const UIColor& self, CGContext* context) {
  setToContext(self, context);
}

std::optional<UIColor> imageColor(std::string_view imageName) {
  // The resource is looked up first, so a pattern colour is made only for a name the main bundle
  // can resolve.
  if (imageName.empty() || !Bundle::main().pathForResource(imageName, "")) return std::nullopt;
  return UIColor::colorWithPatternImage(std::string(imageName));
}

void colorlog(const UIColor& /*self*/) {}
void getStringForHSL(const UIColor& /*self*/, float /*hue*/, float /*saturation*/,
                     float /*lightness*/) {}
void getStringForRGB(const UIColor& /*self*/, const UIColor& /*color*/) {}

UIColor createRGBValue(float red, float green, float blue, float alpha) {
  return UIColor(red, green, blue, alpha);
}

UIColor colorFromRGBIntegers(float red, float green, float blue, float alpha) {
  // Only the three colour values are divided: (255, 128, 0, 1) becomes red 1, green about 0.502,
  // blue 0, alpha 1. Nothing is clamped here.
  return createRGBValue(red / 255.0f, green / 255.0f, blue / 255.0f, alpha);
}

UIColor createCopyWithAlpha(const UIColor& self, double alpha) {
  return self.colorWithAlphaComponent(alpha);
}

UIColor lightBlueExColor() {
  return UIColor(0.31, 0.6, 1, 1);
}
UIColor redExColor() {
  return UIColor(1, 0, 0, 1);
}
// Not the pure primary that redExColor and blueExColor return: red and blue are raised to 0.31.
UIColor greenExColor() {
  return UIColor(0.31, 1, 0.31, 1);
}
UIColor blueExColor() {
  return UIColor(0, 0, 1, 1);
}
UIColor yellowExColor() {
  return UIColor(1, 1, 0.31, 1);
}
UIColor magentaExColor() {
  return UIColor(1, 0.31, 1, 1);
}
UIColor cyanExColor() {
  return UIColor(0, 1, 1, 1);
}
UIColor grayExColor() {
  return UIColor(0.5, 0.5, 0.5, 1);
}
// Alpha is 1, so isNull does not take this black for a missing colour.
UIColor blackExColor() {
  return UIColor(0, 0, 0, 1);
}
UIColor orangeExColor() {
  return UIColor(1, 0.4, 0, 1);
}
UIColor darkGreenExColor() {
  return UIColor(0, 0.4, 0, 1);
}
UIColor tealExColor() {
  return UIColor(0, 0.6, 0.6, 1);
}
UIColor tanExColor() {
  return UIColor(0.8, 0.6, 0.4, 1);
}
UIColor brownExColor() {
  return UIColor(0.6, 0.2, 0, 1);
}
UIColor violetExColor() {
  return UIColor(0.6, 0.2, 1, 1);
}
UIColor goldExColor() {
  return UIColor(1, 0.6, 0, 1);
}
// Palette values are fractions, not bytes: 0.53 x 255 is 135.15, which truncates to 135.
UIColor darkBlueExColor() {
  return UIColor(0, 0, 0.53, 1);
}
UIColor pinkExColor() {
  return UIColor(1, 0.6, 0.8, 1);
}
UIColor lavenderExColor() {
  return UIColor(0.6, 0.6, 1, 1);
}
UIColor brickRedExColor() {
  return UIColor(0.6, 0, 0, 1);
}
UIColor peachExColor() {
  return UIColor(1, 0.6, 0.6, 1);
}
UIColor burgundyExColor() {
  return UIColor(0.6, 0, 0.2, 1);
}
UIColor grassGreenExColor() {
  return UIColor(0.6, 0.8, 0, 1);
}
UIColor ochreExColor() {
  return UIColor(0.6, 0.4, 0, 1);
}
UIColor purpleExColor() {
  return UIColor(0.4, 0, 0.4, 1);
}
UIColor lightGrayExColor() {
  return UIColor(0.73, 0.73, 0.73, 1);
}
// Lighter than its name suggests: a grey with a slight violet cast, all three channels between
// 0.64 and 0.71.
UIColor charcoalExColor() {
  return UIColor(0.67, 0.64, 0.71, 1);
}
UIColor gridBlueExColor() {
  return UIColor(0.48, 0.73, 0.85, 1);
}
UIColor gridOrangeExColor() {
  return UIColor(1, 0.71, 0.42, 1);
}
UIColor fiestaExColor() {
  return UIColor(0.97, 0.35, 0.42, 1);
}
UIColor lightOliveExColor() {
  return UIColor(0.55, 0.65, 0.42, 1);
}
UIColor lipstickExColor() {
  return UIColor(0.81, 0.51, 0.71, 1);
}
UIColor cuteTealExColor() {
  return UIColor(0.51, 0.81, 0.76, 1);
}
UIColor sulphurExColor() {
  return UIColor(0.81, 0.81, 0.51, 1);
}
UIColor gridGreenExColor() {
  return UIColor(0.61, 0.87, 0.61, 1);
}
UIColor whiteExColor() {
  return UIColor(1, 1, 1, 1);
}

}  // namespace qimu
