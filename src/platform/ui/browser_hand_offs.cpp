/*
 * Counts the web addresses handed over and keeps the latest, in state held per application context
 * and guarded by one mutex.
 */
#include "platform/ui/browser_hand_offs.h"

#include <mutex>

#include "platform/foundation/app_context.h"

namespace qimu {
namespace {

struct BrowserHandOffState {
  std::mutex mutex;
  uint64_t count = 0;
  std::string last;
};

BrowserHandOffState& browserHandOffs() { return AppContext::current().state<BrowserHandOffState>(); }

}  // namespace

void BrowserHandOffs::note(const URL& address) {
  // Returning here leaves count and last address untouched, so both describe accepted addresses
  // alone.
  if (!address.isHTTP() || address.host().empty()) return;
  BrowserHandOffState& s = browserHandOffs();
  std::lock_guard lock(s.mutex);
  ++s.count;
  s.last = address.absoluteString();
}

uint64_t BrowserHandOffs::count() {
  BrowserHandOffState& s = browserHandOffs();
  std::lock_guard lock(s.mutex);
  return s.count;
}

std::string BrowserHandOffs::last() {
  BrowserHandOffState& s = browserHandOffs();
  std::lock_guard lock(s.mutex);
  // The returned copy is made before the guard unlocks.
  return s.last;
}

}  // namespace qimu
