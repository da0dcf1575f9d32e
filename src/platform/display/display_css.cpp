/*
 * Writes numbers, colours, fonts and alignments as CSS text. Lengths, font sizes and a colour's
 * alpha all go through cssNumber(), so they share its rounding and its handling of odd values.
 * cssFont() and cssTextAlign() return whole declarations ending in a semicolon, ready to be
 * joined, while the others return bare values.
 */
#include "platform/display/display_css.h"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "platform/foundation/html_escape.h"
#include "platform/graphics/text_layout.h"

namespace qimu {

std::string cssNumber(double value) {
  // NaN and the infinities would print as words that break the declaration.
  if (!std::isfinite(value)) return "0";
  const double rounded = std::round(value * 1000) / 1000;
  // Most views sit on whole points.
  if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) {
    // The bound of 1e15 keeps the cast within range, and the cast turns a negative zero, such as
    // -0.0001 rounded, into plain 0.
    return std::to_string(static_cast<long long>(rounded));
  }
  char buffer[64];
  // to_chars ignores the locale, so the decimal mark is a point everywhere. A number too long for
  // the buffer ends as "0".
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 3);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string cssPx(double value) {
  return cssNumber(value) + "px";
}

std::optional<std::string> cssColor(const UIColor& color) {
  if (!color.hasColorReference() || color.patternImageName()) return std::nullopt;
  const auto channel = [](double v) {
    // Components outside 0 to 1 are clamped first; 0.5 becomes 127.5 and is rounded to 128.
    return std::to_string(static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
  };
  return "rgba(" + channel(color.red()) + "," + channel(color.green()) + "," +
         channel(color.blue()) + "," + cssNumber(std::clamp(color.alpha(), 0.0, 1.0)) + ")";
}

std::string cssFont(const UIFont& font) {
  std::string families;
  const std::string resolved = resolvedFontFamily(font);
  size_t start = 0;
  while (start <= resolved.size()) {
    size_t comma = resolved.find(',', start);
    if (comma == std::string::npos) comma = resolved.size();
    std::string family = resolved.substr(start, comma - start);
    if (!family.empty()) {
      if (!families.empty()) families += ",";
      // Generic families must stay bare, since in quotes they would name a font called that.
      families += family == "sans-serif" || family == "serif" || family == "monospace"
                      ? family
                      : "'" + escapeHTML(family) + "'";
    }
    start = comma + 1;
  }
  // A size of zero or less falls back to 17.
  return std::string("font:") + (font.bold ? "bold " : "") + cssPx(font.pointSize > 0 ? font.pointSize : 17) +
         " " + families + ";";
}

std::string cssTextAlign(NSTextAlignment alignment) {
  switch (alignment) {
    case NSTextAlignment::Center:
      return "text-align:center;";
    case NSTextAlignment::Right:
      return "text-align:right;";
    case NSTextAlignment::Justified:
      return "text-align:justify;";
    case NSTextAlignment::Left:
    case NSTextAlignment::Natural:
      break;
  }
  return "text-align:left;";
}

}  // namespace qimu
