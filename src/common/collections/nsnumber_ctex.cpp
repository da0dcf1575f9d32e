/*
 * Compares numbers of mixed kinds and formats them for the current locale. The four comparisons
 * test the single ordering from compareNumbers against zero, so a NaN, which is unordered, makes
 * all of them false.
 */
#include "common/collections/nsnumber_ctex.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <compare>
#include <memory>

#include "platform/foundation/icu_text.h"
#include "platform/foundation/locale.h"

namespace qimu {

namespace {

bool isWhole(const Value& v) {
  return v.isBool() || v.isInteger();
}

std::partial_ordering compareNumbers(const Value& a, const Value& b) {
  // Two whole numbers, truth values included, are compared as int64 without passing through
  // floating point.
  if (isWhole(a) && isWhole(b)) return a.longLongValue() <=> b.longLongValue();
  // long double holds every int64 exactly, so a whole number against a double is exact too.
  const long double x = isWhole(a) ? static_cast<long double>(a.longLongValue()) : a.doubleValue();
  const long double y = isWhole(b) ? static_cast<long double>(b.longLongValue()) : b.doubleValue();
  return x <=> y;
}

}  // namespace

bool isLessThan(const Value& number, const Value& other) {
  return compareNumbers(number, other) < 0;
}
bool isLessThanOrEqualTo(const Value& number, const Value& other) {
  return compareNumbers(number, other) <= 0;
}
bool isGreaterThan(const Value& number, const Value& other) {
  return compareNumbers(number, other) > 0;
}
bool isGreaterThanOrEqualTo(const Value& number, const Value& other) {
  return compareNumbers(number, other) >= 0;
}

std::string stringOfDecimalCount(const Value& number, int32_t n) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(Locale::current().identifier().c_str());
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
  if (U_FAILURE(status) || !format) return number.stringValue();
  format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
  // At most three decimals are shown, whatever n is: 2.34567 becomes 2.346 in an English locale.
  format->setMaximumFractionDigits(3);
  if (auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get())) {
    decimal->setGroupingUsed(true);
    decimal->setGroupingSize(3);
    // n sets the size of the groups beyond the first three digits. In an English locale 12345678
    // gives "12,345,678" with 3 and "1,23,45,678" with 2; zero or a negative n means 3.
    decimal->setSecondaryGroupingSize(n > 0 ? n : 3);
  }
  icu::UnicodeString text;
  // Whole numbers skip the double path, which would lose digits above 2^53.
  if (isWhole(number)) {
    format->format(static_cast<int64_t>(number.longLongValue()), text);
  } else {
    format->format(number.doubleValue(), text);
  }
  return utf8FromICUString(text);
}

}  // namespace qimu
