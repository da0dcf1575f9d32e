#pragma once
// Splitting a text into the pages it fills when drawn in a font within a box
// (getPagesOfString:withFont:inRect: of the string category filter).
//
// There is no text renderer here, so text is measured with a fixed-metrics font: every
// character (code point) has the same advance, equal to the point size, and every line the
// same height, 1.25 times the point size. Lines wrap by characters.
#include <cstddef>
#include <string_view>
#include <vector>

namespace qimu {

// A font with fixed metrics, standing in for the platform's fonts.
struct FixedMetricsFont {
  double pointSize = 17.0;

  double advance() const { return pointSize; }
  double lineHeight() const { return pointSize * 1.25; }
  // The height of `text` drawn within `width`: a line feed ends a line (a final one opens no
  // further line), and a line longer than the width wraps at the character that does not fit
  // (at least one character per line). The empty text has no height.
  double heightOfText(std::u16string_view text, double width) const;
};

// The box the text is drawn in; only its size matters.
struct PageBox {
  double x = 0, y = 0, width = 0, height = 0;
};

// A run of characters, in UTF-16 units.
struct PageRange {
  size_t location = 0;
  size_t length = 0;
  bool operator==(const PageRange&) const = default;
};

// The ranges of the pages, in order and without gaps, that the text fills when drawn in the
// font within the box. A page holds floor(box height / line height) lines (at least one). The
// text is taken paragraph by paragraph (a paragraph keeps its line feed); a paragraph that
// does not fit on the current page is cut at the last character that still fits and goes on
// over the next pages, so no text falls off a page. A surrogate pair is never cut. The empty
// text has no page.
std::vector<PageRange> getPagesOfString(std::string_view text, const FixedMetricsFont& font,
                                        const PageBox& box);

}  // namespace qimu
