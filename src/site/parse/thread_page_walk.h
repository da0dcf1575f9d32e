#pragma once
// ThreadPageWalk: every node of ThreadPageFacts found in one pre-order walk of a thread page's
// body, made before anything on the page is rewritten. Class tests read the attribute text in
// place (no copies), and position predicates ([1], [2], [last()]) are counters kept per
// parent, so the walk selects exactly the nodes the queries of thread_page_queries.cpp select.
//
// The queries run when the parser asks, some after post contents have been rewritten for
// display. Rewriting changes only a content block and what lies inside it, so a query may
// select otherwise afterwards only when a node it selects (or a paragraph a hidden picture's
// link would become the name in) lies in a block, or when two blocks are nested in each
// other. The walk reports each getter with such a node as not sure (sure() is false); the
// parser then answers that getter by the queries.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/parse/html_node.h"
#include "site/parse/thread_page_facts.h"

namespace qimu {

class ThreadPageWalk : public ThreadPageFacts {
 public:
  // Walks the body at once.
  explicit ThreadPageWalk(HTMLNode body);
  ~ThreadPageWalk() override;
  ThreadPageWalk(const ThreadPageWalk&) = delete;
  ThreadPageWalk& operator=(const ThreadPageWalk&) = delete;

  // Whether the walk's nodes answer the getter exactly as the queries would.
  bool sure(ThreadPageGetter getter) const;

  std::optional<HTMLNode> accessCount() override;
  std::optional<HTMLNode> replyCount() override;
  std::optional<HTMLNode> title() override;
  std::optional<HTMLNode> ownerContent() override;
  std::optional<HTMLNode> ownerName() override;
  std::optional<HTMLNode> ownerHome() override;
  std::optional<HTMLNode> ownerDate() override;
  std::optional<HTMLNode> compactContent() override;
  std::optional<HTMLNode> compactDate() override;
  std::vector<HTMLNode> replies() override;
  std::vector<HTMLNode> replyTexts(size_t reply) override;
  std::optional<HTMLNode> replyTrailing(size_t reply) override;
  std::optional<HTMLNode> replyUser(size_t reply) override;
  std::optional<HTMLNode> replyProfile(size_t reply) override;
  std::optional<HTMLNode> replyDate(size_t reply) override;
  std::optional<HTMLNode> replyFloor(size_t reply) override;
  std::optional<HTMLNode> lastPageLink() override;
  std::optional<HTMLNode> currentPageLink() override;
  std::optional<HTMLNode> subjectField() override;
  std::optional<HTMLNode> replyFormField() override;

  struct Found;

 private:
  HTMLNode body_;
  std::unique_ptr<Found> found_;
};

}  // namespace qimu
