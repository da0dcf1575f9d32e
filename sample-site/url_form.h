#pragma once
// Decoding of URL query strings and application/x-www-form-urlencoded bodies, byte for byte:
// escapes become raw bytes whatever charset the sender used.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qimu::sample {

// "%41+b" -> "A b". A '%' not followed by two hex digits stays as it is.
std::string formDecode(std::string_view text);

// The first value of `name` in "a=1&b=2" (both sides decoded); nullopt when absent.
std::optional<std::string> formValue(std::string_view form, std::string_view name);

// Every value of `name`, in order.
std::vector<std::string> formValues(std::string_view form, std::string_view name);

}  // namespace qimu::sample
