#pragma once
// Untrusted text made safe inside HTML text and quoted attribute values.
#include <string>
#include <string_view>

namespace qimu {

// "&", "<", ">", '"' and "'" become character references.
std::string escapeHTML(std::string_view text);

}  // namespace qimu
