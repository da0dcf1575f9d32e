// The test programs' main(): every test runs in a fresh application context of its own, so
// that no state (settings, user defaults, stores, queued work ...) passes from one test to
// the next. Fixtures that need a temporary home, a manual clock or a transport add a
// `TestContext` (or a `ScopedTestHome`) on top.
//
// A run whose filter selects no test fails: GoogleTest alone passes it with "0 tests", so a
// mistyped `--gtest_filter` would look like a green run. A shard that ctest's sharding leaves
// without a test of its own is fine, as long as the filter selects a test in another shard.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/foundation/app_context.h"

namespace {

class FreshContextPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    context_ = std::make_unique<qimu::AppContext>();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { context_.reset(); }

 private:
  std::unique_ptr<qimu::AppContext> context_;
};

// True when the filter selects at least one test, in this shard or in another.
bool filterSelectsAnyTest(const ::testing::UnitTest& unit) {
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const ::testing::TestInfo& info = *suite.GetTestInfo(t);
      if (info.should_run() || info.is_in_another_shard()) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  unit.listeners().Append(new FreshContextPerTest);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && !GTEST_FLAG_GET(list_tests) && !filterSelectsAnyTest(unit)) {
    std::fprintf(stderr, "No test matches the filter \"%s\": nothing was tested.\n",
                 GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return result;
}
