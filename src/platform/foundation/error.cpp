/*
 * Builds errors that carry their description in the user info, and reads it back.
 */
#include "platform/foundation/error.h"

namespace qimu {

Error Error::withDescription(std::string domain, long code, std::string description) {
  return Error(std::move(domain), code, Dictionary{{"NSLocalizedDescription", Value(std::move(description))}});
}

std::string Error::localizedDescription() const {
  if (auto s = userInfo.get("NSLocalizedDescription").string()) return *s;
  // Domain "disk" with code 5 gives "disk error 5".
  return domain + " error " + std::to_string(code);
}

}  // namespace qimu
