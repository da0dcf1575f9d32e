/*
 * Answers the search engine's result pages from the threads the sample site serves. The route
 * passes an advanced search to searchEngineResults and hands other requests, and the word
 * "broken", to the site's static pages. A search asks servedThreads for the threads again, filters
 * them by words and age, sorts them, cuts out one page of rows and writes it as HTML. Nothing
 * about a search is kept between requests, so paging rests wholly on the numbers carried in the
 * query.
 */
#include "sample-site/search_engine.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/civil_days.h"
#include "platform/foundation/html_escape.h"
#include "sample-site/hosts.h"
#include "sample-site/served_threads.h"

namespace qimu::sample {
namespace {

constexpr int kSearchEngineDefaultRows = 50;

// A query item's value escaped for a link (everything but unreserved characters).
std::string searchEngineEscapeQuery(const std::string& text) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned so that those above 0x7F index hex within 0 to 15: 0xE4 gives
  // 14 and 4, written %E4. A signed char would shift to a negative index.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Reads one to nine digits, so the value is at most 999999999 and std::stoi cannot overflow. Empty
// text, a sign or a tenth digit gives the fallback.
int searchEngineNumber(const std::string& text, int fallback) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return fallback;
  return std::stoi(text);
}

// The day of a "yyyy-MM-dd hh:mm" date, counted from 1970-01-01; nothing for another text.
std::optional<long> searchEngineDayNumber(const std::string& date) {
  // The length is checked first because the indexing and the substr calls below reach up to the
  // tenth character. Whatever follows the day, such as the time, is not looked at.
  if (date.size() < 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const int year = searchEngineNumber(date.substr(0, 4), -1);
  const int month = searchEngineNumber(date.substr(5, 2), -1);
  const int day = searchEngineNumber(date.substr(8, 2), -1);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return static_cast<long>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
}

// Searches the raw title and escapes the pieces afterwards, so that words cannot match inside an
// entity that escaping made. Hits do not overlap: "aa" in "aaa" marks the first two letters. Empty
// words mark nothing and give the whole title escaped.
std::string searchEngineHighlight(const std::string& title, const std::string& words) {
  std::string out;
  size_t from = 0;
  for (size_t at = title.find(words); !words.empty() && at != std::string::npos;
       at = title.find(words, from)) {
    out += escapeHTML(title.substr(from, at - from)) + "<em>" +
           escapeHTML(words) + "</em>";
    from = at + words.size();
  }
  return out + escapeHTML(title.substr(from));
}

// The title is escaped here but the body goes in as markup, so callers must escape any text they
// put in it.
Response searchEnginePage(const std::string& title, const std::string& body) {
  Response response;
  response.contentType = "text/html; charset=UTF-8";
  response.body = "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"Content-Type\" "
                  "content=\"text/html; charset=utf-8\"><title>" +
                  escapeHTML(title) + "</title></head>\n<body>\n" + body +
                  "</body>\n</html>\n";
  return response;
}

Response searchEngineResults(SampleSite& site, const RecordedRequest& request) {
  const std::string words = request.param("q1").value_or("");
  const bool titleOnly = request.param("q5").value_or("") == "1";
  const int days = searchEngineNumber(request.param("lm").value_or("0"), 0);
  // At least one row also keeps the division by rows in the pager from dividing by zero.
  const int rows = std::clamp(searchEngineNumber(request.param("rn").value_or(""), kSearchEngineDefaultRows), 1, 100);
  const int offset = searchEngineNumber(request.param("pn").value_or("0"), 0);
  // lm counts back from the forum's newest day.
  const long newest = searchEngineDayNumber("2026-12-12").value_or(0);

  std::vector<ServedThread> hits;
  if (!words.empty()) {
    for (ServedThread& thread : servedThreads(site)) {
      const bool inTitle = thread.title.find(words) != std::string::npos;
      const bool inText = !titleOnly && thread.starterName.find(words) != std::string::npos;
      if (!inTitle && !inText) continue;
      // With lm 7 and the newest day 2026-12-12, a thread of 12-06 is 6 days back and stays, while
      // one of 12-05 is 7 days back and goes. An unreadable date counts as day 0, 1970-01-01, and
      // so falls outside such a span.
      if (days > 0 && newest - searchEngineDayNumber(thread.date).value_or(0) >= days) continue;
      hits.push_back(std::move(thread));
    }
  }
  // Dates of the fixed "yyyy-MM-dd hh:mm" form sort by time when compared as text. Threads of the
  // same minute keep the order servedThreads gave them.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  if (hits.empty()) {
    return searchEnginePage(words + "_站内搜索结果",
                            "<div id=\"container\">\n  <div id=\"content_left\">\n    <div class=\"nors\"><p>抱歉，没有找到与“" +
                                escapeHTML(words) + "”相关的网页。</p></div>\n  </div>\n</div>\n");
  }
  std::string cells;
  // An offset at or past the last hit makes end the number of hits, so the page has neither rows
  // nor a next link.
  const int end = std::min(static_cast<int>(hits.size()), offset + rows);
  for (int n = offset; n < end; ++n) {
    const ServedThread& t = hits[static_cast<size_t>(n)];
    const std::string link = "http://" + std::string(hosts::kBoard) + "/" + t.id + ".html";
    cells += "    <table cellpadding=\"0\" cellspacing=\"0\"><tr><td class=\"c-default\">\n"
             "      <h3 class=\"t\"><a href=\"" + link + "\" target=\"_blank\">" +
             searchEngineHighlight(t.title, words) + "</a></h3>\n"
             "      <div class=\"c-abstract\">" + escapeHTML(t.starterName) + " 发表于 " + t.date +
             "</div>\n      <div class=\"f13\"><span class=\"g\">" + escapeHTML(link.substr(7)) +
             "</span></div>\n    </td></tr></table>\n";
  }
  // The page number follows from the offset: pn 50 with rn 50 gives 50 / 50 + 1 = 2.
  std::string pager = "  <p id=\"page\"><strong><span class=\"pc\">" + std::to_string(offset / rows + 1) +
                      "</span></strong>";
  if (end < static_cast<int>(hits.size())) {
    // The rest of the query as sent, with the next offset.
    std::string query = "tn=baiduadv&ie=utf-8&q1=" + searchEngineEscapeQuery(words) + "&rn=" +
                        std::to_string(rows) + "&lm=" + std::to_string(days) + "&q5=" +
                        (titleOnly ? "1" : "") + "&q6=" + std::string(hosts::kBoard) +
                        "&pn=" + std::to_string(end);
    pager += "<a href=\"/s?" + escapeHTML(query) + "\" class=\"n\">下一页&gt;</a>";
  }
  pager += "</p>\n";
  return searchEnginePage(words + "_站内搜索结果", "<div id=\"container\">\n  <div id=\"content_left\">\n" +
                                                     cells + "  </div>\n" + pager + "</div>\n");
}

}  // namespace

void installSearchEngineRoutes(SampleSite& site) {
  SampleSite* served = &site;
  site.route("GET", "search.example.com", "/s", [served](const RecordedRequest& request) {
    // The added "&" at both ends lets the first and the last item match as whole items too.
    const std::string query = "&" + request.query + "&";
    const bool advanced = query.find("&tn=baiduadv&") != std::string::npos;
    if (!advanced || request.param("q1").value_or("") == "broken") {
      return served->staticPage(request.host, request.path, request.query);
    }
    return searchEngineResults(*served, request);
  });
}

}  // namespace qimu::sample
