/*
 * Cuts the charset name out of a Content-Type value and looks up its encoding.
 */
#include "platform/net/content_type_charset.h"

#include <string>

#include "platform/foundation/ascii_text.h"

namespace qimu {

CFStringEncoding encodingOfContentType(std::string_view contentType) {
  const std::string lowerType = asciiLowercase(contentType);
  const size_t at = lowerType.find("charset=");
  if (at == std::string::npos) return kCFStringEncodingInvalidId;
  // Lowercasing keeps positions, so the offset fits the original text; 8 is the length of
  // "charset=". From charset="utf-8"; x=1 this leaves utf-8.
  std::string name(contentType.substr(at + 8));
  const size_t end = name.find_first_of("; \t");
  if (end != std::string::npos) name = name.substr(0, end);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  return CFStringConvertIANACharSetNameToEncoding(name);
}

}  // namespace qimu
