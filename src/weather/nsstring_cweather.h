#pragma once
// The string category cweather: the fixed words of weather texts, weekday names, and the
// splitters of temperature, weather and wind texts. Instance operations take the text first.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qimu {

// ---- Fixed words ----
inline std::string TempFlag() { return "℃"; }
inline std::string TempfFlag() { return "℉"; }
inline std::string TransforFlag() { return "~"; }
inline std::string zhuang() { return "转"; }
inline std::string feng() { return "风"; }
inline std::string ji() { return "级"; }
inline std::string FWeiFeng() { return "微风"; }
inline std::string FLxiaoYu3Ji() { return "小于3级"; }
inline std::string FXNoPower() { return "无持续风向"; }

// ---- Weekday names, 1 Monday ... 7 Sunday; "" for any other number ----
std::string stringCHWeekFromInt(int day);    // "星期一"
std::string stringZHOUWeekFromInt(int day);  // "周一"

// ---- Instance operations ----

// "微风" for "小于3级", else the text.
std::string FLxiaoYu3Ji2WeiFeng(std::string_view self);
// The first two parts at `separator`, each cut before its first `suffix`; nullopt when the
// text is shorter than the separator, lacks it, or either part lacks the suffix. Without a
// suffix, the text alone.
std::optional<std::vector<std::string>> divTemp(std::string_view self, std::string_view separator,
                                                std::optional<std::string_view> suffix);
// The two parts at `separator`, trimmed of spaces and tabs, when there are exactly two; else
// the text alone.
std::vector<std::string> divTransfor(std::string_view self, std::string_view separator);
// The text with `suffix` appended unless it already ends with it (or there is none).
std::string addNoExistSuffixString(std::string_view self, std::optional<std::string_view> suffix);
// "%@%d".
std::string addSuffix(std::string_view self, int number);
// Trimmed of spaces and tabs.
std::string whitespaceCharacterSet(std::string_view self);
// Low and high of a "-5℃~3℃" text (the larger number is the high); false when the text does
// not split or a number lies outside the plausible range.
bool divTempToLow(std::string_view self, float& low, float& high);
// Day and night wind force: the first and second parts at "转" ending in "级"; the night force
// repeats the day force when only one is found.
void divFLToAM(std::string_view self, std::optional<std::string>& am, std::optional<std::string>& pm);
// Day and night wind texts of a "北风3-4级转4-5级" text.
void divWindToAMWind(std::string_view self, std::optional<std::string>& am,
                     std::optional<std::string>& pm);
// Force and direction of one half's wind text.
void divAMWindToFl(std::string_view self, std::optional<std::string>& force,
                   std::optional<std::string>& direction);
// 1 ... 7 for a weekday name of either form, −1 for any other text.
int weekNumber(std::string_view self);
// The "周" name of the next day; nullopt for a text that is no weekday name.
std::optional<std::string> nextDayWeekCNString(std::string_view self);

}  // namespace qimu
