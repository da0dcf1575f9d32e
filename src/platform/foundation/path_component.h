#pragma once
// Joining file paths as the platform does (stringByAppendingPathComponent).
#include <string>
#include <string_view>

namespace qimu {

// base + "/" + component, with runs of separators collapsed and no trailing separator (except
// for the root itself); an empty base or component adds no separator.
std::string appendPathComponent(std::string_view base, std::string_view component);

}  // namespace qimu
