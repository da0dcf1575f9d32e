// The test programs' main(): every test runs in a fresh application context of its own, so
// that no state (settings, user defaults, stores, queued work ...) passes from one test to
// the next. Fixtures that need a temporary home, a manual clock or a transport add a
// `TestContext` (or a `ScopedTestHome`) on top.
#include <gtest/gtest.h>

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

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshContextPerTest);
  return RUN_ALL_TESTS();
}
