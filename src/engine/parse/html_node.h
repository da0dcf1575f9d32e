#pragma once
// HTMLNode: a light handle on one node of an HTML tree (libxml2 underneath): XPath queries
// with the node standing as the document root, searches by tag and attribute, text and HTML
// serialisation, and tree editing.
//
// Handles are cheap values; copies refer to the same node, and two handles are equal exactly
// when they refer to the same node. A default-constructed handle refers to nothing (nil).
//
// Ownership. Every handle made by a document, a query, a search or a navigation shares the
// ownership of the whole tree it points into, so the tree lives as long as any handle does.
// A node created here (initWithName) starts a tree of its own, owned by its handles; once it
// is inserted into another tree the two trees share one owner. Removing a node from a tree
// only unlinks it: the removed subtree stays owned by the tree's owner (freed when the last
// handle of that tree is gone), so a handle into a removed subtree never dangles. A handle
// made from a raw node (HTMLNodeWithXMLNode, html_raw.h) owns nothing: the caller keeps that
// node alive.
//
// A tree and its handles are used by one thread at a time.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parse/html_raw.h"
#include "engine/parse/html_writer.h"
#include "platform/foundation/value.h"

namespace qimu {

struct HTMLTree;

// How a searched tag or attribute name is compared with a node's: the whole name or any part
// of it (Partial), with or without ASCII case (NoCase).
enum class NameMatch { Exact, Partial, NoCase, PartialNoCase };
// How a searched attribute value is compared with a node's: the whole value or any part of it.
enum class ValueMatch { Exact, Partial };

class HTMLNode {
 public:
  // A nil handle.
  HTMLNode() = default;

  // ---- Creation ----

  // A non-owning handle of a raw node (initWithXMLNode:); the caller keeps it alive.
  static HTMLNode HTMLNodeWithXMLNode(HTMLRawNode* node);
  // A new element of that name, owned by its handles until it is inserted into a tree;
  // nullopt when the name is empty or libxml2 cannot create the element.
  static std::optional<HTMLNode> initWithName(std::string_view name);
  // The same, then setStringValue(value).
  static std::optional<HTMLNode> initWithName(std::string_view name, std::string_view value);
  static std::optional<HTMLNode> htmlNodeWithName(std::string_view name) {
    return initWithName(name);
  }

  // ---- Identity ----

  explicit operator bool() const { return node_ != nullptr; }
  // No node (htmlNodeIsNull).
  bool htmlNodeIsNull() const { return node_ == nullptr; }
  bool isEqual(const HTMLNode& other) const { return node_ == other.node_; }
  bool operator==(const HTMLNode& other) const { return node_ == other.node_; }
  // The raw node (htmlNode).
  HTMLRawNode* htmlNode() const { return node_; }
  // YES for the node kinds counted as children by index: element, text, CDATA section,
  // processing instruction and comment.
  static bool isXmlNodePtr(const HTMLRawNode* node);
  // YES for a document node (XML or HTML document).
  static bool isXmlDocPtr(const HTMLRawNode* node);

  // ---- Basic readers ----

  // The node's name; "" when it has none.
  std::string tagName() const;
  // The text of the first child; nullopt when there is no first child or it holds no text.
  std::optional<std::string> contents() const;
  // The text of the whole subtree; "" when there is none.
  std::string allContents() const;
  // The node serialised as HTML (formatted); "" for a nil handle.
  std::string rawContents() const;
  // Direct children except text nodes, in order (comments included).
  std::vector<HTMLNode> children() const;
  std::optional<HTMLNode> parent() const;
  std::optional<HTMLNode> nextSibling() const;
  std::optional<HTMLNode> previousSibling() const;
  std::optional<HTMLNode> firstChild() const;

  // ---- Attributes ----

  // The value of the first attribute with exactly that name; nullopt when none or value-less.
  std::optional<std::string> getAttributeNamed(std::string_view name) const;
  // The value of the first attribute whose name passes the name test.
  std::optional<std::string> getAttributeNamed(std::optional<std::string_view> name,
                                               NameMatch match) const;
  std::optional<std::string> getAttributeName(std::optional<std::string_view> name,
                                              NameMatch match) const;
  // The value of "class".
  std::optional<std::string> className() const { return getAttributeNamed("class"); }
  // Attribute name -> value (value-less attributes left out).
  Dictionary allAttributeInfo() const;

  bool isHaveAttribute(std::optional<std::string_view> name) const;
  bool isHaveAttribute(std::optional<std::string_view> name, std::optional<std::string_view> value,
                       ValueMatch match = ValueMatch::Exact) const;
  // At least one attribute with a value.
  bool isHaveAttribute() const;
  bool isTagNode(std::optional<std::string_view> tag) const;
  bool isTagNode(std::optional<std::string_view> tag, std::optional<std::string_view> name,
                 std::optional<std::string_view> value) const;
  // children() is not empty.
  bool isHaveChild() const;
  // Direct children that are comments, in order.
  std::vector<HTMLNode> commentNodes() const;

  // ---- Searches (deep searches walk the descendants in document order; never the node) ----

  std::optional<HTMLNode> findChildTag(std::string_view tag,
                                       NameMatch match = NameMatch::Exact) const;
  std::vector<HTMLNode> findChildTags(std::string_view tag,
                                      NameMatch match = NameMatch::Exact) const;
  // The recursive workers: `start`, its subtree, then its following siblings with theirs.
  static std::optional<HTMLNode> findChildTag(std::string_view tag, const HTMLNode& start,
                                              NameMatch match);
  static void findChildTags(std::string_view tag, const HTMLNode& start,
                            std::vector<HTMLNode>& into, NameMatch match);

  // Descendants carrying attribute `name` whose value passes the value test.
  std::optional<HTMLNode> findChildWithAttribute(std::string_view name, std::string_view value,
                                                 ValueMatch match) const;
  std::vector<HTMLNode> findChildrenWithAttribute(std::string_view name, std::string_view value,
                                                  ValueMatch match) const;
  std::optional<HTMLNode> findChildOfClass(std::string_view className) const;
  std::vector<HTMLNode> findChildrenOfClass(std::string_view className) const;

  // Direct children only. Without children: nullopt (also for the list forms).
  std::optional<HTMLNode> findChildFromFirstLevelTag(std::string_view tag, NameMatch match) const;
  std::optional<std::vector<HTMLNode>> findChildFromFirstLevelTags(std::string_view tag,
                                                                   NameMatch match) const;
  // The LAST direct child passing isHaveAttribute(name, value, match).
  std::optional<HTMLNode> findChildFromFirstLevelAttribute(std::string_view name,
                                                           std::string_view value,
                                                           ValueMatch match) const;

  // findChildTags(tag) filtered by the attribute (carried / equal / equal-or-containing).
  std::vector<HTMLNode> findChildrenTags(std::string_view tag, std::string_view name) const;
  std::vector<HTMLNode> findChildrenTags(std::string_view tag, std::string_view name,
                                         std::string_view value,
                                         ValueMatch match = ValueMatch::Exact) const;

  // The first descendant carrying the attribute value, whatever its tag; that node when its
  // tag is `tag`, else nullopt (no later node is looked at).
  std::optional<HTMLNode> findFirstChildWithAttribute(std::string_view name, std::string_view value,
                                                      ValueMatch match, std::string_view tag) const;
  // The same with an exact value (findChildWithAttribute:matchingName:andNodeTag:).
  std::optional<HTMLNode> findChildWithAttribute(std::string_view name, std::string_view value,
                                                 std::string_view tag) const;
  std::optional<HTMLNode> findChildDivWithAttribute(std::string_view name,
                                                    std::string_view value) const;

  // ---- XPath, with this node standing as the document root ----
  // "/" is the node itself, "/div" its own div children, "//x" anything below it; nothing
  // outside the subtree is selected, the node itself never by a name step, and a relative
  // path selects nothing. Results in document order.

  // The first selected node, or nullopt.
  std::optional<HTMLNode> nodeForXPath(std::string_view query) const;
  // All selected nodes (maybe empty); nullopt when the query cannot be evaluated (logged) or
  // does not select nodes.
  std::optional<std::vector<HTMLNode>> nodesForXPath(std::string_view query) const;

  // ---- Text and serialisation ----

  // The node serialised as rawContents but with its addresses as they are (escaped only as
  // HTML text: the markup a page shows, with the addresses its author wrote), then the percent
  // escapes that form non-ASCII UTF-8 characters decoded (escapes of ASCII bytes stay
  // escaped, so decoding never creates markup); undecoded when a "%" does not begin a valid
  // escape or a run does not decode as UTF-8.
  std::string XMLString() const;
  std::string description() const { return XMLString(); }
  std::string XMLStringWithOptions(unsigned /*options*/) const { return XMLString(); }
  // The node's own text without that of its element children, tags flattened to spaces and
  // "&#13;" removed.
  std::string onlyNodeContents() const;
  // A debugging text of the subtree.
  std::string allDescription() const;

  // ---- Editing ----

  // Frees all children and sets the text, taken literally.
  void setStringValue(std::string_view text) const;

  // Nothing for a nil name or value. An existing attribute of that name with a value keeps
  // its place and takes the new value; otherwise the attribute is added at the end
  // (replacing a value-less one of the same name).
  void addAttribute(std::optional<std::string_view> name,
                    std::optional<std::string_view> value) const;
  // Changes the value of an existing attribute with a value; otherwise nothing.
  void setAttributeNamed(std::optional<std::string_view> name,
                         std::optional<std::string_view> value) const;
  // The first attribute of that name.
  void removeAttributeForName(std::string_view name) const;
  // A given attribute of this node.
  void removeAttribute(HTMLRawAttribute* attribute) const;
  void removeAllAttribute() const;

  // Insertion. The inserted node is first unlinked from where it stood. Answers false (and
  // changes nothing) for a nil handle, a node that is not an element, text, CDATA, comment
  // or processing instruction, a target that cannot hold children, or an insertion that
  // would put a node inside itself.
  bool addChild(const HTMLNode& child) const;
  bool addPrevSibling(const HTMLNode& sibling) const;
  bool addNextSibling(const HTMLNode& sibling) const;
  // Before the index-th node child; at an index equal to their number appended; beyond:
  // nothing (false).
  bool insertChild(const HTMLNode& child, size_t index) const;
  // Removes all children, then appends the given nodes in order.
  void setChildren(const std::vector<HTMLNode>& children) const;

  // Removal (the removed subtree stays alive for handles into it; see Ownership).
  void removeAllChildren() const;
  // The index-th node child; beyond: nothing.
  void removeChildAtIndex(size_t index) const;
  // A direct child (raw node / handle); anything else: nothing.
  void removeChild(HTMLRawNode* child) const;
  void removeHTMLChild(const HTMLNode& child) const;

  // Removal by search; each removed node goes with its subtree.
  void removeChildWithTag(std::string_view tag) const;
  void removeChildWithTags(std::string_view tag) const;
  void removeOnlyChildWithTags(std::string_view tag) const;
  void removeChildWithTags(std::string_view tag, std::string_view name) const;
  void removeChildWithTags(std::string_view tag, std::string_view name,
                           std::string_view value) const;
  void removeChildWithTag(std::string_view tag, std::string_view name) const;
  void removeChildWithTag(std::string_view tag, std::string_view name,
                          std::string_view value) const;
  void removeChildWithTag(std::string_view tag, std::string_view name, std::string_view value,
                          std::string_view contentContain) const;

  // Internal: a handle sharing the ownership of `tree`.
  HTMLNode(std::shared_ptr<HTMLTree> tree, HTMLRawNode* node);
  const std::shared_ptr<HTMLTree>& tree() const { return tree_; }

 private:
  std::string serialised(HTMLWriter::Addresses addresses) const;

  std::shared_ptr<HTMLTree> tree_;
  HTMLRawNode* node_ = nullptr;
};

}  // namespace qimu
