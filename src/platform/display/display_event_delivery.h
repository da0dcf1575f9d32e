#pragma once
// Hands an event from the page to the application, on the main thread: gestures and typing
// go through the platform's touch injection (as tests drive the screens), alert buttons to
// the alert on screen, and what a web view's frame reported to that web view (its geometry,
// selection and scroll position, and link taps as the web view's own link clicks).
#include <string>

#include "platform/display/display_event.h"

namespace qimu {

class DisplayTreeBuilder;

// False (with *error) when the event names no live target (an alert no longer on screen, a
// web view gone) or is refused by it.
bool deliverDisplayEvent(const DisplayEvent& event, const DisplayTreeBuilder& nodes,
                         std::string* error = nullptr);

}  // namespace qimu
