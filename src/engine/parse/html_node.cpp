/*
 * Reads, searches, edits and serialises libxml2 trees through light handles, each a raw node
 * pointer with a shared pointer to the tree it belongs to. Tag and attribute searches share one
 * iterative pre-order walk; XPath queries run in a context kept per thread, with the queried node
 * standing in as the document. Edits unlink a node, link it in its new place by hand and then
 * merge the two trees' ownership, while removals go through htmlTreeDetach. The editing methods
 * are const because only the handle stays unchanged: the tree behind it is shared, so every handle
 * on it sees the edit.
 */
#include "engine/parse/html_node.h"

#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "common/text/icu_regex.h"
#include "common/text/nsstring_filter.h"
#include "engine/parse/html_raw_xml.h"
#include "engine/parse/html_tree.h"
#include "engine/parse/html_writer.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/log.h"
#include "platform/foundation/quiet_libxml.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

// The pointer lives only as long as the string: a named string, or a temporary used within the
// same full expression as in setAttributeNamed, will do.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

std::string text(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : ""; }

// Takes a libxml2-allocated string.
std::string takeText(xmlChar* s) {
  std::string out = text(s);
  if (s) xmlFree(s);
  return out;
}

// A name as it stands in the tree, without a copy.
std::string_view view(const xmlChar* s) {
  // The view points into the node's own name, so it must not outlast the node or a renaming of it.
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// The name test: the whole name or a part of it, with or without ASCII case.
bool nameMatches(std::string_view name, std::string_view pattern, NameMatch match) {
  // For example, PartialNoCase finds "BOD" in "tbody" at offset 1, while Partial does not, since
  // it compares bytes. An empty pattern matches any name in both partial modes.
  const bool partial = match == NameMatch::Partial || match == NameMatch::PartialNoCase;
  if (match == NameMatch::NoCase || match == NameMatch::PartialNoCase) {
    if (!partial) return asciiEqualsIgnoringCase(name, pattern);
    if (pattern.size() > name.size()) return false;
    for (size_t at = 0; at + pattern.size() <= name.size(); ++at) {
      if (asciiEqualsIgnoringCase(name.substr(at, pattern.size()), pattern)) return true;
    }
    return false;
  }
  return partial ? name.find(pattern) != std::string_view::npos : name == pattern;
}

bool isElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }

// The node kinds counted as children by index (isXmlNodePtr).
bool isIndexedKind(const xmlNode* node) {
  // Insertion and index lookups both go by this set, so an index counts text, comments and CDATA
  // as well as elements. Attributes, documents and DTD nodes are outside it and so cannot be moved
  // by addChild and its kin.
  if (!node) return false;
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
      return true;
    default:
      return false;
  }
}

bool isDocumentNode(const xmlNode* node) {
  return node && (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE);
}

bool canHoldChildren(const xmlNode* node) {
  // Entity references are left out on purpose of the walk: in libxml2 their child pointer leads to
  // the entity's declaration, which is not part of the subtree and whose parent chain would not
  // lead back to it.
  return node && (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ||
                  node->type == XML_HTML_DOCUMENT_NODE);
}

// The value of an attribute; nullopt when it has none.
std::optional<std::string> attrValue(xmlAttrPtr attr) {
  // An attribute node without children answers nullopt, not an empty string; isHaveAttribute
  // relies on this and treats such an attribute as absent.
  if (!attr || !attr->children) return std::nullopt;
  // The usual value is a single text node and is copied straight from it. A value split over
  // several nodes, or holding entity references, has to be joined by libxml2, whose result is
  // allocated and freed by takeText.
  if (attr->children->next == nullptr &&
      (attr->children->type == XML_TEXT_NODE || attr->children->type == XML_CDATA_SECTION_NODE)) {
    return text(attr->children->content);
  }
  return takeText(xmlNodeListGetString(attr->doc, attr->children, 1));
}

xmlAttrPtr firstAttr(const xmlNode* node) { return isElement(node) ? node->properties : nullptr; }

xmlAttrPtr attrNamed(const xmlNode* node, std::string_view name) {
  // Names are compared byte for byte, so "SRC" does not find "src"; the NameMatch overload of
  // getAttributeNamed is the one that can ignore case.
  for (xmlAttrPtr a = firstAttr(node); a; a = a->next) {
    if (view(a->name) == name) return a;
  }
  return nullptr;
}

// Whether `ancestor` is `node` or one of its ancestors.
bool isSelfOrAncestor(const xmlNode* ancestor, const xmlNode* node) {
  // The insertion methods use this to refuse putting a node below itself, which would close the
  // parent links into a ring and make every climb endless.
  for (const xmlNode* n = node; n; n = n->parent) {
    if (n == ancestor) return true;
  }
  return false;
}

// Pre-order walk of `start`, its subtree, then its following siblings and theirs, stopping
// when `visit` answers true. Iterative, so deeply nested pages cannot exhaust the stack.
template <class Visit>
bool walkFrom(xmlNodePtr start, Visit&& visit) {
  // The climb ends at the parent of the start node, which is itself not visited. With a start node
  // a holding b and followed by c, the order is a, b, c: after b the walk climbs to a, steps to c,
  // and climbing from c reaches the stop. The visitor must not unlink nodes, because the links are
  // read after it returns.
  xmlNodePtr const stop = start ? start->parent : nullptr;
  xmlNodePtr n = start;
  while (n) {
    if (visit(n)) return true;
    if (canHoldChildren(n) && n->children) {
      n = n->children;
      continue;
    }
    while (n && !n->next) {
      n = n->parent;
      if (n == stop) return false;
    }
    if (n) n = n->next;
  }
  return false;
}

template <class Visit>
void walkDescendants(xmlNodePtr node, Visit&& visit) {
  // Starting at the first child leaves the node itself out of the search; the siblings that
  // walkFrom also covers are then just the node's other children.
  if (!canHoldChildren(node)) return;
  walkFrom(node->children, visit);
}

// Links `cur` (already unlinked) into place.
void linkLast(xmlNodePtr parent, xmlNodePtr cur) {
  // A document's own doc field is not relied on; the document itself is taken as the owner.
  // Linking by hand keeps neighbouring text nodes apart: xmlAddChild would merge a text node into
  // a preceding one and free it, leaving the caller's handle pointing at freed memory.
  xmlDocPtr doc = parent->type == XML_ELEMENT_NODE ? parent->doc : reinterpret_cast<xmlDocPtr>(parent);
  // The whole subtree has to change document, not just its top node, since each node carries its
  // own doc pointer.
  if (cur->doc != doc) xmlSetTreeDoc(cur, doc);
  cur->parent = parent;
  cur->next = nullptr;
  cur->prev = parent->last;
  if (parent->last) {
    parent->last->next = cur;
  } else {
    parent->children = cur;
  }
  parent->last = cur;
}

void linkBefore(xmlNodePtr ref, xmlNodePtr cur) {
  // The reference node must have a parent, which the callers check. Without a previous sibling it
  // was the first child, so the parent's children pointer has to move to the new node.
  if (cur->doc != ref->doc) xmlSetTreeDoc(cur, ref->doc);
  cur->parent = ref->parent;
  cur->next = ref;
  cur->prev = ref->prev;
  if (ref->prev) {
    ref->prev->next = cur;
  } else {
    ref->parent->children = cur;
  }
  ref->prev = cur;
}

void linkAfter(xmlNodePtr ref, xmlNodePtr cur) {
  if (cur->doc != ref->doc) xmlSetTreeDoc(cur, ref->doc);
  cur->parent = ref->parent;
  cur->prev = ref;
  // The old next sibling is taken over before the reference's next link is overwritten at the end;
  // the other way round the rest of the list would be lost. When there is none, the parent's last
  // pointer moves instead.
  cur->next = ref->next;
  if (ref->next) {
    ref->next->prev = cur;
  } else {
    ref->parent->last = cur;
  }
  ref->next = cur;
}

// Node children counted by index (the isXmlNodePtr kinds).
std::vector<xmlNodePtr> indexedChildren(xmlNodePtr node) {
  // Unlike children(), this counts text: for "<p>a<b></b>c</p>" it gives three nodes where
  // children() gives one, so positions from the two lists are not interchangeable.
  std::vector<xmlNodePtr> out;
  if (!canHoldChildren(node)) return out;
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (isIndexedKind(c)) out.push_back(c);
  }
  return out;
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Percent escapes of non-ASCII bytes decoded as UTF-8; escapes of ASCII bytes kept as they
// stand, so that the decoding can never turn text into markup or attributes. nullopt when a
// "%" does not begin an escape or a run of escaped bytes is not UTF-8.
std::optional<std::string> decodeNonASCIIEscapes(const std::string& in) {
  if (in.find('%') == std::string::npos) return in;
  std::string out;
  out.reserve(in.size());
  std::string run;  // escaped bytes >= 0x80 waiting to be checked
  // A run is checked only once it is complete, as one character takes several escapes: "%E4%B8%AD"
  // gathers three bytes that are UTF-8 only together. A literal character or an ASCII escape ends
  // the run.
  auto flush = [&]() -> bool {
    if (run.empty()) return true;
    if (!isValidUTF8(run)) return false;
    out += run;
    run.clear();
    return true;
  };
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '%') {
      if (!flush()) return std::nullopt;
      out += in[i++];
      continue;
    }
    // Two digits must follow the percent sign. "%41" at the very end passes, as i + 2 is then the
    // last index; "50%" fails and gives up the decoding of the whole text.
    if (i + 2 >= in.size()) return std::nullopt;
    if (!isHexDigit(in[i + 1]) || !isHexDigit(in[i + 2])) return std::nullopt;
    const int byte = hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]);
    // "%3C" is 3 * 16 + 12 = 60, below 128, so its three characters are copied unchanged and no
    // "<" appears. "%E4" is 14 * 16 + 4 = 228 and joins the run.
    if (byte < 0x80) {
      if (!flush()) return std::nullopt;
      out.append(in, i, 3);
    } else {
      run += static_cast<char>(byte);
    }
    i += 3;
  }
  if (!flush()) return std::nullopt;
  return out;
}

// The id() function reads fields a node standing in for a document lacks. The parsers ask the
// same few queries again and again, so the answer is remembered per query and thread.
bool usesIdFunction(const std::string& query) {
  // The name must stand alone and be followed by a parenthesis: "id('a')" matches, while
  // "//div[@id='a']" and a longer name ending in "id" do not.
  static const auto pattern = IcuRegex::compile("(^|[^\\w.-])id\\s*\\(");
  thread_local std::unordered_map<std::string, bool> answers;
  if (auto known = answers.find(query); known != answers.end()) return known->second;
  const bool found = pattern && pattern->isFound(query);
  // Emptying the table at 512 entries bounds its memory when queries are built at run time; the
  // only cost is testing the queries again.
  if (answers.size() >= 512) answers.clear();
  answers.emplace(query, found);
  return found;
}

// One XPath context per thread, made once: making one registers every XPath function anew,
// which costs more than most of the parsers' queries. It is pointed at the document (or the
// node standing as one) for a single evaluation and reset after it. The parsers ask the same
// few queries for every post, so each query is compiled once per thread and kept.
class ThreadXPathContext {
 public:
  ThreadXPathContext() : context_(xmlXPathNewContext(nullptr)) {
    if (!context_) return;
    // The empty handler swallows libxml2's error reports for both compiling and evaluating; a
    // failure shows only as a null result, which nodesForXPath logs.
    context_->error = [](void*, xmlErrorPtr) {};
    // Keep the evaluation's node sets and values for reuse instead of allocating them anew
    // for every step (libxml2's object cache, off by default).
    xmlXPathContextSetCache(context_, 1, -1, 0);
  }
  ~ThreadXPathContext() {
    forgetCompiled();
    if (context_) xmlXPathFreeContext(context_);
  }
  ThreadXPathContext(const ThreadXPathContext&) = delete;
  ThreadXPathContext& operator=(const ThreadXPathContext&) = delete;

  // The context set up for an evaluation over `doc`; nullptr when none could be made.
  xmlXPathContextPtr use(xmlDocPtr doc) {
    if (!context_) return nullptr;
    // Each use starts from a blank context, so no node or position from an earlier evaluation can
    // influence this one. The context stays owned by this object and callers must not free it.
    reset();
    context_->doc = doc;
    return context_;
  }
  void reset() {
    if (!context_) return;
    // Dropping the pointers matters because the context outlives the trees it is used on. The
    // value -1 is libxml2's own mark for a size or position that is not set.
    context_->doc = nullptr;
    context_->node = nullptr;
    context_->contextSize = -1;
    context_->proximityPosition = -1;
  }

  // The compiled query; nullptr when it does not compile (bad syntax).
  xmlXPathCompExprPtr compiled(const std::string& query) {
    // The expression stays owned by the cache and is good only until the next call, which may
    // empty the cache. A query that does not compile is not remembered and is compiled again each
    // time.
    if (auto known = compiled_.find(query); known != compiled_.end()) return known->second;
    xmlXPathCompExprPtr expression = xmlXPathCtxtCompile(context_, BAD_CAST query.c_str());
    if (!expression) return nullptr;
    // The cache is emptied before the new expression is entered, so the one being returned is not
    // among those freed.
    if (compiled_.size() >= 512) forgetCompiled();
    compiled_.emplace(query, expression);
    return expression;
  }

 private:
  void forgetCompiled() {
    for (auto& entry : compiled_) xmlXPathFreeCompExpr(entry.second);
    compiled_.clear();
  }

  xmlXPathContextPtr context_;
  // Owns its expressions: each is released by forgetCompiled, on overflow or when the thread ends.
  std::unordered_map<std::string, xmlXPathCompExprPtr> compiled_;
};

ThreadXPathContext& threadXPathContext() {
  // Being thread-local, the context and its cache need no lock; a libxml2 context may not serve
  // two evaluations at once.
  thread_local ThreadXPathContext shared;
  return shared;
}

}  // namespace

// ---- Creation ----

HTMLNode::HTMLNode(std::shared_ptr<HTMLTree> tree, HTMLRawNode* node)
    : tree_(std::move(tree)), node_(node) {}

// The handle has no tree and so keeps nothing alive: whoever owns the node must keep it for as
// long as the handle is used.
HTMLNode HTMLNode::HTMLNodeWithXMLNode(HTMLRawNode* node) { return HTMLNode(nullptr, node); }

std::optional<HTMLNode> HTMLNode::initWithName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string n(name);
  xmlNodePtr node = xmlNewNode(nullptr, X(n));
  if (!node) return std::nullopt;
  // A new node belongs to no document, so a tree of its own is made to adopt it. Its doc pointer
  // is filled in once one of the link helpers places it in a document.
  auto tree = std::make_shared<HTMLTree>();
  tree->adopt(rawOf(node));
  return HTMLNode(std::move(tree), rawOf(node));
}

std::optional<HTMLNode> HTMLNode::initWithName(std::string_view name, std::string_view value) {
  auto node = initWithName(name);
  if (node) node->setStringValue(value);
  return node;
}

bool HTMLNode::isXmlNodePtr(const HTMLRawNode* node) { return isIndexedKind(xmlOf(node)); }

bool HTMLNode::isXmlDocPtr(const HTMLRawNode* node) { return isDocumentNode(xmlOf(node)); }

// ---- Basic readers ----

std::string HTMLNode::tagName() const { return node_ ? text(xmlOf(node_)->name) : ""; }

std::optional<std::string> HTMLNode::contents() const {
  xmlNodePtr const node = xmlOf(node_);
  // For an attribute the first value node is read; for other nodes only a leading text, CDATA,
  // comment or processing instruction counts. "<p>one<b>two</b></p>" gives "one", and
  // "<p><b>two</b>one</p>" gives nothing.
  if (!node || node->type == XML_ATTRIBUTE_NODE) {
    if (node && node->children && node->children->content) return text(node->children->content);
    return std::nullopt;
  }
  xmlNodePtr first = node->children;
  if (!first || !first->content) return std::nullopt;
  if (first->type != XML_TEXT_NODE && first->type != XML_CDATA_SECTION_NODE &&
      first->type != XML_COMMENT_NODE && first->type != XML_PI_NODE) {
    return std::nullopt;
  }
  return text(first->content);
}

std::string HTMLNode::allContents() const {
  if (!node_) return "";
  return takeText(xmlNodeGetContent(xmlOf(node_)));
}

std::string HTMLNode::rawContents() const { return serialised(HTMLWriter::Addresses::uriEscaped); }

std::string HTMLNode::serialised(HTMLWriter::Addresses addresses) const {
  xmlNodePtr const node = xmlOf(node_);
  if (!node) return "";
  if (!isDocumentNode(node) && node->type != XML_ATTRIBUTE_NODE) {
    // HTMLWriter is tried first for anything but documents and attributes. If it answers false,
    // what it has written so far is dropped with this local string and libxml2 serialises the node
    // from the start.
    std::string written;
    if (HTMLWriter::append(written, node_, addresses)) return written;
  }
  QuietLibxml quiet;
  xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
  if (!out) return "";
  xmlDocPtr doc = isDocumentNode(node) ? reinterpret_cast<xmlDocPtr>(node) : node->doc;
  if (isDocumentNode(node)) {
    htmlDocContentDumpFormatOutput(out, doc, nullptr, 1);
  } else if (node->type == XML_ATTRIBUTE_NODE) {
    // An attribute has no markup of its own to write here, so the unused buffer is closed and the
    // plain value is returned.
    xmlOutputBufferClose(out);
    return allContents();
  } else {
    htmlNodeDumpFormatOutput(out, doc, node, nullptr, 1);
  }
  xmlOutputBufferFlush(out);
  // The bytes belong to the output buffer, so they are copied before it is closed.
  std::string result(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                     xmlOutputBufferGetSize(out));
  xmlOutputBufferClose(out);
  return result;
}

std::vector<HTMLNode> HTMLNode::children() const {
  xmlNodePtr const node = xmlOf(node_);
  std::vector<HTMLNode> out;
  if (!canHoldChildren(node)) return out;
  for (xmlNodePtr c = node->children; c; c = c->next) {
    // Text is skipped but comments and CDATA are not. An element holding only text therefore has
    // no children here, and isHaveChild answers false for it.
    if (c->type != XML_TEXT_NODE) out.emplace_back(tree_, rawOf(c));
  }
  return out;
}

std::optional<HTMLNode> HTMLNode::parent() const {
  xmlNodePtr const node = xmlOf(node_);
  if (!node || !node->parent) return std::nullopt;
  return HTMLNode(tree_, rawOf(node->parent));
}

std::optional<HTMLNode> HTMLNode::nextSibling() const {
  xmlNodePtr const node = xmlOf(node_);
  if (!node || !node->next) return std::nullopt;
  return HTMLNode(tree_, rawOf(node->next));
}

std::optional<HTMLNode> HTMLNode::previousSibling() const {
  xmlNodePtr const node = xmlOf(node_);
  if (!node || !node->prev) return std::nullopt;
  return HTMLNode(tree_, rawOf(node->prev));
}

std::optional<HTMLNode> HTMLNode::firstChild() const {
  xmlNodePtr const node = xmlOf(node_);
  // Text counts here, unlike in children(), so a loop that keeps moving the first child away
  // empties the element completely.
  if (!canHoldChildren(node) || !node->children) return std::nullopt;
  return HTMLNode(tree_, rawOf(node->children));
}

// ---- Attributes ----

std::optional<std::string> HTMLNode::getAttributeNamed(std::string_view name) const {
  return attrValue(attrNamed(xmlOf(node_), name));
}

std::optional<std::string> HTMLNode::getAttributeNamed(std::optional<std::string_view> name,
                                                       NameMatch match) const {
  if (!name) return std::nullopt;
  // The first attribute whose name matches decides. If that one has no value the answer is
  // nullopt, even when a later attribute would match too.
  for (xmlAttrPtr a = firstAttr(xmlOf(node_)); a; a = a->next) {
    if (nameMatches(view(a->name), *name, match)) return attrValue(a);
  }
  return std::nullopt;
}

std::optional<std::string> HTMLNode::getAttributeName(std::optional<std::string_view> name,
                                                      NameMatch match) const {
  return getAttributeNamed(name, match);
}

Dictionary HTMLNode::allAttributeInfo() const {
  Dictionary out;
  for (xmlAttrPtr a = firstAttr(xmlOf(node_)); a; a = a->next) {
    if (auto v = attrValue(a)) {
      const std::string key = text(a->name);
      // With two attributes of the same name the first one that has a value is kept, and
      // attributes without a value do not appear.
      if (!out.contains(key)) out.set(key, Value(*v));
    }
  }
  return out;
}

bool HTMLNode::isHaveAttribute(std::optional<std::string_view> name) const {
  return name && getAttributeNamed(*name).has_value();
}

bool HTMLNode::isHaveAttribute(std::optional<std::string_view> name,
                               std::optional<std::string_view> value, ValueMatch match) const {
  if (!name || !value) return false;
  const auto v = getAttributeNamed(*name);
  if (!v) return false;
  // The exact test compares the whole value: class "a b" is not found by "a". The partial test is
  // a plain substring search, so "post" also matches "postlist", and an empty value matches
  // whatever is there.
  return match == ValueMatch::Partial ? v->find(*value) != std::string::npos : *v == *value;
}

bool HTMLNode::isHaveAttribute() const {
  for (xmlAttrPtr a = firstAttr(xmlOf(node_)); a; a = a->next) {
    if (a->children) return true;
  }
  return false;
}

bool HTMLNode::isTagNode(std::optional<std::string_view> tag) const {
  return tag && node_ && tagName() == *tag;
}

bool HTMLNode::isTagNode(std::optional<std::string_view> tag, std::optional<std::string_view> name,
                         std::optional<std::string_view> value) const {
  return isTagNode(tag) && isHaveAttribute(name, value);
}

bool HTMLNode::isHaveChild() const { return !children().empty(); }

std::vector<HTMLNode> HTMLNode::commentNodes() const {
  xmlNodePtr const node = xmlOf(node_);
  std::vector<HTMLNode> out;
  if (!canHoldChildren(node)) return out;
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (c->type == XML_COMMENT_NODE) out.emplace_back(tree_, rawOf(c));
  }
  return out;
}

// ---- Searches ----

std::optional<HTMLNode> HTMLNode::findChildTag(std::string_view tag, NameMatch match) const {
  xmlNodePtr const node = xmlOf(node_);
  // The search starts at the first child, so the node itself is not a candidate. An attribute is
  // refused because its children are the pieces of its value.
  if (!node || node->type == XML_ATTRIBUTE_NODE || !node->children) return std::nullopt;
  return findChildTag(tag, HTMLNode(tree_, rawOf(node->children)), match);
}

std::vector<HTMLNode> HTMLNode::findChildTags(std::string_view tag, NameMatch match) const {
  xmlNodePtr const node = xmlOf(node_);
  std::vector<HTMLNode> out;
  if (!node || node->type == XML_ATTRIBUTE_NODE || !node->children) return out;
  findChildTags(tag, HTMLNode(tree_, rawOf(node->children)), out, match);
  return out;
}

std::optional<HTMLNode> HTMLNode::findChildTag(std::string_view tag, const HTMLNode& start,
                                               NameMatch match) {
  std::optional<HTMLNode> found;
  // The search covers the start node, its subtree and also its following siblings. The name is
  // tested on every kind of node, and libxml2 names text nodes "text" and comments "comment", so
  // those words select them.
  walkFrom(xmlOf(start.node_), [&](xmlNodePtr n) {
    if (nameMatches(view(n->name), tag, match)) {
      found = HTMLNode(start.tree_, rawOf(n));
      return true;
    }
    return false;
  });
  return found;
}

void HTMLNode::findChildTags(std::string_view tag, const HTMLNode& start,
                             std::vector<HTMLNode>& into, NameMatch match) {
  walkFrom(xmlOf(start.node_), [&](xmlNodePtr n) {
    if (nameMatches(view(n->name), tag, match)) into.emplace_back(start.tree_, rawOf(n));
    // Answering false keeps the walk going to the end, so matches nested inside other matches are
    // collected too, in document order.
    return false;
  });
}

std::optional<HTMLNode> HTMLNode::findChildWithAttribute(std::string_view name,
                                                         std::string_view value,
                                                         ValueMatch match) const {
  std::optional<HTMLNode> found;
  walkDescendants(xmlOf(node_), [&](xmlNodePtr n) {
    HTMLNode h(tree_, rawOf(n));
    if (h.isHaveAttribute(name, value, match)) {
      found = h;
      return true;
    }
    return false;
  });
  return found;
}

std::vector<HTMLNode> HTMLNode::findChildrenWithAttribute(std::string_view name,
                                                          std::string_view value,
                                                          ValueMatch match) const {
  std::vector<HTMLNode> out;
  walkDescendants(xmlOf(node_), [&](xmlNodePtr n) {
    HTMLNode h(tree_, rawOf(n));
    if (h.isHaveAttribute(name, value, match)) out.push_back(h);
    return false;
  });
  return out;
}

std::optional<HTMLNode> HTMLNode::findChildOfClass(std::string_view className) const {
  // The class attribute is compared as one string, not as a list: an element with class "t_f big"
  // is found by that full text, not by "t_f".
  return findChildWithAttribute("class", className, ValueMatch::Exact);
}

std::vector<HTMLNode> HTMLNode::findChildrenOfClass(std::string_view className) const {
  return findChildrenWithAttribute("class", className, ValueMatch::Exact);
}

std::optional<HTMLNode> HTMLNode::findChildFromFirstLevelTag(std::string_view tag,
                                                             NameMatch match) const {
  for (const HTMLNode& child : children()) {
    if (nameMatches(child.tagName(), tag, match)) return child;
  }
  return std::nullopt;
}

std::optional<std::vector<HTMLNode>> HTMLNode::findChildFromFirstLevelTags(std::string_view tag,
                                                                           NameMatch match) const {
  const auto all = children();
  // Nullopt means that there was nothing to look at but text; an empty vector means that there
  // were children and none had the tag.
  if (all.empty()) return std::nullopt;
  std::vector<HTMLNode> out;
  for (const HTMLNode& child : all) {
    if (nameMatches(child.tagName(), tag, match)) out.push_back(child);
  }
  return out;
}

std::optional<HTMLNode> HTMLNode::findChildFromFirstLevelAttribute(std::string_view name,
                                                                   std::string_view value,
                                                                   ValueMatch match) const {
  std::optional<HTMLNode> last;
  for (const HTMLNode& child : children()) {
    // Each match overwrites the one before, so the last matching child is returned, whereas
    // findChildWithAttribute stops at the first.
    if (child.isHaveAttribute(name, value, match)) last = child;
  }
  return last;
}

std::vector<HTMLNode> HTMLNode::findChildrenTags(std::string_view tag,
                                                 std::string_view name) const {
  std::vector<HTMLNode> out;
  for (const HTMLNode& n : findChildTags(tag)) {
    if (n.isHaveAttribute(name)) out.push_back(n);
  }
  return out;
}

std::vector<HTMLNode> HTMLNode::findChildrenTags(std::string_view tag, std::string_view name,
                                                 std::string_view value, ValueMatch match) const {
  std::vector<HTMLNode> out;
  for (const HTMLNode& n : findChildTags(tag)) {
    if (n.isHaveAttribute(name, value, match)) out.push_back(n);
  }
  return out;
}

std::optional<HTMLNode> HTMLNode::findFirstChildWithAttribute(std::string_view name,
                                                              std::string_view value,
                                                              ValueMatch match,
                                                              std::string_view tag) const {
  // The attribute picks the node and the tag is tested afterwards. If a span with the wanted class
  // stands before a div with it, asking for "div" gives nothing; findChildrenTags filters by tag
  // first and would find the div.
  auto first = findChildWithAttribute(name, value, match);
  if (first && first->tagName() == tag) return first;
  return std::nullopt;
}

std::optional<HTMLNode> HTMLNode::findChildWithAttribute(std::string_view name,
                                                         std::string_view value,
                                                         std::string_view tag) const {
  return findFirstChildWithAttribute(name, value, ValueMatch::Exact, tag);
}

std::optional<HTMLNode> HTMLNode::findChildDivWithAttribute(std::string_view name,
                                                            std::string_view value) const {
  return findFirstChildWithAttribute(name, value, ValueMatch::Exact, "div");
}

// ---- XPath ----

std::optional<HTMLNode> HTMLNode::nodeForXPath(std::string_view query) const {
  auto nodes = nodesForXPath(query);
  // The query is evaluated in full even though one node is wanted, and a failed query looks the
  // same as one without a match.
  if (!nodes || nodes->empty()) return std::nullopt;
  return nodes->front();
}

std::optional<std::vector<HTMLNode>> HTMLNode::nodesForXPath(std::string_view query) const {
  xmlNodePtr const node = xmlOf(node_);
  if (!node) return std::nullopt;
  const bool isDocument = isDocumentNode(node);
  if (!isDocument && node->type != XML_ELEMENT_NODE) {
    // Text, comments and attributes have nothing below them to select.
    return std::vector<HTMLNode>{};
  }
  const std::string q(query);
  if (!isDocument && usesIdFunction(q)) {
    qlog("Unable to evaluate XPath.");
    return std::nullopt;
  }
  // The node stands as the document: "/" is the node itself and the evaluation cannot climb
  // or step out of it, since its parent and sibling links are cleared meanwhile.
  // Failures are answered and logged here; libxml2's own report is kept quiet.
  ThreadXPathContext& shared = threadXPathContext();
  // The cast works because xmlNode and xmlDoc begin with the same fields, up to the sibling and
  // doc links. Since "/" is then this node, "/img" selects its direct children and "//img"
  // everything below it.
  xmlXPathContextPtr context = shared.use(reinterpret_cast<xmlDocPtr>(node));
  if (!context) {
    qlog("Unable to create XPath context.");
    return std::nullopt;
  }
  // Although the method is const, it changes these links for the length of the evaluation. No
  // other thread may read the tree meanwhile, and the links must be put back before any return.
  xmlNodePtr savedParent = node->parent;
  xmlNodePtr savedNext = node->next;
  xmlNodePtr savedPrev = node->prev;
  if (!isDocument) {
    node->parent = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
  }
  xmlXPathCompExprPtr expression = shared.compiled(q);
  xmlXPathObjectPtr result = expression ? xmlXPathCompiledEval(expression, context) : nullptr;
  if (!isDocument) {
    node->parent = savedParent;
    node->next = savedNext;
    node->prev = savedPrev;
  }
  // The context must not keep pointing at this node, which may be gone by the thread's next query.
  shared.reset();
  if (!result) {
    qlog("Unable to evaluate XPath.");
    return std::nullopt;
  }
  std::optional<std::vector<HTMLNode>> out;
  // A query that yields a number, a string or a boolean leaves the answer at nullopt; an empty
  // node set gives an empty vector.
  if (result->type == XPATH_NODESET) {
    out.emplace();
    if (xmlNodeSetPtr set = result->nodesetval) {
      for (int i = 0; i < set->nodeNr; ++i) {
        xmlNodePtr n = set->nodeTab[i];
        // Namespace nodes are copies that die with the result.
        if (n && n->type != XML_NAMESPACE_DECL) out->emplace_back(tree_, rawOf(n));
      }
    }
  }
  // This frees the result and its list of pointers, not the tree nodes, which the returned handles
  // go on using.
  xmlXPathFreeObject(result);
  return out;
}

// ---- Text and serialisation ----

std::string HTMLNode::XMLString() const {
  std::string raw = serialised(HTMLWriter::Addresses::asWritten);
  if (raw.find('%') == std::string::npos) return raw;
  // Decoding is all or nothing: a single stray percent sign, as in "100% sure", leaves every
  // escape in the text as it was written.
  auto decoded = decodeNonASCIIEscapes(raw);
  return decoded ? std::move(*decoded) : raw;
}

std::string HTMLNode::onlyNodeContents() const {
  std::string own = XMLString();
  if (own.empty()) return own;
  for (const HTMLNode& child : children()) {
    const std::string part = child.XMLString();
    // An empty part would be found at position 0 again and again without shortening the text, and
    // the loop below would not end. With "<p>a<b>x</b>c</p>" the loop leaves "<p>ac</p>" for the
    // flattening; any other identical copy of a child's markup is erased as well.
    if (part.empty()) continue;
    size_t pos;
    while ((pos = own.find(part)) != std::string::npos) own.erase(pos, part.size());
  }
  own = StringFlattenHTML(own);
  return filterStringToNull(own, "&#13;");
}

std::string HTMLNode::allDescription() const {
  const auto kids = children();
  // Only a node without children() describes itself, so text beside child elements is not
  // reported. Every level adds one space, which makes a direct leaf child appear after two.
  if (kids.empty()) return " " + description();
  std::string out;
  for (const HTMLNode& child : kids) out += " " + child.allDescription();
  return out;
}

// ---- Editing ----

void HTMLNode::setStringValue(std::string_view value) const {
  xmlNodePtr const node = xmlOf(node_);
  if (!node) return;
  const std::string v(value);
  if (node->type == XML_ELEMENT_NODE) {
    removeAllChildren();
    // The value goes in as literal text, so "a&b" needs no escaping; xmlNodeSetContent on an
    // element would read it for entity references. For the text-like nodes below, that function
    // stores the content as given.
    xmlNodePtr textNode = xmlNewDocTextLen(node->doc, X(v), static_cast<int>(v.size()));
    if (textNode) linkLast(node, textNode);
  } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE ||
             node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE) {
    xmlNodeSetContent(node, X(v));
  }
}

void HTMLNode::addAttribute(std::optional<std::string_view> name,
                            std::optional<std::string_view> value) const {
  xmlNodePtr const node = xmlOf(node_);
  if (!name || !value || !isElement(node) || name->empty()) return;
  const std::string n(*name);
  const std::string v(*value);
  if (xmlAttrPtr existing = attrNamed(node, n)) {
    if (existing->children) {
      xmlSetProp(node, X(n), X(v));
      return;
    }
    // xmlNewProp appends without looking for an attribute of the same name, so one without a value
    // is taken off first to avoid a duplicate.
    htmlTreeDetach(tree_, reinterpret_cast<xmlNodePtr>(existing));
  }
  xmlNewProp(node, X(n), X(v));
}

void HTMLNode::setAttributeNamed(std::optional<std::string_view> name,
                                 std::optional<std::string_view> value) const {
  xmlNodePtr const node = xmlOf(node_);
  if (!name || !value || !isElement(node)) return;
  const std::string n(*name);
  xmlAttrPtr existing = attrNamed(node, n);
  // This method only changes an attribute that already has a value; addAttribute is the one that
  // creates it when it is absent.
  if (!existing || !existing->children) return;
  xmlSetProp(node, X(n), X(std::string(*value)));
}

void HTMLNode::removeAttributeForName(std::string_view name) const {
  if (xmlAttrPtr a = attrNamed(xmlOf(node_), name)) {
    htmlTreeDetach(tree_, reinterpret_cast<xmlNodePtr>(a));
  }
}

void HTMLNode::removeAttribute(HTMLRawAttribute* attribute) const {
  for (xmlAttrPtr a = firstAttr(xmlOf(node_)); a; a = a->next) {
    // The pointer is only compared with this element's own attributes, so one belonging to another
    // element does nothing. Returning right after the detach also avoids following the next link
    // of a removed attribute.
    if (a == xmlOf(attribute)) {
      htmlTreeDetach(tree_, reinterpret_cast<xmlNodePtr>(a));
      return;
    }
  }
}

void HTMLNode::removeAllAttribute() const {
  // The first attribute is read afresh on every round, because each detach changes the head of the
  // list.
  xmlNodePtr const node = xmlOf(node_);
  while (xmlAttrPtr a = firstAttr(node)) htmlTreeDetach(tree_, reinterpret_cast<xmlNodePtr>(a));
}

bool HTMLNode::addChild(const HTMLNode& child) const {
  xmlNodePtr const node = xmlOf(node_);
  if (!canHoldChildren(node) || !isIndexedKind(xmlOf(child.node_))) return false;
  if (isSelfOrAncestor(xmlOf(child.node_), node)) return false;
  // The child leaves its old place first, as linkLast overwrites its links without repairing the
  // neighbours it had. Adding a node that already stands elsewhere therefore moves it.
  xmlUnlinkNode(xmlOf(child.node_));
  linkLast(node, xmlOf(child.node_));
  // The child may come from another tree, so the two owners are merged once the node is linked in;
  // its memory may otherwise depend on a tree the new parent knows nothing of.
  HTMLTree::merge(tree_, child.tree_);
  return true;
}

bool HTMLNode::addPrevSibling(const HTMLNode& sibling) const {
  xmlNodePtr const node = xmlOf(node_);
  // A sibling needs a parent to be listed under, so a freshly made or detached node is refused,
  // and nothing has been changed when false is returned.
  if (!node || !node->parent || !isIndexedKind(node) || !isIndexedKind(xmlOf(sibling.node_))) {
    return false;
  }
  if (sibling.node_ == node_ || isSelfOrAncestor(xmlOf(sibling.node_), node)) return false;
  xmlUnlinkNode(xmlOf(sibling.node_));
  linkBefore(node, xmlOf(sibling.node_));
  HTMLTree::merge(tree_, sibling.tree_);
  return true;
}

bool HTMLNode::addNextSibling(const HTMLNode& sibling) const {
  xmlNodePtr const node = xmlOf(node_);
  if (!node || !node->parent || !isIndexedKind(node) || !isIndexedKind(xmlOf(sibling.node_))) {
    return false;
  }
  if (sibling.node_ == node_ || isSelfOrAncestor(xmlOf(sibling.node_), node)) return false;
  // Unlinking comes before linkAfter reads this node's next link; if the sibling already stood
  // right after it, that link would otherwise lead to the sibling itself.
  xmlUnlinkNode(xmlOf(sibling.node_));
  linkAfter(node, xmlOf(sibling.node_));
  HTMLTree::merge(tree_, sibling.tree_);
  return true;
}

bool HTMLNode::insertChild(const HTMLNode& child, size_t index) const {
  xmlNodePtr const node = xmlOf(node_);
  if (!canHoldChildren(node) || !isIndexedKind(xmlOf(child.node_))) return false;
  if (isSelfOrAncestor(xmlOf(child.node_), node)) return false;
  // Positions are counted before the child is taken out. With children a, b, c, inserting a at
  // index 2 places it before c and gives b, a, c, so it ends up at index 1.
  const auto kids = indexedChildren(node);
  if (index > kids.size()) return false;
  if (index == kids.size()) return addChild(child);
  if (kids[index] == xmlOf(child.node_)) return true;  // already in place
  xmlUnlinkNode(xmlOf(child.node_));
  linkBefore(kids[index], xmlOf(child.node_));
  HTMLTree::merge(tree_, child.tree_);
  return true;
}

void HTMLNode::setChildren(const std::vector<HTMLNode>& newChildren) const {
  if (!canHoldChildren(xmlOf(node_))) return;
  removeAllChildren();
  // Children that addChild refuses, such as an ancestor of this node, are skipped without notice.
  // The old children are already gone by then.
  for (const HTMLNode& child : newChildren) addChild(child);
}

void HTMLNode::removeAllChildren() const {
  xmlNodePtr const node = xmlOf(node_);
  if (!canHoldChildren(node)) return;
  while (xmlNodePtr c = node->children) htmlTreeDetach(tree_, c);
}

void HTMLNode::removeChildAtIndex(size_t index) const {
  const auto kids = indexedChildren(xmlOf(node_));
  if (index < kids.size()) htmlTreeDetach(tree_, kids[index]);
}

void HTMLNode::removeChild(HTMLRawNode* raw) const {
  xmlNodePtr child = xmlOf(raw);
  // Only a direct child is removed. The type test is needed as well because an attribute's parent
  // is also the element, so the parent test alone would let it through.
  if (!child || !node_ || child->parent != xmlOf(node_) || child->type == XML_ATTRIBUTE_NODE) {
    return;
  }
  htmlTreeDetach(tree_, child);
}

void HTMLNode::removeHTMLChild(const HTMLNode& child) const { removeChild(child.node_); }

namespace {

// Removes each node of `matches` (document order) that still stands below `root`; a match
// inside an already removed match goes with it.
void removeStillInside(const std::shared_ptr<HTMLTree>& tree, xmlNodePtr root,
                       const std::vector<HTMLNode>& matches) {
  for (const HTMLNode& m : matches) {
    xmlNodePtr n = xmlOf(m.htmlNode());
    // With a div inside a div both match: once the outer one is detached, the inner no longer has
    // the root above it and is left within the removed part.
    if (n != root && isSelfOrAncestor(root, n)) htmlTreeDetach(tree, n);
  }
}

}  // namespace

void HTMLNode::removeChildWithTag(std::string_view tag) const {
  if (auto n = findChildTag(tag)) htmlTreeDetach(tree_, xmlOf(n->node_));
}

void HTMLNode::removeChildWithTags(std::string_view tag) const {
  removeStillInside(tree_, xmlOf(node_), findChildTags(tag));
}

void HTMLNode::removeOnlyChildWithTags(std::string_view tag) const {
  xmlNodePtr const node = xmlOf(node_);
  if (!canHoldChildren(node)) return;
  // The matches are gathered first because detaching a node breaks the sibling chain being
  // followed. Deeper elements with the tag are left alone.
  std::vector<xmlNodePtr> matches;
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (text(c->name) == tag) matches.push_back(c);
  }
  for (xmlNodePtr c : matches) htmlTreeDetach(tree_, c);
}

void HTMLNode::removeChildWithTags(std::string_view tag, std::string_view name) const {
  removeStillInside(tree_, xmlOf(node_), findChildrenTags(tag, name));
}

void HTMLNode::removeChildWithTags(std::string_view tag, std::string_view name,
                                   std::string_view value) const {
  removeStillInside(tree_, xmlOf(node_), findChildrenTags(tag, name, value));
}

void HTMLNode::removeChildWithTag(std::string_view tag, std::string_view name) const {
  // The tag is filtered first here, so the first element having both tag and attribute goes. The
  // overload with a value instead takes the first node with that attribute value and does nothing
  // if its tag differs.
  const auto matches = findChildrenTags(tag, name);
  if (!matches.empty()) htmlTreeDetach(tree_, xmlOf(matches.front().node_));
}

void HTMLNode::removeChildWithTag(std::string_view tag, std::string_view name,
                                  std::string_view value) const {
  if (auto n = findFirstChildWithAttribute(name, value, ValueMatch::Exact, tag))
    htmlTreeDetach(tree_, xmlOf(n->node_));
}

void HTMLNode::removeChildWithTag(std::string_view tag, std::string_view name,
                                  std::string_view value,
                                  std::string_view contentContain) const {
  // An empty text is contained in every string and would make the test below pass for any node, so
  // it removes nothing.
  if (contentContain.empty()) return;
  auto n = findFirstChildWithAttribute(name, value, ValueMatch::Exact, tag);
  // The text of the whole subtree is searched, and only the first node with the attribute value is
  // considered; if its text does not match, later ones are not tried.
  if (n && n->allContents().find(contentContain) != std::string::npos) {
    htmlTreeDetach(tree_, xmlOf(n->node_));
  }
}

}  // namespace qimu
