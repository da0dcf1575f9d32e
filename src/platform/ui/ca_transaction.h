#pragma once
// The grouping of layer changes: whether changes of a layer outside any view animation run
// their implicit animation (the actions switch), and how long those animations take. Every
// change belongs to the innermost explicit transaction (begin/commit, which nest and start
// from the enclosing one's settings), or else to the implicit transaction of the current
// turn of the main run loop, whose settings go back to the defaults when the turn ends.
// Main thread.
#include <optional>

#include "platform/ui/ca_media_timing_function.h"

namespace qimu {

class CATransaction {
 public:
  static void begin();
  // Ends the innermost explicit transaction; nothing when none is open.
  static void commit();

  // False (actions run) by default.
  static bool disableActions();
  static void setDisableActions(bool disable);
  // 0.25 s by default.
  static double animationDuration();
  static void setAnimationDuration(double seconds);
  // Unset (the default pacing) by default.
  static std::optional<CAMediaTimingFunction> animationTimingFunction();
  static void setAnimationTimingFunction(std::optional<CAMediaTimingFunction> function);

  // Drops every open transaction and the implicit one's settings (tests).
  static void resetForTesting();
};

}  // namespace qimu
