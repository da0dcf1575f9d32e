#pragma once
// The replies members post on the sample site, shown in their threads from then on: a thread
// page (GBK, as the site serves it) gets each reply posted to its subject appended to its
// reply list, on the thread's last page only and never on the only-author view. Shared by the
// reply endpoint (a handler) and the page filter (any server thread), so it keeps its own lock.
// The replies are kept in the site's store ("replies": each thread's replies in their order)
// and come back when the site starts again on the same folder.
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qimu::sample {

struct PostedReply {
  std::string memberId;
  std::string memberName;
  std::string content;  // the reply's HTML as posted (UTF-8)
  std::string date;     // "yyyy-MM-dd HH:mm"
};

class SampleSite;
class SiteStore;

class ThreadReplies {
 public:
  // Replies kept in memory only.
  ThreadReplies() = default;
  // The site's replies, those its store kept included (`site.state<ThreadReplies>()`).
  explicit ThreadReplies(SampleSite& site);

  void add(const std::string& subjectId, PostedReply reply);
  std::vector<PostedReply> of(const std::string& subjectId) const;
  // The content of the member's last reply to the subject ("" when there is none).
  std::string lastContentOf(const std::string& subjectId, const std::string& memberId) const;

  // The page with the replies posted to its subject appended, when it is the subject's last
  // page (a page without a pager is); `onlyAuthor` pages are left as they are.
  std::string showIn(const std::string& gbkPage, bool onlyAuthor) const;

 private:
  const SiteStore* store_ = nullptr;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<PostedReply>> replies_;
};

// "yyyy-MM-dd HH:mm" of now (UTC): the date the site gives a reply or a topic posted now.
std::string postedDateNow();

}  // namespace qimu::sample
