#pragma once
// Hands an event from the page to the application, on the main thread: the pointer (as it
// happens), gestures, the wheel, selection and typing go through the platform's touch
// injection (as tests drive the screens), a chosen file to the view that asked for it, alert buttons to
// the alert on screen, and what a web view's frame reported to that web view (its geometry,
// selection and scroll position, the click handler of a tapped element run by the web view,
// and link taps as the web view's own link clicks), a command of the edit menu to the menu,
// the browser's back button as the application's back (display_app_back.h), the person's
// clipboard to the general pasteboard, and the tab shown, hidden or closed to the
// application's life cycle (display_life_cycle.h).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/display_event.h"
#include "platform/display/display_http.h"
#include "platform/display/display_life_cycle.h"

namespace qimu {

class DisplayTreeBuilder;

// The fingers the person's pointers hold down (main thread). A pointer is named by where it
// went down (0: the page; a web view's node: that web view's frame) and the browser's number
// for it there.
class DisplayPointers {
 public:
  // A pointer that goes down again before it came up (its lifting was lost) cancels its
  // earlier touch first. `time`: when the person made the phase on the page's clock, when
  // the page told it (the touches are timed by it: touch_injector.h).
  void down(uint64_t place, uint64_t pointer, CGPoint windowPoint, std::optional<double> time = std::nullopt);
  void move(uint64_t place, uint64_t pointer, CGPoint windowPoint, std::optional<double> time = std::nullopt);
  void up(uint64_t place, uint64_t pointer, CGPoint windowPoint, std::optional<double> time = std::nullopt);
  void cancel(uint64_t place, uint64_t pointer, std::optional<double> time = std::nullopt);

 private:
  std::map<std::pair<uint64_t, uint64_t>, uint64_t> fingers_;
};

// False (with *error) when the event names no live target (an alert no longer on screen, a
// web view gone) or is refused by it.
bool deliverDisplayEvent(const DisplayEvent& event, const DisplayTreeBuilder& nodes,
                         DisplayPointers& pointers, DisplayLifeCycle& lifeCycle,
                         std::string* error = nullptr);

// A file the person chose in the file chooser over the view shown as node `view`: received
// into a new file of the home's temporary folder ("display-files", newDisplayFilePath) and
// handed to the view (file_choosing.h), which then keeps it. NoView when no view taking files
// is on screen there; Refused with the view's reason (the received file is then not kept).
struct DisplayFileOutcome {
  enum class Status { Taken, NoView, Refused };
  Status status = Status::Taken;
  std::string why;
};
DisplayFileOutcome deliverDisplayFile(uint64_t view, DisplayBodyFile& file, const DisplayTreeBuilder& nodes);
// A new path in that folder for a file of `mimeType` (its extension; a random name); "" (with
// *error) when the folder cannot be made.
std::string newDisplayFilePath(std::string_view mimeType, std::string* error = nullptr);
// Removes that folder with whatever an earlier run left in it (files being received when it
// was stopped). On starting the display, before any file comes.
void clearDisplayFiles();

}  // namespace qimu
