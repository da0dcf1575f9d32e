#pragma once
// ScreenRoad: the main road as a person walks it through the launched application's own
// screens, every step a tap through the injection API: each tab in turn, then on the board
// list an area and its first board, the board's topic list and its second page (the
// load-more row), the first thread in the reader, the reader's next-page button to the last
// page, and back (the reader's exit button, the list's back button) to the board list. Each
// step prints what the screen shows; the first step whose screen does not come ends the walk
// with a clear error. Main thread only, on the real clock.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/road/screen_finder.h"

namespace qimu {

class ThreadViewController;
class UINavigationController;
class UITabBarController;

struct ScreenRoadReport {
  std::vector<std::string> tabs;     // the tab titles tapped, in order
  std::string area, board;           // the area unfolded and the board opened
  std::vector<std::string> page1;    // the threads the topic list showed first
  std::vector<std::string> page2;    // those the load-more row brought
  std::string thread;                // the thread read
  std::vector<int> threadPages;      // the page numbers the reader showed, in order
  int threadTotalPages = 0;
  bool backAtBoardList = false;
  std::string error;                 // the failed step and why; empty after a whole walk
};

class ScreenRoad {
 public:
  // How long a screen may take to show what a tap asked for (it may ask the site).
  static constexpr double kScreenTimeout = 30;
  static constexpr int kMaxThreadPages = 50;

  explicit ScreenRoad(double screenTimeout = kScreenTimeout) : timeout_(screenTimeout) {}

  bool run(std::ostream& out);
  const ScreenRoadReport& report() const { return report_; }

 private:
  bool fail(std::ostream& out, const std::string& step, const std::string& why);
  bool walkTabs(std::ostream& out);
  bool openBoard(std::ostream& out);
  bool readSecondPage(std::ostream& out);
  bool readThread(std::ostream& out);
  bool goBack(std::ostream& out);

  std::shared_ptr<UINavigationController> navigation() const;
  std::shared_ptr<UITabBarController> tabs() const;
  std::shared_ptr<ThreadViewController> reader() const;
  // The first label of each thread row shown, top to bottom.
  std::vector<ShownLabel> threadRows() const;
  // What the screen shows under the bars, a few labels on one line.
  std::string summary(size_t most = 6) const;

  double timeout_;
  ScreenFinder screen_;
  ScreenRoadReport report_;
};

}  // namespace qimu
