/*
 * Nests two levels of scoped overrides for the default time zone and current locale, and checks
 * that leaving each level uncovers the values of the level outside it.
 */
#include "platform/foundation/scoped_override.h"

#include <gtest/gtest.h>

#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace qimu {
namespace {

TEST(ScopedOverrideTest, NestedScopesPutBackWhatWasThereInstalledOrNot) {
  const TimeZone machineZone = TimeZone::local();
  const Locale environmentLocale = Locale::current();
  {
    ScopedDefaultTimeZone outerZone(*TimeZone::named("Asia/Shanghai"));
    ScopedCurrentLocale outerLocale(Locale("zh_CN"));
    {
      ScopedDefaultTimeZone innerZone(*TimeZone::named("America/New_York"));
      ScopedCurrentLocale innerLocale(Locale("de_DE"));
      EXPECT_EQ(TimeZone::local().name(), "America/New_York");
      EXPECT_EQ(Locale::current().identifier(), "de_DE");
    }
    EXPECT_EQ(TimeZone::local().name(), "Asia/Shanghai");
    EXPECT_EQ(Locale::current().identifier(), "zh_CN");
  }
  // Nothing was installed before: the machine's zone and the environment's locale again.
  EXPECT_EQ(TimeZone::exchangeDefault(std::nullopt), std::nullopt);
  // An installed value equal to the environment's locale would pass the comparisons below; only an
  // empty result from the exchange shows that the outer scope left nothing installed.
  EXPECT_EQ(Locale::exchangeCurrent(std::nullopt), std::nullopt);
  EXPECT_EQ(TimeZone::local(), machineZone);
  EXPECT_EQ(Locale::current(), environmentLocale);
}

}  // namespace
}  // namespace qimu
