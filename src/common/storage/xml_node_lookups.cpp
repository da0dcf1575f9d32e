/*
 * Searches the direct children of a node by name or position. The three look-ups share one test of
 * the node's kind and then work on the fresh list that children() builds, so they can move
 * wrappers out of it without affecting the node.
 */
#include "common/storage/xml_node_lookups.h"

namespace qimu {

namespace {

bool hasChildLookups(const XMLNode& node) {
  const XMLNode::Kind kind = node.kind();
  return kind == XMLNode::Kind::Document || kind == XMLNode::Kind::Element ||
         kind == XMLNode::Kind::DTD;
}

}  // namespace

std::optional<std::vector<std::shared_ptr<XMLNode>>> findChildTags(
    const XMLNode& node, const std::optional<std::string>& name) {
  if (!name || !hasChildLookups(node)) return std::nullopt;
  std::vector<std::shared_ptr<XMLNode>> found;
  for (auto& child : node.children()) {
    if (child->name() == *name) found.push_back(std::move(child));
  }
  return found;
}

std::shared_ptr<XMLNode> findChildTag(const XMLNode& node, const std::optional<std::string>& name) {
  if (!name || !hasChildLookups(node)) return nullptr;
  for (auto& child : node.children()) {
    // child is a reference into the temporary list, so the move hands over its pointer instead of
    // adding a count.
    if (child->name() == *name) return std::move(child);
  }
  return nullptr;
}

std::shared_ptr<XMLNode> firstChild(const XMLNode& node) {
  if (!hasChildLookups(node)) return nullptr;
  auto children = node.children();
  return children.empty() ? nullptr : std::move(children.front());
}

}  // namespace qimu
