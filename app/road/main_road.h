#pragma once
// MainRoad: the main road through the engine alone, as the end-to-end tests walk it: the board tree, the topic list of the first
// board (pages 1 and 2, through the site's list request), then the first thread of that list
// opened in the thread reader and read page by page to its last page (a thread the history
// says was left past its first page is read from there, then again from the first page); the
// reader records the reading state in the history after every page and writes a snapshot of
// its page into the home's "Snapshots" folder.
// Each step is printed as text; the first step that fails ends the walk with a clear error.
//
// The site is reached at its own host names; where the connections go (the sample site on
// loopback) is the network layer's connect-to map. Main thread only.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/model/bbs_post.h"
#include "engine/model/bbs_topic.h"

namespace qimu {
class ThreadViewController;
}

namespace qimu {

// One thread page as it was read.
struct ThreadPageRead {
  std::string url;
  std::string title;
  uint64_t accessCount = 0;
  uint64_t replyCount = 0;
  std::shared_ptr<BBSPost> owner;  // the starter's post, on the page that shows it
  std::vector<std::shared_ptr<BBSPost>> posts;
  std::shared_ptr<BBSLink> link;
};

// What the walk read, for callers that look past the printed text.
struct MainRoadReport {
  std::vector<BBSAreaPtr> areas;
  BBSTopicPtr board;
  std::vector<BBSItemPtr> topicPage1;
  std::vector<BBSItemPtr> topicPage2;  // the rows page 1 did not already list
  BBSItemPtr thread;
  std::string resumedFrom;  // the history's last page of the thread before the walk, if any
  std::vector<ThreadPageRead> pages;
  std::string error;  // the failed step and why; empty after a whole walk
};

class MainRoad {
 public:
  // Registers the record and parser classes the walk creates by name and connects the items
  // to the reading history.
  MainRoad();

  // Walks the road, printing to `out`; false when a step failed (the report says which).
  bool run(std::ostream& out);
  const MainRoadReport& report() const { return report_; }

  // The most pages of one thread the walk reads (a page-link loop cannot hold it forever).
  static constexpr int kMaxThreadPages = 50;

 private:
  bool fail(std::ostream& out, const std::string& step, const std::string& why);
  bool readBoardTree(std::ostream& out);
  bool readTopicList(std::ostream& out);
  bool readThread(std::ostream& out);
  // Runs the main loop until the reader's page request has ended; false with `error` saying
  // why when the page did not render.
  static bool waitForPage(ThreadViewController& reader, std::string& error);

  MainRoadReport report_;
};

}  // namespace qimu
