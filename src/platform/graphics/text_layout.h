#pragma once
// Text measured and laid out with Pango and fontconfig, the way the platform's string drawing
// measures it. The system font is Noto Sans CJK (Chinese text shows as Chinese glyphs); a
// family that is not installed measures as the system font. Sizes are in points, rounded up
// to whole points as the platform's string measuring answers them, and the same for a given
// set of installed fonts.
//
// Lines: a line's height is the font's line height. Wrapping modes break lines at the width
// given (word wrapping breaks a word longer than the line anywhere); clipping and truncation
// modes also wrap at words, and truncation puts "…" into the last line that fits.
#include <string>
#include <vector>

#include "platform/graphics/drawing_operation.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_font.h"

namespace qimu {

struct FontMetrics {
  double ascender = 0;   // above the baseline
  double descender = 0;  // below the baseline, negative as the platform gives it
  double lineHeight = 0;
  double pointSize = 0;
};

FontMetrics fontMetrics(const UIFont& font);
// Whether fontconfig knows the family (case-insensitive); "System" always answers yes.
bool isFontFamilyInstalled(const std::string& family);
// The family text is drawn with for this font.
std::string resolvedFontFamily(const UIFont& font);

// One line, however long.
CGSize measureTextLine(const std::string& text, const UIFont& font);
// One line at most `width` wide (cut by the mode when longer).
CGSize measureTextLineForWidth(const std::string& text, const UIFont& font, double width,
                               NSLineBreakMode mode);
// Lines broken to `size.width` (0 or less: no limit), as many as fit `size.height` (at least
// one; 0 or less: no limit).
CGSize measureTextConstrained(const std::string& text, const UIFont& font, CGSize size,
                              NSLineBreakMode mode);

// How a text breaks under those rules: the text of each line shown (taken from the text; a
// truncated line shows "…" in place of what it leaves out) and whether anything was cut.
struct TextLines {
  std::vector<std::string> lines;
  bool truncated = false;  // "…" shown, or lines or text left out
  CGSize size;
};
TextLines layoutLines(const std::string& text, const UIFont& font, CGSize size,
                      NSLineBreakMode mode);

}  // namespace qimu
