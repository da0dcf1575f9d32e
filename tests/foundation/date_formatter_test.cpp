/*
 * Checks DateFormatter in both directions, turning dates into text and text into dates, by
 * patterns and by locale styles. Table-driven cases build a fresh formatter per row through one
 * helper that sets the pattern, locale and zone, so a row does not depend on the machine's
 * settings or on the row before. Most writing tests share one fixed instant, seen in UTC and eight
 * hours later on the clock in Shanghai. The last test leaves locale and zone unset and instead
 * replaces the process defaults before it builds its formatter.
 */
#include "platform/foundation/date_formatter.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace qimu {
namespace {

// 2015-03-07 12:34:56 UTC, a Saturday; 20:34:56 in Shanghai.
const Date kSaturday = Date::fromTimeIntervalSince1970(1425731696);

TimeZone shanghai() {
  // The result is dereferenced directly, so these tests need the zone Asia/Shanghai to be known.
  return *TimeZone::named("Asia/Shanghai");
}

// The default locale keeps month, weekday and AM/PM names in English whatever the current locale
// is; a test passes another one only when the language matters.
DateFormatter formatter(std::string pattern, TimeZone zone, const char* locale = "en_US_POSIX") {
  DateFormatter f(std::move(pattern));
  f.setLocale(Locale(locale));
  f.setTimeZone(std::move(zone));
  return f;
}

// Both columns describe the same instant, so only the zone accounts for a difference: hour 12 in
// UTC is hour 20 in Shanghai, which "h" with "a" writes as 8 PM.
TEST(DateFormatterTest, WritesPatternsInUtcAndShanghai) {
  struct Case {
    const char* pattern;
    const char* inUtc;
    const char* inShanghai;
  } cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2015-03-07 12:34:56", "2015-03-07 20:34:56"},
      {"yyyy-MM-dd", "2015-03-07", "2015-03-07"},
      {"MM/dd/yyyy h:mm a", "03/07/2015 12:34 PM", "03/07/2015 8:34 PM"},
      {"h:mm a", "12:34 PM", "8:34 PM"},
      {"EEE, dd MMM yyyy HH:mm:ss z", "Sat, 07 Mar 2015 12:34:56 UTC",
       "Sat, 07 Mar 2015 20:34:56 GMT+8"},
      {"yyyy-MM-dd HH:mm:ss Z", "2015-03-07 12:34:56 +0000", "2015-03-07 20:34:56 +0800"},
      {"yyyy-MM-dd'T'HH:mm:ss ZZZZ", "2015-03-07T12:34:56 GMT", "2015-03-07T20:34:56 GMT+08:00"},
      {"yyyyMMdd", "20150307", "20150307"},
      {"yyyyMM", "201503", "201503"},
      {"dd", "07", "07"},
      {"MMM d", "Mar 7", "Mar 7"},
      {"MMM d, yyyy", "Mar 7, 2015", "Mar 7, 2015"},
      {"EEEE", "Saturday", "Saturday"},
      {"ccc", "Sat", "Sat"},
      {"MMM YYYY", "Mar 2015", "Mar 2015"},
      {"yyyy年MM月dd日 HH:", "2015年03月07日 12:", "2015年03月07日 20:"},
      {"'at' h:mm a", "at 12:34 PM", "at 8:34 PM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatter(c.pattern, TimeZone::utc()).stringFromDate(kSaturday), c.inUtc);
    EXPECT_EQ(formatter(c.pattern, shanghai()).stringFromDate(kSaturday), c.inShanghai);
  }
}

TEST(DateFormatterTest, ReadsWhatItWrites) {
  // Each pattern carries seconds, because the instant ends in 56 seconds and a pattern without
  // them would read back an earlier time.
  for (const char* pattern :
       {"yyyy-MM-dd HH:mm:ss", "EEE, dd MMM yyyy HH:mm:ss z", "yyyy-MM-dd HH:mm:ss Z",
        "yyyy-MM-dd'T'HH:mm:ss ZZZZ", "yyyy年MM月dd日 HH:mm:ss", "MM/dd/yyyy h:mm:ss a"}) {
    for (const TimeZone& zone : {TimeZone::utc(), shanghai()}) {
      DateFormatter f = formatter(pattern, zone);
      // One formatter does both steps: where the pattern has no zone field, the text does not say
      // which zone it is in, and only the formatter's own zone can bring back the same instant.
      EXPECT_EQ(f.dateFromString(f.stringFromDate(kSaturday)), kSaturday)
          << pattern << " in " << zone.name();
    }
  }
}

// Expected values are seconds since 1970. For example, 20:00:00 read in Shanghai is 12:00 UTC,
// 1425729600, while the same text read in UTC is 28800 seconds later, 1425758400. A quoted 'Z' is
// plain text and sets no zone, so that row gives the formatter UTC.
TEST(DateFormatterTest, ReadsWebAndSiteDates) {
  struct Case {
    const char* pattern;
    TimeZone zone;
    const char* text;
    double expected;
  } cases[] = {
      // The zone in the text wins over the formatter's.
      {"EEE, dd MMM yyyy HH:mm:ss z", shanghai(), "Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"dd MMM yyyy HH:mm z", shanghai(), "06 Nov 1994 08:49 GMT", 784111740},
      {"yyyy-MM-dd HH:mm:ss Z", shanghai(), "2015-03-07 12:00:00 +0000", 1425729600},
      {"yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'", TimeZone::utc(), "2015-03-07T12:00:00Z", 1425729600},
      {"yyyy-MM-dd HH:mm:ss", shanghai(), "2015-03-07 20:00:00", 1425729600},
      {"yyyy-MM-dd HH:mm:ss", TimeZone::utc(), "2015-03-07 20:00:00", 1425758400},
      {"yyyy年MM月dd日", shanghai(), "2015年03月07日", 1425657600},
      // Single digits where the pattern allows them.
      {"MM/dd/yyyy h:mm a", TimeZone::utc(), "3/07/2015 2:05 PM", 1425737100},
      // Missing fields read as 1 January 2000 in the formatter's zone.
      {"h:mm a", TimeZone::utc(), "2:30 PM", 946737000},
      {"h:mm a", shanghai(), "2:30 PM", 946708200},
      {"MMM d", TimeZone::utc(), "Mar 7", 952387200},
  };
  for (const auto& c : cases) {
    auto got = formatter(c.pattern, c.zone).dateFromString(c.text);
    // Must stop the test here on a failed read, since the next line dereferences the result.
    ASSERT_TRUE(got.has_value()) << c.pattern << " / " << c.text;
    EXPECT_EQ(got->timeIntervalSince1970(), c.expected) << c.pattern << " / " << c.text;
  }
}

// The text is a std::string so that the row with an embedded NUL keeps its 15 bytes; a reader that
// stopped at the NUL would see a valid 2015-03-07 and accept it.
TEST(DateFormatterTest, RefusesTextsThatDoNotMatch) {
  struct Case {
    const char* pattern;
    std::string text;
  } cases[] = {
      // Only a literal Z is accepted where the pattern has one.
      {"yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'", "2015-03-07T12:00:00+08:00"},
      {"yyyy-MM-dd", "2015-02-30"},
      {"yyyy-MM-dd", "2015-13-01"},
      {"yyyy-MM-dd", "2015-03-07x"},
      {"yyyy-MM-dd", "2015-03"},
      {"yyyy-MM-dd", ""},
      {"yyyy-MM-dd", "yesterday"},
      {"yyyy-MM-dd", "\xff\xfe\x32\x30"},
      {"yyyy-MM-dd", std::string("2015-03-07\0junk", 15)},
      {"HH:mm:ss", "25:00:00"},
      {"HH:mm", "12:5"},
      {"EEE, dd MMM yyyy", "Sat, 07 Foo 2015"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(formatter(c.pattern, TimeZone::utc()).dateFromString(c.text).has_value())
        << c.pattern << " / " << c.text;
  }

  // A lenient formatter rolls an impossible day over instead.
  DateFormatter lenient = formatter("yyyy-MM-dd", TimeZone::utc());
  lenient.setLenient(true);
  EXPECT_TRUE(lenient.isLenient());
  // February 2015 has 28 days, so day 30 lands two days past its end, on 2 March at 00:00 UTC.
  EXPECT_EQ(lenient.dateFromString("2015-02-30"), Date::fromTimeIntervalSince1970(1425254400));
}

TEST(DateFormatterTest, WithoutPatternWritesAndReadsNothing) {
  DateFormatter none = formatter("", TimeZone::utc());
  // An empty pattern does not match even an empty text: reading gives no value rather than a
  // default date.
  EXPECT_EQ(none.stringFromDate(kSaturday), "");
  EXPECT_FALSE(none.dateFromString("").has_value());
  EXPECT_FALSE(none.dateFromString("2015").has_value());

  // Two None styles leave an empty pattern, so this formatter writes nothing, like the one above.
  DateFormatter noStyles(DateFormatterStyle::None, DateFormatterStyle::None);
  EXPECT_EQ(noStyles.dateFormat(), "");
  EXPECT_EQ(noStyles.stringFromDate(kSaturday), "");

  // The pattern is not empty here, so the empty results below come from the dates, which are not
  // finite.
  DateFormatter f = formatter("yyyy", TimeZone::utc());
  EXPECT_EQ(
      f.stringFromDate(Date::fromTimeIntervalSince1970(std::numeric_limits<double>::infinity())),
      "");
  EXPECT_EQ(
      f.stringFromDate(Date::fromTimeIntervalSince1970(std::numeric_limits<double>::quiet_NaN())),
      "");
}

// A None style drops its half of the text. The en_US short time has a narrow no-break space
// (U+202F) before PM, not the plain space that a pattern such as "h:mm a" writes.
TEST(DateFormatterTest, StylesFollowTheLocale) {
  struct Case {
    const char* locale;
    DateFormatterStyle date, time;
    const char* expected;
  } cases[] = {
      {"en_US", DateFormatterStyle::Medium, DateFormatterStyle::None, "Mar 7, 2015"},
      {"en_US", DateFormatterStyle::Short, DateFormatterStyle::None, "3/7/15"},
      {"en_US", DateFormatterStyle::Long, DateFormatterStyle::None, "March 7, 2015"},
      {"en_US", DateFormatterStyle::Full, DateFormatterStyle::None, "Saturday, March 7, 2015"},
      {"en_US", DateFormatterStyle::None, DateFormatterStyle::Short, "12:34\u202fPM"},
      {"zh_CN", DateFormatterStyle::Medium, DateFormatterStyle::None, "2015年3月7日"},
      {"de_DE", DateFormatterStyle::Medium, DateFormatterStyle::Medium, "07.03.2015, 12:34:56"},
  };
  for (const auto& c : cases) {
    DateFormatter f(c.date, c.time);
    // The locale is set after the styles, so the style's layout has to follow a later locale
    // change.
    f.setLocale(Locale(c.locale));
    f.setTimeZone(TimeZone::utc());
    EXPECT_EQ(f.stringFromDate(kSaturday), c.expected) << c.locale;
    EXPECT_EQ(f.dateStyle(), c.date);
    EXPECT_EQ(f.timeStyle(), c.time);
  }

  // Medium date and time read back what they wrote (to the second).
  DateFormatter settings(DateFormatterStyle::Medium, DateFormatterStyle::Medium);
  settings.setLocale(Locale("en_US"));
  settings.setTimeZone(shanghai());
  EXPECT_EQ(settings.dateFromString(settings.stringFromDate(kSaturday)), kSaturday);

  // A pattern set after a style wins; a style set after a pattern wins.
  DateFormatter f = formatter("", shanghai(), "zh_CN");
  f.setTimeStyle(DateFormatterStyle::Full);
  f.setDateFormat("yyyy年MM月dd日");
  EXPECT_EQ(f.dateFormat(), "yyyy年MM月dd日");
  EXPECT_EQ(f.dateFromString("2015年03月07日"), Date::fromTimeIntervalSince1970(1425657600));
  f.setDateStyle(DateFormatterStyle::Medium);
  f.setTimeStyle(DateFormatterStyle::None);
  // Month and day have no leading zeros, unlike the pattern set before, which shows that the style
  // replaced it; the None time style leaves no trace of the earlier Full.
  EXPECT_EQ(f.stringFromDate(kSaturday), "2015年3月7日");
}

TEST(DateFormatterTest, DefaultsAreTheCurrentLocaleAndLocalZone) {
  // Both defaults must be in place before the formatter is built, as it is given no locale or zone
  // of its own.
  ScopedDefaultTimeZone zoneScope(shanghai());
  ScopedCurrentLocale localeScope(Locale("zh_CN"));
  DateFormatter f("HH:mm EEEE");
  EXPECT_EQ(f.locale().identifier(), "zh_CN");
  EXPECT_EQ(f.timeZone().name(), "Asia/Shanghai");
  EXPECT_EQ(f.stringFromDate(kSaturday), "20:34 星期六");

  // Changing the default later does not move an existing formatter; a copy keeps the
  // settings and changes on its own.
  TimeZone::setDefault(TimeZone::utc());
  // Following the new default would give 12:34 here.
  EXPECT_EQ(f.stringFromDate(kSaturday), "20:34 星期六");
  DateFormatter copy = f;
  copy.setLocale(Locale("en_US_POSIX"));
  // The hour is still 20, so the copy took the zone along, and only the weekday's language
  // changes; the next line checks that the original kept its own locale.
  EXPECT_EQ(copy.stringFromDate(kSaturday), "20:34 Saturday");
  EXPECT_EQ(f.stringFromDate(kSaturday), "20:34 星期六");
}

}  // namespace
}  // namespace qimu
