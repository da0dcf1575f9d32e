#include "platform/foundation/string_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/text_reading.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

// One known encoding: its value, IANA name (null when it has none), display name and the ICU
// converter that reads and writes it (null when none is available here).
struct EncodingInfo {
  CFStringEncoding value;
  const char* iana;
  const char* display;
  const char* icu;
};

// Byte order handling is done here for the Unicode forms, so their converter names are the
// explicit-order ones (see decodeString).
// The Big5 family reads Big5 with the ETen extension rows and the euro sign (code page 950
// without its stray single-byte mappings, so the bytes 0x80 and 0xFF stay invalid).
constexpr EncodingInfo kEncodings[] = {
    {kCFStringEncodingMacRoman, "macintosh", "Western (Mac OS Roman)", "macintosh"},
    {kCFStringEncodingMacSymbol, nullptr, "Symbol (Mac OS)", nullptr},
    {kCFStringEncodingUnicode, "UTF-16", "Unicode (UTF-16)", nullptr},
    {kCFStringEncodingUTF8, "UTF-8", "Unicode (UTF-8)", "UTF-8"},
    {kCFStringEncodingUTF16BE, "UTF-16BE", "Unicode (UTF-16BE)", "UTF-16BE"},
    {kCFStringEncodingUTF16LE, "UTF-16LE", "Unicode (UTF-16LE)", "UTF-16LE"},
    {kCFStringEncodingUTF32, "UTF-32", "Unicode (UTF-32)", nullptr},
    {kCFStringEncodingUTF32BE, "UTF-32BE", "Unicode (UTF-32BE)", "UTF-32BE"},
    {kCFStringEncodingUTF32LE, "UTF-32LE", "Unicode (UTF-32LE)", "UTF-32LE"},
    {kCFStringEncodingISOLatin1, "ISO-8859-1", "Western (ISO Latin 1)", "ISO-8859-1"},
    {kCFStringEncodingISOLatin2, "ISO-8859-2", "Central European (ISO Latin 2)", "ISO-8859-2"},
    {kCFStringEncodingDOSJapanese, "cp932", "Japanese (Windows, DOS)", "ibm-943_P15A-2003"},
    {kCFStringEncodingDOSChineseSimplif, "cp936", "Simplified Chinese (Windows, DOS)",
     "windows-936-2000"},
    {kCFStringEncodingDOSKorean, "cp949", "Korean (Windows, DOS)", "windows-949-2000"},
    {kCFStringEncodingDOSChineseTrad, "cp950", "Traditional Chinese (Windows, DOS)",
     "ibm-1373_P100-2002"},
    {kCFStringEncodingWindowsLatin1, "windows-1252", "Western (Windows Latin 1)", "windows-1252"},
    {kCFStringEncodingWindowsLatin2, "windows-1250", "Central European (Windows Latin 2)",
     "windows-1250"},
    {kCFStringEncodingWindowsCyrillic, "windows-1251", "Cyrillic (Windows)", "windows-1251"},
    {kCFStringEncodingWindowsGreek, "windows-1253", "Greek (Windows)", "windows-1253"},
    {kCFStringEncodingWindowsLatin5, "windows-1254", "Turkish (Windows Latin 5)", "windows-1254"},
    {kCFStringEncodingASCII, "US-ASCII", "Western (ASCII)", "US-ASCII"},
    {kCFStringEncodingGB_2312_80, "GB_2312-80", "Simplified Chinese (GB 2312-80)", nullptr},
    {kCFStringEncodingGBK_95, "GBK", "Chinese (GBK)", "windows-936-2000"},
    {kCFStringEncodingGB_18030_2000, "GB18030", "Chinese (GB 18030)", "gb18030"},
    {kCFStringEncodingISO_2022_JP, "ISO-2022-JP", "Japanese (ISO 2022-JP)", "ISO-2022-JP"},
    {kCFStringEncodingISO_2022_CN, "ISO-2022-CN", "Chinese (ISO 2022-CN)", "ISO-2022-CN"},
    {kCFStringEncodingISO_2022_KR, "ISO-2022-KR", "Korean (ISO 2022-KR)", "ISO-2022-KR"},
    {kCFStringEncodingEUC_JP, "EUC-JP", "Japanese (EUC)", "EUC-JP"},
    {kCFStringEncodingEUC_CN, "GB2312", "Simplified Chinese (GB 2312)", "ibm-1383_P110-1999"},
    {kCFStringEncodingEUC_TW, "EUC-TW", "Traditional Chinese (EUC)", "ibm-964"},
    {kCFStringEncodingEUC_KR, "EUC-KR", "Korean (EUC)", "EUC-KR"},
    {kCFStringEncodingShiftJIS, "Shift_JIS", "Japanese (Shift JIS)", "Shift_JIS"},
    {kCFStringEncodingKOI8_R, "KOI8-R", "Cyrillic (KOI8-R)", "KOI8-R"},
    {kCFStringEncodingBig5, "Big5", "Traditional Chinese (Big 5)", "ibm-1373_P100-2002"},
    {kCFStringEncodingMacRomanLatin1, nullptr, "Western (Mac Mail)", nullptr},
    {kCFStringEncodingHZ_GB_2312, "HZ-GB-2312", "Simplified Chinese (HZ GB 2312)", "HZ"},
    {kCFStringEncodingBig5_HKSCS_1999, "Big5-HKSCS", "Traditional Chinese (Big 5 HKSCS)",
     "ibm-1375_P100-2008"},
    {kCFStringEncodingKOI8_U, "KOI8-U", "Ukrainian (KOI8-U)", "KOI8-U"},
    {kCFStringEncodingBig5_E, nullptr, "Traditional Chinese (Big 5-E)", "ibm-1373_P100-2002"},
    {kCFStringEncodingNextStepLatin, nullptr, "Western (NextStep)", nullptr},
    {kCFStringEncodingNonLossyASCII, nullptr, "Non-lossy ASCII", nullptr},
};

// Further names accepted for an encoding besides its IANA name (compared without case).
struct Alias {
  const char* name;
  CFStringEncoding value;
};

constexpr Alias kAliases[] = {
    {"mac", kCFStringEncodingMacRoman},
    {"x-mac-roman", kCFStringEncodingMacRoman},
    {"csmacintosh", kCFStringEncodingMacRoman},
    {"utf8", kCFStringEncodingUTF8},
    {"unicode-1-1-utf-8", kCFStringEncodingUTF8},
    {"unicode-2-0-utf-8", kCFStringEncodingUTF8},
    {"x-unicode20utf8", kCFStringEncodingUTF8},
    {"utf16", kCFStringEncodingUnicode},
    {"ucs-2", kCFStringEncodingUnicode},
    {"iso-10646-ucs-2", kCFStringEncodingUnicode},
    {"csunicode", kCFStringEncodingUnicode},
    {"utf32", kCFStringEncodingUTF32},
    {"latin1", kCFStringEncodingISOLatin1},
    {"l1", kCFStringEncodingISOLatin1},
    {"iso_8859-1", kCFStringEncodingISOLatin1},
    {"iso_8859-1:1987", kCFStringEncodingISOLatin1},
    {"iso8859-1", kCFStringEncodingISOLatin1},
    {"iso-ir-100", kCFStringEncodingISOLatin1},
    {"cp819", kCFStringEncodingISOLatin1},
    {"ibm819", kCFStringEncodingISOLatin1},
    {"csisolatin1", kCFStringEncodingISOLatin1},
    {"latin2", kCFStringEncodingISOLatin2},
    {"l2", kCFStringEncodingISOLatin2},
    {"iso_8859-2", kCFStringEncodingISOLatin2},
    {"iso8859-2", kCFStringEncodingISOLatin2},
    {"csisolatin2", kCFStringEncodingISOLatin2},
    {"windows-31j", kCFStringEncodingDOSJapanese},
    {"ms932", kCFStringEncodingDOSJapanese},
    {"windows-936", kCFStringEncodingDOSChineseSimplif},
    {"ms936", kCFStringEncodingDOSChineseSimplif},
    {"windows-949", kCFStringEncodingDOSKorean},
    {"ms949", kCFStringEncodingDOSKorean},
    {"windows-950", kCFStringEncodingDOSChineseTrad},
    {"ms950", kCFStringEncodingDOSChineseTrad},
    {"cp1252", kCFStringEncodingWindowsLatin1},
    {"x-cp1252", kCFStringEncodingWindowsLatin1},
    {"cp1250", kCFStringEncodingWindowsLatin2},
    {"cp1251", kCFStringEncodingWindowsCyrillic},
    {"cp1253", kCFStringEncodingWindowsGreek},
    {"cp1254", kCFStringEncodingWindowsLatin5},
    {"ascii", kCFStringEncodingASCII},
    {"us", kCFStringEncodingASCII},
    {"iso646-us", kCFStringEncodingASCII},
    {"ansi_x3.4-1968", kCFStringEncodingASCII},
    {"iso-ir-6", kCFStringEncodingASCII},
    {"cp367", kCFStringEncodingASCII},
    {"ibm367", kCFStringEncodingASCII},
    {"csascii", kCFStringEncodingASCII},
    {"x-gbk", kCFStringEncodingGBK_95},
    {"gb18030-2000", kCFStringEncodingGB_18030_2000},
    {"csiso2022jp", kCFStringEncodingISO_2022_JP},
    {"csiso2022kr", kCFStringEncodingISO_2022_KR},
    {"x-euc-jp", kCFStringEncodingEUC_JP},
    {"cseucpkdfmtjapanese", kCFStringEncodingEUC_JP},
    {"euc-cn", kCFStringEncodingEUC_CN},
    {"x-euc-cn", kCFStringEncodingEUC_CN},
    {"csgb2312", kCFStringEncodingEUC_CN},
    {"x-euc-tw", kCFStringEncodingEUC_TW},
    {"cseuckr", kCFStringEncodingEUC_KR},
    {"shift-jis", kCFStringEncodingShiftJIS},
    {"sjis", kCFStringEncodingShiftJIS},
    {"x-sjis", kCFStringEncodingShiftJIS},
    {"ms_kanji", kCFStringEncodingShiftJIS},
    {"csshiftjis", kCFStringEncodingShiftJIS},
    {"cskoi8r", kCFStringEncodingKOI8_R},
    {"csbig5", kCFStringEncodingBig5},
    {"cn-big5", kCFStringEncodingBig5},
    {"x-x-big5", kCFStringEncodingBig5},
    {"big5hkscs", kCFStringEncodingBig5_HKSCS_1999},
    {"hz", kCFStringEncodingHZ_GB_2312},
};

// The string-class values that are not of the 0x80000000 form.
struct BuiltIn {
  NSStringEncoding ns;
  CFStringEncoding cf;
};

constexpr BuiltIn kBuiltIns[] = {
    {NSASCIIStringEncoding, kCFStringEncodingASCII},
    {NSNEXTSTEPStringEncoding, kCFStringEncodingNextStepLatin},
    {NSJapaneseEUCStringEncoding, kCFStringEncodingEUC_JP},
    {NSUTF8StringEncoding, kCFStringEncodingUTF8},
    {NSISOLatin1StringEncoding, kCFStringEncodingISOLatin1},
    {NSSymbolStringEncoding, kCFStringEncodingMacSymbol},
    {NSNonLossyASCIIStringEncoding, kCFStringEncodingNonLossyASCII},
    {NSShiftJISStringEncoding, kCFStringEncodingDOSJapanese},
    {NSISOLatin2StringEncoding, kCFStringEncodingISOLatin2},
    {NSUnicodeStringEncoding, kCFStringEncodingUnicode},
    {NSWindowsCP1251StringEncoding, kCFStringEncodingWindowsCyrillic},
    {NSWindowsCP1252StringEncoding, kCFStringEncodingWindowsLatin1},
    {NSWindowsCP1253StringEncoding, kCFStringEncodingWindowsGreek},
    {NSWindowsCP1254StringEncoding, kCFStringEncodingWindowsLatin5},
    {NSWindowsCP1250StringEncoding, kCFStringEncodingWindowsLatin2},
    {NSISO2022JPStringEncoding, kCFStringEncodingISO_2022_JP},
    {NSMacOSRomanStringEncoding, kCFStringEncodingMacRoman},
};

constexpr NSStringEncoding kNSExternalFlag = 0x80000000U;

const EncodingInfo* findEncoding(CFStringEncoding value) {
  for (const auto& e : kEncodings) {
    if (e.value == value) return &e;
  }
  return nullptr;
}

// ICU converters are not thread-safe and cost a table look-up to open, so each thread keeps
// one per converter name, reset before every use. Both directions stop at the first invalid
// or unmappable sequence: nothing is ever substituted.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (auto& entry : converters_) ucnv_close(entry.second);
  }

  UConverter* get(const char* name) {
    auto it = converters_.find(name);
    if (it != converters_.end()) {
      ucnv_reset(it->second);
      return it->second;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status) || converter == nullptr) return nullptr;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(converter, false);
    if (U_FAILURE(status)) {
      ucnv_close(converter);
      return nullptr;
    }
    converters_.emplace(name, converter);
    return converter;
  }

 private:
  std::unordered_map<std::string, UConverter*> converters_;
};

UConverter* converterNamed(const char* name) {
  thread_local ConverterCache cache;
  return cache.get(name);
}

// Strict UTF-8 -> UTF-16: any ill-formed sequence fails.
std::optional<std::u16string> ucharsFromUTF8(std::string_view text) {
  if (text.empty()) return std::u16string();
  if (text.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = 0;
  const auto length = static_cast<int32_t>(text.size());
  u_strFromUTF8(nullptr, 0, &needed, text.data(), length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string out(static_cast<size_t>(needed), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), needed, &needed, text.data(), length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

// The bytes read by `from` as UTF-8, written in one pass into one string sized once: ICU
// carries each piece of the text through a small UTF-16 buffer on the stack to the UTF-8
// converter, with no UTF-16 form of the whole text and no second pass to measure it. The
// string starts at the bytes' size plus one per byte from 0x80 up, which holds every text of
// the Chinese and Western table encodings (a character of two bytes is three bytes of UTF-8 at
// most, one of four bytes four); a text that needs more (an escape-based encoding, or single
// bytes that stand for characters of three bytes) makes it grow. `from` stops at the first
// invalid sequence unless its callback substitutes, and the UTF-8 side refuses lone surrogates.
std::optional<std::string> convertToUTF8(UConverter* from, const uint8_t* bytes, size_t size) {
  if (size == 0) return std::string();
  UConverter* utf8 = converterNamed("UTF-8");
  if (from == nullptr || utf8 == nullptr) return std::nullopt;
  const size_t high = static_cast<size_t>(
      std::count_if(bytes, bytes + size, [](uint8_t b) { return b >= 0x80; }));
  std::string out(size + high + 16, '\0');
  char* target = out.data();
  const char* source = reinterpret_cast<const char*>(bytes);
  const char* const sourceLimit = source + size;
  UChar pivot[2048];
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  bool reset = true;
  while (true) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_convertEx(utf8, from, &target, out.data() + out.size(), &source, sourceLimit, pivot,
                   &pivotSource, &pivotTarget, pivot + std::size(pivot), reset, true, &status);
    reset = false;
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      const size_t written = static_cast<size_t>(target - out.data());
      out.resize(out.size() * 2);
      target = out.data() + written;
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    break;
  }
  out.resize(static_cast<size_t>(target - out.data()));
  return out;
}

std::optional<std::string> decodeWith(const char* converterName, const uint8_t* bytes,
                                      size_t size) {
  if (size == 0) return std::string();
  if (size > static_cast<size_t>(INT32_MAX / 2)) return std::nullopt;
  return convertToUTF8(converterNamed(converterName), bytes, size);
}

std::optional<Data> encodeWith(const char* converterName, const std::u16string& units) {
  if (units.empty()) return Data();
  UConverter* converter = converterNamed(converterName);
  if (converter == nullptr) return std::nullopt;
  const auto length = static_cast<int32_t>(units.size());
  const int32_t capacity = UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter));
  Data out(static_cast<size_t>(capacity) + 1);
  UErrorCode status = U_ZERO_ERROR;
  int32_t produced =
      ucnv_fromUChars(converter, reinterpret_cast<char*>(out.data()),
                      static_cast<int32_t>(out.size()), units.data(), length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<size_t>(produced) + 1);
    status = U_ZERO_ERROR;
    ucnv_reset(converter);
    produced = ucnv_fromUChars(converter, reinterpret_cast<char*>(out.data()),
                               static_cast<int32_t>(out.size()), units.data(), length, &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(produced));
  return out;
}

bool startsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::optional<std::string> decodeUTF8(std::span<const uint8_t> bytes, bool externalRepresentation) {
  size_t skip = 0;
  if (externalRepresentation && startsWith(bytes, {0xEF, 0xBB, 0xBF})) skip = 3;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip);
  if (!isValidUTF8(text)) return std::nullopt;
  return std::string(text);
}

}  // namespace

NSStringEncoding CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding) {
  if (encoding == kCFStringEncodingInvalidId) return kCFStringEncodingInvalidId;
  for (const auto& b : kBuiltIns) {
    if (b.cf == encoding) return b.ns;
  }
  return kNSExternalFlag | encoding;
}

CFStringEncoding CFStringConvertNSStringEncodingToEncoding(NSStringEncoding encoding) {
  for (const auto& b : kBuiltIns) {
    if (b.ns == encoding) return b.cf;
  }
  if (encoding == kCFStringEncodingInvalidId) return kCFStringEncodingInvalidId;
  if (encoding > 0xffffffffU || (encoding & kNSExternalFlag) == 0) {
    return kCFStringEncodingInvalidId;
  }
  return static_cast<CFStringEncoding>(encoding & ~kNSExternalFlag);
}

std::optional<std::string> CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding) {
  const EncodingInfo* info = findEncoding(encoding);
  if (info == nullptr || info->iana == nullptr) return std::nullopt;
  return std::string(info->iana);
}

CFStringEncoding CFStringConvertIANACharSetNameToEncoding(std::string_view name) {
  for (const auto& e : kEncodings) {
    if (e.iana != nullptr && asciiEqualsIgnoringCase(name, e.iana)) return e.value;
  }
  for (const auto& a : kAliases) {
    if (asciiEqualsIgnoringCase(name, a.name)) return a.value;
  }
  return kCFStringEncodingInvalidId;
}

std::string CFStringGetNameOfEncoding(CFStringEncoding encoding) {
  const EncodingInfo* info = findEncoding(encoding);
  return info == nullptr ? std::string() : std::string(info->display);
}

std::string localizedNameOfStringEncoding(NSStringEncoding encoding) {
  return CFStringGetNameOfEncoding(CFStringConvertNSStringEncodingToEncoding(encoding));
}

bool CFStringIsEncodingAvailable(CFStringEncoding encoding) {
  const EncodingInfo* info = findEncoding(encoding);
  if (info == nullptr) return false;
  if (encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF32) return true;
  return info->icu != nullptr && converterNamed(info->icu) != nullptr;
}

std::optional<std::string> decodeString(std::span<const uint8_t> bytes, CFStringEncoding encoding,
                                        bool externalRepresentation) {
  if (encoding == kCFStringEncodingUTF8) return decodeUTF8(bytes, externalRepresentation);

  if (encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF32) {
    const bool wide = encoding == kCFStringEncodingUTF32;
    const char* littleEndian = wide ? "UTF-32LE" : "UTF-16LE";
    const char* bigEndian = wide ? "UTF-32BE" : "UTF-16BE";
    const bool bigMark =
        wide ? startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}) : startsWith(bytes, {0xFE, 0xFF});
    const bool littleMark =
        wide ? startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}) : startsWith(bytes, {0xFF, 0xFE});
    const size_t markSize = wide ? 4 : 2;
    if (bigMark || littleMark) {
      return decodeWith(bigMark ? bigEndian : littleEndian, bytes.data() + markSize,
                        bytes.size() - markSize);
    }
    return decodeWith(externalRepresentation ? bigEndian : littleEndian, bytes.data(),
                      bytes.size());
  }

  const EncodingInfo* info = findEncoding(encoding);
  if (info == nullptr || info->icu == nullptr) return std::nullopt;
  // Two tables accept bytes that no text of their encoding holds: the Windows table behind
  // GBK maps 0xFF to a private character, and the EUC-CN table reads 0x80..0xA0 as C1 control
  // characters (so the GBK-only pair 0x81 0x40 would pass as two characters).
  if ((encoding == kCFStringEncodingGBK_95 || encoding == kCFStringEncodingDOSChineseSimplif) &&
      std::find(bytes.begin(), bytes.end(), uint8_t{0xFF}) != bytes.end()) {
    return std::nullopt;
  }
  if (encoding == kCFStringEncodingEUC_CN &&
      std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b >= 0x80 && b <= 0xA0; })) {
    return std::nullopt;
  }
  return decodeWith(info->icu, bytes.data(), bytes.size());
}

std::optional<std::string> decodeStringReplacingInvalid(std::span<const uint8_t> bytes,
                                                        CFStringEncoding encoding) {
  const EncodingInfo* info = findEncoding(encoding);
  if (info == nullptr || info->icu == nullptr || encoding == kCFStringEncodingUTF8 ||
      encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF32) {
    return std::nullopt;
  }
  if (bytes.empty()) return std::string();
  if (bytes.size() > static_cast<size_t>(INT32_MAX / 2)) return std::nullopt;
  // A converter of its own: the shared ones stop at the first invalid sequence.
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(info->icu, &status);
  if (U_FAILURE(status) || converter == nullptr) return std::nullopt;
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                      &status);
  ucnv_setFallback(converter, false);
  std::optional<std::string> text;
  if (U_SUCCESS(status)) text = convertToUTF8(converter, bytes.data(), bytes.size());
  ucnv_close(converter);
  return text;
}

namespace {

// The positions (in UTF-16 units of the text) of the marks of one kind that lie within the
// last `stretch` units, and the most there ever were.
class StretchCount {
 public:
  explicit StretchCount(size_t stretch) : stretch_(stretch) {}
  void add(size_t at) {
    marks_.push_back(at);
    while (marks_.front() + stretch_ <= at) marks_.pop_front();
    most_ = std::max(most_, marks_.size());
  }
  size_t most() const { return most_; }

 private:
  size_t stretch_;
  std::deque<size_t> marks_;
  size_t most_ = 0;
};

// What the converter's callback needs to place what it skips: the units written before the
// current buffer, and the buffer; the places of what it skipped while filling the buffer.
struct TextReadingProgress {
  size_t* undecodable;
  std::vector<size_t> skipped;
  size_t unitsBefore = 0;
  const UChar* buffer = nullptr;
  size_t capacity = 0;

  // Where the converter stands now: its place in the buffer (it may hold back what it
  // writes in a buffer of its own, and then the buffer's start stands for it).
  size_t position(const UChar* target) const {
    const auto start = reinterpret_cast<uintptr_t>(buffer);
    const auto at = reinterpret_cast<uintptr_t>(target);
    const bool inBuffer = at >= start && at <= start + capacity * sizeof(UChar);
    return unitsBefore + (inBuffer ? (at - start) / sizeof(UChar) : 0);
  }
};

// Counts each sequence the converter cannot read, at the place it would stand, and skips it.
void countUndecodable(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                      UConverterCallbackReason reason, UErrorCode* error) {
  if (reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR && reason != UCNV_UNASSIGNED) return;
  auto& progress = *static_cast<TextReadingProgress*>(const_cast<void*>(context));
  ++*progress.undecodable;
  progress.skipped.push_back(progress.position(args->target));
  *error = U_ZERO_ERROR;
}

bool isNonTextUnit(UChar unit) {
  if (unit < 0x20) {
    return unit != '\t' && unit != '\n' && unit != '\f' && unit != '\r' && unit != 0x1b;
  }
  return unit >= 0x7F && unit <= 0x9F;
}

bool isPrivateUseUnit(UChar unit) {
  return unit >= 0xE000 && unit <= 0xF8FF;
}

}  // namespace

std::optional<TextReading> readAsText(std::span<const uint8_t> bytes, CFStringEncoding encoding,
                                      size_t stretch) {
  if (encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF32) {
    return std::nullopt;
  }
  const EncodingInfo* info = findEncoding(encoding);
  if (info == nullptr || info->icu == nullptr) return std::nullopt;
  TextReading reading;
  if (bytes.empty()) return reading;
  // A converter of its own, whose callback counts what it skips.
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(info->icu, &status);
  if (U_FAILURE(status) || converter == nullptr) return std::nullopt;
  UChar units[4096];
  StretchCount strays(std::max<size_t>(stretch, 1));
  StretchCount privateUse(std::max<size_t>(stretch, 1));
  TextReadingProgress progress{&reading.undecodable, {}, 0, units, std::size(units)};
  ucnv_setToUCallBack(converter, countUndecodable, &progress, nullptr, nullptr, &status);
  ucnv_setFallback(converter, false);
  const char* source = reinterpret_cast<const char*>(bytes.data());
  const char* const sourceLimit = source + bytes.size();
  bool more = U_SUCCESS(status);
  while (more) {
    UChar* target = units;
    status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, units + std::size(units), &source, sourceLimit, nullptr,
                   true, &status);
    // The buffer's characters and what was skipped among them, in the order of the text.
    auto skipped = progress.skipped.begin();
    for (const UChar* unit = units; unit < target; ++unit) {
      if (U16_IS_TRAIL(*unit)) continue;
      ++reading.characters;
      const size_t at = progress.unitsBefore + static_cast<size_t>(unit - units);
      for (; skipped != progress.skipped.end() && *skipped <= at; ++skipped) strays.add(*skipped);
      if (isNonTextUnit(*unit)) {
        ++reading.nonText;
        strays.add(at);
      } else if (isPrivateUseUnit(*unit)) {
        ++reading.privateUse;
        privateUse.add(at);
      }
    }
    for (; skipped != progress.skipped.end(); ++skipped) strays.add(*skipped);
    progress.skipped.clear();
    progress.unitsBefore += static_cast<size_t>(target - units);
    // A full buffer: the text goes on.
    more = status == U_BUFFER_OVERFLOW_ERROR;
  }
  ucnv_close(converter);
  if (U_FAILURE(status)) return std::nullopt;
  reading.densestStrays = strays.most();
  reading.densestPrivateUse = privateUse.most();
  return reading;
}

std::optional<Data> encodeString(std::string_view text, CFStringEncoding encoding) {
  const auto units = ucharsFromUTF8(text);
  if (!units) return std::nullopt;
  if (encoding == kCFStringEncodingUTF8) return dataFromString(text);

  if (encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF32) {
    if (units->empty()) return Data();
    const bool wide = encoding == kCFStringEncodingUTF32;
    auto body = encodeWith(wide ? "UTF-32LE" : "UTF-16LE", *units);
    if (!body) return std::nullopt;
    Data out = wide ? Data{0xFF, 0xFE, 0x00, 0x00} : Data{0xFF, 0xFE};
    out.insert(out.end(), body->begin(), body->end());
    return out;
  }

  const EncodingInfo* info = findEncoding(encoding);
  if (info == nullptr || info->icu == nullptr) return std::nullopt;
  return encodeWith(info->icu, *units);
}

}  // namespace qimu
