#pragma once
// Settings read from the process environment (host names, switches of the headless build).
// An empty variable counts as unset.
#include <string>
#include <string_view>

namespace qimu {

// The variable's value, or `fallback` when it is unset or empty.
std::string environmentValue(const char* variable, std::string_view fallback = {});

}  // namespace qimu
