// Substring tests, the scrape cleaners, number scanning, version comparison, URL form coding
// and digests of the string category filter.
#include "common/text/nsstring_filter.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/crypto/nsdata_ex_digest.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

// ---- Character classes ----

// Unicode category Zs and the horizontal tab.
bool isWhiteSpace(UChar32 c) {
  return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}

// The Unicode Z categories, U+000A to U+000D and U+0085.
bool isWhiteSpaceOrLineEnd(UChar32 c) {
  if ((c >= 0x0A && c <= 0x0D) || c == 0x85) return true;
  const int8_t type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Unicode categories Cc and Cf.
bool isControl(UChar32 c) {
  const int8_t type = u_charType(c);
  return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

// Removes, from both ends, every character for which `pred` holds.
template <class Pred>
void trim(std::u16string& s, Pred pred) {
  const char16_t* units = s.data();
  const int64_t length = static_cast<int64_t>(s.size());
  int64_t begin = 0;
  while (begin < length) {
    int64_t i = begin;
    UChar32 c;
    U16_NEXT(units, i, length, c);
    if (!pred(c)) break;
    begin = i;
  }
  int64_t end = length;
  while (end > begin) {
    int64_t i = end;
    UChar32 c;
    U16_PREV(units, begin, i, c);
    if (!pred(c)) break;
    end = i;
  }
  s = s.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// The text without carriage returns, tabs and line feeds.
std::string withoutLineBreaksAndTabs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\t' && c != '\n') out += c;
  }
  return out;
}


// The pieces of `text` between every occurrence of `separator` (one piece for a text without
// it, two empty pieces for the separator alone).
std::vector<std::string_view> componentsSeparatedBy(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t from = 0;
  while (true) {
    const size_t at = text.find(separator, from);
    if (at == std::string_view::npos) break;
    pieces.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

// The whole number a version piece starts with (after white space and an optional "+"), as
// its digits without leading zeros: "" is 0. Digits are compared as text, so a piece of any
// length compares without overflow.
std::string_view leadingNumber(std::string_view piece) {
  size_t i = 0;
  while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t' || piece[i] == '\n')) ++i;
  if (i < piece.size() && piece[i] == '+') ++i;
  size_t end = i;
  while (end < piece.size() && piece[end] >= '0' && piece[end] <= '9') ++end;
  while (i < end && piece[i] == '0') ++i;
  return piece.substr(i, end - i);
}

int compareNumbers(std::string_view a, std::string_view b) {
  const std::string_view x = leadingNumber(a);
  const std::string_view y = leadingNumber(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  const int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Dot-separated pieces compared as whole numbers; a missing piece counts 0.
int compareVersionBases(std::string_view a, std::string_view b) {
  const auto x = componentsSeparatedBy(a, '.');
  const auto y = componentsSeparatedBy(b, '.');
  const size_t n = std::max(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    const int c = compareNumbers(i < x.size() ? x[i] : std::string_view(),
                                 i < y.size() ? y[i] : std::string_view());
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace

// ---- Tests and comparisons ----

bool isContainOfString(std::string_view self, std::string_view text) {
  if (text.empty()) return false;
  return self.find(text) != std::string_view::npos;
}

bool isEqualToNOCASEString(std::string_view self, std::optional<std::string_view> text) {
  if (!text) return false;
  return lowercaseString(self) == lowercaseString(*text);
}

bool isOnlyNumber(std::string_view self) {
  return std::all_of(self.begin(), self.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int versionStringCompare(std::string_view self, std::string_view other) {
  const auto mine = componentsSeparatedBy(self, 'a');
  const auto theirs = componentsSeparatedBy(other, 'a');
  const int base = compareVersionBases(mine[0], theirs[0]);
  if (base != 0) return base;
  // Same base: a release (one piece) is newer than an alpha of it.
  if (mine.size() < theirs.size()) return 1;
  if (mine.size() > theirs.size()) return -1;
  if (mine.size() == 1) return 0;
  return compareNumbers(mine[1], theirs[1]);
}

// ---- Filters ----

std::string filterStringToNull(std::string_view self, std::string_view text) {
  return replaceOccurrences(self, text, "");
}

std::string filterControlString(std::string_view self) {
  std::u16string units = toUTF16(withoutLineBreaksAndTabs(self));
  trim(units, isControl);
  trim(units, isWhiteSpace);
  return fromUTF16(units);
}

std::string filterAllWarningString(std::string_view self) {
  std::u16string units = toUTF16(withoutLineBreaksAndTabs(self));
  trim(units, isWhiteSpace);
  trim(units, isWhiteSpaceOrLineEnd);
  trim(units, isControl);
  return fromUTF16(units);
}

// ---- Numbers ----

bool scanToUint64(std::string_view self, uint64_t* value) {
  const std::string text = filterControlString(self);
  size_t i = 0;
  while (i < text.size() && !(text[i] >= '0' && text[i] <= '9')) ++i;
  if (i == text.size()) return false;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (number > (kMax - digit) / 10) {
      number = kMax;  // too long for 64 bits: the largest value, the rest of the run read
      continue;
    }
    number = number * 10 + digit;
  }
  if (value) *value = static_cast<uint64_t>(number);
  return true;
}

uint64_t uint64Value(std::string_view self) {
  uint64_t value = 0;
  return scanToUint64(self, &value) ? value : 0;
}

// ---- Cookie and URL form coding ----

std::optional<std::string> decodedCookieValue(std::string_view self) {
  auto decoded = replacePercentEscapes(self, kCFStringEncodingUTF8);
  if (!decoded) return std::nullopt;
  std::replace(decoded->begin(), decoded->end(), '+', ' ');
  return decoded;
}

std::optional<std::string> encodedCookieValue(std::string_view self) {
  return addPercentEscapes(self, kCFStringEncodingUTF8);
}

std::optional<std::string> stringByDecodingURLFormat(std::string_view self) {
  std::string text(self);
  std::replace(text.begin(), text.end(), '+', ' ');
  return replacePercentEscapes(text, kCFStringEncodingUTF8);
}

std::optional<std::string> stringByEncodingURLFormat(std::string_view self) {
  std::string text(self);
  std::replace(text.begin(), text.end(), ' ', '+');
  return addPercentEscapes(text, kCFStringEncodingUTF8);
}

Dictionary dictionaryFromQueryComponents(std::string_view self) {
  Dictionary result;
  for (std::string_view piece : componentsSeparatedBy(self, '&')) {
    const auto parts = componentsSeparatedBy(piece, '=');
    if (parts.size() < 2) continue;
    const auto key = stringByDecodingURLFormat(parts[0]);
    const auto value = stringByDecodingURLFormat(parts[1]);
    // A piece that does not decode has no key or value to record.
    if (!key || !value) continue;
    result.at(*key).mutableArray().push_back(Value(*value));
  }
  return result;
}

// ---- Digests and Base64 ----

std::string MD5String(std::string_view self) {
  return md5Hex(self.substr(0, self.find('\0')));
}

std::optional<std::string> hex_MD5String(std::string_view self) {
  if (!isValidUTF8(self)) return std::nullopt;
  return md5Hex(self);
}

std::optional<std::string> hex_SHA1String(std::string_view self) {
  if (!isValidUTF8(self)) return std::nullopt;
  return sha1Hex(self);
}

std::string hex_BASE64EncodedString(std::string_view self) {
  return base64Encode(self);
}

Data hex_BASE64DecodedData(std::string_view self) {
  return base64Decoded(self);
}

std::optional<std::string> hex_BASE64DecodedString(std::string_view self) {
  std::string text = stringFromData(base64Decoded(self));
  if (!isValidUTF8(text)) return std::nullopt;
  return text;
}

}  // namespace qimu
