/*
 * Turns the bytes or text of a page into a JSON value. Bytes are decoded to text first, and every
 * form of input then goes through initWithTempJSString, which cleans the text, parses it and
 * stores the value that jsonResultObject and htmlReadly read.
 */
#include "engine/parse/bbs_json_parser.h"

#include "common/charsets/kw_charset_convert.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"

namespace qimu {

std::optional<Value> BBSJSONParser::ParserJSONString(OptText text) {
  if (!text) return std::nullopt;
  auto value = jsonParse(*text);
  if (!value) qlog(value.error().localizedDescription());
  return std::move(value).toOptional();
}

std::string BBSJSONParser::filterSourceString(std::string_view text) { return std::string(text); }

bool BBSJSONParser::initWithTempJSString(OptText text) {
  if (!text) return false;
  const std::string source = filterSourceString(*text);
  auto value = ParserJSONString(source);
  // Returning before the assignment leaves an earlier value in place when this text cannot be
  // read.
  if (!value || value->isAbsent()) return false;
  m_JsonObj_ = std::move(*value);
  return true;
}

bool BBSJSONParser::initWithGBKJSONData(const Data& data) {
  // The page parsers' order without EUC-CN, and no raw fallback.
  using Decoder = std::optional<std::string> (*)(const KWCharsetConvert::Bytes&);
  static const Decoder kDecoders[] = {
      &KWCharsetConvert::UTF8FromSimplifGBKData, &KWCharsetConvert::UTF8FromGB2312Data,
      &KWCharsetConvert::UTF8FromGBKData,        &KWCharsetConvert::stringFromUTF8Data,
      &KWCharsetConvert::UTF8FromBig5Data,
  };
  for (Decoder decode : kDecoders) {
    // The first decoder that accepts the bytes settles the result: if its text is not JSON, the
    // later ones are not tried.
    if (auto text = decode(KWCharsetConvert::Bytes(data))) return initWithTempJSString(*text);
  }
  return false;
}

bool BBSJSONParser::initWithJSONData(const Data& data) {
  auto text = KWCharsetConvert::stringFromUTF8Data(data);
  if (!text) return false;
  return initWithTempJSString(*text);
}

bool BBSJSONParser::initWithJSONString(std::string_view text) { return initWithTempJSString(text); }

}  // namespace qimu
