#include "sample-site/forum_routes.h"

#include <algorithm>
#include <string>
#include <utility>

#include "sample-site/generated_forum.h"
#include "sample-site/hosts.h"
#include "sample-site/long_thread.h"
#include "sample-site/member_pages.h"
#include "sample-site/picture_routes.h"
#include "sample-site/posted_topics.h"
#include "sample-site/search_engine.h"

namespace qimu::sample {

namespace {

// A page of the board host at `path`: "/<digits>.html" is a thread's first page.
Response boardPage(SampleSite& served, const std::string& path, const std::string& query) {
  const std::string host(hosts::kBoard);
  if (auto posted = served.state<PostedTopics>().page(path)) {
    return served.filteredPage(host, path, query, std::move(*posted));
  }
  if (auto generated = generatedThreadPage(path)) {
    return served.filteredPage(host, path, query, std::move(*generated));
  }
  if (auto long_ = longThreadPage(served, host, path)) return *long_;
  constexpr std::string_view suffix = ".html";
  if (path.size() > suffix.size() + 1 && path.ends_with(suffix)) {
    const std::string id = path.substr(1, path.size() - 1 - suffix.size());
    if (std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return served.staticPage(host, "/" + id + "_1.html", query);
    }
  }
  return served.staticPage(host, path, query);
}

// A board's list as the site's threads make it, before the topics members posted.
Response boardList(SampleSite& served, const RecordedRequest& request) {
  if (auto generated = generatedBoardList(request)) return *generated;
  // The demo board lists the demo threads; the pages with the edge cases the parser tests
  // need stay under their own paths (ajax/page/subList-N.html).
  const std::string page = request.param("pageIndex").value_or("1");
  if (page == "1" || page == "2") {
    return served.staticPage(request.host, "/ajax/page/demo/subList-" + page + ".html");
  }
  return served.staticPage(request.host, "/ajax/page/subList-empty.html");
}

}  // namespace

void installForumRoutes(SampleSite& site) {
  installGeneratedForumRoutes(site);
  installSearchEngineRoutes(site);
  installPictureRoutes(site);
  installMemberPageRoutes(site);
  SampleSite* served = &site;
  site.route("POST", std::string(hosts::kBoard), "/ajax/page/subList",
             [served](const RecordedRequest& request) {
               if (!request.param("mainPlateId") || !request.param("subPlateId")) {
                 return Response::text(400, "missing board fields");
               }
               Response list = boardList(*served, request);
               served->state<PostedTopics>().showIn(list, request);
               return list;
             });
  site.route("GET", std::string(hosts::kBoard), "/*.html", [served](const RecordedRequest& request) {
    return boardPage(*served, request.path, request.query);
  });
  // Thread addresses made relative to another folder or host (a list page's relative link
  // resolved against the list's own address) lead to the thread all the same.
  const auto threadElsewhere = [served](const RecordedRequest& request) {
    return boardPage(*served, request.path.substr(request.path.rfind('/')), request.query);
  };
  site.route("GET", std::string(hosts::kBoard), "/ajax/page/[0-9]*.html", threadElsewhere);
  site.route("GET", std::string(hosts::kMember), "/[0-9]*.html", threadElsewhere);
}

}  // namespace qimu::sample
