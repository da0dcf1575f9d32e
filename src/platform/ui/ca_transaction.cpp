/*
 * Holds the animation settings that apply to layer changes, per application context. Reads and
 * writes both go to the top of a stack of explicit transactions, or to the implicit settings when
 * the stack is empty. A write to the implicit settings also schedules their return to the defaults
 * on the main run loop.
 */
#include "platform/ui/ca_transaction.h"

#include <vector>

#include "platform/foundation/app_context.h"
#include "platform/foundation/run_loop.h"

namespace qimu {
namespace {

struct Settings {
  bool disableActions = false;
  double duration = 0.25;
  std::optional<CAMediaTimingFunction> timing;
};

struct State {
  Settings implicit;
  std::vector<Settings> explicitStack;
};

// The application context's transactions.
State& transactionState() {
  return AppContext::current().state<State>();
}

// The implicit transaction ends with the current turn of the main loop.
void scheduleImplicitEnd() {
  // Only the address of tag matters: it identifies this request, so the earlier one can be
  // cancelled before a new one is queued.
  static int tag;
  RunLoop::main().cancelPerforms(&tag, "endImplicitTransaction");
  RunLoop::main().performAfter(0, &tag, "endImplicitTransaction",
                               [] { transactionState().implicit = Settings(); });
}

Settings& current() {
  State& s = transactionState();
  return s.explicitStack.empty() ? s.implicit : s.explicitStack.back();
}

Settings& writable() {
  // Explicit settings need no scheduled reset, because commit discards them with their stack
  // entry.
  if (transactionState().explicitStack.empty()) scheduleImplicitEnd();
  return current();
}

}  // namespace

// Pushes a copy: with an outer duration of 1, the inner transaction starts at 1, and changing it
// to 2 leaves the outer at 1 after commit.
void CATransaction::begin() { transactionState().explicitStack.push_back(current()); }

void CATransaction::commit() {
  if (!transactionState().explicitStack.empty()) transactionState().explicitStack.pop_back();
}

bool CATransaction::disableActions() { return current().disableActions; }

void CATransaction::setDisableActions(bool disable) { writable().disableActions = disable; }

double CATransaction::animationDuration() { return current().duration; }

void CATransaction::setAnimationDuration(double seconds) { writable().duration = seconds; }

std::optional<CAMediaTimingFunction> CATransaction::animationTimingFunction() {
  return current().timing;
}

void CATransaction::setAnimationTimingFunction(std::optional<CAMediaTimingFunction> function) {
  writable().timing = std::move(function);
}

}  // namespace qimu
