#pragma once
// kivTopicParser: a topic list of the site. Two pages are read: a board's list, as the
// site's list endpoint answers it (an HTML fragment of "li" rows), and a union's topic list,
// which the union host serves. The page URL tells which: an address holding the union host
// is read as a union list, any other as a board list.
//
// Rows that lack their title link or a thread id are skipped; a missing author, date or
// count leaves that field unset. Without a body every list getter answers nothing.
#include <memory>
#include <optional>
#include <string>

#include "engine/parse/bbs_topic_parser.h"
#include "site/parse/topic_list_facts.h"

namespace qimu {

// How a topic list's nodes are found: by one walk of the page (the default), or by the XPath
// queries that define them (topic_list_queries.h), which the walk must match.
enum class TopicListReading { walk, queries };

class kivTopicParser : public BBSTopicParser {
 public:
  std::string className() const override { return "kivTopicParser"; }

  // getAllUnionItems when the page URL contains the union host, else getNormalItems.
  std::optional<ItemList> getAllItems() override;
  // The rows of a union's topic list (kivBBSItem, in page order).
  std::optional<ItemList> getAllUnionItems();
  // The rows of a board's topic list (kivBBSItem, in page order).
  std::optional<ItemList> getNormalItems();
  // A BBSLink whose nextPageLink is the list endpoint (further pages are asked by number).
  std::shared_ptr<BBSLink> getLinkInfo() override;

  TopicListReading topicListReading() const { return reading_; }
  void setTopicListReading(TopicListReading reading) { reading_ = reading; }

 private:
  // The source of the list's nodes; nothing without a body.
  std::unique_ptr<TopicListFacts> factsFor(TopicListKind kind);

  TopicListReading reading_ = TopicListReading::walk;
};

}  // namespace qimu
