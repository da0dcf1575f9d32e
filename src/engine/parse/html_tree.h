#pragma once
// Internal to the HTML document model (included by its .cpp files only).
//
// HTMLTree owns libxml2 memory on behalf of every handle into it: parsed documents, created
// elements and subtrees removed from a tree. Handles share a HTMLTree; when a node of one tree
// is inserted into another, the two merge: the first hands everything it owns to the second
// and forwards to it, so both sets of handles keep the merged whole alive. Nothing is freed
// before the last handle is gone, so no handle can dangle.
//
// A parsed document's blocks lie in the arena its parse used (platform/foundation/
// libxml_arena.h); the tree keeps that arena with the document, hands it over with it, and
// destroys it after freeing every node and document it owns.
#include <memory>
#include <vector>

#include "engine/parse/html_raw.h"
#include "platform/foundation/libxml_arena.h"

namespace qimu {

struct HTMLTree {
  HTMLTree() = default;
  ~HTMLTree();
  HTMLTree(const HTMLTree&) = delete;
  HTMLTree& operator=(const HTMLTree&) = delete;

  // The tree that owns everything once merges happened (follows the forward links).
  static std::shared_ptr<HTMLTree> owner(std::shared_ptr<HTMLTree> tree);
  // Makes `a` and `b` one owner. Either may be null (a handle owning nothing).
  static void merge(const std::shared_ptr<HTMLTree>& a, const std::shared_ptr<HTMLTree>& b);

  // Keeps a top-level node (created, or unlinked from a tree); freed with the owner unless it
  // has been inserted somewhere meanwhile.
  void adopt(HTMLRawNode* node);

  std::shared_ptr<HTMLTree> forward;
  std::vector<HTMLRawDocument*> docs;
  std::vector<HTMLRawNode*> roots;
  // Declared last: destroyed after the destructor freed the documents and nodes above.
  std::vector<std::unique_ptr<LibxmlArena>> arenas;
};

}  // namespace qimu
