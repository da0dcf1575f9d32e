#pragma once
// kivBBSAuthor: the site's member. The logged-in user has four thread lists (favourites,
// posts, replies, recent reading), another member two (their posts and replies), all on the
// member-home host; every list is parsed by kivUserCenterTopicParser. No message lists.
#include <memory>

#include "engine/model/bbs_author.h"

namespace qimu {

inline constexpr char kUserCenterTopicParserClass[] = "kivUserCenterTopicParser";

class kivBBSAuthor : public BBSAuthor {
 public:
  std::optional<std::vector<std::string>> getThreadChannel() const override;
  // "http://<member host>" + the channel's path; nothing for an index out of range.
  OptString getThreadRequest(int32_t index) const override;
  OptString getThreadParserClass(int32_t index) const override;

  std::string className() const override { return "kivBBSAuthor"; }
};

}  // namespace qimu
