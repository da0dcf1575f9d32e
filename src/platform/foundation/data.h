#pragma once
// Bytes of the platform: a plain byte vector, with helpers to move between text and bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qimu {

using Data = std::vector<uint8_t>;
// Bytes that several owners read and none changes: a response body or a picture handed on
// without a copy.
using SharedData = std::shared_ptr<const Data>;

inline Data dataFromString(std::string_view s) { return Data(s.begin(), s.end()); }
inline std::string stringFromData(const Data& d) { return std::string(d.begin(), d.end()); }

}  // namespace qimu
