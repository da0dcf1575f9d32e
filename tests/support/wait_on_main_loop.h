#pragma once
// waitOnMainLoop(condition): runs the main run loop on the real clock until the condition
// holds, for at most `deadline` seconds; true when it held. A test waits so for the state its
// next line needs (a screen shown, an answer come) instead of running the loop a fixed time.
#include <functional>

#include "platform/foundation/run_loop.h"

namespace qimu {

// Long enough for a loaded machine; a passing test never waits it out.
inline constexpr double kMainLoopWaitDeadline = 20;

inline bool waitOnMainLoop(const std::function<bool()>& condition,
                           double deadline = kMainLoopWaitDeadline) {
  return RunLoop::main().runUntil(condition, deadline);
}

}  // namespace qimu
