/*
 * Keeps the set of shown pages and moves the shared application between foreground and background
 * as pages come and go. The application's own state is asked at each report, so a repeated one
 * asks for no second transition.
 */
#include "platform/display/display_life_cycle.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/ui_application.h"

namespace qimu {

namespace {

// A page names itself with a short random word; more pages than this are not kept apart.
constexpr size_t kMostPages = 64;

}  // namespace

void DisplayLifeCycle::pageChanged(const std::string& page, DisplayEvent::PageState state) {
  auto application = UIApplication::sharedApplication();
  if (state == DisplayEvent::PageState::Visible) {
    // A page beyond the limit still wakes the application below, but does not count as shown
    // later.
    if (shown_.size() < kMostPages) shown_.insert(page);
    switch (application->applicationState()) {
      case UIApplicationState::Background:
        qlog("display: a page is shown: the application enters the foreground");
        application->enterForeground();
        break;
      case UIApplicationState::Inactive:
        qlog("display: a page is shown: the application becomes active");
        application->becomeActive();
        break;
      case UIApplicationState::Active:
        break;
    }
    return;
  }
  shown_.erase(page);
  // With A and B shown, hiding A leaves B, so the application stays as it is.
  if (!shown_.empty()) return;
  // A page hidden first and closed afterwards gets here twice; the second time only the log line
  // is left to do.
  if (application->applicationState() == UIApplicationState::Background) {
    if (state == DisplayEvent::PageState::Closed) {
      qlog("display: the last shown page was closed: the application stays in the background");
    }
    return;
  }
  qlog(std::string("display: the last shown page was ") +
       (state == DisplayEvent::PageState::Closed ? "closed" : "hidden") +
       ": the application enters the background");
  application->enterBackground();
  // Comes after enterBackground, so that settings the delegate changes during that call are
  // written too.
  if (!UserDefaults::standard().synchronize()) {
    qlog("display: the stored settings could not be written");
  }
}

}  // namespace qimu
