#pragma once
// Every thread the sample site serves on its board host, as its pages show it: the thread
// pages under pages/ (the demo board's and the parsers' pages, "<id>_1.html" and the pages
// after it, with the replies members posted since), the long thread and the generated
// forum's threads and the topics members posted (posted_topics.h). The web search engine looks through them, and a member's pages list the
// threads a member started and replied to.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sample-site/sample_site.h"

namespace qimu::sample {

struct ServedThread {
  std::string id;
  std::string title;
  std::string starterId, starterName;
  std::string date;                     // "2026-12-05 14:30"
  std::vector<std::string> replierIds;  // the writer of each reply, in the thread's order
};

// A thread page (UTF-8) read as the forum's thread pages are laid out: its title, starter,
// date and the repliers of that page. Nothing when the page has no title.
std::optional<ServedThread> servedThreadOfPage(std::string_view id, std::string_view page);

// All of them: the static pages' threads first, in the order of their ids.
std::vector<ServedThread> servedThreads(SampleSite& site);

}  // namespace qimu::sample
