/*
 * Checks that an AppContext keeps its own set of shared objects, one per type, and that a new
 * context becomes the current one until it ends. Shared accessors such as UserDefaults::standard()
 * and RunLoop::main() answer for the current context, so the tests compare addresses or effects
 * inside and after an inner scope. Small state types and a library set-up defined here make the
 * creation and the end of a context visible.
 */
#include "platform/foundation/app_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/class_registry.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"

namespace qimu {
namespace {

// Kept outside any context, so a state object can still record its end while its context is being
// taken down.
std::vector<std::string>& events() {
  static std::vector<std::string> list;
  return list;
}

struct Counter {
  int value = 0;
};

// Records its end; uses another piece of state while it ends.
struct Recorder {
  explicit Recorder(AppContext& context) : name("recorder " + std::to_string(++made)) {
    // Asking for the counter here guarantees that it exists before this object is finished, which
    // makes the counter the older of the two.
    context.state<Counter>().value += 1;
  }
  ~Recorder() {
    // Goes through current() on purpose: it works only if the ending context is still current and
    // the counter has not been destroyed yet.
    events().push_back(name + " ends, counter " +
                       std::to_string(AppContext::current().state<Counter>().value));
  }
  static inline int made = 0;
  std::string name;
};

struct Bare : Object {
  std::string className() const override { return "AppContextTestBare"; }
};

int librarySetUps = 0;
// Runs while the program's globals are initialised, before a test creates a context. The returned
// bool is what allows the registration to be written as a global.
const bool kLibrary = AppContext::registerLibrary(9, [](AppContext& context) {
  ++librarySetUps;
  context.state<Counter>().value = 100;
});

TEST(AppContextTest, EachContextHasItsOwnStateAndTheOuterOneComesBack) {
  ASSERT_TRUE(kLibrary);
  AppContext& outer = AppContext::current();
  UserDefaults& outerDefaults = UserDefaults::standard();
  RunLoop& outerLoop = RunLoop::main();
  {
    AppContext inner;
    EXPECT_EQ(&AppContext::current(), &inner);
    EXPECT_NE(&UserDefaults::standard(), &outerDefaults);
    EXPECT_NE(&RunLoop::main(), &outerLoop);
    // The first request creates the state and later ones return the same object.
    EXPECT_EQ(&inner.state<Counter>(), &inner.state<Counter>());
    EXPECT_NE(&inner.state<Counter>(), &outer.state<Counter>());
  }
  EXPECT_EQ(&AppContext::current(), &outer);
  EXPECT_EQ(&UserDefaults::standard(), &outerDefaults);
  EXPECT_EQ(&RunLoop::main(), &outerLoop);
}

TEST(AppContextTest, LibrarySetUpsRunForEveryNewContext) {
  // Other tests create contexts too, so the count is compared with its value at this point and not
  // with a fixed number.
  const int before = librarySetUps;
  AppContext first;
  EXPECT_EQ(librarySetUps, before + 1);
  EXPECT_EQ(first.state<Counter>().value, 100);
  {
    AppContext second;
    EXPECT_EQ(librarySetUps, before + 2);
  }
}

TEST(AppContextTest, StateEndsNewestFirstWhileTheContextIsCurrent) {
  events().clear();
  {
    AppContext context;
    context.state<Recorder>();  // made after the counter it uses, so it ends first
    // The set-up left 100 and the recorder made it 101. Writing 7 afterwards shows that the
    // recorder reads the live value when it ends.
    context.state<Counter>().value = 7;
  }
  // The number 1 holds because this test makes the only Recorder; the count is static and is not
  // reset with a context.
  EXPECT_EQ(events(), std::vector<std::string>{"recorder 1 ends, counter 7"});
}

TEST(AppContextTest, AContextEndedBeforeALaterOneLeavesTheChainWhole) {
  AppContext& outer = AppContext::current();
  // Owned by pointers so that the older context can be ended first, which nested scopes would not
  // allow.
  auto first = std::make_unique<AppContext>();
  auto second = std::make_unique<AppContext>();
  first.reset();
  EXPECT_EQ(&AppContext::current(), second.get());
  second.reset();
  // Ending the second context must lead back to the outer one, past the first, which no longer
  // exists.
  EXPECT_EQ(&AppContext::current(), &outer);
}

TEST(AppContextTest, ClassesRegisteredInAContextEndWithIt) {
  {
    AppContext context;
    ASSERT_TRUE(ClassRegistry::shared().registerClass<Bare>("AppContextTestBare", ""));
    EXPECT_TRUE(ClassRegistry::shared().create("AppContextTestBare"));
  }
  EXPECT_FALSE(ClassRegistry::shared().isRegistered("AppContextTestBare"));
}

TEST(AppContextTest, LogCapturesRecordTheLinesOfTheirOwnContext) {
  LogCapture outer;
  {
    AppContext context;
    {
      LogCapture first;
      qlog("inner line");
      LogCapture second;  // alive at the same time: the same lines
      // The line was logged before this capture was made. Captures alive together in one context
      // share their lines.
      EXPECT_EQ(second.lines(), std::vector<std::string>{"inner line"});
    }
    LogCapture later;  // the earlier captures are gone: it starts empty
    EXPECT_TRUE(later.lines().empty());
  }
  qlog("outer line");
  // This capture was alive while the inner line was logged, yet it holds just the line of its own
  // context.
  EXPECT_EQ(outer.lines(), std::vector<std::string>{"outer line"});
}

TEST(AppContextTest, ObserversAndQueuedWorkBelongToTheirContext) {
  int heard = 0;
  {
    AppContext context;
    NotificationCenter::defaultCenter().addObserver("AppContextTest", nullptr,
                                                    [&](const Notification&) { ++heard; });
    // The work is queued but never run here, and ending the context must drop it without running
    // it.
    RunLoop::main().dispatch([&] { ++heard; });
  }
  NotificationCenter::defaultCenter().post("AppContextTest");
  // Posting and running in the outer context gives a leftover observer or queued block its chance
  // to act. Either one would raise the count.
  RunLoop::main().runPending();
  EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace qimu
