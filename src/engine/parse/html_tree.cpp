#include "engine/parse/html_tree.h"

#include <algorithm>

#include "engine/parse/html_raw_xml.h"

namespace qimu {

HTMLTree::~HTMLTree() {
  if (forward) return;  // everything was handed over
  // Decide what is still top-level before freeing anything: a kept node may have been
  // inserted into another kept subtree or a document, which frees it.
  std::vector<xmlNodePtr> topLevel;
  topLevel.reserve(roots.size());
  for (HTMLRawNode* root : roots) {
    xmlNodePtr node = xmlOf(root);
    if (node->parent == nullptr) topLevel.push_back(node);
  }
  // A node kept twice is freed once.
  std::sort(topLevel.begin(), topLevel.end());
  topLevel.erase(std::unique(topLevel.begin(), topLevel.end()), topLevel.end());
  // Nodes before documents: a node may still point at its former document.
  for (xmlNodePtr node : topLevel) xmlFreeNode(node);
  for (HTMLRawDocument* doc : docs) xmlFreeDoc(xmlOf(doc));
}

std::shared_ptr<HTMLTree> HTMLTree::owner(std::shared_ptr<HTMLTree> tree) {
  while (tree && tree->forward) tree = tree->forward;
  return tree;
}

void HTMLTree::merge(const std::shared_ptr<HTMLTree>& a, const std::shared_ptr<HTMLTree>& b) {
  auto ra = owner(a);
  auto rb = owner(b);
  if (!ra || !rb || ra == rb) return;
  // Hand the smaller set over to the larger one.
  if (ra->docs.size() + ra->roots.size() > rb->docs.size() + rb->roots.size()) std::swap(ra, rb);
  rb->docs.insert(rb->docs.end(), ra->docs.begin(), ra->docs.end());
  rb->roots.insert(rb->roots.end(), ra->roots.begin(), ra->roots.end());
  for (auto& arena : ra->arenas) rb->arenas.push_back(std::move(arena));
  ra->docs.clear();
  ra->roots.clear();
  ra->arenas.clear();
  ra->forward = rb;
}

void HTMLTree::adopt(HTMLRawNode* node) {
  if (node) roots.push_back(node);
}

void htmlTreeWalkElements(const xmlNode* top, const std::function<bool(const xmlNode*)>& visit) {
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

void htmlTreeDetach(const std::shared_ptr<HTMLTree>& tree, xmlNodePtr node) {
  if (!node) return;
  xmlUnlinkNode(node);
  if (auto root = HTMLTree::owner(tree)) {
    root->adopt(rawOf(node));
  } else {
    xmlFreeNode(node);
  }
}

}  // namespace qimu
