#pragma once
// KWCharsetConvert: turns the bytes of pages and AJAX answers (GBK and its relatives, UTF-8,
// Big5) into text with one strict decoder per encoding, finds the charset an HTML or XML text
// declares, converts between charset names and encoding values, and percent-escapes or
// unescapes URL texts in UTF-8 or GB 18030.
//
// Every operation is a class operation without state; any thread may call them. The names
// that carry "GB2312" use GB 18030, its superset. A decoder never substitutes characters and
// never returns part of a text: bytes that are invalid anywhere give nullopt for the whole, so
// a caller trying several decoders moves on to the next one.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"
#include "platform/foundation/string_encoding.h"

namespace qimu {

class KWCharsetConvert {
 public:
  // Bytes that may be absent: pass a Data (or any byte span), or std::nullopt.
  using Bytes = std::optional<std::span<const uint8_t>>;
  // Text that may be absent.
  using Text = std::optional<std::string_view>;

  KWCharsetConvert() = delete;

  // ---- Decoders: the whole of the bytes as text, or nullopt. Empty bytes give "". ----

  // Simplified-Chinese DOS code page 936. Absent bytes count as empty.
  static std::optional<std::string> UTF8FromSimplifGBKData(const Bytes& data);
  // GB 18030. Absent bytes give nullopt.
  static std::optional<std::string> UTF8FromGB2312Data(const Bytes& data);
  // GBK. Absent bytes give nullopt.
  static std::optional<std::string> UTF8FromGBKData(const Bytes& data);
  // UTF-8. Absent bytes give nullopt.
  static std::optional<std::string> stringFromUTF8Data(const Bytes& data);
  // EUC-CN (GB 2312 in its EUC form). Absent bytes give nullopt.
  static std::optional<std::string> UTF8FromEUC_CNGB2312Data(const Bytes& data);
  // Big5 with the ETen extensions, through ConvertData. Absent bytes count as empty.
  static std::optional<std::string> UTF8FromBig5Data(const Bytes& data);
  // ISO-8859-1 (every byte is a character). Absent bytes give nullopt.
  static std::optional<std::string> stringFrom88591Data(const Bytes& data);

  // GB 18030 read as browsers read it: each invalid or incomplete byte sequence becomes U+FFFD
  // and the rest of the text is kept. The one decoder that substitutes; for when every strict
  // one has refused. Absent bytes give nullopt.
  static std::optional<std::string> UTF8FromGB18030DataReplacingInvalid(const Bytes& data);

  // ---- Generic conversion ----

  // All bytes read in the Core Foundation encoding; with `externalRep` a byte-order mark is
  // honoured. Absent bytes count as empty. On failure logs "create CFStringRef fail" (not in
  // fuzz builds) and answers nullopt.
  static std::optional<std::string> ConvertData(const Bytes& data, CFStringEncoding encode,
                                                bool externalRep);
  // The bytes read in the encoding of a charset name; nullopt when the name has no encoding.
  static std::optional<std::string> KWUTF8FromData(const Bytes& data,
                                                   std::string_view userEncodingName);

  // The Core Foundation encoding of an IANA charset name (or a usual alias of one). A name of
  // no known encoding is logged ("无效编码", not in fuzz builds) and gives
  // kCFStringEncodingInvalidId.
  static CFStringEncoding KWCFEncodingValueFromName(std::string_view name);
  // The string-class encoding of the same name; kCFStringEncodingInvalidId when unknown.
  static NSStringEncoding KWNSEncodingValueFromName(std::string_view name);
  // The IANA charset name of an encoding, else its display name; nullopt when it has neither.
  static std::optional<std::string> KWCFEncodeNameFrom(CFStringEncoding encoding);
  static std::optional<std::string> KWNSEncodeNameFrom(NSStringEncoding encoding);
  // The encoding in which HTML bytes are read before their charset is known: ISO-8859-1.
  static NSStringEncoding defaultHTMLDecodeNSStringEncoding();

  // The text written in code page 936 and read back; "" when a character has no form there.
  static std::string stringGBKFromUTF8(std::string_view text);

  // ---- Declared charsets ----

  // The charset name the bytes declare in a meta tag (charset=NAME, then charset="NAME") or
  // an XML declaration (encoding="NAME"), as written; only names of 2 to 9 characters count.
  // nullopt for absent bytes or when nothing fitting is declared.
  static std::optional<std::string> IANANameFromScanHTMLData(const Bytes& data);

  // Every XML declaration "<?xml ... ?>" (any case, to the last "?>" of its line) replaced by
  // one that declares UTF-8, for XML text already decoded.
  static std::string UTF8XMLStringReplacingXMLHeader(std::string_view text);

  // ---- URL texts (nullopt for absent text) ----

  // The legacy URL escaping over the UTF-8 or GB 18030 bytes of the text: characters that may
  // not stand in a URL become "%XX" per byte; the reserved characters (& = + / ? : ...) stay.
  static std::optional<std::string> encodeStringFromUTF8URLString(const Text& text);
  static std::optional<std::string> encodeStringFromGB2312URLString(const Text& text);
  // Percent escapes replaced, read as UTF-8 or GB 18030; nullopt when the bytes are invalid
  // there (or an escape is malformed).
  static std::optional<std::string> stringFromUTF8URLdecode(const Text& text);
  static std::optional<std::string> stringFromGB2312URLdecode(const Text& text);
};

}  // namespace qimu
