#pragma once
// The topics members post on the sample site (new_topic_endpoints.h), served as the site
// serves its threads: each at its address "bbs.example.com/<id>.html" (and "<id>_1.html"), one
// page with the replies posted to it since, and first in its board's list (the first page of
// the newest-replies and newest-posts channels), the newest first. They are kept in the site's
// store ("topics") and come back when the site starts again on the same folder.
//
// The site's one object is `site.state<PostedTopics>()`; it keeps its own lock, since its
// pages are asked for on any server thread.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sample-site/sample_site.h"

namespace qimu::sample {

class SiteStore;
class ThreadReplies;
struct SessionMember;

struct PostedTopic {
  std::string id, mainPlateId, subPlateId, title;
  std::string content;  // the post's HTML as the audit passed it (UTF-8)
  std::string starterId, starterName;
  std::string date;  // "yyyy-MM-dd HH:mm"
};

class PostedTopics {
 public:
  explicit PostedTopics(SampleSite& site);

  // The text the audit passed for a member: the topic the member posts next under that title
  // has it (the subject form itself carries no text).
  void audited(const SessionMember& member, const std::string& title, const std::string& content);
  // Posts a topic by the member under the next free id and keeps it.
  PostedTopic post(const SessionMember& starter, const std::string& mainPlateId,
                   const std::string& subPlateId, const std::string& title);
  std::vector<PostedTopic> all() const;

  // The topic's page for "/<id>.html" or "/<id>_1.html" (GBK, before the site's page
  // filters add its replies); nothing for any other path.
  std::optional<Response> page(std::string_view path) const;
  // A board list's page (GBK) with the board's topics first, when `request` asks for the first
  // page of a channel of the newest; left as it is otherwise.
  void showIn(Response& list, const RecordedRequest& request) const;

 private:
  void save() const;  // with the lock held

  const SiteStore& store_;
  const ThreadReplies& replies_;
  mutable std::mutex mutex_;
  std::vector<PostedTopic> topics_;                                     // in the order posted
  std::map<std::string, std::pair<std::string, std::string>> audited_;  // member -> title, text
};

}  // namespace qimu::sample
