#include "platform/net/ns_mutable_url_request.h"

#include <cctype>

namespace qimu {

namespace {

bool sameHeaderName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void NSMutableURLRequest::storeHeader(const std::string& value, const std::string& field) {
  for (const auto& [name, existing] : headers_.entries()) {
    if (name != field && sameHeaderName(name, field)) {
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
    if (sameHeaderName(name, field)) return value.stringValue();
  }
  return std::nullopt;
}

}  // namespace qimu
