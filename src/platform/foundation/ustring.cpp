/*
 * Handles UTF-8 texts whose positions and lengths are counted in UTF-16 code units.
 * CodePointWalker is the common decoder: offsets, lengths and conversion to UTF-16 build on it, so
 * they agree on how an ill-formed sequence counts. Substrings are cut at byte offsets and then
 * repaired by sanitizedCopy(), while searching and case mapping go through a UTF-16 copy.
 * Positions are found by walking from the start, so each lookup costs time in proportion to the
 * distance.
 */
#include "platform/foundation/ustring.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qimu {

namespace {

// Walks a UTF-8 text one code point at a time; an ill-formed sequence is one U+FFFD.
class CodePointWalker {
 public:
  // Keeps only a pointer to the text, whose bytes must outlive the walker.
  explicit CodePointWalker(std::string_view text)
      : bytes_(reinterpret_cast<const uint8_t*>(text.data())),
        length_(static_cast<int64_t>(text.size())) {}

  // The next code point, its first byte and the number of UTF-16 units it takes;
  // false at the end.
  bool next(UChar32& c, size_t& start, size_t& units) {
    if (index_ >= length_) return false;
    start = static_cast<size_t>(index_);
    // Moves index_ past the whole sequence, at least one byte even when it is ill-formed, so a
    // loop over next() ends.
    U8_NEXT_OR_FFFD(bytes_, index_, length_, c);
    units = static_cast<size_t>(U16_LENGTH(c));
    return true;
  }

 private:
  const uint8_t* bytes_;
  int64_t length_;
  int64_t index_ = 0;
};

void appendCodePointUTF8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, c, error);
  // A value with no UTF-8 form, such as a lone surrogate, appends nothing; callers replace it
  // first if it must leave a mark.
  if (!error) out.append(buffer, static_cast<size_t>(length));
}

// The byte offset at which UTF-16 position `position` starts; a position inside a surrogate
// pair gives the pair's first byte, a position past the end gives the text's size.
size_t byteOffsetOfUnit(std::string_view text, size_t position) {
  CodePointWalker walker(text);
  UChar32 c = 0;
  size_t start = 0;
  size_t units = 0;
  size_t unit = 0;
  while (walker.next(c, start, units)) {
    // With "a😀", position 2 is the pair's second half: after "a", unit is 1 and 1 + 2 > 2, so the
    // answer is byte 1, where the emoji starts.
    if (unit + units > position) return start;
    unit += units;
  }
  return text.size();
}

// Beyond ASCII the Unicode category decides, so a no-break space counts as whitespace but a
// zero-width space does not.
bool isWhitespaceOrNewline(UChar32 c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  if (c < 0x80) return c == ' ';
  const int8_t type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// A copy of a part of a text that starts and ends on code-point boundaries, with ill-formed
// sequences replaced.
std::string sanitizedCopy(std::string_view part) {
  // Well-formed text is copied in one go; only damaged text pays for decoding and re-encoding.
  if (isValidUTF8(part)) return std::string(part);
  std::string out;
  out.reserve(part.size() + 8);
  CodePointWalker walker(part);
  UChar32 c = 0;
  size_t start = 0;
  size_t units = 0;
  while (walker.next(c, start, units)) appendCodePointUTF8(out, c);
  return out;
}

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::string mapCase(std::string_view text, CaseMapper mapper) {
  const std::u16string source = toUTF16(text);
  if (source.empty()) return std::string();
  const auto length = static_cast<int32_t>(source.size());
  // Full case mapping may grow a text (one "ß" gives "SS"); the retry covers any growth.
  std::u16string mapped(source.size() + 16, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t produced = mapper(mapped.data(), static_cast<int32_t>(mapped.size()), source.data(),
                            length, "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow ICU reports the full length needed, and one more unit leaves room for the
    // terminator. Twenty "ß" get a buffer of 36 units but need 40 in upper case, so the second
    // call has 41.
    mapped.assign(static_cast<size_t>(produced) + 1, u'\0');
    status = U_ZERO_ERROR;
    produced = mapper(mapped.data(), static_cast<int32_t>(mapped.size()), source.data(), length, "",
                      &status);
  }
  // When ICU fails, the text comes back with its case unchanged, though ill-formed sequences are
  // already replaced.
  if (U_FAILURE(status)) return fromUTF16(source);
  mapped.resize(static_cast<size_t>(produced));
  return fromUTF16(mapped);
}

}  // namespace

bool isValidUTF8(std::string_view text) { return validUTF8Length(text) == text.size(); }

// Returns the byte offset of the first ill-formed or cut-off sequence, or the full size when there
// is none: "ab" followed by a lone 0xC3 gives 2.
size_t validUTF8Length(std::string_view text) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* p = begin;
  const unsigned char* const end = p + text.size();
  const auto at = [&] { return static_cast<size_t>(p - begin); };
  while (p < end) {
    // Eight ASCII bytes at a time: a whole page is mostly markup.
    if (end - p >= 8) {
      uint64_t eight;
      std::memcpy(&eight, p, sizeof eight);
      // The mask picks the top bit of each byte, which is clear in ASCII, so byte order does not
      // matter. A block with any other byte falls through to the single-byte path.
      if ((eight & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t extra;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;   // overlong below U+0800
      if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;   // overlong below U+10000
      if (c == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      // A stray continuation byte, the overlong leads 0xC0 and 0xC1, or a byte above 0xF4.
      return at();
    }
    // Must come before p[1] and later bytes are read, since the text may end inside a sequence.
    if (static_cast<size_t>(end - p) <= extra) return at();
    if (p[1] < low || p[1] > high) return at();
    for (size_t i = 2; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return at();
    }
    p += extra + 1;
  }
  return at();
}

std::u16string toUTF16(std::string_view text) {
  std::u16string out;
  // Enough for any input: a unit comes from at least one byte, and a four-byte sequence gives only
  // two units.
  out.reserve(text.size());
  CodePointWalker walker(text);
  UChar32 c = 0;
  size_t start = 0;
  size_t units = 0;
  while (walker.next(c, start, units)) {
    if (units == 1) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return out;
}

std::string fromUTF16(std::u16string_view units) {
  std::string out;
  // A single unit needs at most three bytes, and a surrogate pair needs four for its two units.
  out.reserve(units.size() * 3);
  const auto* s = reinterpret_cast<const UChar*>(units.data());
  const auto length = static_cast<int64_t>(units.size());
  int64_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U16_NEXT(s, i, length, c);
    // U16_NEXT joins proper pairs, so a surrogate left here is unpaired. Without the replacement,
    // appendCodePointUTF8() would drop it silently.
    if (U_IS_SURROGATE(c)) c = 0xFFFD;
    appendCodePointUTF8(out, c);
  }
  return out;
}

size_t utf16Length(std::string_view text) {
  CodePointWalker walker(text);
  UChar32 c = 0;
  size_t start = 0;
  size_t units = 0;
  size_t total = 0;
  while (walker.next(c, start, units)) total += units;
  return total;
}

size_t codePointCount(std::string_view text) {
  CodePointWalker walker(text);
  UChar32 c = 0;
  size_t start = 0;
  size_t units = 0;
  size_t total = 0;
  while (walker.next(c, start, units)) ++total;
  return total;
}

// Both ends round down to the start of a surrogate pair, so a pair cut by `from` is kept whole and
// one cut by the end is left out. In "a😀b", from 2 with length 2 gives "😀b", while from 0 with
// length 2 gives "a".
std::string utf16Substring(std::string_view text, size_t from, size_t length) {
  const size_t begin = byteOffsetOfUnit(text, from);
  // Caps the end position instead of letting a very large length overflow the sum.
  const size_t to = length > kUTF16NotFound - from ? kUTF16NotFound : from + length;
  const size_t end = byteOffsetOfUnit(text, to);
  if (end <= begin) return std::string();
  return sanitizedCopy(text.substr(begin, end - begin));
}

std::string utf16SubstringFrom(std::string_view text, size_t from) {
  // The offset is at most the text's size, so substr() cannot throw and a position past the end
  // gives an empty string.
  return sanitizedCopy(text.substr(byteOffsetOfUnit(text, from)));
}

std::string utf16SubstringTo(std::string_view text, size_t to) {
  return sanitizedCopy(text.substr(0, byteOffsetOfUnit(text, to)));
}

size_t utf16IndexOf(std::string_view text, std::string_view needle, size_t from) {
  if (needle.empty()) return kUTF16NotFound;
  // Searching in UTF-16 makes the result a unit index directly. Ill-formed sequences on both sides
  // become U+FFFD and can match each other.
  const std::u16string haystack = toUTF16(text);
  if (from >= haystack.size()) return kUTF16NotFound;
  const size_t found = haystack.find(toUTF16(needle), from);
  return found == std::u16string::npos ? kUTF16NotFound : found;
}

char16_t utf16CharacterAt(std::string_view text, size_t index) {
  CodePointWalker walker(text);
  UChar32 c = 0;
  size_t start = 0;
  size_t units = 0;
  size_t unit = 0;
  while (walker.next(c, start, units)) {
    if (index < unit + units) {
      if (units == 1) return static_cast<char16_t>(c);
      // For "a😀", index 1 equals unit and gives the lead 0xD83D; index 2 gives the trail 0xDE00.
      return static_cast<char16_t>(index == unit ? U16_LEAD(c) : U16_TRAIL(c));
    }
    unit += units;
  }
  // Past the end; a real U+0000 in the text gives the same answer.
  return 0;
}

std::string uppercaseString(std::string_view text) {
  return mapCase(text, u_strToUpper);
}

std::string lowercaseString(std::string_view text) {
  return mapCase(text, u_strToLower);
}

std::string replaceOccurrences(std::string_view text, std::string_view target,
                               std::string_view replacement) {
  if (target.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(target); at != std::string_view::npos; at = text.find(target, from)) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    // Continues after the match in the source, so inserted text is never searched again: replacing
    // "aa" by "b" in "aaa" gives "ba".
    from = at + target.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int64_t>(text.size());
  int64_t begin = 0;
  while (begin < length) {
    int64_t i = begin;
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    if (!isWhitespaceOrNewline(c)) break;
    begin = i;
  }
  int64_t end = length;
  while (end > begin) {
    // The last code point read within its own bytes (at most four).
    const int64_t window = std::max(begin, end - U8_MAX_LENGTH);
    // Counted from the window's start, the index stays within four and fits int32_t however long
    // the text is.
    auto i = static_cast<int32_t>(end - window);
    UChar32 c = 0;
    U8_PREV_OR_FFFD(bytes + window, 0, i, c);
    // An ill-formed sequence reads as U+FFFD, which is not whitespace, so trimming stops there and
    // sanitizedCopy() replaces it.
    if (!isWhitespaceOrNewline(c)) break;
    end = window + i;
  }
  return sanitizedCopy(text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
}

}  // namespace qimu
