#pragma once
// What a controller is handed while its view changes size (a rotation): it may queue work
// to run with the change's animation and after it. The platform runs the animations once
// the new size is in place, then the completions, in the order they were queued.
#include <functional>
#include <vector>

#include "platform/ui/ui_orientation.h"

namespace qimu {

class UIViewControllerTransitionCoordinator {
 public:
  using Block = std::function<void()>;

  UIViewControllerTransitionCoordinator(double duration, UIInterfaceOrientation from,
                                        UIInterfaceOrientation to)
      : duration_(duration), from_(from), to_(to) {}

  // `animateAlongsideTransition:completion:`; either block may be empty.
  void animateAlongsideTransition(Block animation, Block completion);
  double transitionDuration() const { return duration_; }
  UIInterfaceOrientation fromOrientation() const { return from_; }
  UIInterfaceOrientation toOrientation() const { return to_; }

  // Runs the queued animations, then the queued completions (each list once).
  void runAnimations();
  void runCompletions();

 private:
  double duration_;
  UIInterfaceOrientation from_;
  UIInterfaceOrientation to_;
  std::vector<Block> animations_;
  std::vector<Block> completions_;
};

}  // namespace qimu
