/*
 * Walks the new tree and writes an operation for each node that differs from the old node of the
 * same id, then walks the old tree for ids that are gone. Both trees are only read, and the result
 * is one compact JSON text.
 */
#include "platform/display/display_diff.h"

#include <nlohmann/json.hpp>

namespace qimu {

std::string diffDisplayTrees(const DisplayTree* before, const DisplayTree& after) {
  nlohmann::json ops = nlohmann::json::array();
  for (const auto& [id, node] : after.nodes) {
    const DisplayNode* old = before ? before->node(id) : nullptr;
    if (old && *old == node) continue;
    nlohmann::json op;
    op["i"] = id;
    if (!old || old->className != node.className) op["c"] = node.className;
    if (!old || old->style != node.style) op["s"] = node.style;
    if (!old || old->content != node.content) {
      op["h"] = node.content;
      auto document = after.firstFrameDocuments.find(id);
      // A frame's first document travels only along with new content, not when other fields alone
      // change.
      if (document != after.firstFrameDocuments.end()) op["w"] = document->second;
    }
    if (node.value && (!old || old->value != node.value)) op["v"] = *node.value;
    if (node.value && (!old || old->focused != node.focused)) op["f"] = node.focused;
    if (node.pageOffset && (!old || old->pageOffset != node.pageOffset)) {
      op["o"] = {node.pageOffset->x, node.pageOffset->y};
    }
    // A new node without an origin sends nothing, while one that lost its origin sends [0, 0] to
    // undo the earlier move.
    if (node.boundsOrigin != (old ? old->boundsOrigin : std::nullopt)) {
      const CGPoint origin = node.boundsOrigin.value_or(CGPointZero);
      op["b"] = {origin.x, origin.y};
    }
    if (node.glide != (old ? old->glide : std::nullopt)) {
      // Where the glide starts, its length and how long it has run, in seconds.
      if (node.glide) {
        // The run time is relative to the tree's making, so the page needs no shared clock:
        // started at 10.0 and made at 10.3 gives 0.3.
        op["g"] = {node.glide->from.x, node.glide->from.y, node.glide->seconds,
                   after.madeAt - node.glide->startTime};
      } else {
        op["g"] = nullptr;
      }
    }
    if (!old || old->data != node.data) op["a"] = node.data;
    if (!old || old->children != node.children) op["k"] = node.children;
    ops.push_back(std::move(op));
  }
  if (before) {
    for (const auto& [id, node] : before->nodes) {
      if (!after.nodes.count(id)) ops.push_back({{"i", id}, {"d", 1}});
    }
  }
  // Invalid UTF-8 is written as replacement characters; the default handler would throw.
  return ops.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace qimu
