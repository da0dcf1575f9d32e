// Pagination of a text for a font within a box, over the fixed-metrics font.
#include "common/text/nsstring_filter_pages.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

// Rounding slack for the divisions of measured sizes, which are whole multiples here.
constexpr double kSlack = 1e-9;

// The number of lines `text` takes with `perLine` characters per line.
size_t lineCount(std::u16string_view text, size_t perLine) {
  size_t lines = 0;
  size_t inLine = 0;
  bool open = false;  // characters (or nothing yet) after the last line feed
  const int64_t length = static_cast<int64_t>(text.size());
  for (int64_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    if (c == '\n') {
      lines += std::max<size_t>(1, (inLine + perLine - 1) / perLine);
      inLine = 0;
      open = false;
    } else {
      ++inLine;
      open = true;
    }
  }
  if (open) lines += (inLine + perLine - 1) / perLine;
  return lines;
}

size_t charactersPerLine(const FixedMetricsFont& font, double width) {
  if (!(font.advance() > 0)) return std::numeric_limits<size_t>::max() / 2;
  const double fit = std::floor(width / font.advance() + kSlack);
  if (!(fit >= 1)) return 1;
  if (fit > 1e12) return static_cast<size_t>(1e12);
  return static_cast<size_t>(fit);
}

// The code-point boundaries of units[from, to), after `from`, ending with `to`.
std::vector<size_t> boundaries(const std::u16string& units, size_t from, size_t to) {
  std::vector<size_t> result;
  const int64_t end = static_cast<int64_t>(to);
  for (int64_t i = static_cast<int64_t>(from); i < end;) {
    U16_FWD_1(units.data(), i, end);
    result.push_back(static_cast<size_t>(i));
  }
  return result;
}

}  // namespace

double FixedMetricsFont::heightOfText(std::u16string_view text, double width) const {
  return static_cast<double>(lineCount(text, charactersPerLine(*this, width))) * lineHeight();
}

std::vector<PageRange> getPagesOfString(std::string_view text, const FixedMetricsFont& font,
                                        const PageBox& box) {
  std::vector<PageRange> pages;
  const std::u16string units = toUTF16(text);
  if (units.empty()) return pages;

  const double lineHeight =
      font.heightOfText(u"Sample\u6837\u672C", std::numeric_limits<double>::max());
  size_t pageLines = 1;
  if (lineHeight > 0) {
    const double fit = std::floor(box.height / lineHeight + kSlack);
    if (fit > 1) pageLines = fit > 1e12 ? static_cast<size_t>(1e12) : static_cast<size_t>(fit);
  }
  auto linesOf = [&](size_t from, size_t to) -> size_t {
    if (!(lineHeight > 0)) return 0;
    const std::u16string_view part(units.data() + from, to - from);
    return static_cast<size_t>(
        std::floor(font.heightOfText(part, box.width) / lineHeight + kSlack));
  };

  size_t pageStart = 0;
  size_t used = 0;
  auto closePage = [&](size_t at) {
    if (at > pageStart) pages.push_back({pageStart, at - pageStart});
    pageStart = at;
    used = 0;
  };

  size_t paragraphStart = 0;
  while (paragraphStart < units.size()) {
    const size_t lineFeed = units.find(u'\n', paragraphStart);
    const size_t paragraphEnd = lineFeed == std::u16string::npos ? units.size() : lineFeed + 1;
    size_t pos = paragraphStart;
    while (pos < paragraphEnd) {
      const size_t n = linesOf(pos, paragraphEnd);
      if (used + n < pageLines) {
        used += n;
        pos = paragraphEnd;
      } else if (used + n == pageLines) {
        pos = paragraphEnd;
        closePage(pos);
      } else {
        // Cut the paragraph after the longest prefix that still fits in the lines left.
        const size_t left = pageLines - used;
        const std::vector<size_t> ends = boundaries(units, pos, paragraphEnd);
        const auto firstTooLong = std::partition_point(
            ends.begin(), ends.end(), [&](size_t end) { return linesOf(pos, end) <= left; });
        size_t keep = firstTooLong == ends.begin() ? pos : *(firstTooLong - 1);
        if (keep == pos && used == 0) keep = ends.front();  // always move on
        closePage(keep);
        pos = keep;
      }
    }
    paragraphStart = paragraphEnd;
  }
  closePage(units.size());
  return pages;
}

}  // namespace qimu
