#pragma once
// The dictionary category EXC: the key test of the weather records.
#include <optional>
#include <string_view>

#include "platform/foundation/value.h"

namespace qimu {

// Whether the dictionary holds the key (a key holding the null object counts); false for no key.
bool isContainsKey(const Dictionary& dictionary, std::optional<std::string_view> key);

}  // namespace qimu
