/*
 * Both directions go through one helper, so writing and reading share the same pattern, locale and
 * zone; changing a setting there also changes how text already stored is read back.
 */
#include "common/dates/nsdateformatter_sqlitem.h"

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace qimu {

namespace {

DateFormatter sqlFormatter() {
  DateFormatter formatter(kSQLDateFormat);
  formatter.setLocale(Locale::current());
  formatter.setTimeZone(TimeZone::local());
  return formatter;
}

}  // namespace

std::string sqlStringFromDate(Date date) {
  return sqlFormatter().stringFromDate(date);
}

std::optional<Date> sqlDateFromString(std::string_view text) {
  return sqlFormatter().dateFromString(text);
}

}  // namespace qimu
