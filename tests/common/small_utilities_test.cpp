// RVLog, NSNumber(CTEX) and the screen-tracking hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/collections/nsnumber_ctex.h"
#include "common/review/rv_log.h"
#include "common/app/uiviewcontroller_tracker.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/log.h"

namespace qimu {
namespace {

TEST(RVLogTest, WritesTheSourcePositionBeforeTheMessage) {
  LogCapture log;
  // The directory is dropped from the path, leaving thread_reader.cpp.
  RVLog::file("/src/app/thread_reader.cpp", "load", 42, "page %d of %s", 3, "t1");
  // A null format writes no line, which is why only one is expected.
  RVLog::file("plain.cpp", "f", 7, nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"thread_reader.cpp:42 load; page 3 of t1"});
  log.clear();
  RVLOG("%s", "here");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("small_utilities_test.cpp:"), std::string::npos);
  EXPECT_NE(log.lines()[0].find("; here"), std::string::npos);
}

TEST(NSNumberCTEXTest, ComparesAcrossNumberKinds) {
  struct Case {
    Value a, b;
    bool lt, le, gt, ge;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; converted, it would round to
  // 9007199254740992 and compare equal instead of greater. With NaN every comparison is false, so
  // "at most" cannot be computed as "not greater".
  const Case cases[] = {
      {Value(3), Value(3), false, true, false, true},
      {Value(3), Value(3.0), false, true, false, true},
      {Value(2), Value(2.5), true, true, false, false},
      {Value(int64_t{9007199254740993}), Value(9007199254740992.0), false, false, true, true},
      {Value(true), Value(1), false, true, false, true},
      {Value(-1.5), Value(int64_t{-2}), false, false, true, true},
      {Value(nan), Value(1), false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.description() + " vs " + c.b.description());
    EXPECT_EQ(isLessThan(c.a, c.b), c.lt);
    EXPECT_EQ(isLessThanOrEqualTo(c.a, c.b), c.le);
    EXPECT_EQ(isGreaterThan(c.a, c.b), c.gt);
    EXPECT_EQ(isGreaterThanOrEqualTo(c.a, c.b), c.ge);
  }
}

TEST(NSNumberCTEXTest, DecimalTextWithSecondaryGrouping) {
  // Pins the separators to comma and point whatever the machine's locale.
  ScopedCurrentLocale locale(Locale("en_US"));
  // The last three digits form one group and the argument sizes the groups before them: 2 gives
  // 12,34,567, while 0 falls back to groups of three.
  EXPECT_EQ(stringOfDecimalCount(Value(1234567), 2), "12,34,567");
  EXPECT_EQ(stringOfDecimalCount(Value(1234567), 3), "1,234,567");
  EXPECT_EQ(stringOfDecimalCount(Value(int64_t{1234567}), 0), "1,234,567");
  // 0.0625 is exact in binary, so this is a true tie at the third decimal; half even would give
  // 0.062. The negative tie goes away from zero.
  EXPECT_EQ(stringOfDecimalCount(Value(0.0625), 3), "0.063");  // half up, not half even
  EXPECT_EQ(stringOfDecimalCount(Value(-0.0625), 3), "-0.063");
  EXPECT_EQ(stringOfDecimalCount(Value(12345.5), 2), "12,345.5");
}

class RecordingDelegate : public Object, public TrackCategoryResponder {
 public:
  std::string className() const override { return "RecordingDelegate"; }
  void trackCategory(const std::string& category) override { seen.push_back(category); }
  std::vector<std::string> seen;
};

class PlainDelegate : public Object {
 public:
  std::string className() const override { return "PlainDelegate"; }
};

TEST(UIViewControllerTrackerTest, ForwardsNamesToADelegateThatAnswers) {
  PlainDelegate screen;
  trackCategory(screen, "看帖");  // no delegate installed: nothing

  auto delegate = std::make_shared<RecordingDelegate>();
  ObjectPtr current = delegate;
  // The provider reads `current` by reference, so assigning to it below changes the delegate
  // without another call here.
  setTrackerApplicationDelegateProvider([&] { return current; });
  trackCategory(screen, "看帖");
  // No name is not forwarded, while an empty name is.
  trackCategory(screen, std::nullopt);
  trackCategory(screen, "");
  EXPECT_EQ(delegate->seen, (std::vector<std::string>{"看帖", ""}));

  current = std::make_shared<PlainDelegate>();  // does not answer trackCategory
  trackCategory(screen, "天气");
  current = nullptr;
  trackCategory(screen, "天气");
  EXPECT_EQ(delegate->seen.size(), 2u);
  // Removed before `current`, which the provider refers to, goes out of scope.
  setTrackerApplicationDelegateProvider(nullptr);
}

}  // namespace
}  // namespace qimu
