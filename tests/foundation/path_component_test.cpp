/*
 * Checks that appendPathComponent puts a single slash between base and component, whichever of
 * them already brings one.
 */
#include "platform/foundation/path_component.h"

#include <gtest/gtest.h>

namespace qimu {
namespace {

TEST(PathComponentTest, JoinsWithOneSeparator) {
  // An empty side adds no slash, and a double one inside the base shrinks: "/home//a" with
  // "Library/Caches" gives "/home/a/Library/Caches".
  struct Case {
    const char* base;
    const char* component;
    const char* expected;
  } cases[] = {
      {"/home/a", "Documents", "/home/a/Documents"},
      {"/home/a/", "Documents", "/home/a/Documents"},
      {"/home/a", "/Documents/", "/home/a/Documents"},
      {"/home//a", "Library/Caches", "/home/a/Library/Caches"},
      {"/", "tmp", "/tmp"},
      {"/", "", "/"},
      {"", "name", "name"},
      {"folder", "", "folder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(appendPathComponent(c.base, c.component), c.expected) << c.base << " + " << c.component;
  }
}

}  // namespace
}  // namespace qimu
