#pragma once
// The date category cweather: the forecast's Chinese date texts ("2014年05月04日") read and
// written, date components, and the RFC 822 formatter. Dates are read in the device's zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/calendar.h"
#include "platform/foundation/date.h"
#include "platform/foundation/date_formatter.h"

namespace qimu {

// The shared RFC 822 formatter: locale "en_US", "EEE, dd MMM yyyy HH:mm:ss z", created on
// first use and kept for the process.
const DateFormatter& rfc822Formatter();
// The date an RFC 822 text denotes, or nullopt.
std::optional<Date> dateFromRFC822(std::string_view text);

// The date of a "yyyy年MM月dd日" text (month and day of one or two digits), midnight in the
// device's zone; nullopt for nothing, another text, or a day that does not exist.
std::optional<Date> dateRS222FromString(std::optional<std::string_view> text);
// The same text followed by " H:" or " HH:" (an hour, then a colon), at that hour.
std::optional<Date> dateRS222HourFromString(std::string_view text);

// Year, month, day and weekday (Sunday 1) of the date in the Gregorian calendar.
DateComponents dateYMDWCalendarComponents(Date date);
// dateYMDWCalendarComponents of the date `days` × 86400 seconds later.
DateComponents addTimeIntervalToCurrent(Date date, unsigned days);
// The year in the current calendar as "%d".
std::string MGetYear(Date date);
// "%d月%d日(%@)" of the date of a "yyyy年MM月dd日" text plus `days`, with the "星期" weekday
// name; nullopt for nothing or a text that does not read.
std::optional<std::string> dateSSS2String(std::optional<std::string_view> text, unsigned days);
// The date of a text in "yyyy-MM-dd HH:mm:ss" / in `format`, or nullopt.
std::optional<Date> MDateFromString(std::string_view text);
std::optional<Date> MDateFromString(std::string_view text, std::string_view format);
// The weekday in the current calendar, Monday 1 ... Sunday 7.
int weekdayNumber(Date date);

}  // namespace qimu
