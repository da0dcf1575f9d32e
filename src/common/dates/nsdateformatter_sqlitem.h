#pragma once
// Dates in the text form the databases hold: "yyyy-MM-dd'T'HH:mm:ss ZZZZ" (for example
// "2026-03-01T08:30:00 GMT+08:00"), in the current locale and the device's time zone. Each
// call makes its own formatter.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.h"

namespace qimu {

inline constexpr const char* kSQLDateFormat = "yyyy-MM-dd'T'HH:mm:ss ZZZZ";

// The date written in that form.
std::string sqlStringFromDate(Date date);
// The date such a text denotes; nullopt when the text does not match the form.
std::optional<Date> sqlDateFromString(std::string_view text);

}  // namespace qimu
