/*
 * Measures text through the installed measurer, or by fixed character widths where its function is
 * empty. measureText() and fontLineHeight() copy that function under the mutex and call the copy
 * after releasing it, so a measurer can call back into this code without a deadlock. The fallback
 * splits the text at newlines, turns each paragraph into line widths and takes the widest of the
 * lines that fit.
 */
#include "platform/ui/text_measurement.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/foundation/ustring.h"

namespace qimu {
namespace {

// A static inside a function is built on first use, so a measurer can be installed even while
// other globals are being constructed.
std::mutex& measurerMutex() {
  static std::mutex m;
  return m;
}

TextMeasurer& installed() {
  static TextMeasurer m;
  return m;
}

double simpleLineHeight(const UIFont& font) { return std::ceil(font.pointSize * 1.2); }

double advance(char16_t c, const UIFont& font) {
  return (c < 0x80 ? 0.55 : 1.0) * font.pointSize;
}

// Widths of the lines of one paragraph broken at `width` (<= 0: no breaking).
void breakParagraph(const std::u16string& text, const UIFont& font, double width,
                    NSLineBreakMode mode, std::vector<double>& lines) {
  if (width <= 0) {
    double w = 0;
    for (char16_t c : text) w += advance(c, font);
    lines.push_back(w);
    return;
  }
  const bool charWrap = mode == NSLineBreakMode::ByCharWrapping;
  double line = 0;
  double word = 0;  // the word being read, not yet placed on the line
  bool lineHasWord = false;
  // Places the word read so far. At size 10 an ASCII letter is 5.5 wide, so in a width of 30
  // "hello world" gives two lines of 27.5; a single word of 77 gives 30, 30 and a rest of 17 that
  // later words may join.
  auto flushWord = [&] {
    if (word == 0) return;
    if (lineHasWord && line + word > width) {
      lines.push_back(line);
      line = 0;
    }
    // A word longer than a line breaks anywhere.
    while (word > width && width > 0) {
      if (line > 0) {
        lines.push_back(line);
        line = 0;
      }
      lines.push_back(width);
      word -= width;
    }
    line += word;
    word = 0;
    lineHasWord = true;
  };
  for (char16_t c : text) {
    const double a = advance(c, font);
    if (charWrap) {
      // The check for a started line lets a character wider than the whole width stand alone, with
      // no empty line before it.
      if (line > 0 && line + a > width) {
        lines.push_back(line);
        line = 0;
      }
      line += a;
      continue;
    }
    if (c == u' ') {
      flushWord();
      if (line + a <= width) line += a;  // a space at the end of a line hangs over it
      continue;
    }
    word += a;
  }
  if (!charWrap) flushWord();
  // Pushed even when nothing was read, so an empty paragraph counts as a line: "a\n" measures two
  // lines high.
  lines.push_back(line);
}

CGSize simpleMeasure(const std::string& text, const UIFont& font, CGSize constraint,
                     NSLineBreakMode mode) {
  std::vector<double> lines;
  std::u16string units = toUTF16(text);
  size_t start = 0;
  for (;;) {
    size_t end = units.find(u'\n', start);
    breakParagraph(units.substr(start, end == std::u16string::npos ? end : end - start), font,
                   constraint.width, mode, lines);
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  const double lineHeight = simpleLineHeight(font);
  size_t count = lines.size();
  if (constraint.height > 0) {
    // Only whole lines count: a height of 40 with lines of 12 keeps 3, and lines cut off here no
    // longer affect the width.
    count = std::min(count, std::max<size_t>(1, static_cast<size_t>(constraint.height / lineHeight)));
  }
  double width = 0;
  for (size_t i = 0; i < count; ++i) width = std::max(width, lines[i]);
  if (constraint.width > 0) width = std::min(width, constraint.width);
  if (text.empty()) return {0, lineHeight};
  return {std::ceil(width), lineHeight * static_cast<double>(count)};
}

}  // namespace

void setTextMeasurer(TextMeasurer measurer) {
  std::lock_guard lock(measurerMutex());
  installed() = std::move(measurer);
}

CGSize measureText(const std::string& text, const UIFont& font, CGSize constraint,
                   NSLineBreakMode mode) {
  std::function<CGSize(const std::string&, const UIFont&, CGSize, NSLineBreakMode)> measure;
  {
    std::lock_guard lock(measurerMutex());
    measure = installed().measure;
  }
  if (measure) return measure(text, font, constraint, mode);
  return simpleMeasure(text, font, constraint, mode);
}

double fontLineHeight(const UIFont& font) {
  std::function<double(const UIFont&)> lineHeight;
  {
    std::lock_guard lock(measurerMutex());
    lineHeight = installed().lineHeight;
  }
  if (lineHeight) return lineHeight(font);
  return simpleLineHeight(font);
}

}  // namespace qimu
