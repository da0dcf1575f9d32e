/*
 * Keeps one header entry per name regardless of letter case; the latest spelling stored wins.
 */
#include "platform/net/ns_mutable_url_request.h"

#include "platform/foundation/ascii_text.h"

namespace qimu {

void NSMutableURLRequest::storeHeader(const std::string& value, const std::string& field) {
  for (const auto& [name, existing] : headers_.entries()) {
    // Storing "content-type" drops an earlier "Content-Type"; an identical spelling is left for
    // set() to overwrite.
    if (name != field && asciiEqualsIgnoringCase(name, field)) {
      // Copied because name refers to the entry being removed; the loop then stops, as its table
      // changed.
      std::string old = name;
      headers_.remove(old);
      break;
    }
  }
  headers_.set(field, Value(value));
}

void NSMutableURLRequest::setValue(const std::string& value, const std::string& field) {
  storeHeader(value, field);
}

std::optional<std::string> NSMutableURLRequest::valueForHTTPHeaderField(
    std::string_view field) const {
  for (const auto& [name, value] : headers_.entries()) {
    if (asciiEqualsIgnoringCase(name, field)) return value.stringValue();
  }
  return std::nullopt;
}

}  // namespace qimu
