/*
 * Keeps the topics members post and puts them into the site's pages. audited holds a checked text
 * until post turns it into a topic with the next free id and saves the whole list; the constructor
 * registers the matching reader for the stored list. page renders a single topic and showIn adds
 * rows to a finished board list, both taking reply counts from ThreadReplies. mutex_ guards the
 * topics and the waiting texts, and the readers copy what they need under it before rendering.
 */
#include "sample-site/posted_topics.h"

#include <algorithm>
#include <stdexcept>

#include "sample-site/gbk_page.h"
#include "sample-site/generated_forum.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/new_topic_endpoints.h"
#include "sample-site/site_store.h"
#include "sample-site/thread_replies.h"

namespace qimu::sample {

namespace {

// Must match the opening tag in the board list's markup byte for byte, line break included; showIn
// adds nothing to a page without it.
constexpr std::string_view kPostedListStart = "<ul class=\"list-ul\">\n";

ThreadPageFacts postedTopicFacts(const PostedTopic& topic, int replies) {
  return ThreadPageFacts{topic.id,   topic.title, topic.starterId, topic.starterName,
                         topic.date, 0,           replies};
}

}  // namespace

PostedTopics::PostedTopics(SampleSite& site)
    : store_(site.state<SiteStore>()), replies_(site.state<ThreadReplies>()) {
  store_.load("topics", [this](const nlohmann::json& stored) {
    std::vector<PostedTopic> read;
    for (const nlohmann::json& topic : stored.get<std::vector<nlohmann::json>>()) {
      const std::string id = topic.at("id").get<std::string>();
      // At most nine digits keeps the later std::stoul in post from throwing or overflowing, even
      // where unsigned long has 32 bits.
      if (id.empty() || id.size() > 9 ||
          !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        throw std::invalid_argument("a topic id \"" + id + "\" that is no number");
      }
      read.push_back(PostedTopic{
          topic.at("id").get<std::string>(), topic.at("mainPlateId").get<std::string>(),
          topic.at("subPlateId").get<std::string>(), topic.at("title").get<std::string>(),
          topic.at("content").get<std::string>(), topic.at("starterId").get<std::string>(),
          topic.at("starterName").get<std::string>(), topic.at("date").get<std::string>()});
    }
    // The list is replaced only once every entry has been read, so a bad entry that throws leaves
    // topics_ as it was.
    topics_ = std::move(read);
  });
}

// Takes no lock itself: the caller must hold mutex_, as post does. The keys must stay the same as
// those the constructor reads with at(), which throws on a missing one.
void PostedTopics::save() const {
  nlohmann::json stored = nlohmann::json::array();
  for (const PostedTopic& t : topics_) {
    stored.push_back({{"id", t.id},
                      {"mainPlateId", t.mainPlateId},
                      {"subPlateId", t.subPlateId},
                      {"title", t.title},
                      {"content", t.content},
                      {"starterId", t.starterId},
                      {"starterName", t.starterName},
                      {"date", t.date}});
  }
  store_.save("topics", stored);
}

void PostedTopics::audited(const SessionMember& member, const std::string& title,
                           const std::string& content) {
  std::lock_guard lock(mutex_);
  // One text waits per member name, so a second audit replaces the first even when its title
  // differs.
  audited_[member.name] = {title, content};
}

PostedTopic PostedTopics::post(const SessionMember& starter, const std::string& mainPlateId,
                               const std::string& subPlateId, const std::string& title) {
  std::lock_guard lock(mutex_);
  unsigned long next = kFirstNewTopicId;
  // The new id is one above the highest in use: 10120001 with no topics, 10120002 after that one.
  // The list's order doesn't matter.
  for (const PostedTopic& topic : topics_) next = std::max(next, std::stoul(topic.id) + 1);
  std::string content;
  if (auto text = audited_.find(starter.name);
      text != audited_.end() && text->second.first == title) {
    content = text->second.second;
    // A text serves one topic only. When the title differs, the topic is posted with empty content
    // and the text stays waiting.
    audited_.erase(text);
  }
  topics_.push_back(PostedTopic{std::to_string(next), mainPlateId, subPlateId, title, content,
                                starter.id, starter.name, postedDateNow()});
  save();
  return topics_.back();
}

std::vector<PostedTopic> PostedTopics::all() const {
  std::lock_guard lock(mutex_);
  return topics_;
}

std::optional<Response> PostedTopics::page(std::string_view path) const {
  if (!path.starts_with('/')) return std::nullopt;
  std::string_view name = path.substr(1);
  // The longer ending is tested first because such names end with ".html" too. "/10120001_1.html"
  // and "/10120001.html" both come down to "10120001".
  if (name.ends_with("_1.html")) {
    name.remove_suffix(7);
  } else if (name.ends_with(".html")) {
    name.remove_suffix(5);
  } else {
    return std::nullopt;
  }
  std::optional<PostedTopic> topic;
  {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(topics_.begin(), topics_.end(),
                              [name](const PostedTopic& t) { return t.id == name; });
    if (found == topics_.end()) return std::nullopt;
    // The topic is copied so that the lock can be released before the replies are counted and the
    // page is built.
    topic = *found;
  }
  const int replies = static_cast<int>(replies_.of(topic->id).size());
  return gbkHtmlPage(threadPageHtml(postedTopicFacts(*topic, replies), 1, 1, topic->content, ""));
}

void PostedTopics::showIn(Response& list, const RecordedRequest& request) const {
  // New topics belong on the first page only; a request without pageIndex or subKind counts as "1"
  // for both.
  if (list.status != 200 || request.param("pageIndex").value_or("1") != "1") return;
  const std::string channel = request.param("subKind").value_or("1");
  if (channel != "1" && channel != "2") return;
  const std::string board = request.param("mainPlateId").value_or("");
  const std::string sub = request.param("subPlateId").value_or("");
  std::string rows;
  for (const PostedTopic& topic : all()) {
    if (topic.mainPlateId != board || topic.subPlateId != sub) continue;
    // The newest first.
    rows.insert(
        0, boardListRow(postedTopicFacts(topic, static_cast<int>(replies_.of(topic.id).size()))));
  }
  const size_t at = list.body.find(kPostedListStart);
  if (rows.empty() || at == std::string::npos) return;
  // The list's body is already GBK, so the rows are converted before they go in. The marker itself
  // is plain ASCII and can be searched for as it stands.
  list.body.insert(at + kPostedListStart.size(), gbkForHtml(rows));
  // A list that was empty is no longer.
  const std::string empty = gbkForHtml("<div class=\"no-data\">暂无帖子</div>\n");
  if (const size_t none = list.body.find(empty); none != std::string::npos)
    list.body.erase(none, empty.size());
}

}  // namespace qimu::sample
