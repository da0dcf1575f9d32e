#pragma once
// settleMainLoop(clock, seconds): runs what is due on the main run loop while the manual clock
// moves `seconds` on in steps of 50 ms, and once more at the end, so that the timers, delayed
// calls and animations of that span have run in order.
#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

inline void settleMainLoop(ManualClock& clock, double seconds) {
  for (double t = 0; t < seconds; t += 0.05) {
    RunLoop::main().runPending();
    clock.advance(0.05);
  }
  RunLoop::main().runPending();
}

}  // namespace qimu
