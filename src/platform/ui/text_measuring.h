#pragma once
// How views break, place and measure text. Labels, buttons and text fields size themselves
// (sizeThatFits:, sizeToFit) with measureText, which answers exactly what the drawing layer
// draws: the drawing layer (platform/graphics, installViewDrawing) installs its Pango
// measurer here. Until one is installed, text measures by a plain estimate (a character of
// the Latin script half the font size wide, any other character the font size, lines 1.2
// times the font size high), so that views measure the same way in programs that never draw.
#include <functional>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/text_style.h"
#include "platform/ui/ui_font.h"

namespace qimu {

struct TextMeasurer {
  // The size of the text broken to `constraint.width` (0 or less: no limit) in as many lines
  // as fit `constraint.height` (at least one; 0 or less: no limit).
  std::function<CGSize(const std::string& text, const UIFont& font, CGSize constraint,
                       NSLineBreakMode mode)>
      measure;
  // The height of one line of the font.
  std::function<double(const UIFont& font)> lineHeight;
};

// Installs the measurer for the whole process (an empty one brings the estimate back).
void setTextMeasurer(TextMeasurer measurer);
bool hasTextMeasurer();

CGSize measureText(const std::string& text, const UIFont& font, CGSize constraint = {0, 0},
                   NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);
double textLineHeight(const UIFont& font);

}  // namespace qimu
