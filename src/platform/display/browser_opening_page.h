#pragma once
// The page `qimu --open` starts the browser on: a page only the person can read that sends
// their browser on to a one-time address, so that no program's arguments (which every local
// user sees in the process list, the browser's for as long as it runs) hold the address. It
// lives in a folder of its own (0700, "qimu-open-XXXXXX") in the user's runtime folder
// ($XDG_RUNTIME_DIR), else in the home's temporary folder; it is removed once the address was
// used, and its folder with this object.
//
// The object holds a lock on its folder while it lives: a folder whose lock nobody holds was
// left by a qimu that could not remove it (a SIGKILL), and the next start removes it.
#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>

namespace qimu {

class DisplayServer;

class BrowserOpeningPage {
 public:
  // Null (having said why in one line) when it cannot be written.
  static std::unique_ptr<BrowserOpeningPage> write(DisplayServer& display, std::ostream& err);

  // Where the pages' folders are made.
  static std::string folderBase();
  // Removes the page folders in `base` that are this user's and that no living page holds
  // (a folder another user made, or anything that is not a folder, is left as it is).
  static void removeLeftOvers(const std::string& base);

  ~BrowserOpeningPage();
  BrowserOpeningPage(const BrowserOpeningPage&) = delete;
  BrowserOpeningPage& operator=(const BrowserOpeningPage&) = delete;

  const std::string& path() const { return path_; }
  // Whether a browser came to the one-time address the page leads to (any thread).
  bool addressUsed() const { return used_->load(); }

 private:
  BrowserOpeningPage() = default;

  std::unique_ptr<BrowserOpeningPage> fail(std::ostream& err, const std::string& where);

  std::string folder_;
  std::string path_;
  int folderLock_ = -1;
  std::shared_ptr<std::atomic<bool>> used_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace qimu
