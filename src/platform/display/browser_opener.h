#pragma once
// xdg-open started on the page that leads a browser to the display (browser_opening_page.h),
// and watched beside the main loop. The real xdg-open returns only when the browser it started
// is closed, so its end says little: when it ends and no browser came to the address, one line
// says so; when a browser came, nothing is said, however it ended. The watch ends at once with
// this object (a stop of the program), whatever the opener does; the opener runs on.
#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <thread>

namespace qimu {

class BrowserOpener {
 public:
  // Null (having said why in one line) when xdg-open cannot be started. `addressUsed` is
  // asked on the watch's thread once the opener ended.
  static std::unique_ptr<BrowserOpener> start(const std::string& pagePath, std::function<bool()> addressUsed,
                                              std::ostream& err);
  ~BrowserOpener();
  BrowserOpener(const BrowserOpener&) = delete;
  BrowserOpener& operator=(const BrowserOpener&) = delete;

 private:
  BrowserOpener() = default;
  void watch(std::function<bool()> addressUsed, std::ostream& err);

  pid_t pid_ = 0;
  int processHandle_ = -1;  // a pidfd: readable once the opener ended
  int stopEvent_ = -1;      // an eventfd: readable once the watch is to end
  std::thread watcher_;
};

}  // namespace qimu
