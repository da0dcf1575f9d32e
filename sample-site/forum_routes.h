#pragma once
// The forum's dynamic addresses on the sample site, answered from its static pages:
//   POST bbs.example.com/ajax/page/subList  a board's topic list: the demo board's
//                                           (ajax/page/demo/subList-N.html, written by
//                                           sample-site/demo/generate.py) for pages 1 and 2
//                                           of "pageIndex", the empty list after them; a
//                                           request without the board fields "mainPlateId"
//                                           and "subPlateId" is refused (400)
//   GET  bbs.example.com/<id>.html          a thread's first page, served from <id>_1.html
//   GET  bbs.example.com/ajax/page/<id>.html,
//        my.example.com/<id>.html            the same thread (a list's relative link
//                                           resolved against the list's own address)
// The topics members posted (posted_topics.h) come first in their board's list and answer at
// their addresses. Every other board of the site, the generated threads, the union ranking and the unions'
// threads come from the generated forum (generated_forum.h), the pictures the pages show
// without a file of their own from picture_routes.h, a member's lists of threads started and
// replied to from member_pages.h. Other pages of the host are
// served as they are. The demo and the end-to-end tests install
// them; the qimu-sample-site program always has them.
#include "sample-site/sample_site.h"

namespace qimu::sample {

void installForumRoutes(SampleSite& site);

}  // namespace qimu::sample
