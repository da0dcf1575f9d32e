/*
 * Keeps posted replies per subject in memory, writes them to the site's store and splices them
 * into served thread pages. Adding a reply saves the whole set again, and the constructor's load
 * callback rebuilds the map from that same JSON shape. showIn finds the subject id in the page
 * itself, takes a copy of that subject's replies and then works without the lock. The page stays
 * GBK bytes throughout: the new markup is built in UTF-8 and converted before it is inserted.
 */
#include "sample-site/thread_replies.h"

#include <cstdlib>
#include <ctime>

#include "sample-site/gbk_page.h"
#include "sample-site/hosts.h"
#include "sample-site/site_store.h"

namespace qimu::sample {

namespace {

// The marker has to end with the attribute's opening quote, because the value is read up to the
// next quote. A missing marker or an unclosed value gives "", which showIn takes as a page without
// a subject.
std::string attributeValueAfter(const std::string& page, std::string_view marker) {
  const size_t at = page.find(marker);
  if (at == std::string::npos) return {};
  const size_t start = at + marker.size();
  const size_t end = page.find('"', start);
  return end == std::string::npos ? std::string() : page.substr(start, end - start);
}

// A page without a pager, or whose current page link is the pager's last page link. GBK
// trail bytes are never '<' or '"', so the page can be searched as bytes.
bool isLastPage(const std::string& page) {
  const size_t pager = page.find("<div class=\"m-page\">");
  if (pager == std::string::npos) return true;
  const size_t end = page.find("</div>", pager);
  // Cutting the pager out keeps link classes elsewhere on the page from counting; without a
  // closing tag the rest of the page is searched.
  const std::string links = page.substr(pager, end == std::string::npos ? std::string::npos : end - pager);
  const size_t last = links.rfind("class=\"m-page-i");
  // The 19 characters include the closing quote, so the last link counts as current only when its
  // class is exactly "m-page-i on". A pager without such links is taken as a last page.
  return last == std::string::npos || links.compare(last, 19, "class=\"m-page-i on\"") == 0;
}

// The floor number of the page's last reply (0 without one).
long lastFloor(const std::string& page) {
  constexpr std::string_view kFloor = "<span class=\"floor\">";
  const size_t at = page.rfind(kFloor);
  if (at == std::string::npos) return 0;
  // strtol stops at the first byte that is no digit, so "12楼" gives 12 in GBK as in UTF-8.
  return std::strtol(page.c_str() + at + kFloor.size(), nullptr, 10);
}

std::string replyItem(const PostedReply& reply, long floor) {
  const std::string space = "http://" + std::string(hosts::kBoard) + "/space/" + reply.memberId;
  return "        <li class=\"clearfix mt20 pb20\" id=\"reply-new-" + std::to_string(floor) + "\">\n"
         "          <div class=\"inner clearfix\">\n"
         "            <div class=\"fl\">\n"
         "              <a href=\"" + space + "\" username=\"" + reply.memberName +
         "\" class=\"avatar\"></a>\n"
         "              <p><a href=\"" + space + "\">" + reply.memberName + "</a></p>\n"
         "            </div>\n"
         "            <div class=\"fr time c999\">" + reply.date + "</div>\n"
         "            <span class=\"floor\">" + std::to_string(floor) + "楼</span>\n"
         "            <div class=\"inner-txt\">" + reply.content + "</div>\n"
         "          </div>\n"
         "        </li>\n";
}

}  // namespace

ThreadReplies::ThreadReplies(SampleSite& site) : store_(&site.state<SiteStore>()) {
  store_->load("replies", [this](const nlohmann::json& stored) {
    // Built aside and moved in at the end: at and get throw on a missing or mistyped field, and
    // replies_ then stays as it was instead of being half filled.
    std::map<std::string, std::vector<PostedReply>> read;
    using StoredReplies = std::map<std::string, std::vector<nlohmann::json>>;
    for (const auto& [subject, replies] : stored.get<StoredReplies>()) {
      for (const nlohmann::json& reply : replies) {
        read[subject].push_back(PostedReply{reply.at("memberId").get<std::string>(),
                                            reply.at("memberName").get<std::string>(),
                                            reply.at("content").get<std::string>(),
                                            reply.at("date").get<std::string>()});
      }
    }
    replies_ = std::move(read);
  });
}

void ThreadReplies::add(const std::string& subjectId, PostedReply reply) {
  // Held until the save is done, so that of two posts at the same time the older set cannot be
  // written over the newer one.
  std::lock_guard lock(mutex_);
  replies_[subjectId].push_back(std::move(reply));
  if (!store_) return;
  // The field names written here must match those the constructor reads back.
  nlohmann::json stored = nlohmann::json::object();
  for (const auto& [subject, replies] : replies_) {
    nlohmann::json& list = stored[subject] = nlohmann::json::array();
    for (const PostedReply& r : replies) {
      list.push_back({{"memberId", r.memberId}, {"memberName", r.memberName}, {"content", r.content}, {"date", r.date}});
    }
  }
  store_->save("replies", stored);
}

std::string postedDateNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

std::vector<PostedReply> ThreadReplies::of(const std::string& subjectId) const {
  // Returns a copy, so the caller can walk the replies while another thread adds one.
  std::lock_guard lock(mutex_);
  auto found = replies_.find(subjectId);
  return found == replies_.end() ? std::vector<PostedReply>() : found->second;
}

std::string ThreadReplies::lastContentOf(const std::string& subjectId,
                                         const std::string& memberId) const {
  std::lock_guard lock(mutex_);
  auto found = replies_.find(subjectId);
  if (found == replies_.end()) return {};
  // Walks from the newest reply back: after posts by members 7, 8 and 7, the third is the one
  // found for 7.
  for (auto reply = found->second.rbegin(); reply != found->second.rend(); ++reply) {
    if (reply->memberId == memberId) return reply->content;
  }
  return {};
}

std::string ThreadReplies::showIn(const std::string& gbkPage, bool onlyAuthor) const {
  if (onlyAuthor) return gbkPage;
  const std::string subject = attributeValueAfter(gbkPage, "class=\"subjectId\" value=\"");
  if (subject.empty()) return gbkPage;
  const std::vector<PostedReply> posted = of(subject);
  if (posted.empty() || !isLastPage(gbkPage)) return gbkPage;

  std::string items;
  // Numbering goes on from the page: after floor 12, two posted replies become 13 and 14; without
  // floors it starts at 1. Pass the page as first served, since a page that already went through
  // here would get the replies twice.
  long floor = lastFloor(gbkPage);
  for (const PostedReply& reply : posted) items += replyItem(reply, ++floor);
  items = gbkForHtml(items);

  std::string page = gbkPage;
  const size_t list = page.find("<div class=\"reply-list\">");
  const size_t listEnd = list == std::string::npos ? std::string::npos : page.find("</ul>", list);
  // Inserting before the list's closing tag puts the posted replies after those already on the
  // page.
  if (listEnd != std::string::npos) return page.insert(listEnd, items);
  // A thread without replies yet gets its reply list.
  const std::string block = "  <div class=\"reply-listOut\">\n    <div class=\"reply-list\">\n      <ul>\n" +
                            items + "      </ul>\n    </div>\n  </div>\n";
  // The new block goes before the reply form, else before the end of the body, else at the very
  // end.
  size_t at = page.find("<div class=\"postReply\">");
  if (at == std::string::npos) at = page.find("</body>");
  if (at == std::string::npos) return page + block;
  return page.insert(at, block);
}

}  // namespace qimu::sample
