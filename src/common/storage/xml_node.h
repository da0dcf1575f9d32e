#pragma once
// XMLNode: a read-only wrapper of one node of a parsed XML document (libxml2 underneath). A
// node keeps its document alive.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"

namespace qimu {

class XMLNode {
 public:
  enum class Kind { Document, Element, Text, CData, Comment, ProcessingInstruction, DTD, Other };

  // Parses a whole XML text and answers its document node, or what is wrong with the text.
  static Result<std::shared_ptr<XMLNode>> documentFromString(std::string_view xml);

  ~XMLNode();
  XMLNode(const XMLNode&) = delete;
  XMLNode& operator=(const XMLNode&) = delete;

  Kind kind() const;
  // The node's name ("text" for text nodes, as libxml2 names them); "" when it has none.
  std::string name() const;
  // The text of the node and everything below it.
  std::string stringValue() const;
  // The direct children of every kind, in document order.
  std::vector<std::shared_ptr<XMLNode>> children() const;

  struct Impl;
  explicit XMLNode(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qimu
