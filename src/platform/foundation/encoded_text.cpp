#include "platform/foundation/encoded_text.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace qimu {
namespace {

// Encodings in which every byte below 0x80 is that ASCII character wherever it stands.
bool asciiIsAlwaysText(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingWindowsLatin1:
      return true;
    default:
      return false;
  }
}

// Double-byte encodings (and GB 18030) whose second bytes include ASCII letters (and, in
// GB 18030's four-byte form, digits), read without state.
bool asciiCanBeSecondByte(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingDOSChineseSimplif:
    case kCFStringEncodingGBK_95:
    case kCFStringEncodingGB_18030_2000:
    case kCFStringEncodingBig5:
    case kCFStringEncodingBig5_HKSCS_1999:
    case kCFStringEncodingBig5_E:
    case kCFStringEncodingDOSChineseTrad:
    case kCFStringEncodingDOSJapanese:
    case kCFStringEncodingShiftJIS:
    case kCFStringEncodingDOSKorean:
      return true;
    default:
      return false;
  }
}

// A byte that is never part of a longer character in those encodings (no trail byte of any of
// them falls in 0x00-0x2F, 0x3A-0x3F or 0x7F): the reading is at a character boundary right
// after it, whatever came before (an invalid sequence ends at such a byte at the latest).
bool isAnchor(uint8_t byte) {
  return byte < 0x30 || (byte >= 0x3A && byte <= 0x3F) || byte == 0x7F;
}

bool isASCII(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool EncodedText::contains(std::string_view needle) const {
  if (needle.empty()) return false;
  if (!isASCII(needle)) return containsWhole(needle);
  if (asciiIsAlwaysText(encoding_)) {
    const std::string_view haystack(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    return haystack.find(needle) != std::string_view::npos;
  }
  if (asciiCanBeSecondByte(encoding_) &&
      std::any_of(needle.begin(), needle.end(),
                  [](char c) { return isAnchor(static_cast<uint8_t>(c)); })) {
    return containsAtBoundaries(needle);
  }
  return containsWhole(needle);
}

bool EncodedText::containsWhole(std::string_view needle) const {
  std::optional<std::string> text = decodeString(bytes_, encoding_);
  if (!text) text = decodeString(bytes_, kCFStringEncodingISOLatin1);
  return text && text->find(needle) != std::string::npos;
}

bool EncodedText::containsAtBoundaries(std::string_view needle) const {
  const auto* const begin = reinterpret_cast<const char*>(bytes_.data());
  const auto* const end = begin + bytes_.size();
  const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
  for (const char* at = begin;;) {
    at = std::search(at, end, searcher);
    if (at == end) return false;
    // Back to the nearest anchor: the reading is at a boundary after it (or at the start).
    const char* from = at;
    while (from > begin && !isAnchor(static_cast<uint8_t>(from[-1]))) --from;
    if (from == at) return true;
    // The match starts a character when the reading from the anchor ends with the needle: its
    // bytes then read as its own characters (an ASCII character is read from its one byte
    // only), and a byte pair that took the needle's first byte as its second reads otherwise.
    // The reading cannot stop inside a character at the needle's end: no ASCII byte leads one.
    const std::optional<std::string> through = decodeStringReplacingInvalid(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(from),
                                 static_cast<size_t>(at + needle.size() - from)),
        encoding_);
    if (!through) return containsWhole(needle);
    if (std::string_view(*through).ends_with(needle)) return true;
    ++at;
  }
}

}  // namespace qimu
