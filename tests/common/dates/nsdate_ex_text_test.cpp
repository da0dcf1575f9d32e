// Texts and parsing of the date helpers: fixed patterns, styles, RFC 1123, RFC 3339 and the
// UTC timestamp form, in a fixed zone and locale.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/dates/nsdate_ex.h"
#include "common/dates/nsdate_ex_test_support.h"

namespace qimu {
namespace {

using testing_dates::DateWorld;
using testing_dates::kChina;
using testing_dates::kNewYork;
using testing_dates::kUTC;
using testing_dates::utc;

// An absolute instant, so it can be built before any test installs a zone. Its late UTC hour makes
// the zones disagree on the day: eight hours ahead in China it is already Sunday the 8th, while
// New York, five hours behind, is still on Saturday afternoon.
const Date kInstant = utc(1425760245);  // 2015-03-07 20:30:45 UTC, a Saturday

// Formats one instant under three device zones, then parses each text back. The timestamp pattern
// carries no zone, so the text returns to the same instant only while the zone it was written in
// is still installed. The instant has whole seconds, so nothing is lost on the way.
TEST(NSDateEXText, FixedPatternsInThreeZones) {
  struct {
    const char* zone;
    const char* timestamp;
    const char* chart;
    const char* week;
  } const cases[] = {
      {kUTC, "2015-03-07 20:30:45", "Mar 7", "Sat"},
      {kChina, "2015-03-08 04:30:45", "Mar 8", "Sun"},
      {kNewYork, "2015-03-07 15:30:45", "Mar 7", "Sat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // Declared inside the loop body, so each case runs with its own zone and the world is gone
    // before the next one is built.
    DateWorld world(c.zone);
    EXPECT_EQ(string(kInstant), c.timestamp);
    EXPECT_EQ(stringFromDate(kInstant), c.timestamp);
    EXPECT_EQ(stringFromDate(kInstant, timestampFormatString), c.timestamp);
    EXPECT_EQ(stringWithFormat(kInstant, dbFormatString), c.timestamp);
    EXPECT_EQ(dateFromString(c.timestamp), kInstant);
    EXPECT_EQ(dateFromString(c.timestamp, dbFormatString), kInstant);
    EXPECT_EQ(chartDateString(kInstant), c.chart);
    EXPECT_EQ(localWeekString(kInstant), c.week);
    // The UTC form is the same everywhere.
    EXPECT_EQ(RFC8821String(kInstant), "2015-03-07 20:30:45 +0000");
    // The offset in the text decides the instant: 04:30:45 on the 8th less eight hours is 20:30:45
    // on the 7th, in whichever zone the loop has installed.
    EXPECT_EQ(dateFromRFC8821String("2015-03-07 20:30:45 +0000"), kInstant);
    EXPECT_EQ(dateFromRFC8821String("2015-03-08 04:30:45 +0800"), kInstant);
  }
}

TEST(NSDateEXText, ParsingRefusesTextsThatDoNotMatch) {
  DateWorld world(kChina);
  // A partial match is not enough: the list has a missing time, missing seconds, a day February
  // does not have, extra text after a full match and a different field order. Each must give an
  // empty optional rather than a nearby date.
  const char* bad[] = {"",
                       "2015-03-07",
                       "2015-03-07 20:30",
                       "2015-02-30 10:00:00",
                       "2015-03-07 20:30:45 trailing",
                       "7 March 2015"};
  for (const char* text : bad) EXPECT_FALSE(dateFromString(text).has_value()) << text;
  EXPECT_FALSE(dateFromString("03/07/2015", "yyyy-MM-dd").has_value());
  // With no time in the pattern the result is midnight in the installed zone, which is what
  // local() builds when its hour, minute and second are left at 0.
  EXPECT_EQ(dateFromString("03/07/2015", "MM/dd/yyyy"), world.local(2015, 3, 7));
  EXPECT_FALSE(dateFromRFC8821String("2015-03-07 20:30:45").has_value());
}

TEST(NSDateEXText, WeatherTimesReadInTheDeviceZone) {
  DateWorld world(kNewYork);
  // Month comes before day, and the hour is on the twelve-hour clock: 8:30 PM reads as 20:30, and
  // 12:05 AM as five minutes past midnight, not past noon. The month may also have a single digit.
  EXPECT_EQ(weatherDateFrom("03/07/2015 8:30 PM"), world.local(2015, 3, 7, 20, 30));
  EXPECT_EQ(weatherDateFrom("12/31/2014 12:05 AM"), world.local(2014, 12, 31, 0, 5));
  EXPECT_EQ(weatherDateFrom("3/07/2015 11:59 AM"), world.local(2015, 3, 7, 11, 59));
  EXPECT_FALSE(weatherDateFrom("2015-03-07 20:30").has_value());
  // An hour of 20 with no AM or PM is refused, not taken as a 24-hour time.
  EXPECT_FALSE(weatherDateFrom("03/07/2015 20:30").has_value());
  // Only a time: the day is the formatter's default day.
  std::optional<Date> time = weatherDateTimeFrom("8:30 PM");
  ASSERT_TRUE(time.has_value());
  // Only the hour and minute are compared, so the test does not depend on which day the formatter
  // fills in.
  EXPECT_EQ(getHour(*time), 20u);
  EXPECT_EQ(getMinute(*time), 30u);
  EXPECT_FALSE(weatherDateTimeFrom("8:30").has_value());
}

TEST(NSDateEXText, StylesFollowTheLocale) {
  DateWorld world(kUTC);
  // The two numbers choose the date style and the time style; 0 leaves that part out, so two zeros
  // give an empty text. A number past the known styles, such as 9 below, gives the same text as 4,
  // the full date.
  EXPECT_EQ(stringWithDateStyle(kInstant, 0, 0), "");
  EXPECT_EQ(oilHistoryDateString(kInstant), "Mar 7, 2015");
  EXPECT_EQ(stringWithDateStyle(kInstant, 2, 0), oilHistoryDateString(kInstant));
  // The locale data puts a narrow no-break space before the day period.
  EXPECT_EQ(stringWithDateStyle(kInstant, 0, 1), "8:30\u202FPM");
  EXPECT_EQ(stringWithDateStyle(kInstant, 9, 0), stringWithDateStyle(kInstant, 4, 0));
  EXPECT_EQ(stringWithDateStyle(kInstant, 4, 0), "Saturday, March 7, 2015");
  const std::string setting = settingDateString(kInstant);
  EXPECT_EQ(setting, "Mar 7, 2015, 8:30:45\u202FPM");
  // The setting text includes the seconds, so it can be parsed back to exactly the same instant.
  EXPECT_EQ(dateFromSettingDateString(setting), kInstant);
  EXPECT_FALSE(dateFromSettingDateString("2015-03-07 20:30:45").has_value());

  // Installed on top of the first world, which is still alive; locals are destroyed in reverse
  // order, so this one is taken down first. The date moves to the 8th because of the zone, and the
  // wording changes because of the locale.
  DateWorld chinese(kChina, "zh_CN");
  EXPECT_EQ(oilHistoryDateString(kInstant), "2015年3月8日");
  EXPECT_EQ(localWeekString(kInstant), "周日");
  EXPECT_EQ(dateFromSettingDateString(settingDateString(kInstant)), kInstant);
}

TEST(NSDateEXText, RFC1123DatesInBothForms) {
  // The device zone plays no part: the zone is in the text.
  DateWorld world(kChina);
  // An empty seconds value marks a text that must be refused. Texts without seconds count as :00,
  // hence 784111777 - 37 = 784111740. EST is five hours behind GMT, so the same clock reading is 5
  // * 3600 seconds later.
  struct {
    const char* text;
    std::optional<double> seconds;
  } const cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"06 Nov 1994 08:49 GMT", 784111740},
      {"Sun, 06 Nov 1994 08:49 GMT", 784111740},
      {"06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sun, 06 Nov 1994 08:49:37 UTC", 784111777},
      {"Sun, 06 Nov 1994 08:49:37 EST", 784111777 + 5 * 3600},
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},  // RFC 850
      {"Sun Nov  6 08:49:37 1994", std::nullopt},        // asctime
      {"Sun, 06 Nov 1994 08:49:37", std::nullopt},       // no zone
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},    // the day wants two digits
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<Date> date = dateFromRFC1123String(c.text);
    if (c.seconds) {
      // ASSERT rather than EXPECT, because the next line dereferences the optional.
      ASSERT_TRUE(date.has_value()) << c.text;
      EXPECT_EQ(date->timeIntervalSince1970(), *c.seconds) << c.text;
    } else {
      EXPECT_FALSE(date.has_value()) << c.text;
    }
  }
}

TEST(NSDateEXText, RFC3339AcceptsOnlyALiteralZ) {
  DateWorld world(kChina);
  const char* good = "2015-03-07T20:30:45Z";
  const std::string expected = "3/8/15, 4:30\u202FAM";  // short styles, in China
  // 20:30:45 UTC is 04:30 the next day in China, and the short time style drops the seconds. The
  // Date argument has no effect on the answer: Date() and kInstant give the same text.
  EXPECT_EQ(userVisibleDateTimeStringForRFC3339DateTimeString(Date(), good), expected);
  EXPECT_EQ(userVisibleDateTimeStringCatchForRFC3339DateTimeString(Date(), good), expected);
  // The kept pair answers the same on every later call.
  EXPECT_EQ(userVisibleDateTimeStringCatchForRFC3339DateTimeString(kInstant, good), expected);

  // Each text departs from the accepted form in one way: a numeric offset, no zone, a space for
  // the T, fractional seconds, no seconds, a doubled Z, a lower-case z, or nothing at all.
  const char* bad[] = {"2015-03-07T20:30:45+08:00", "2015-03-07T20:30:45",
                       "2015-03-07 20:30:45Z",      "2015-03-07T20:30:45.123Z",
                       "2015-03-07T20:30Z",         "2015-03-07T20:30:45ZZ",
                       "2015-03-07T20:30:45z",      ""};
  for (const char* text : bad) {
    EXPECT_EQ(userVisibleDateTimeStringForRFC3339DateTimeString(Date(), text), std::nullopt)
        << text;
    // Runs after successful calls, so a refused text must not bring back an earlier answer from
    // the kept pair.
    EXPECT_EQ(userVisibleDateTimeStringCatchForRFC3339DateTimeString(Date(), text), std::nullopt)
        << text;
  }
}

}  // namespace
}  // namespace qimu
