#pragma once
// The one place where views measure text (labels, buttons, text fields, segments). The
// drawing layer, which lays text out with real fonts, installs its measurer at start-up;
// without one, text measures by a simple rule: every character of the ASCII range advances
// 0.55 of the point size, every other character a whole point size, a line is 1.2 point
// sizes high (rounded up), and lines break at spaces (a word longer than the line anywhere).
#include <functional>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/text_style.h"
#include "platform/ui/ui_font.h"

namespace qimu {

struct TextMeasurer {
  // The size of the text in the font, broken into lines at `constraint.width` (0 or less:
  // one line per paragraph, however long) and cut to the lines that fit
  // `constraint.height` (at least one; 0 or less: no limit).
  std::function<CGSize(const std::string& text, const UIFont& font, CGSize constraint,
                       NSLineBreakMode mode)>
      measure;
  // The height of one line of the font.
  std::function<double(const UIFont& font)> lineHeight;
};

// Installs the measurer (an empty function falls back to the simple rule).
void setTextMeasurer(TextMeasurer measurer);

CGSize measureText(const std::string& text, const UIFont& font, CGSize constraint = {0, 0},
                   NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);
double fontLineHeight(const UIFont& font);

}  // namespace qimu
