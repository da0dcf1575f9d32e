/*
 * Builds HTML pages that list threads for a member. The two routes filter the threads currently
 * served down to those the member started or replied to, sort them by date and pass them to
 * memberListPage, which cuts out one page of rows and adds the link to the next. threadListPage
 * shares that renderer but takes the choice and order of threads from its caller. The lists hold
 * pointers into a vector local to each request, so that vector must live until the page is
 * rendered.
 */
#include "sample-site/member_pages.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/foundation/html_escape.h"
#include "sample-site/gbk_page.h"
#include "sample-site/generated_forum.h"
#include "sample-site/hosts.h"
#include "sample-site/served_threads.h"

namespace qimu::sample {

namespace {

enum class MemberListKind { Started, RepliedTo };

// Anything but one to six digits counts as page 1, which also keeps std::stoi within range. "0"
// passes the digit check and is raised to 1, so the row offset taken from page - 1 can't go
// negative.
int memberListPageNumber(const RecordedRequest& request) {
  const std::string text = request.param("page").value_or("1");
  if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 1;
  }
  return std::max(1, std::stoi(text));
}

std::string threadAddress(const ServedThread& thread) {
  return "http://" + std::string(hosts::kBoard) + "/" + thread.id + ".html";
}

// The page of a list: its rows, kPageRows from the page's first, and the next page's link.
Response memberListPage(const std::vector<const ServedThread*>& threads, MemberListKind kind,
                        const std::string& address, int page) {
  std::string rows;
  // Pages count from 1, so page 3 starts at row 2 * kPageRows. For a page past the last one, end
  // is threads.size() and first is not below it: the loop adds no rows and no next link follows.
  const size_t first = static_cast<size_t>(page - 1) * kPageRows;
  const size_t end = std::min(threads.size(), first + kPageRows);
  for (size_t n = first; n < end; ++n) {
    const ServedThread& t = *threads[n];
    if (kind == MemberListKind::Started) {
      rows += "    <li>\n      <div class=\"column1\"><a class=\"postTitle\" href=\"" + threadAddress(t) + "\">" +
              escapeHTML(t.title) + "</a></div>\n      <div class=\"column3\">" +
              escapeHTML(t.date) + "</div>\n    </li>\n";
    } else {
      rows += "    <li><a class=\"hi-rTitle\" href=\"" + threadAddress(t) + "\">回复：" +
              escapeHTML(t.title) + "</a><span class=\"mr15\">" + escapeHTML(t.date) +
              "</span></li>\n";
    }
  }
  const bool started = kind == MemberListKind::Started;
  std::string body = "<div class=\"hi-main\">\n  <ul class=\"pstListUl clearfix\">\n" +
                     (started ? rows : std::string()) + "  </ul>\n";
  // Replied-to rows go into a second list with its own class; the "pstListUl" list before it then
  // stays in the page, but empty.
  if (!started) body += "  <ul class=\"hi-msgListUl\">\n" + rows + "  </ul>\n";
  if (end < threads.size()) {
    body += "  <div class=\"m-page\"><a href=\"" + address + "?page=" + std::to_string(page + 1) +
            "\">下一页</a></div>\n";
  }
  return gbkHtmlPage(
      "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=gbk\"><title>" + std::string(started ? "TA的发帖" : "TA的回帖") +
      "</title></head>\n<body>\n" + body + "</div>\n</body>\n</html>\n");
}

}  // namespace

Response threadListPage(SampleSite& site, const std::vector<std::string>& threadIds,
                        const RecordedRequest& request) {
  const std::vector<ServedThread> all = servedThreads(site);
  std::map<std::string, const ServedThread*> byId;
  // The map points into all, which must not change from here on. Walking threadIds rather than all
  // keeps the caller's order, and an id given twice is listed twice.
  for (const ServedThread& thread : all) byId.emplace(thread.id, &thread);
  std::vector<const ServedThread*> listed;
  for (const std::string& id : threadIds) {
    if (auto found = byId.find(id); found != byId.end()) listed.push_back(found->second);
  }
  return memberListPage(listed, MemberListKind::Started, request.path, memberListPageNumber(request));
}

void installMemberPageRoutes(SampleSite& site) {
  SampleSite* served = &site;
  for (const MemberListKind kind : {MemberListKind::Started, MemberListKind::RepliedTo}) {
    const std::string glob = kind == MemberListKind::Started ? "/space/[0-9]*/subject" : "/space/[0-9]*/reply";
    site.route("GET", std::string(hosts::kMember), glob, [served, kind](const RecordedRequest& request) {
      // A stored page wins over the generated list; only a 404 from the static pages leads on to
      // building one.
      Response own = served->staticPage(request.host, request.path, request.query);
      if (own.status != 404) return own;
      // "/space/" is 7 characters long, so for "/space/10086/subject" the last slash is at 12 and
      // the 5 characters from 7 on give "10086".
      const std::string member = request.path.substr(7, request.path.rfind('/') - 7);
      const std::vector<ServedThread> all = servedThreads(*served);
      std::vector<const ServedThread*> threads;
      for (const ServedThread& thread : all) {
        const bool theirs = kind == MemberListKind::Started
                                ? thread.starterId == member
                                : std::find(thread.replierIds.begin(), thread.replierIds.end(), member) !=
                                      thread.replierIds.end();
        if (theirs) threads.push_back(&thread);
      }
      // Dates are compared as text, the greater first; the stable sort leaves threads of equal
      // date in the order servedThreads gave them.
      std::stable_sort(threads.begin(), threads.end(),
                       [](const ServedThread* a, const ServedThread* b) { return a->date > b->date; });
      return memberListPage(threads, kind, request.path, memberListPageNumber(request));
    });
  }
}

}  // namespace qimu::sample
