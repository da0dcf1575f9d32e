/*
 * Escapes and unescapes URL texts by way of a byte encoding. Escaping decodes the text into code
 * points, gathers neighbouring characters that need escaping into a run, and writes the run's
 * encoded bytes as hexadecimal before the next kept character. Unescaping does the reverse,
 * collecting neighbouring escapes into bytes before decoding them. Both give up with nullopt as
 * soon as a part cannot be converted.
 */
#include "platform/foundation/percent_escape.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/ascii_text.h"

namespace qimu {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isAsciiAlphanumeric(UChar32 c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters that may stand in a URL as they are: the unreserved and reserved characters of
// URLs, and '#', which separates the fragment.
bool isLegalURLCharacter(UChar32 c) {
  constexpr std::string_view kMarks = "-_.!~*'();/?:@&=+$,#";
  // The range test comes before the cast to char, which would otherwise fold larger code points
  // onto ASCII ones.
  return isAsciiAlphanumeric(c) ||
         (c > 0 && c < 0x80 && kMarks.find(static_cast<char>(c)) != std::string_view::npos);
}

// The code points of a UTF-8 text; nullopt when it is not well-formed.
std::optional<std::vector<UChar32>> codePointsOf(std::string_view text) {
  std::vector<UChar32> out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int64_t>(text.size());
  int64_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    // U8_NEXT advances i and yields a negative value for an ill-formed sequence.
    if (c < 0) return std::nullopt;
    out.push_back(c);
  }
  return out;
}

void appendUTF8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, c, error);
  if (!error) out.append(buffer, static_cast<size_t>(length));
}

bool contains(const std::vector<UChar32>& set, UChar32 c) {
  return std::find(set.begin(), set.end(), c) != set.end();
}

// Writes the pending run of characters to escape, encoded as a whole (so that stateful
// encodings see one sequence), as %XX per byte.
bool flushRun(std::string& out, std::string& run, CFStringEncoding encoding) {
  if (run.empty()) return true;
  const auto bytes = encodeString(run, encoding);
  run.clear();
  if (!bytes) return false;
  for (uint8_t b : *bytes) {
    out.push_back('%');
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 0x0F]);
  }
  return true;
}

}  // namespace

std::optional<std::string> addPercentEscapes(std::string_view text, CFStringEncoding encoding) {
  return addPercentEscapes(text, encoding, {}, {});
}

std::optional<std::string> addPercentEscapes(std::string_view text, CFStringEncoding encoding,
                                             std::string_view leaveUnescaped,
                                             std::string_view escapeAlso) {
  const auto characters = codePointsOf(text);
  const auto keep = codePointsOf(leaveUnescaped);
  const auto escape = codePointsOf(escapeAlso);
  if (!characters || !keep || !escape) return std::nullopt;

  std::string out;
  out.reserve(text.size());
  std::string run;
  for (UChar32 c : *characters) {
    // Each set matters on one side only: escapeAlso for legal characters, leaveUnescaped for the
    // others. With "&" in escapeAlso, "a&b" becomes "a%26b" in an ASCII-based encoding.
    const bool escapeIt = isLegalURLCharacter(c) ? contains(*escape, c) : !contains(*keep, c);
    if (escapeIt) {
      appendUTF8(run, c);
      continue;
    }
    if (!flushRun(out, run, encoding)) return std::nullopt;
    appendUTF8(out, c);
  }
  // A text that ends in escaped characters still has a pending run here.
  if (!flushRun(out, run, encoding)) return std::nullopt;
  return out;
}

std::optional<std::string> addPercentEscapesToQueryComponent(std::string_view text,
                                                             CFStringEncoding encoding) {
  // Every legal character outside the unreserved set.
  return addPercentEscapes(text, encoding, {}, "!*'();/?:@&=+$,#");
}

std::optional<std::string> replacePercentEscapes(std::string_view text, CFStringEncoding encoding) {
  // The loop below copies unescaped bytes as they are, so the whole text is checked first.
  if (!codePointsOf(text)) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      out.push_back(text[i++]);
      continue;
    }
    Data bytes;
    // Neighbouring escapes are decoded together because one character may span several: in UTF-8,
    // "%C3%A9" is a single "é" and neither byte is valid alone.
    while (i < text.size() && text[i] == '%') {
      // Both digits must exist: for "%4", i + 2 is 2, equal to the size, and the text is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      bytes.push_back(static_cast<uint8_t>(high * 16 + low));
      i += 3;
    }
    const auto decoded = decodeString(bytes, encoding);
    if (!decoded) return std::nullopt;
    out += *decoded;
  }
  return out;
}

}  // namespace qimu
