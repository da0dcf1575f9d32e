// Arbitrary bytes through every charset decoder, the declared-charset finder and the URL
// texts. A strict decoder gives the whole text or nothing, and what it gives is UTF-8; the
// replacing GB 18030 reader always gives a text, and the same one the strict reader gives
// where that one accepts the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "common/charsets/kw_charset_convert.h"

namespace {

// Whether the text is well-formed UTF-8 (no surrogates, no overlong forms).
bool wellFormedUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, code = c & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

void expectText(const std::optional<std::string>& text, const char* decoder) {
  if (text && !wellFormedUtf8(*text)) {
    std::fprintf(stderr, "%s gave text that is not UTF-8\n", decoder);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qimu::KWCharsetConvert;
  const KWCharsetConvert::Bytes bytes = std::span<const uint8_t>(data, size);
  expectText(KWCharsetConvert::UTF8FromSimplifGBKData(bytes), "GBK (936)");
  expectText(KWCharsetConvert::UTF8FromGBKData(bytes), "GBK");
  expectText(KWCharsetConvert::UTF8FromEUC_CNGB2312Data(bytes), "EUC-CN");
  expectText(KWCharsetConvert::UTF8FromBig5Data(bytes), "Big5");
  expectText(KWCharsetConvert::stringFrom88591Data(bytes), "ISO-8859-1");
  expectText(KWCharsetConvert::stringFromUTF8Data(bytes), "UTF-8");
  const std::optional<std::string> strict = KWCharsetConvert::UTF8FromGB2312Data(bytes);
  const std::optional<std::string> replacing =
      KWCharsetConvert::UTF8FromGB18030DataReplacingInvalid(bytes);
  expectText(strict, "GB 18030");
  expectText(replacing, "GB 18030 (replacing)");
  if (!replacing || (strict && *strict != *replacing)) {
    std::fprintf(stderr, "The replacing GB 18030 reader differs from the strict one\n");
    std::abort();
  }
  if (std::optional<std::string> name = KWCharsetConvert::IANANameFromScanHTMLData(bytes)) {
    (void)KWCharsetConvert::KWUTF8FromData(bytes, *name);
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)KWCharsetConvert::UTF8XMLStringReplacingXMLHeader(text);
  expectText(KWCharsetConvert::stringFromUTF8URLdecode(text), "URL decoding (UTF-8)");
  expectText(KWCharsetConvert::stringFromGB2312URLdecode(text), "URL decoding (GB 18030)");
  (void)KWCharsetConvert::encodeStringFromUTF8URLString(text);
  (void)KWCharsetConvert::encodeStringFromGB2312URLString(text);
  return 0;
}
