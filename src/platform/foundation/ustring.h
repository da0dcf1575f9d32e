#pragma once
// UTF-16 views of UTF-8 text. Text is kept as UTF-8, but lengths, positions and ranges that
// the system counts in characters are counted in UTF-16 units, as the platform's strings did.
//
// Ill-formed UTF-8 never fails here: each ill-formed sequence reads as one U+FFFD (the
// replacement character), so every text these helpers return is valid UTF-8.
//
// A position that falls between the two units of a surrogate pair (an emoji, say) cannot cut
// the text without producing a lone surrogate, which UTF-8 cannot hold. Such a position moves
// back to the start of the pair, at both ends of a range, so substringTo(s, i) +
// substringFrom(s, i) always gives s back and no character is ever halved.
//
// Positions past the end are clamped to the end (no exception, no crash).
#include <cstddef>
#include <string>
#include <string_view>

namespace qimu {

// The value of "not found" for utf16IndexOf.
inline constexpr size_t kUTF16NotFound = static_cast<size_t>(-1);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUTF8(std::string_view text);
// Where the first ill-formed sequence of `text` starts (its size when there is none).
size_t validUTF8Length(std::string_view text);

// UTF-8 <-> UTF-16. Ill-formed UTF-8 and lone surrogates become U+FFFD.
std::u16string toUTF16(std::string_view text);
std::string fromUTF16(std::u16string_view units);

// The number of UTF-16 units and of code points of a text.
size_t utf16Length(std::string_view text);
size_t codePointCount(std::string_view text);

// The part of `text` from UTF-16 position `from`, `length` units long (cut at the end).
std::string utf16Substring(std::string_view text, size_t from, size_t length);
// The part from UTF-16 position `from` to the end, and the part before position `to`.
std::string utf16SubstringFrom(std::string_view text, size_t from);
std::string utf16SubstringTo(std::string_view text, size_t to);

// The UTF-16 position of the first occurrence of `needle` at or after position `from` (plain,
// case-sensitive search); kUTF16NotFound when it does not occur or `needle` is empty.
size_t utf16IndexOf(std::string_view text, std::string_view needle, size_t from = 0);

// The UTF-16 unit at `index` (half of a surrogate pair where one stands there); 0 past the end.
char16_t utf16CharacterAt(std::string_view text, size_t index);

// Case mapping with the root locale's full rules ("ß" upper-cases to "SS").
std::string uppercaseString(std::string_view text);
std::string lowercaseString(std::string_view text);

// The text without the white space and line breaks at its ends, as the platform's
// whitespaceAndNewlineCharacterSet has them: the tab, U+000A to U+000D, U+0085 and every
// Unicode space and line or paragraph separator (the no-break and ideographic spaces among
// them).
std::string trimWhitespaceAndNewlines(std::string_view text);

// Every occurrence of `target` replaced, left to right, without rescanning replacements
// (the platform's stringByReplacingOccurrencesOfString). An empty target changes nothing.
std::string replaceOccurrences(std::string_view text, std::string_view target,
                               std::string_view replacement);

}  // namespace qimu
