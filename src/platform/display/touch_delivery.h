#pragma once
// The display's way of delivering gestures and typing to the key window: hit testing, then
// the touch's phases to the view under the finger (controls track it and send their
// actions); a tap in a text field or text view makes it the first responder; typing goes to
// the first responder. Main thread.
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace qimu {

class TouchDelivery {
 public:
  static void tap(CGPoint windowPoint, int tapCount = 1);
  static void longPress(CGPoint windowPoint, double seconds = 0.8);
  static void swipe(CGPoint from, CGPoint to, double seconds = 0.15);
  static void drag(const std::vector<CGPoint>& path, double seconds);
  static void pinch(CGPoint centre, double startSpan, double endSpan, double seconds);
  static void typeText(const std::string& utf8);
  static void pressReturn();
  static void deleteBackward();
};

}  // namespace qimu
