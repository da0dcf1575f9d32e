#pragma once
// waitOnMainLoop(condition): runs the main run loop on the real clock until the condition
// holds, for at most `deadline` seconds; true when it held. A test waits so for the state its
// next line needs (a screen shown, an answer come) instead of running the loop a fixed time.
//
// waitOnMainLoopPast(seconds): runs the main run loop until a call put on it now for `seconds`
// later has run. Delayed calls run in the order of their due time (those due at the same time
// in the order made), so every call made before it for that time or sooner has run too: a
// test that checks that something did not happen after the application's delay waits so for
// the moment that delay ends.
//
// waitForQueuedMainWork(): runs the main run loop until every task queued on it before the
// call has run (an event the display took in, a request's end posted by its transport). A
// test that checks that something did not happen waits so for the moment it would have.
#include <functional>
#include <memory>

#include "platform/foundation/run_loop.h"

namespace qimu {

// Long enough for a loaded machine; a passing test never waits it out.
inline constexpr double kMainLoopWaitDeadline = 20;

inline bool waitOnMainLoop(const std::function<bool()>& condition,
                           double deadline = kMainLoopWaitDeadline) {
  return RunLoop::main().runUntil(condition, deadline);
}

inline bool waitOnMainLoopPast(double seconds, double deadline = kMainLoopWaitDeadline) {
  auto ran = std::make_shared<bool>(false);
  RunLoop::main().performAfter(seconds, nullptr, [ran] { *ran = true; });
  return waitOnMainLoop([ran] { return *ran; }, seconds + deadline);
}

inline bool waitForQueuedMainWork(double deadline = kMainLoopWaitDeadline) {
  // Tasks run in the order they were queued: this one runs after all that came before it.
  // Shared, as the task may still run after a wait that gave up.
  auto reached = std::make_shared<bool>(false);
  RunLoop::main().dispatch([reached] { *reached = true; });
  return waitOnMainLoop([reached] { return *reached; }, deadline);
}

}  // namespace qimu
