/*
 * Decodes page bytes into UTF-8 strings, looks in those bytes for a declared charset name, and
 * escapes or unescapes URL texts. The strict decoders all end in decodeString and differ in the
 * encoding they pass, in what absent bytes give, and in whether a failure is logged. The scan for
 * a declared charset needs readable text before the charset is known, so it first decodes as
 * Latin-1 and then runs regular expressions over the result. The name it finds can be handed to
 * KWUTF8FromData, which maps it to an encoding and decodes the same bytes again. The only state
 * kept between calls is the compiled patterns, each built on first use.
 */
#include "common/charsets/kw_charset_convert.h"

#include "common/text/icu_regex.h"
#include "common/text/nsstring_filter.h"
#include "common/app/utility.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"

namespace qimu {

namespace {

// The encodings behind the decoders.
constexpr CFStringEncoding kSimplifGBK = kCFStringEncodingDOSChineseSimplif;  // CP936
constexpr CFStringEncoding kGBK = kCFStringEncodingGBK_95;
constexpr CFStringEncoding kGB18030 = kCFStringEncodingGB_18030_2000;
constexpr CFStringEncoding kEUCCN = kCFStringEncodingEUC_CN;
constexpr CFStringEncoding kBig5E = kCFStringEncodingBig5_E;

// Strict decoding of present bytes; absent bytes give nullopt.
std::optional<std::string> decodePresent(const KWCharsetConvert::Bytes& data,
                                         CFStringEncoding encoding) {
  if (!data) return std::nullopt;
  return decodeString(*data, encoding);
}

// Strict decoding where absent bytes count as empty.
std::optional<std::string> decodeOrEmpty(const KWCharsetConvert::Bytes& data,
                                         CFStringEncoding encoding) {
  // An empty string counts as success, so a caller that tries decoders in turn stops here on
  // absent bytes, whereas decodePresent would let it go on.
  if (!data) return std::string();
  return decodeString(*data, encoding);
}

// A declared charset name is only taken when it has 2 to 9 characters; longer declarations
// (iso-8859-1, windows-1252) are left to the callers' decoder fallback.
std::optional<std::string> declaredName(const std::optional<IcuRegex>& pattern,
                                        std::string_view text) {
  if (!pattern) return std::nullopt;
  const auto match = pattern->firstMatch(text);
  // Group 1 holds the text leading up to the name and group 2 the name itself, so a pattern passed
  // in here must keep that order. The trailing group of some patterns is never read.
  if (!match || match->groups.size() < 3) return std::nullopt;
  std::string name = filterControlString((*match)[2].text);
  // The length is taken after filtering. "gb2312" (6) passes. An empty name, which the patterns
  // can match because every part of the name is optional, is refused here, and that is what lets
  // the caller try its next pattern.
  if (name.size() < 2 || name.size() > 9) return std::nullopt;
  return name;
}

// The character class of a charset name, as the pages write it.
#define QIMU_CHARSET_NAME_GROUP "([a-z|A-Z|0-9]*[\\-]*[a-z|A-Z|0-9]*[\\-]*[0-9]*[\\-]*[0-9]*)"

// For charset="utf-8" this pattern still matches, but the name group stops at the quote and is
// empty, so declaredName refuses it and quotedMetaPattern gets its turn.
const std::optional<IcuRegex>& unquotedMetaPattern() {
  // A function-local static is initialised once even when several threads arrive together. A
  // failed compile is kept as nullopt, which declaredName treats as nothing declared.
  static const std::optional<IcuRegex> pattern =
      IcuRegex::compile("(<meta[^>]*?charset=)" QIMU_CHARSET_NAME_GROUP "([\\s|\\S]*)");
  return pattern;
}

const std::optional<IcuRegex>& quotedMetaPattern() {
  static const std::optional<IcuRegex> pattern =
      IcuRegex::compile("(<meta[^>]*?charset=\")" QIMU_CHARSET_NAME_GROUP);
  return pattern;
}

const std::optional<IcuRegex>& xmlEncodingPattern() {
  static const std::optional<IcuRegex> pattern =
      IcuRegex::compile("(<?xml[^>]*?encoding=\")" QIMU_CHARSET_NAME_GROUP "([\\s|\\S]*)");
  return pattern;
}

#undef QIMU_CHARSET_NAME_GROUP

constexpr const char* kXmlHeader = "<\\?xml(.*)\\?>";
// This is replacement text, not a pattern, so its question marks need no escaping. It holds no "$"
// or backslash, which ICU replacement text treats specially; keep it that way when changing it.
constexpr const char* kUtf8XmlHeader = "<?xml version='1.0' encoding='utf-8' ?>";

const std::optional<IcuRegex>& xmlHeaderPattern() {
  static const std::optional<IcuRegex> pattern =
      IcuRegex::compile(kXmlHeader, IcuRegex::kCaseInsensitive);
  return pattern;
}

// Systems before 3.2 had only the case-sensitive regular-expression facility.
const std::optional<IcuRegex>& caseSensitiveXmlHeaderPattern() {
  static const std::optional<IcuRegex> pattern = IcuRegex::compile(kXmlHeader);
  return pattern;
}

// The encoding decides which bytes are escaped: "中" becomes %E4%B8%AD in UTF-8 but %D6%D0 in GB
// 18030.
std::optional<std::string> escape(const KWCharsetConvert::Text& text, CFStringEncoding encoding) {
  if (!text) return std::nullopt;
  return addPercentEscapes(*text, encoding);
}

std::optional<std::string> unescape(const KWCharsetConvert::Text& text, CFStringEncoding encoding) {
  if (!text) return std::nullopt;
  return replacePercentEscapes(*text, encoding);
}

}  // namespace

// ---- Decoders ----

std::optional<std::string> KWCharsetConvert::UTF8FromSimplifGBKData(const Bytes& data) {
  return decodeOrEmpty(data, kSimplifGBK);
}

std::optional<std::string> KWCharsetConvert::UTF8FromGB2312Data(const Bytes& data) {
  return decodePresent(data, kGB18030);
}

std::optional<std::string> KWCharsetConvert::UTF8FromGB18030DataReplacingInvalid(
    const Bytes& data) {
  if (!data) return std::nullopt;
  return decodeStringReplacingInvalid(*data, kGB18030);
}

std::optional<std::string> KWCharsetConvert::UTF8FromGBKData(const Bytes& data) {
  return decodePresent(data, kGBK);
}

std::optional<std::string> KWCharsetConvert::stringFromUTF8Data(const Bytes& data) {
  return decodePresent(data, kCFStringEncodingUTF8);
}

// EUC-CN covers fewer characters than GBK, so bytes refused here for a GBK-only character may
// still be read by UTF8FromGBKData.
std::optional<std::string> KWCharsetConvert::UTF8FromEUC_CNGB2312Data(const Bytes& data) {
  return decodePresent(data, kEUCCN);
}

// Going through ConvertData means that a refusal can also write a log line, which the decoders
// calling decodeString directly do not do here.
std::optional<std::string> KWCharsetConvert::UTF8FromBig5Data(const Bytes& data) {
  return ConvertData(data, kBig5E, false);
}

// Present bytes are not refused in this encoding, so in a series of attempts it belongs last; any
// decoder after it would not be reached.
std::optional<std::string> KWCharsetConvert::stringFrom88591Data(const Bytes& data) {
  return decodePresent(data, kCFStringEncodingISOLatin1);
}

// ---- Generic conversion ----

std::optional<std::string> KWCharsetConvert::ConvertData(const Bytes& data, CFStringEncoding encode,
                                                         bool externalRep) {
  auto text = decodeString(data.value_or(std::span<const uint8_t>()), encode, externalRep);
  if (!text && kLogInputWarnings) qlog("create CFStringRef fail");
  return text;
}

std::optional<std::string> KWCharsetConvert::KWUTF8FromData(const Bytes& data,
                                                            std::string_view userEncodingName) {
  const CFStringEncoding encoding = KWCFEncodingValueFromName(userEncodingName);
  // The name lookup has already logged the unknown name; returning now keeps ConvertData from
  // being called with an invalid encoding and logging a second failure.
  if (encoding == kCFStringEncodingInvalidId) return std::nullopt;
  return ConvertData(data, encoding, false);
}

CFStringEncoding KWCharsetConvert::KWCFEncodingValueFromName(std::string_view name) {
  const CFStringEncoding encoding = CFStringConvertIANACharSetNameToEncoding(name);
  if (encoding == kCFStringEncodingInvalidId && kLogInputWarnings) qlog("无效编码");
  return encoding;
}

NSStringEncoding KWCharsetConvert::KWNSEncodingValueFromName(std::string_view name) {
  return CFStringConvertEncodingToNSStringEncoding(KWCFEncodingValueFromName(name));
}

std::optional<std::string> KWCharsetConvert::KWCFEncodeNameFrom(CFStringEncoding encoding) {
  // The IANA name comes first because KWCFEncodingValueFromName can turn it back into an encoding;
  // a display name is not certain to work there.
  if (auto iana = CFStringConvertEncodingToIANACharSetName(encoding)) return iana;
  std::string display = CFStringGetNameOfEncoding(encoding);
  if (display.empty()) return std::nullopt;
  return display;
}

std::optional<std::string> KWCharsetConvert::KWNSEncodeNameFrom(NSStringEncoding encoding) {
  return KWCFEncodeNameFrom(CFStringConvertNSStringEncodingToEncoding(encoding));
}

NSStringEncoding KWCharsetConvert::defaultHTMLDecodeNSStringEncoding() {
  return CFStringConvertEncodingToNSStringEncoding(kCFStringEncodingISOLatin1);
}

// Encoding fails as a whole if one character has no code, so a single such character empties the
// entire result. An empty input also gives "", so the result alone does not tell the two cases
// apart.
std::string KWCharsetConvert::stringGBKFromUTF8(std::string_view text) {
  const auto bytes = encodeString(text, kSimplifGBK);
  if (!bytes) return std::string();
  auto back = decodeString(*bytes, kSimplifGBK);
  return back ? std::move(*back) : std::string();
}

// ---- Declared charsets ----

std::optional<std::string> KWCharsetConvert::IANANameFromScanHTMLData(const Bytes& data) {
  if (!data) return std::nullopt;
  const std::span<const uint8_t> bytes = *data;
  // Latin-1 reads every byte, so the ASCII declarations are readable whatever the page's
  // real encoding; the other two readings only matter if it ever could not.
  const CFStringEncoding htmlEncoding =
      CFStringConvertNSStringEncodingToEncoding(defaultHTMLDecodeNSStringEncoding());
  auto text = decodeString(bytes, htmlEncoding);
  if (!text) text = decodeString(bytes, kCFStringEncodingUTF8);
  if (!text) text = decodeString(bytes, kCFStringEncodingASCII);
  if (!text) return std::nullopt;

  // The first accepted name wins, and a refused one does not end the search. With
  // charset=iso-8859-1 in a meta tag (10 characters, refused) and encoding="utf-8" in the XML
  // declaration, the answer is "utf-8".
  if (auto name = declaredName(unquotedMetaPattern(), *text)) return name;
  if (auto name = declaredName(quotedMetaPattern(), *text)) return name;
  return declaredName(xmlEncodingPattern(), *text);
}

std::string KWCharsetConvert::UTF8XMLStringReplacingXMLHeader(std::string_view text) {
  // On older systems the match is case-sensitive, so a header written "<?XML ... ?>" stays as it
  // is there, while the later branch replaces it.
  if (!Utility::IOSVersion32Late()) {
    const auto& pattern = caseSensitiveXmlHeaderPattern();
    if (!pattern) return std::string(text);
    std::string replaced = pattern->replaceAll(text, kUtf8XmlHeader);
    qlog("replaced string: '" + replaced + "'");
    return replaced;
  }
  const auto& pattern = xmlHeaderPattern();
  // Without a compiled pattern the text is returned unchanged, so the caller still has its XML,
  // with the old declaration in it.
  if (!pattern) return std::string(text);
  // For example, <?xml version="1.0" encoding="gbk"?><a/> becomes <?xml version='1.0'
  // encoding='utf-8' ?><a/>. The whole declaration is replaced, so other attributes such as
  // standalone are dropped.
  return pattern->replaceAll(text, kUtf8XmlHeader);
}

// ---- URL texts ----

std::optional<std::string> KWCharsetConvert::encodeStringFromUTF8URLString(const Text& text) {
  return escape(text, kCFStringEncodingUTF8);
}

std::optional<std::string> KWCharsetConvert::encodeStringFromGB2312URLString(const Text& text) {
  return escape(text, kGB18030);
}

// Must be paired with the encoding used for escaping: %D6%D0, written by the GB 18030 escaper, is
// not valid UTF-8 and gives nullopt here, so a caller can then try stringFromGB2312URLdecode.
std::optional<std::string> KWCharsetConvert::stringFromUTF8URLdecode(const Text& text) {
  return unescape(text, kCFStringEncodingUTF8);
}

std::optional<std::string> KWCharsetConvert::stringFromGB2312URLdecode(const Text& text) {
  return unescape(text, kGB18030);
}

}  // namespace qimu
