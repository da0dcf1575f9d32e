#pragma once
// TopicListFacts: the nodes of a topic list page that kivTopicParser makes its rows from, one
// method per node it reads. Two sources answer them: TopicListQueries runs the XPath queries
// that define each node (topic_list_queries.h), TopicListWalk finds all of them in one walk of
// the page (topic_list_walk.h).
//
// Two lists are read: a board's list (rows "//ul//li": the first link, the author link, the
// date block, the view and reply counts) and a union's list (rows "//ul/li": the title link,
// the author link, the date, the view count). A row is named by its index in rows(); a
// source answers for its own rows only.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/parse/html_node.h"

namespace qimu {

enum class TopicListKind { board, unionList };

class TopicListFacts {
 public:
  virtual ~TopicListFacts() = default;

  virtual std::vector<HTMLNode> rows() = 0;
  // The row's thread link: a board row's first link, a union row's title link.
  virtual std::optional<HTMLNode> link(size_t row) = 0;
  virtual std::optional<HTMLNode> author(size_t row) = 0;
  virtual std::optional<HTMLNode> date(size_t row) = 0;
  virtual std::optional<HTMLNode> views(size_t row) = 0;
  // A board row's reply count (a union row has none).
  virtual std::optional<HTMLNode> replies(size_t row) = 0;
};

}  // namespace qimu
