#pragma once
// ICU's strings to and from our UTF-8 text, for the .cpp files that call ICU (this header
// includes ICU, so no header of ours includes it).
#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace qimu {

inline icu::UnicodeString icuStringFromUTF8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string utf8FromICUString(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace qimu
