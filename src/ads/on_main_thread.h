#pragma once
// What the ad objects do with an answer that may come on a network's own thread: run it on
// the main thread, at once when already there, else queued. Only a weak reference crosses
// from the network's thread, so an ad object never ends on that thread.
#include <memory>
#include <utility>

#include "platform/foundation/object.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

// Calls fn(object) on the main thread while the object lives.
template <class T, class Fn>
void onMainThread(T& object, Fn fn) {
  std::weak_ptr<Object> weak = object.weak_from_this();
  auto task = [weak, fn = std::move(fn)]() mutable {
    if (auto self = std::static_pointer_cast<T>(weak.lock())) fn(*self);
  };
  if (isMainThread()) {
    task();
  } else {
    dispatchMain(std::move(task));
  }
}

}  // namespace qimu
