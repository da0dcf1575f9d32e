#pragma once
// Number comparisons and decimal formatting. The receiver and the argument are numbers (bool,
// integer or double values); integers compare exactly, and a NaN compares neither less, equal
// nor greater.
#include <cstdint>
#include <string>

#include "platform/foundation/value.h"

namespace qimu {

bool isLessThan(const Value& number, const Value& other);
bool isLessThanOrEqualTo(const Value& number, const Value& other);
bool isGreaterThan(const Value& number, const Value& other);
bool isGreaterThanOrEqualTo(const Value& number, const Value& other);

// The number in the current locale's decimal style (at most three fraction digits), rounding
// half up (away from zero), with groups of three next to the decimal point and of `n` beyond
// them (n below 1: three throughout). "12,34,567" for 1234567 and n = 2 in English.
std::string stringOfDecimalCount(const Value& number, int32_t n);

}  // namespace qimu
