#pragma once
// Universally unique identifiers (random, version 4).
#include <string>

namespace qimu {

// A new random identifier in its standard 36-character text: upper-case hexadecimal in
// groups 8-4-4-4-12, e.g. "3F2504E0-4F89-41D3-9A0C-0305E82C3301".
std::string uuidString();

}  // namespace qimu
