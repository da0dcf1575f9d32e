#pragma once
// TopicListWalk: every node of TopicListFacts found in one pre-order walk of a topic list's
// body. Class and attribute tests read the attribute text in place. A row's queries see the
// row alone, rows inside it included: the walk numbers the elements in document order, notes
// every node a query could select with what its ancestors must be, and gives each row the
// first such node inside it whose ancestors qualify within the row.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/parse/html_node.h"
#include "site/parse/topic_list_facts.h"

namespace qimu {

class TopicListWalk : public TopicListFacts {
 public:
  // Walks the body at once.
  TopicListWalk(HTMLNode body, TopicListKind kind);
  ~TopicListWalk() override;
  TopicListWalk(const TopicListWalk&) = delete;
  TopicListWalk& operator=(const TopicListWalk&) = delete;

  std::vector<HTMLNode> rows() override;
  std::optional<HTMLNode> link(size_t row) override;
  std::optional<HTMLNode> author(size_t row) override;
  std::optional<HTMLNode> date(size_t row) override;
  std::optional<HTMLNode> views(size_t row) override;
  std::optional<HTMLNode> replies(size_t row) override;

  struct Found;

 private:
  HTMLNode body_;
  std::unique_ptr<Found> found_;
};

}  // namespace qimu
