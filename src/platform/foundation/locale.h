#pragma once
// Locales by identifier ("en_US_POSIX", "en", "zh_CN"): language and country codes, the names
// of countries and languages in the locale's language, the first day of its week and its
// measurement system. A Locale is a small immutable value.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/scoped_override.h"

namespace qimu {

class Locale {
 public:
  // "en_US_POSIX": fixed English names and ASCII digits, for texts machines read.
  Locale();
  explicit Locale(std::string identifier);

  // The user's locale: the one installed with setCurrent, else the one of the environment
  // (LC_ALL, then LANG; "C" and "POSIX" mean en_US_POSIX).
  static Locale current();
  // Installs the locale that current() answers; nullopt goes back to the environment's.
  static void setCurrent(std::optional<Locale> locale);
  // The same, answering the locale installed before (nullopt: none was).
  static std::optional<Locale> exchangeCurrent(std::optional<Locale> locale);

  const std::string& identifier() const { return identifier_; }
  // "US" for "en_US"; empty when the identifier names no country.
  std::string countryCode() const;
  // "en" for "en_US"; empty when the identifier names no language.
  std::string languageCode() const;

  // The name of a country code ("US") or a language code ("zh") in this locale's language
  // ("United States", "中文" ...); nullopt for an empty or unknown code.
  std::optional<std::string> displayNameForCountry(std::string_view countryCode) const;
  std::optional<std::string> displayNameForLanguage(std::string_view languageCode) const;

  // The first day of the week, Sunday 1 to Saturday 7 (1 for the US, 2 for most of Europe).
  int firstWeekday() const;
  // True unless the locale measures in US customary units. Note that the UK counts as metric.
  bool usesMetricSystem() const;

  bool operator==(const Locale& other) const = default;

 private:
  std::string identifier_;
};

// Scopes a current locale for a test: installs `locale`, restores the previous one when done.
using ScopedCurrentLocale = ScopedOverride<Locale, &Locale::exchangeCurrent>;

}  // namespace qimu
