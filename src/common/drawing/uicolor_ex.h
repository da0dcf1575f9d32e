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

#include "platform/graphics/cg_context.h"
#include "platform/ui/ui_color.h"

namespace qimu {

// ---- UIColor(ex): reading and writing ----

// A colour from RRGGBBAA ("0xF7F7F7FF", "f7f7e0FF").
UIColor kw_colorWithString(std::string_view text);
// A colour from AARRGGBB.
UIColor colorWithARGBString(std::string_view text);
// "#rrggbb" (lower case, alpha dropped) from four components, or from the grey of two; red,
// green and blue times 255 truncated toward zero (negatives give 0). Nothing for any other
// number of components.
std::optional<std::string> htmlHexString(const UIColor& self);
// "#RRGGBB" (upper case) from the first three components of `color` (the receiver is not
// used), each clamped to 0...255 after scaling. Nothing when `color` has fewer than three.
std::optional<std::string> hexStringFromColor(const UIColor& self, const UIColor& color);
// YES without a colour reference or when every component (alpha included) is 0: opaque
// black and any grey with alpha are not null.
bool isNull(const UIColor& self);

// Both set the context's fill and stroke colour to the receiver; nothing when the context is
// missing or the receiver has no colour reference.
void setToContext(const UIColor& self, CGContext* context);
void setFullToContext(const UIColor& self, CGContext* context);

// A pattern colour made of the application image of that name; nothing when the application
// has no such image.
std::optional<UIColor> imageColor(std::string_view imageName);

// These do nothing.
void colorlog(const UIColor& self);
void getStringForHSL(const UIColor& self, float hue, float saturation, float lightness);
void getStringForRGB(const UIColor& self, const UIColor& color);

// ---- UIColor(ColorC): constructors ----

// A device-RGB colour of these fractions.
UIColor createRGBValue(float red, float green, float blue, float alpha);
// Red, green and blue on a 0...255 scale (divided by 255), alpha as a fraction.
UIColor colorFromRGBIntegers(float red, float green, float blue, float alpha);
// The receiver with that alpha.
UIColor createCopyWithAlpha(const UIColor& self, double alpha);

// ---- UIColor(ex): the named palette (opaque colours) ----

UIColor lightBlueExColor();
UIColor redExColor();
UIColor greenExColor();
UIColor blueExColor();
UIColor yellowExColor();
UIColor magentaExColor();
UIColor cyanExColor();
UIColor grayExColor();
UIColor blackExColor();
UIColor orangeExColor();
UIColor darkGreenExColor();
UIColor tealExColor();
UIColor tanExColor();
UIColor brownExColor();
UIColor violetExColor();
UIColor goldExColor();
UIColor darkBlueExColor();
UIColor pinkExColor();
UIColor lavenderExColor();
UIColor brickRedExColor();
UIColor peachExColor();
UIColor burgundyExColor();
UIColor grassGreenExColor();
UIColor ochreExColor();
UIColor purpleExColor();
UIColor lightGrayExColor();
UIColor charcoalExColor();
UIColor gridBlueExColor();
UIColor gridOrangeExColor();
UIColor fiestaExColor();
UIColor lightOliveExColor();
UIColor lipstickExColor();
UIColor cuteTealExColor();
UIColor sulphurExColor();
UIColor gridGreenExColor();
UIColor whiteExColor();

}  // namespace qimu
