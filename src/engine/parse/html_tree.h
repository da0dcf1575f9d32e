#pragma once
// Internal to the HTML document model (included by its .cpp files only; it includes libxml2).
//
// HTMLTree owns libxml2 memory on behalf of every handle into it: parsed documents, created
// elements and subtrees removed from a tree. Handles share a HTMLTree; when a node of one tree
// is inserted into another, the two merge: the first hands everything it owns to the second
// and forwards to it, so both sets of handles keep the merged whole alive. Nothing is freed
// before the last handle is gone, so no handle can dangle.
#include <libxml/tree.h>

#include <memory>
#include <vector>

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
  void adopt(xmlNodePtr node);

  std::shared_ptr<HTMLTree> forward;
  std::vector<xmlDocPtr> docs;
  std::vector<xmlNodePtr> roots;
};

// Visits the elements below `top` in document order (the top itself not included), without
// recursion. `visit` answers true to stop the walk there.
template <typename Visit>
void htmlTreeWalkElements(const xmlNode* top, Visit&& visit) {
  const xmlNode* n = top ? top->children : nullptr;
  while (n) {
    if (n->type == XML_ELEMENT_NODE) {
      if (visit(n)) return;
      if (n->children) {
        n = n->children;
        continue;
      }
    }
    while (n && n != top && !n->next) n = n->parent;
    if (!n || n == top) return;
    n = n->next;
  }
}

// Unlinks `node` from its parent and siblings; the owner of `tree` keeps it (with no owner,
// the node is freed at once, as the caller owns such trees).
void htmlTreeDetach(const std::shared_ptr<HTMLTree>& tree, xmlNodePtr node);

}  // namespace qimu
