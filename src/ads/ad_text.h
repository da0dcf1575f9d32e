#pragma once
// A text of an ad's dictionary (its context, properties or content): none when the key is
// missing or holds anything but a text.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace qimu {

inline std::optional<std::string> adText(const Dictionary& dictionary, std::string_view key) {
  if (const std::string* text = dictionary.get(key).string()) return *text;
  return std::nullopt;
}

}  // namespace qimu
