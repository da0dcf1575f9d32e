/*
 * Answers the size of text and the height of a line from the measurer installed in the application
 * context, falling back to an estimate by character widths. The two answers fall back separately,
 * so a measurer with only one function set still serves that one. Callers work on a copy taken
 * under the mutex and call it unlocked, so a measurer may call back into these functions without
 * deadlock.
 */
#include "platform/ui/text_measuring.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/foundation/app_context.h"
#include "platform/foundation/ustring.h"

namespace qimu {
namespace {

// The measurer installed in the application context.
struct InstalledMeasurer {
  std::mutex mutex;
  TextMeasurer measurer;
};

InstalledMeasurer& slot() {
  return AppContext::current().state<InstalledMeasurer>();
}

TextMeasurer currentMeasurer() {
  InstalledMeasurer& s = slot();
  std::lock_guard lock(s.mutex);
  return s.measurer;
}

double estimatedLineHeight(const UIFont& font) { return std::ceil(font.pointSize * 1.2); }

// Widths of the characters of a line; lines break at newlines and, when the width is
// limited, before the character that would not fit.
CGSize estimate(const std::string& text, const UIFont& font, CGSize constraint) {
  const double lineHeight = estimatedLineHeight(font);
  // No limit becomes infinity, so the comparisons below need no separate case.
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
    // The test line > 0 keeps a character wider than the limit on a line of its own. At font size
    // 20 and width 50, three wide characters reach 20, 40, then 60: the third wraps, giving 40 by
    // 48.
    if (line > 0 && line + width > limit) {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    }
    line += width;
  }
  widest = std::max(widest, line);
  // Only whole lines count: height 60 with lines of 24 leaves room for 2.
  if (constraint.height > 0)
    lines = std::min(lines, std::max(1, static_cast<int>(constraint.height / lineHeight)));
  return CGSize{std::ceil(std::min(widest, limit)), lines * lineHeight};
}

}  // namespace

void setTextMeasurer(TextMeasurer measurer) {
  InstalledMeasurer& s = slot();
  std::lock_guard lock(s.mutex);
  s.measurer = std::move(measurer);
}

bool hasTextMeasurer() {
  InstalledMeasurer& s = slot();
  std::lock_guard lock(s.mutex);
  return bool(s.measurer.measure);
}

CGSize measureText(const std::string& text, const UIFont& font, CGSize constraint,
                   NSLineBreakMode mode) {
  const TextMeasurer measurer = currentMeasurer();
  if (measurer.measure) return measurer.measure(text, font, constraint, mode);
  return estimate(text, font, constraint);
}

double textLineHeight(const UIFont& font) {
  const TextMeasurer measurer = currentMeasurer();
  if (measurer.lineHeight) return measurer.lineHeight(font);
  return estimatedLineHeight(font);
}

}  // namespace qimu
