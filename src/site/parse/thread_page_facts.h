#pragma once
// ThreadPageFacts: the nodes of a thread page that kivContentParser makes its records from,
// one method per node it reads. Two sources answer them: ThreadPageQueries runs the XPath
// queries that define each node (thread_page_queries.h), ThreadPageWalk finds all of them in
// one walk of the page (thread_page_walk.h). The parser asks them in the same order either
// way, so a query runs exactly when the record it feeds is made.
//
// A reply is named by its index in replies(); a source answers for its own list only.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/parse/html_node.h"

namespace qimu {

// The parser's getters, each answered by the walk or by the queries on its own.
enum class ThreadPageGetter { titleAndCounts, owner, replies, pageLinks, replyForm };

class ThreadPageFacts {
 public:
  virtual ~ThreadPageFacts() = default;

  // ---- Title and counts ----
  // The node whose text holds the access count (and the reply count): the article header's
  // first (second) count span's text, else the basic-message block's, else, in the compact
  // layout, its header's.
  virtual std::optional<HTMLNode> accessCount() = 0;
  virtual std::optional<HTMLNode> replyCount() = 0;
  virtual std::optional<HTMLNode> title() = 0;

  // ---- The starter's post ----
  virtual std::optional<HTMLNode> ownerContent() = 0;
  // The name link of the tab area, else of the landlord block.
  virtual std::optional<HTMLNode> ownerName() = 0;
  // The member-space link of the tab area.
  virtual std::optional<HTMLNode> ownerHome() = 0;
  virtual std::optional<HTMLNode> ownerDate() = 0;
  virtual std::optional<HTMLNode> compactContent() = 0;
  virtual std::optional<HTMLNode> compactDate() = 0;

  // ---- Replies ----
  virtual std::vector<HTMLNode> replies() = 0;
  // Of the reply at that index of replies():
  virtual std::vector<HTMLNode> replyTexts(size_t reply) = 0;
  virtual std::optional<HTMLNode> replyTrailing(size_t reply) = 0;
  virtual std::optional<HTMLNode> replyUser(size_t reply) = 0;
  virtual std::optional<HTMLNode> replyProfile(size_t reply) = 0;
  virtual std::optional<HTMLNode> replyDate(size_t reply) = 0;
  virtual std::optional<HTMLNode> replyFloor(size_t reply) = 0;

  // ---- Page links and the reply form ----
  virtual std::optional<HTMLNode> lastPageLink() = 0;
  virtual std::optional<HTMLNode> currentPageLink() = 0;
  virtual std::optional<HTMLNode> subjectField() = 0;
  virtual std::optional<HTMLNode> replyFormField() = 0;
};

}  // namespace qimu
