/*
 * Parses XML text with libxml2 and hands out wrappers around the nodes of the resulting tree.
 * documentFromString puts the tree under a shared owner, and children() passes that owner on to
 * each wrapper it makes, so the tree is freed once the last wrapper is gone. The accessors read
 * straight from the libxml2 node.
 */
#include "common/storage/xml_node.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <utility>

namespace qimu {

namespace {

// Frees the whole tree once. Copying is deleted because a second copy would free the same document
// again.
struct DocumentOwner {
  explicit DocumentOwner(xmlDocPtr d) : doc(d) {}
  ~DocumentOwner() { xmlFreeDoc(doc); }
  DocumentOwner(const DocumentOwner&) = delete;
  DocumentOwner& operator=(const DocumentOwner&) = delete;
  xmlDocPtr doc;
};

}  // namespace

// node points into the tree that owner holds and is never freed by itself.
struct XMLNode::Impl {
  std::shared_ptr<DocumentOwner> owner;
  xmlNodePtr node;
};

Result<std::shared_ptr<XMLNode>> XMLNode::documentFromString(std::string_view xml) {
  // xmlReadMemory takes its length as an int, so a larger size must be refused before the cast
  // below.
  if (xml.size() > static_cast<size_t>(INT_MAX))
    return Error::withDescription("XMLNode", 1, "XML text too large");
  // No network, no entity expansion from outside, no messages on stderr.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr doc =
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, options);
  if (!doc) {
    const xmlError* last = xmlGetLastError();
    return Error::withDescription("XMLNode", last ? last->code : 1,
                                  last && last->message ? last->message : "malformed XML");
  }
  auto owner = std::make_shared<DocumentOwner>(doc);
  // libxml2 lays out the first fields of a document and a node alike, type and children among
  // them, so the document can be handled as a node.
  return std::make_shared<XMLNode>(
      std::make_unique<Impl>(Impl{owner, reinterpret_cast<xmlNodePtr>(doc)}));
}

XMLNode::Kind XMLNode::kind() const {
  switch (impl_->node->type) {
    case XML_DOCUMENT_NODE:
      return Kind::Document;
    case XML_ELEMENT_NODE:
      return Kind::Element;
    case XML_TEXT_NODE:
      return Kind::Text;
    case XML_CDATA_SECTION_NODE:
      return Kind::CData;
    case XML_COMMENT_NODE:
      return Kind::Comment;
    case XML_PI_NODE:
      return Kind::ProcessingInstruction;
    case XML_DTD_NODE:
      return Kind::DTD;
    // A reference to a declared entity lands here, for instance: the parse options do not ask for
    // substitution, so it stays in the tree as its own node.
    default:
      return Kind::Other;
  }
}

std::string XMLNode::name() const {
  if (impl_->node->type == XML_DOCUMENT_NODE || !impl_->node->name) return std::string();
  return reinterpret_cast<const char*>(impl_->node->name);
}

std::string XMLNode::stringValue() const {
  // libxml2 allocates this string for the caller, so it is copied into text and then released with
  // xmlFree.
  xmlChar* content = xmlNodeGetContent(impl_->node);
  if (!content) return std::string();
  std::string text(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return text;
}

std::vector<std::shared_ptr<XMLNode>> XMLNode::children() const {
  std::vector<std::shared_ptr<XMLNode>> out;
  for (xmlNodePtr child = impl_->node->children; child; child = child->next) {
    // Wrappers are made anew on each call, so two calls give different pointers for the same
    // child; pointer equality does not identify a node.
    out.push_back(std::make_shared<XMLNode>(std::make_unique<Impl>(Impl{impl_->owner, child})));
  }
  return out;
}



XMLNode::XMLNode(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XMLNode::~XMLNode() = default;

}  // namespace qimu
