#pragma once
// The colour toolkit (categories UIColor(ex) and UIColor(ColorC) on the platform colour):
// reading colour strings, writing a colour as HTML hex text, a fixed palette of named
// colours and a few constructors. Pure functions, no state.
//
// Colour string: eight hexadecimal digits RRGGBBAA ("585858FF"), read as one unsigned 32-bit
// number with the platform's hex-scanning rules: leading white space skipped, an optional 0x
// or 0X, digits up to the first other character, 0 when there is no digit, FFFFFFFF when the
// digits exceed 32 bits. Each channel is its byte divided by 255 in single precision.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/color.h"

namespace qimu {

// ---- UIColor(ex): reading and writing ----

// A colour from RRGGBBAA ("0xF7F7F7FF", "f7f7e0FF").
Color kw_colorWithString(std::string_view text);
// A colour from AARRGGBB.
Color colorWithARGBString(std::string_view text);
// "#rrggbb" (lower case, alpha dropped) from four components, or from the grey of two; red,
// green and blue times 255 truncated toward zero (negatives give 0). Nothing for any other
// number of components.
std::optional<std::string> htmlHexString(const Color& self);
// "#RRGGBB" (upper case) from the first three components of `color` (the receiver is not
// used), each clamped to 0...255 after scaling. Nothing when `color` has fewer than three.
std::optional<std::string> hexStringFromColor(const Color& self, const Color& color);
// YES without a colour reference; with three or four components, whether all are 0; YES for
// any other number of components.
bool isNull(const Color& self);

// What a drawing context offers the colour toolkit: its fill and stroke colours.
class ColorDrawingContext {
 public:
  virtual ~ColorDrawingContext() = default;
  virtual void setFillColor(const Color& color) = 0;
  virtual void setStrokeColor(const Color& color) = 0;
};
// Both set the context's fill and stroke colour to the receiver; nothing when the context is
// missing or the receiver has no colour reference.
void setToContext(const Color& self, ColorDrawingContext* context);
void setFullToContext(const Color& self, ColorDrawingContext* context);

// A pattern colour made of the application image of that name; nothing when the application
// has no such image.
std::optional<Color> imageColor(std::string_view imageName);

// These do nothing.
void colorlog(const Color& self);
void getStringForHSL(const Color& self, float hue, float saturation, float lightness);
void getStringForRGB(const Color& self, const Color& color);

// ---- UIColor(ColorC): constructors ----

// A device-RGB colour of these fractions.
Color createRGBValue(float red, float green, float blue, float alpha);
// Red, green and blue on a 0...255 scale (divided by 255), alpha as a fraction.
Color colorFromRGBIntegers(float red, float green, float blue, float alpha);
// The receiver with that alpha.
Color createCopyWithAlpha(const Color& self, double alpha);

// ---- UIColor(ex): the named palette (opaque colours) ----

Color lightBlueExColor();
Color redExColor();
Color greenExColor();
Color blueExColor();
Color yellowExColor();
Color magentaExColor();
Color cyanExColor();
Color grayExColor();
Color blackExColor();
Color orangeExColor();
Color darkGreenExColor();
Color tealExColor();
Color tanExColor();
Color brownExColor();
Color violetExColor();
Color goldExColor();
Color darkBlueExColor();
Color pinkExColor();
Color lavenderExColor();
Color brickRedExColor();
Color peachExColor();
Color burgundyExColor();
Color grassGreenExColor();
Color ochreExColor();
Color purpleExColor();
Color lightGrayExColor();
Color charcoalExColor();
Color gridBlueExColor();
Color gridOrangeExColor();
Color fiestaExColor();
Color lightOliveExColor();
Color lipstickExColor();
Color cuteTealExColor();
Color sulphurExColor();
Color gridGreenExColor();
Color whiteExColor();

}  // namespace qimu
