/*
 * Checks that an environment lookup treats an unset variable and an empty one alike, giving the
 * fallback, or empty text when none is passed; the variable is unset again at the end.
 */
#include "platform/foundation/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qimu {
namespace {

TEST(EnvironmentTest, AnUnsetOrEmptyVariableGivesTheFallback) {
  const char* name = "QIMU_TEST_ENVIRONMENT_VALUE";
  ::unsetenv(name);
  EXPECT_EQ(environmentValue(name, "fallback.example.com"), "fallback.example.com");
  EXPECT_EQ(environmentValue(name), "");
  ::setenv(name, "", 1);
  EXPECT_EQ(environmentValue(name, "fallback.example.com"), "fallback.example.com");
  ::setenv(name, "bbs.example.net", 1);
  EXPECT_EQ(environmentValue(name, "fallback.example.com"), "bbs.example.net");
  ::unsetenv(name);
}

}  // namespace
}  // namespace qimu
