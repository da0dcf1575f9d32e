#pragma once
// ThreadPageQueries: the XPath queries that define every node kivContentParser reads from a
// thread page, run on the page's body (a reply's queries on that reply alone) at the moment
// the parser asks. They are the definition the one-walk reading (thread_page_walk.h) must
// match, and the reading of any page shape the walk is not sure of.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/parse/html_node.h"
#include "site/parse/thread_page_facts.h"

namespace qimu {

// What a reply's profile link address holds: the site's domain followed by "/space" (so a
// member space on any host of the domain). Nothing when the domain is unset or cannot be
// quoted in a query.
std::optional<std::string> threadPageProfileNeedle();

class ThreadPageQueries : public ThreadPageFacts {
 public:
  explicit ThreadPageQueries(HTMLNode body);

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

  // The trailing block of a reply node, by its query, as the page stands now.
  static std::optional<HTMLNode> trailingOf(const HTMLNode& reply);

 private:
  // The first node the query selects on the reply; nothing for an unknown index.
  std::optional<HTMLNode> onReply(size_t reply, const std::string& query) const;
  // The compact layout's header; counts are read from it when the main ones are missing.
  std::optional<HTMLNode> compactHeader() const;

  HTMLNode body_;
  std::vector<HTMLNode> replies_;
};

}  // namespace qimu
