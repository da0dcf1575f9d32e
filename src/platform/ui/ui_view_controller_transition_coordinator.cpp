/*
 * Keeps two queues of blocks, one for a transition's animations and one for its completions, and
 * runs each in the order queued before emptying it.
 */
#include "platform/ui/ui_view_controller_transition_coordinator.h"

#include <utility>

namespace qimu {

void UIViewControllerTransitionCoordinator::animateAlongsideTransition(Block animation,
                                                                       Block completion) {
  if (animation) animations_.push_back(std::move(animation));
  if (completion) completions_.push_back(std::move(completion));
}

void UIViewControllerTransitionCoordinator::runAnimations() {
  // Blocks may queue more blocks; those run too.
  for (size_t i = 0; i < animations_.size(); ++i) {
    // Copied out first, because a block that queues another can make the vector reallocate and
    // move the element being run.
    Block block = animations_[i];
    block();
  }
  animations_.clear();
}

void UIViewControllerTransitionCoordinator::runCompletions() {
  for (size_t i = 0; i < completions_.size(); ++i) {
    Block block = completions_[i];
    block();
  }
  completions_.clear();
}

}  // namespace qimu
