#pragma once
// A member's thread lists on the member host, made from the threads the site serves
// (served_threads.h), in the shape of the member host's list pages (GBK):
//
//   GET my.example.com/space/<id>/subject[?page=n]  the threads the member started, newest
//                                                   first: rows "pstListUl", kPageRows a page
//   GET my.example.com/space/<id>/reply[?page=n]    the threads the member replied to, newest
//                                                   first, each once: rows "hi-msgListUl"
//
// with "下一页" while more follow. A member with a list page of its own under pages/ keeps it.
// The member endpoints answer the logged-in member's reading list ("/ugc/read") with
// threadListPage.
#include <string>
#include <vector>

#include "sample-site/sample_site.h"

namespace qimu::sample {

// The page the request asks ("page", 1 without it) of the given threads (ids, in order; ids the
// site does not serve are left out), as the member host lists the threads a member started.
Response threadListPage(SampleSite& site, const std::vector<std::string>& threadIds,
                        const RecordedRequest& request);

// Registers the member lists (installForumRoutes does).
void installMemberPageRoutes(SampleSite& site);

}  // namespace qimu::sample
