/*
 * Checks that dates written as SQL text carry the device zone's offset, and that reading such text
 * gives back the same instant or nothing.
 */
#include "common/dates/nsdateformatter_sqlitem.h"

#include <gtest/gtest.h>

#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace qimu {
namespace {

TEST(NSDateFormatterSqlitemTest, WritesAndReadsInTheDeviceZone) {
  ScopedCurrentLocale locale(Locale("en_US_POSIX"));
  ScopedDefaultTimeZone zone(*TimeZone::named("Asia/Shanghai"));
  const Date date = Date::fromTimeIntervalSince1970(1767225600);  // 2026-01-01 00:00 UTC
  // Midnight UTC plus eight hours is 08:00 on the same day.
  EXPECT_EQ(sqlStringFromDate(date), "2026-01-01T08:00:00 GMT+08:00");
  EXPECT_EQ(sqlDateFromString("2026-01-01T08:00:00 GMT+08:00"), date);
  // A zone in the text wins over the device's.
  EXPECT_EQ(sqlDateFromString("2026-01-01T00:00:00 GMT"), date);
  // The third text differs from the accepted form only by a space for the T.
  for (const char* bad : {"", "2026-01-01", "2026-01-01 08:00:00 GMT+08:00", "garbage"}) {
    EXPECT_FALSE(sqlDateFromString(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace qimu
