#pragma once
// The person's browser tabs as the application's life cycle, as a phone's system drives it:
// while some page of the display is shown the application is active; when the last shown one
// is hidden (another tab, a minimised window) or closed, the application resigns active and
// enters the background (the delegate saves what it keeps, and the stored settings are
// written, as a phone writes them when an application leaves the screen); when a page is
// shown again it enters the foreground and becomes active. Each change is logged. Main thread.
#include <set>
#include <string>

#include "platform/display/display_event.h"

namespace qimu {

class DisplayLifeCycle {
 public:
  // Page `page` (the page's own random name) was shown, hidden or closed.
  void pageChanged(const std::string& page, DisplayEvent::PageState state);
  size_t shownPages() const { return shown_.size(); }

 private:
  std::set<std::string> shown_;
};

}  // namespace qimu
