/*
 * Answers locale questions (codes, display names, first weekday, measurement system) by handing a
 * stored identifier string to ICU. The object keeps only that string, and the ICU objects are
 * built anew inside the calls that need them. The current locale is the one set on the app
 * context, guarded by its mutex, or else one derived from the environment. Lookups that fail give
 * a default or no value.
 */
#include "platform/foundation/locale.h"

#include "platform/foundation/app_context.h"
#include "platform/foundation/icu_text.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/ulocdata.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace qimu {

namespace {

constexpr const char* kPosix = "en_US_POSIX";

// The locale the context was given (Locale::setCurrent), else the environment's.
struct CurrentLocale {
  std::mutex mutex;
  std::optional<Locale> locale;
};

CurrentLocale& currentLocale() {
  return AppContext::current().state<CurrentLocale>();
}

// "zh_CN.UTF-8@euro" -> "zh_CN"; "C", "POSIX" and nothing -> en_US_POSIX.
std::string identifierFromEnvironment() {
  // LC_ALL outranks LANG, and the first non-empty one decides: LC_ALL="C" gives en_US_POSIX even
  // when LANG names a real locale.
  for (const char* name : {"LC_ALL", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string id(value);
    id = id.substr(0, id.find_first_of(".@"));
    if (id.empty() || id == "C" || id == "POSIX") return kPosix;
    return id;
  }
  return kPosix;
}

}  // namespace

Locale::Locale() : identifier_(kPosix) {}

Locale::Locale(std::string identifier) : identifier_(std::move(identifier)) {}

Locale Locale::current() {
  {
    CurrentLocale& current = currentLocale();
    std::lock_guard lock(current.mutex);
    // Returned as a copy made under the lock, so a later exchange cannot change what the caller
    // holds.
    if (current.locale) return *current.locale;
  }
  // Built once, on the first call that finds no set locale; later changes to the environment are
  // not seen.
  static const Locale kEnvironment(identifierFromEnvironment());
  return kEnvironment;
}

void Locale::setCurrent(std::optional<Locale> locale) {
  exchangeCurrent(std::move(locale));
}

// Swaps under one lock and returns the previous setting, so a caller can put it back afterwards.
// Passing nullopt returns to the environment's locale.
std::optional<Locale> Locale::exchangeCurrent(std::optional<Locale> locale) {
  CurrentLocale& current = currentLocale();
  std::lock_guard lock(current.mutex);
  return std::exchange(current.locale, std::move(locale));
}

// Empty when the identifier has no region, as with "zh"; "zh_CN" gives "CN".
std::string Locale::countryCode() const {
  return icu::Locale(identifier_.c_str()).getCountry();
}

std::string Locale::languageCode() const {
  return icu::Locale(identifier_.c_str()).getLanguage();
}

// ICU answers an unknown code with the code itself; that is no name.
std::optional<std::string> Locale::displayNameForCountry(std::string_view countryCode) const {
  if (countryCode.empty()) return std::nullopt;
  std::string code(countryCode);
  icu::Locale region("", code.c_str());
  if (region.isBogus()) return std::nullopt;
  icu::UnicodeString name;
  region.getDisplayCountry(icu::Locale(identifier_.c_str()), name);
  std::string text = utf8FromICUString(name);
  // Both spellings are compared because ICU normalises case: an unknown lower-case code may come
  // back in capitals.
  if (text.empty() || text == region.getCountry() || text == code) return std::nullopt;
  return text;
}

std::optional<std::string> Locale::displayNameForLanguage(std::string_view languageCode) const {
  if (languageCode.empty()) return std::nullopt;
  std::string code(languageCode);
  icu::Locale language(code.c_str());
  if (language.isBogus()) return std::nullopt;
  icu::UnicodeString name;
  language.getDisplayLanguage(icu::Locale(identifier_.c_str()), name);
  std::string text = utf8FromICUString(name);
  if (text.empty() || text == language.getLanguage() || text == code) return std::nullopt;
  return text;
}

int Locale::firstWeekday() const {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(icu::Locale(identifier_.c_str()), status);
  // ICU counts days from Sunday = 1 to Saturday = 7, so the fallback is Sunday.
  if (U_FAILURE(status)) return 1;
  UCalendarDaysOfWeek day = calendar.getFirstDayOfWeek(status);
  return U_SUCCESS(status) ? static_cast<int>(day) : 1;
}

bool Locale::usesMetricSystem() const {
  UErrorCode status = U_ZERO_ERROR;
  UMeasurementSystem system = ulocdata_getMeasurementSystem(identifier_.c_str(), &status);
  if (U_FAILURE(status)) return true;
  // Only the US system counts as non-metric; ICU's separate UK system gives true.
  return system != UMS_US;
}

}  // namespace qimu
