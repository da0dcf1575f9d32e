#pragma once
// The text a phrase field holds, as the phrase screens show and edit it.
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace qimu {

// The text of a string value; nothing for any other kind (an absent field, a number).
inline std::optional<std::string> comWordText(const Value& value) {
  if (const std::string* text = value.string()) return *text;
  return std::nullopt;
}

}  // namespace qimu
