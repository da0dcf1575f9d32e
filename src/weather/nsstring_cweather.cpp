/*
 * Takes apart temperature, weather and wind texts by cutting at fixed marker words and filling
 * gaps with default words. divTransfor makes the two-part cut on which the wind splitters rest,
 * and divTemp the one for temperatures. divWindToAMWind turns a whole day's wind into two halves,
 * each in the form that divAMWindToFl splits into force and direction. The functions keep no
 * state, and the two weekday tables serve both number to name and name to number.
 */
#include "weather/nsstring_cweather.h"

#include "weather/weather_text.h"

namespace qimu {

using weather_text::contains;
using weather_text::hasSuffix;
using weather_text::split;

namespace {

constexpr const char* kCHWeek[] = {"星期一", "星期二", "星期三", "星期四",
                                   "星期五", "星期六", "星期日"};
constexpr const char* kZHOUWeek[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};

}  // namespace

std::string stringCHWeekFromInt(int day) {
  return day >= 1 && day <= 7 ? kCHWeek[day - 1] : "";
}

std::string stringZHOUWeekFromInt(int day) {
  return day >= 1 && day <= 7 ? kZHOUWeek[day - 1] : "";
}

std::string FLxiaoYu3Ji2WeiFeng(std::string_view self) {
  return self == FLxiaoYu3Ji() ? FWeiFeng() : std::string(self);
}

std::optional<std::vector<std::string>> divTemp(std::string_view self, std::string_view separator,
                                                std::optional<std::string_view> suffix) {
  if (!suffix) return std::vector<std::string>{std::string(self)};
  if (self.size() < separator.size() || !contains(self, separator)) return std::nullopt;
  auto parts = split(self, separator);
  if (parts.size() < 2) return std::nullopt;
  // Each half is cut at the suffix, so both must have it: "-5℃~3℃" gives "-5" and "3", while
  // "-5~3℃" is refused.
  if (!contains(parts[0], *suffix) || !contains(parts[1], *suffix)) return std::nullopt;
  return std::vector<std::string>{weather_text::before(parts[0], *suffix),
                                  weather_text::before(parts[1], *suffix)};
}

std::vector<std::string> divTransfor(std::string_view self, std::string_view separator) {
  if (!contains(self, separator)) return {std::string(self)};
  auto parts = split(self, separator);
  // A text with more than one separator is not cut at all: 晴转多云转阴 has three parts and comes back
  // whole.
  if (parts.size() == 2) {
    return {weather_text::trimSpacesTabs(parts[0]), weather_text::trimSpacesTabs(parts[1])};
  }
  return {std::string(self)};
}

std::string addNoExistSuffixString(std::string_view self, std::optional<std::string_view> suffix) {
  if (!suffix || hasSuffix(self, *suffix)) return std::string(self);
  return std::string(self) + std::string(*suffix);
}

std::string addSuffix(std::string_view self, int number) {
  return std::string(self) + std::to_string(number);
}

std::string whitespaceCharacterSet(std::string_view self) {
  return weather_text::trimSpacesTabs(self);
}

bool divTempToLow(std::string_view self, float& low, float& high) {
  auto parts = divTemp(self, "~", std::string_view("℃"));
  if (!parts) return false;
  float a = weather_text::floatValue((*parts)[0]);
  float b = weather_text::floatValue((*parts)[1]);
  // low and high are written only after both numbers pass, so the caller's values are untouched
  // when this answers false.
  if (a < -140 || a > 120 || b <= -140 || b >= 120) return false;
  high = a > b ? a : b;
  low = a > b ? b : a;
  return true;
}

void divFLToAM(std::string_view self, std::optional<std::string>& am,
               std::optional<std::string>& pm) {
  // Old values are cleared first, so a text with no part ending in 级 leaves both empty.
  am.reset();
  pm.reset();
  for (const std::string& part : divTransfor(self, zhuang())) {
    // Parts without a force are skipped, not kept as gaps: 微风转3-4级 gives 3-4级 for day and night
    // alike.
    if (!hasSuffix(part, ji())) continue;
    if (!am) {
      am = part;
    } else {
      pm = part;
      break;
    }
  }
  if (am && !pm) pm = am;
}

void divWindToAMWind(std::string_view self, std::optional<std::string>& am,
                     std::optional<std::string>& pm) {
  auto parts = divTransfor(self, zhuang());
  // divTransfor answers one or two parts, so the first one exists even for an empty text.
  std::string day = parts[0];
  // Without a second half, or with nothing after 转, the night starts from the day's text.
  std::string night = parts.size() == 2 && !parts[1].empty() ? parts[1] : parts[0];
  // Noted before day is overwritten, because the night's prefix depends on whether the original
  // day text named a wind.
  bool dayHadWind = contains(day, feng());
  if (!dayHadWind) day = FWeiFeng();
  if (!contains(night, feng())) {
    // The night text borrows the day's direction: its text up to and including "风".
    std::string prefix = dayHadWind ? weather_text::before(day, feng()) + feng() : FWeiFeng();
    // For "北风3-4级转4-5级" the night half "4-5级" becomes "北风4-5级".
    night = prefix + night;
  }
  am = day;
  pm = night;
}

void divAMWindToFl(std::string_view self, std::optional<std::string>& force,
                   std::optional<std::string>& direction) {
  auto parts = divTransfor(self, feng());
  // The cut at 风 removes the character, so it is put back: "北风3-4级" splits into 北 and 3-4级, and
  // the direction becomes 北风.
  std::string dir = addNoExistSuffixString(parts[0], feng());
  // 微风 tells a strength and no direction, so both outputs get fixed words and any text after it is
  // ignored.
  if (dir == FWeiFeng()) {
    force = FLxiaoYu3Ji();
    direction = FXNoPower();
    return;
  }
  direction = dir;
  if (parts.size() == 2 && hasSuffix(parts[1], ji())) {
    force = FLxiaoYu3Ji2WeiFeng(parts[1]);
  } else {
    // A direction with no force after it, such as 北风 alone, gets the lowest force.
    force = FLxiaoYu3Ji();
  }
}

int weekNumber(std::string_view self) {
  for (int i = 0; i < 7; ++i) {
    if (self == kCHWeek[i] || self == kZHOUWeek[i]) return i + 1;
  }
  return -1;
}

std::optional<std::string> nextDayWeekCNString(std::string_view self) {
  int n = weekNumber(self);
  if (n < 0) return std::nullopt;
  // The remainder wraps the week: 星期日 is 7, 7 % 7 + 1 is 1, and the answer is 周一.
  return stringZHOUWeekFromInt(n % 7 + 1);
}

}  // namespace qimu
