#pragma once
// Text encodings of the platform: the Core Foundation and string-class encoding values, the
// conversions between them, IANA charset names and display names, and strict conversion of
// bytes to text and back. Text is UTF-8 std::string; a conversion that meets a byte sequence
// (or a character) its encoding cannot represent fails as a whole: nothing is substituted and
// no partial text is returned.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"

namespace qimu {

// A Core Foundation encoding value (32 bits) and a string-class encoding value (NSUInteger).
using CFStringEncoding = uint32_t;
using NSStringEncoding = uint64_t;

// "All bits set": the value of no encoding.
inline constexpr CFStringEncoding kCFStringEncodingInvalidId = 0xffffffffU;

// Core Foundation encodings: the built-in ones...
inline constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
inline constexpr CFStringEncoding kCFStringEncodingWindowsLatin1 = 0x0500;
inline constexpr CFStringEncoding kCFStringEncodingISOLatin1 = 0x0201;
inline constexpr CFStringEncoding kCFStringEncodingNextStepLatin = 0x0B01;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUnicode = 0x0100;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
inline constexpr CFStringEncoding kCFStringEncodingNonLossyASCII = 0x0BFF;
inline constexpr CFStringEncoding kCFStringEncodingUTF16 = 0x0100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16BE = 0x10000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16LE = 0x14000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF32 = 0x0c000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF32BE = 0x18000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF32LE = 0x1c000100;
// ...and the external ones used here.
inline constexpr CFStringEncoding kCFStringEncodingMacSymbol = 33;
inline constexpr CFStringEncoding kCFStringEncodingISOLatin2 = 0x0202;
inline constexpr CFStringEncoding kCFStringEncodingDOSJapanese = 0x0420;
inline constexpr CFStringEncoding kCFStringEncodingDOSChineseSimplif = 0x0421;
inline constexpr CFStringEncoding kCFStringEncodingDOSKorean = 0x0422;
inline constexpr CFStringEncoding kCFStringEncodingDOSChineseTrad = 0x0423;
inline constexpr CFStringEncoding kCFStringEncodingWindowsLatin2 = 0x0501;
inline constexpr CFStringEncoding kCFStringEncodingWindowsCyrillic = 0x0502;
inline constexpr CFStringEncoding kCFStringEncodingWindowsGreek = 0x0503;
inline constexpr CFStringEncoding kCFStringEncodingWindowsLatin5 = 0x0504;
inline constexpr CFStringEncoding kCFStringEncodingGB_2312_80 = 0x0630;
inline constexpr CFStringEncoding kCFStringEncodingGBK_95 = 0x0631;
inline constexpr CFStringEncoding kCFStringEncodingGB_18030_2000 = 0x0632;
inline constexpr CFStringEncoding kCFStringEncodingISO_2022_JP = 0x0820;
inline constexpr CFStringEncoding kCFStringEncodingISO_2022_CN = 0x0830;
inline constexpr CFStringEncoding kCFStringEncodingISO_2022_KR = 0x0840;
inline constexpr CFStringEncoding kCFStringEncodingEUC_JP = 0x0920;
inline constexpr CFStringEncoding kCFStringEncodingEUC_CN = 0x0930;
inline constexpr CFStringEncoding kCFStringEncodingEUC_TW = 0x0931;
inline constexpr CFStringEncoding kCFStringEncodingEUC_KR = 0x0940;
inline constexpr CFStringEncoding kCFStringEncodingShiftJIS = 0x0A01;
inline constexpr CFStringEncoding kCFStringEncodingKOI8_R = 0x0A02;
inline constexpr CFStringEncoding kCFStringEncodingBig5 = 0x0A03;
inline constexpr CFStringEncoding kCFStringEncodingMacRomanLatin1 = 0x0A04;
inline constexpr CFStringEncoding kCFStringEncodingHZ_GB_2312 = 0x0A05;
inline constexpr CFStringEncoding kCFStringEncodingBig5_HKSCS_1999 = 0x0A06;
inline constexpr CFStringEncoding kCFStringEncodingKOI8_U = 0x0A08;
inline constexpr CFStringEncoding kCFStringEncodingBig5_E = 0x0A09;

// String-class encodings. Every other Core Foundation encoding is represented as
// 0x80000000 | its Core Foundation value.
inline constexpr NSStringEncoding NSASCIIStringEncoding = 1;
inline constexpr NSStringEncoding NSNEXTSTEPStringEncoding = 2;
inline constexpr NSStringEncoding NSJapaneseEUCStringEncoding = 3;
inline constexpr NSStringEncoding NSUTF8StringEncoding = 4;
inline constexpr NSStringEncoding NSISOLatin1StringEncoding = 5;
inline constexpr NSStringEncoding NSSymbolStringEncoding = 6;
inline constexpr NSStringEncoding NSNonLossyASCIIStringEncoding = 7;
inline constexpr NSStringEncoding NSShiftJISStringEncoding = 8;
inline constexpr NSStringEncoding NSISOLatin2StringEncoding = 9;
inline constexpr NSStringEncoding NSUnicodeStringEncoding = 10;
inline constexpr NSStringEncoding NSWindowsCP1251StringEncoding = 11;
inline constexpr NSStringEncoding NSWindowsCP1252StringEncoding = 12;
inline constexpr NSStringEncoding NSWindowsCP1253StringEncoding = 13;
inline constexpr NSStringEncoding NSWindowsCP1254StringEncoding = 14;
inline constexpr NSStringEncoding NSWindowsCP1250StringEncoding = 15;
inline constexpr NSStringEncoding NSISO2022JPStringEncoding = 21;
inline constexpr NSStringEncoding NSMacOSRomanStringEncoding = 30;
inline constexpr NSStringEncoding NSUTF16StringEncoding = NSUnicodeStringEncoding;
inline constexpr NSStringEncoding NSUTF16BigEndianStringEncoding = 0x90000100;
inline constexpr NSStringEncoding NSUTF16LittleEndianStringEncoding = 0x94000100;
inline constexpr NSStringEncoding NSUTF32StringEncoding = 0x8c000100;
inline constexpr NSStringEncoding NSUTF32BigEndianStringEncoding = 0x98000100;
inline constexpr NSStringEncoding NSUTF32LittleEndianStringEncoding = 0x9c000100;

// Core Foundation value -> string-class value: the built-in table for the values it names,
// else 0x80000000 | value. The invalid value maps to kCFStringEncodingInvalidId.
NSStringEncoding CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding);
// The reverse. A value that is neither in the built-in table nor of the 0x80000000 form
// gives kCFStringEncodingInvalidId.
CFStringEncoding CFStringConvertNSStringEncodingToEncoding(NSStringEncoding encoding);

// The IANA charset name of an encoding ("UTF-8", "GBK", "GB18030" ...); nullopt when the
// encoding has none.
std::optional<std::string> CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding);
// The encoding of an IANA charset name or one of its usual aliases, compared without regard
// to case ("gb2312", "x-gbk", "cp936", "big5-hkscs", "latin1" ...); kCFStringEncodingInvalidId
// for a name of no known encoding.
CFStringEncoding CFStringConvertIANACharSetNameToEncoding(std::string_view name);
// The English display name of an encoding ("Chinese (GB 18030)"); "" for an unknown value.
std::string CFStringGetNameOfEncoding(CFStringEncoding encoding);
// The display name of a string-class encoding value.
std::string localizedNameOfStringEncoding(NSStringEncoding encoding);
// Whether bytes can be converted to and from text in this encoding here.
bool CFStringIsEncodingAvailable(CFStringEncoding encoding);

// All bytes of `bytes` read as text in `encoding`, as UTF-8. nullopt when any byte sequence is
// invalid or incomplete in the encoding, or the encoding is not available. Empty bytes give "".
// With `externalRepresentation`, a byte-order mark decides the byte order of UTF-16 and UTF-32
// (big-endian without one) and a leading mark is dropped (also the UTF-8 one). Without it,
// UTF-16 and UTF-32 honour and drop a leading mark too, and otherwise read little-endian (the
// byte order of the host); the explicit BE/LE encodings never look for a mark.
std::optional<std::string> decodeString(std::span<const uint8_t> bytes, CFStringEncoding encoding,
                                        bool externalRepresentation = false);

// All bytes of `bytes` read as text in a table encoding (GB 18030, GBK, Big5 ...), as UTF-8, the
// way browsers read a page: each invalid or incomplete byte sequence becomes U+FFFD and the
// reading goes on. nullopt only when the encoding is not available here (or is a UTF form).
std::optional<std::string> decodeStringReplacingInvalid(std::span<const uint8_t> bytes,
                                                        CFStringEncoding encoding);

// `text` (UTF-8) written in `encoding`. nullopt when the text is not valid UTF-8, a character
// has no form in the encoding, or the encoding is not available. UTF-16 and UTF-32 without an
// explicit byte order are written little-endian after a byte-order mark (none for "").
std::optional<Data> encodeString(std::string_view text, CFStringEncoding encoding);

}  // namespace qimu
