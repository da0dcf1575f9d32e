#pragma once
// The sample site's generated forum: enough boards, threads, pages and unions that a person
// (and the list tests) meet real paging, merging and last pages. Everything is made in code
// from the thread's id, the same on every run:
//
//   POST bbs.example.com/ajax/page/subList     every board of the site's tree but the demo
//                                              board (mainPlateId 1, subPlateId 0): between
//                                              8 and 60 threads, kPageRows a page, in the
//                                              order of the channel "subKind" (1 newest
//                                              replies, 2 newest posts, 3 most read, 4 to 8
//                                              smaller selections; a page of newest replies
//                                              repeats the last thread of the page before);
//                                              the empty list after the last page
//   GET  bbs.example.com/<id>.html, <id>_<n>.html  a generated thread's pages (four replies a
//                                              page; some starters show a picture)
//   GET  union.example.com/rank[?page=n]       the union ranking: kUnionCount unions,
//                                              kRankRows a page, "下一页" on all but the last
//   GET  union.example.com/union/union-subject a union's threads: "unionIds[]", "pageNum",
//                                              "type" (0 newest, 1 digest); other unions get
//                                              the static page
//   GET  union.example.com/union/<id>          a union's page: its name, leader and threads
//   GET  bbs.example.com/space/<id>, /user/<id>  a member's page, for members without a page
//                                              of their own
//   GET  img.example.com/badge/<id>.png        a union's badge (one of the sample pictures)
//
// The threads the parser pages list without a page of their own (10010002, 20010001 ...)
// are answered as one-page threads, so every row of every sample page opens.
//
// Pages are GBK, as the site's are. A member can join and leave every union of the ranking
// (member_endpoints.h).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sample-site/sample_site.h"

namespace qimu::sample {

inline constexpr int kPageRows = 20;
inline constexpr int kRankRows = 12;
inline constexpr int kUnionCount = 30;
inline constexpr int kFirstUnionId = 301;

// The number of threads a board lists (0 for the demo board and for boards not in the tree).
int generatedThreadCount(std::string_view mainPlateId, std::string_view subPlateId);
// The id of a board's n-th thread (from 0) in its newest-posts order.
std::string generatedThreadId(std::string_view mainPlateId, std::string_view subPlateId, int n);
// The title of a generated thread (UTF-8); nothing for an id that is not one.
std::optional<std::string> generatedThreadTitle(std::string_view threadId);
// The number of pages of a generated thread (0 for an id that is not one).
int generatedThreadPages(std::string_view threadId);

// Every generated thread of every board and every thread answered for the parser pages:
// id, title, starter's name, date ("2026-12-05 14:30"), the starter's member id and the
// member id of each reply's writer, in the thread's order.
struct GeneratedThreadSummary {
  std::string id, title, starter, date, starterId;
  std::vector<std::string> replierIds;
};
std::vector<GeneratedThreadSummary> allGeneratedThreads();

// A board's list page for a list request, or nothing when the request is not the generated
// boards' (the demo board, missing fields).
std::optional<Response> generatedBoardList(const RecordedRequest& request);
// A generated thread's page for "/<id>.html" or "/<id>_<n>.html"; nothing for other paths.
std::optional<Response> generatedThreadPage(std::string_view path);

// A union the ranking lists (kFirstUnionId to kFirstUnionId + kUnionCount - 1): its name,
// level and member count; nothing for another id.
struct GeneratedUnion {
  std::string name;
  int level = 1, members = 0;
};
std::optional<GeneratedUnion> generatedUnion(std::string_view unionId);

// What a row of a board's list and a thread's page show of a thread (the generated ones and
// the topics members post, posted_topics.h).
struct ThreadPageFacts {
  std::string id, title, starterId, starterName;
  std::string date;  // "2026-12-05 14:30"
  int views = 0, replies = 0;
};
// The thread's row of a board's list (UTF-8).
std::string boardListRow(const ThreadPageFacts& thread);
// Page `page` of a thread of `pages` pages (UTF-8): the starter's post on the first page
// (`starterHtml`, its content as HTML), then the reply list's items (`replyItems`).
std::string threadPageHtml(const ThreadPageFacts& thread, int page, int pages, const std::string& starterHtml,
                           const std::string& replyItems);

// Registers the union ranking, the union threads and the badges (installForumRoutes does).
void installGeneratedForumRoutes(SampleSite& site);

}  // namespace qimu::sample
