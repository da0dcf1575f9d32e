#pragma once
// kivUserCenterTopicParser: a member's own lists on the member-home host (collection, posts,
// replies, reading history, another member's subjects and replies). A page shows either the
// member's threads or, when it lists no thread, the member's messages; both become
// kivBBSItem rows. Without a body the getters answer nothing.
#include <optional>
#include <string>

#include "engine/parse/bbs_topic_parser.h"

namespace qimu {

class kivUserCenterTopicParser : public BBSTopicParser {
 public:
  std::string className() const override { return "kivUserCenterTopicParser"; }

  // The threads rows; only when there is none, the messages rows (those linking a thread
  // page of the site's domain).
  std::optional<ItemList> getAllItems() override;
  // The pager's "下一页" link, resolved against the page URL; nothing without one.
  std::shared_ptr<BBSLink> getLinkInfo() override;
};

}  // namespace qimu
