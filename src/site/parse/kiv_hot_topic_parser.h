#pragma once
// kivHotTopicParser: the main board's front page: the picture carousel and the hot threads.
// Entries need a title and a thread address ending in a thread page of 3 to 9 digits; others
// are skipped. Without a body both getters answer nothing.
#include <optional>
#include <string>

#include "engine/parse/bbs_topic_parser.h"

namespace qimu {

class kivHotTopicParser : public BBSTopicParser {
 public:
  std::string className() const override { return "kivHotTopicParser"; }

  // The carousel: a kivBBSPicItem for each link holding a picture with a non-empty "alt".
  std::optional<PicItemList> getAllPicItems() override;
  // The hot threads: the links of the right-hand column, then those of the lower block, in
  // page order; a thread linked from both places is listed twice.
  std::optional<ItemList> getAllItems() override;
};

}  // namespace qimu
