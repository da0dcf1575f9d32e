#pragma once
// TopicListQueries: the XPath queries that define every node kivTopicParser reads from a
// topic list, run on the page's body (a row's queries on that row alone). They are the
// definition the one-walk reading (topic_list_walk.h) must match.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/parse/html_node.h"
#include "site/parse/topic_list_facts.h"

namespace qimu {

class TopicListQueries : public TopicListFacts {
 public:
  TopicListQueries(HTMLNode body, TopicListKind kind);

  std::vector<HTMLNode> rows() override;
  std::optional<HTMLNode> link(size_t row) override;
  std::optional<HTMLNode> author(size_t row) override;
  std::optional<HTMLNode> date(size_t row) override;
  std::optional<HTMLNode> views(size_t row) override;
  std::optional<HTMLNode> replies(size_t row) override;

 private:
  std::optional<HTMLNode> onRow(size_t row, const char* query) const;

  HTMLNode body_;
  TopicListKind kind_;
  std::vector<HTMLNode> rows_;
};

}  // namespace qimu
