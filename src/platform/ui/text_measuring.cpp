#include "platform/ui/text_measuring.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/foundation/ustring.h"

namespace qimu {
namespace {

std::mutex measurerMutex;

TextMeasurer& installed() {
  static TextMeasurer* measurer = new TextMeasurer();
  return *measurer;
}

TextMeasurer current() {
  std::lock_guard lock(measurerMutex);
  return installed();
}

double estimatedLineHeight(const UIFont& font) { return std::ceil(font.pointSize * 1.2); }

// Widths of the characters of a line; lines break at newlines and, when the width is
// limited, before the character that would not fit.
CGSize estimate(const std::string& text, const UIFont& font, CGSize constraint) {
  const double lineHeight = estimatedLineHeight(font);
  const double limit = constraint.width > 0 ? constraint.width : HUGE_VAL;
  double widest = 0, line = 0;
  int lines = 1;
  for (char16_t unit : toUTF16(text)) {
    if (unit == u'\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    if (unit >= 0xdc00 && unit <= 0xdfff) continue;  // the second half of a pair
    const double width = unit < 0x0250 ? font.pointSize / 2 : font.pointSize;
    if (line > 0 && line + width > limit) {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    }
    line += width;
  }
  widest = std::max(widest, line);
  if (constraint.height > 0)
    lines = std::min(lines, std::max(1, static_cast<int>(constraint.height / lineHeight)));
  return CGSize{std::ceil(std::min(widest, limit)), lines * lineHeight};
}

}  // namespace

void setTextMeasurer(TextMeasurer measurer) {
  std::lock_guard lock(measurerMutex);
  installed() = std::move(measurer);
}

bool hasTextMeasurer() {
  std::lock_guard lock(measurerMutex);
  return bool(installed().measure);
}

CGSize measureText(const std::string& text, const UIFont& font, CGSize constraint,
                   NSLineBreakMode mode) {
  const TextMeasurer measurer = current();
  if (measurer.measure) return measurer.measure(text, font, constraint, mode);
  return estimate(text, font, constraint);
}

double textLineHeight(const UIFont& font) {
  const TextMeasurer measurer = current();
  if (measurer.lineHeight) return measurer.lineHeight(font);
  return estimatedLineHeight(font);
}

}  // namespace qimu
