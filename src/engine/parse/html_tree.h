#pragma once
// Internal to the HTML document model (included by its .cpp files only). libxml2's own types
// are named here without its headers, which only the .cpp files include.
//
// HTMLTree owns libxml2 memory on behalf of every handle into it: parsed documents, created
// elements and subtrees removed from a tree. Handles share a HTMLTree; when a node of one tree
// is inserted into another, the two merge: the first hands everything it owns to the second
// and forwards to it, so both sets of handles keep the merged whole alive. Nothing is freed
// before the last handle is gone, so no handle can dangle.
#include <functional>
#include <memory>
#include <vector>

// libxml2's node and document, named without its headers.
struct _xmlNode;
struct _xmlDoc;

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
  void adopt(_xmlNode* node);

  std::shared_ptr<HTMLTree> forward;
  std::vector<_xmlDoc*> docs;
  std::vector<_xmlNode*> roots;
};

// Visits the elements below `top` in document order (the top itself not included), without
// recursion. `visit` answers true to stop the walk there.
void htmlTreeWalkElements(const _xmlNode* top, const std::function<bool(const _xmlNode*)>& visit);

// Unlinks `node` from its parent and siblings; the owner of `tree` keeps it (with no owner,
// the node is freed at once, as the caller owns such trees).
void htmlTreeDetach(const std::shared_ptr<HTMLTree>& tree, _xmlNode* node);

}  // namespace qimu
