#include "platform/foundation/app_context.h"

#include <algorithm>
#include <utility>

namespace qimu {

namespace {

struct Library {
  int layer;
  AppContext::LibrarySetup setup;
};

// Filled during static initialisation (one entry per linked library), read-only afterwards.
std::vector<Library>& libraries() {
  static std::vector<Library> list;
  return list;
}

std::atomic<AppContext*> g_current{nullptr};
std::atomic<size_t> g_slots{0};

}  // namespace

bool AppContext::registerLibrary(int layer, LibrarySetup setup) {
  if (setup) libraries().push_back(Library{layer, setup});
  return true;
}

size_t AppContext::nextSlot() {
  return g_slots.fetch_add(1);
}

AppContext::AppContext() : previous_(g_current.load()) {
  g_current.store(this);
  std::vector<Library> ordered = libraries();
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Library& a, const Library& b) { return a.layer < b.layer; });
  for (const Library& library : ordered) library.setup(*this);
}

AppContext::~AppContext() {
  // The state is destroyed with this context current: destructors may use other state (and
  // so create it), so keep going until none is left.
  AppContext* const current = g_current.load();
  g_current.store(this);
  for (;;) {
    std::unique_ptr<Holder> last;
    {
      std::lock_guard lock(mutex_);
      if (created_.empty()) break;
      last = std::move(created_.back());
      created_.pop_back();
      std::replace(slots_.begin(), slots_.end(), last.get(), static_cast<Holder*>(nullptr));
    }
    last.reset();
  }
  if (current == this) {
    g_current.store(previous_);
    return;
  }
  // Ended before a context made after it: take it out of the chain.
  for (AppContext* later = current; later; later = later->previous_) {
    if (later->previous_ == this) {
      later->previous_ = previous_;
      break;
    }
  }
  g_current.store(current);
}

AppContext& AppContext::current() {
  if (AppContext* context = g_current.load()) return *context;
  // Never destroyed: threads may still use it while the process exits.
  static AppContext* const process = new AppContext();
  return *process;
}

void* AppContext::stateAt(size_t slot, Maker make) {
  std::lock_guard lock(mutex_);
  if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
  if (Holder* holder = slots_[slot]) return holder->get();
  // Created under the lock, which is recursive: a state may use other state to build itself.
  std::unique_ptr<Holder> made = make(*this);
  if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
  if (Holder* holder = slots_[slot]) return holder->get();
  slots_[slot] = made.get();
  created_.push_back(std::move(made));
  return slots_[slot]->get();
}

}  // namespace qimu
