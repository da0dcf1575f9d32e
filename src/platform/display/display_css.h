#pragma once
// Small pieces of CSS and HTML the display writes: numbers, colours, fonts, escaped text.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/text_style.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_font.h"

namespace qimu {

// A CSS number: at most three decimals, no trailing zeros ("12", "0.5", "-3.25").
std::string cssNumber(double value);
// "12px".
std::string cssPx(double value);
// "rgba(255,0,0,0.5)"; nothing for a colour without components or of a pattern.
std::optional<std::string> cssColor(const UIColor& color);
// "font:bold 17px 'Noto Sans CJK SC',sans-serif;" for the font (its family resolved as the
// drawing layer resolves it).
std::string cssFont(const UIFont& font);
// "text-align:center;" and the like.
std::string cssTextAlign(NSTextAlignment alignment);

}  // namespace qimu
