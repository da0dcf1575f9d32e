#pragma once
// An error of the platform: a domain text, an integer code and a user-info dictionary.
#include <string>

#include "platform/foundation/value.h"

namespace qimu {

struct Error {
  std::string domain;
  long code = 0;
  Dictionary userInfo;

  Error() = default;
  Error(std::string d, long c, Dictionary info = {})
      : domain(std::move(d)), code(c), userInfo(std::move(info)) {}
  // An error whose user info carries a description under "NSLocalizedDescription".
  static Error withDescription(std::string domain, long code, std::string description);

  // The text under "NSLocalizedDescription", else "<domain> error <code>".
  std::string localizedDescription() const;
  bool operator==(const Error&) const = default;
};

// Fills *out when out is not null: for the interfaces that keep an error out-parameter.
inline void setError(Error* out, Error e) {
  if (out) *out = std::move(e);
}

}  // namespace qimu
