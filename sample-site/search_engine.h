#pragma once
// The web search engine's advanced search on the sample site, as the in-site search asks it:
//
//   GET search.example.com/s?tn=baiduadv&ie=utf-8&q1=WORDS&rn=50&lm=DAYS&q5=WHERE&pn=OFFSET...
//
// answers a result page (UTF-8) of the threads the site serves (served_threads.h) whose title
// holds the words (q5 "1": the title only; otherwise the title or the starter's name), newest
// first, rn a page
// from the offset pn, with a "下一页>" link while more follow; lm 7 or 30 keeps the threads of
// the last 7 or 30 days before the forum's newest day (2026-12-12); a search without hits gets
// the engine's no-result page, and the word "broken" the engine's error page. Requests
// without "tn=baiduadv" get the static pages as before (pages/query-pages.txt).
#include "sample-site/sample_site.h"

namespace qimu::sample {

void installSearchEngineRoutes(SampleSite& site);

}  // namespace qimu::sample
