#pragma once
// A forecast test's JSON text as the dictionary it holds; text that holds none fails the test
// and reads as an empty dictionary.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/json.h"

namespace qimu::weather_test {

inline Dictionary jsonDictionary(const std::string& text) {
  auto value = jsonParse(text);
  EXPECT_TRUE(value && value->isDictionary()) << text;
  return value && value->dictionary() ? *value->dictionary() : Dictionary{};
}

}  // namespace qimu::weather_test
