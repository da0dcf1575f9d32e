// Day numbers of the proleptic Gregorian calendar: known dates both ways (leap days, the
// century rules, before 1970), and every date of a wide span read back as itself.
#include "platform/foundation/civil_days.h"

#include <gtest/gtest.h>

namespace qimu {
namespace {

TEST(CivilDaysTest, KnownDatesHaveTheirDayNumbers) {
  const struct {
    int64_t year;
    unsigned month, day;
    int64_t days;
  } cases[] = {
      {1970, 1, 1, 0},        {1969, 12, 31, -1},   {2000, 2, 29, 11016},  {2000, 3, 1, 11017},
      {1900, 3, 1, -25508},   {2026, 12, 14, 20801}, {1, 1, 1, -719162},   {9999, 12, 31, 2932896},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(daysFromCivil(c.year, c.month, c.day), c.days);
    const CivilDate date = civilFromDays(c.days);
    EXPECT_EQ(date.year, c.year);
    EXPECT_EQ(date.month, c.month);
    EXPECT_EQ(date.day, c.day);
  }
}

TEST(CivilDaysTest, EveryDayReadsBackAsItselfAndFollowsTheDayBefore) {
  CivilDate before = civilFromDays(-800001);
  for (int64_t days = -800000; days <= 800000; ++days) {
    const CivilDate date = civilFromDays(days);
    ASSERT_EQ(daysFromCivil(date.year, date.month, date.day), days);
    const bool nextDay = date.year == before.year && date.month == before.month && date.day == before.day + 1;
    const bool nextMonth = date.day == 1 && ((date.year == before.year && date.month == before.month + 1) ||
                                             (date.year == before.year + 1 && date.month == 1 && before.month == 12));
    ASSERT_TRUE(nextDay || nextMonth) << days;
    before = date;
  }
}

}  // namespace
}  // namespace qimu
