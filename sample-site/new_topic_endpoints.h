#pragma once
// The new-topic endpoints of the sample site, answering as the forum does. The form page
// itself is a static page (bbs.example.com/subject/add: its submit link carries the form id
// "form-42" and the token kSampleNewTopicToken). Both POSTs take multipart/form-data bodies
// from a member logged in (the session of member_endpoints.h, cookie "_xs") and answer JSON:
//   POST board /ajax/audit/subject-add  title, body, date: {"result":true} when the text may
//                                       be posted (it becomes the text of the session's next
//                                       topic of that title), else {"result":false,"msg":...}:
//                                       no session, a body that is not multipart, an empty
//                                       title or body, a forbidden word
//   POST board /ajax/subject/add        attr, mainPlateId, union, unionName, subPlateId, title,
//                                       tag, isHidden, imgUrl, isVideo, topic, fmtoken,
//                                       currformid, date: {"result":true,"detail":"http://
//                                       bbs.example.com/<new id>.html"} for a new topic (ids from
//                                       kFirstNewTopicId on), else {"result":false,"msg":...}: no
//                                       session, not multipart, the form's token missing or not
//                                       the page's, no board, no title
// A new topic is served at that address and first in its board's list from then on, by the
// member who posted it, and kept across the site's restarts (posted_topics.h).
#include <string_view>

#include "sample-site/sample_site.h"

namespace qimu::sample {

inline constexpr std::string_view kSampleNewTopicToken = "tok-abc123";
inline constexpr unsigned kFirstNewTopicId = 10120001;

void installNewTopicEndpoints(SampleSite& site);

}  // namespace qimu::sample
