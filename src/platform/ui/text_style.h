#pragma once
// How text is set: where lines break and where a line too long for its width is cut, and how
// lines align. Labels, buttons and text fields keep these; the drawing layer follows them.

namespace qimu {

// How text breaks into lines and where a line too long for its width is cut.
enum class NSLineBreakMode {
  ByWordWrapping,      // wrap at word boundaries (a word longer than a line breaks anywhere)
  ByCharWrapping,      // wrap at any character
  ByClipping,          // wrap at words; what does not fit is cut off
  ByTruncatingHead,    // "…" replaces the start of the last line
  ByTruncatingTail,    // "…" replaces the end of the last line
  ByTruncatingMiddle,  // "…" replaces the middle of the last line
};

enum class NSTextAlignment { Left, Center, Right, Justified, Natural };

}  // namespace qimu
