#pragma once
// The removal shared by the observer lists (notification centre, key-value observing). A list
// holds shared registrations with an atomic `removed` flag that a delivery under way checks
// before each call.
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qimu {

// Takes out of `list` every registration `pred` picks, under `mutex`, and marks it removed so
// that a delivery already under way skips it from then on. The registrations (and what their
// callbacks capture) are released after the lock is given up, so a captured object's
// destructor may use the list again.
template <class Registration, class Pred>
void removeObservers(std::mutex& mutex, std::vector<std::shared_ptr<Registration>>& list,
                     Pred pred) {
  std::vector<std::shared_ptr<Registration>> removed;
  {
    std::lock_guard lock(mutex);
    for (auto it = list.begin(); it != list.end();) {
      if (pred(std::as_const(**it))) {
        (*it)->removed.store(true);
        removed.push_back(std::move(*it));
        it = list.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace qimu
