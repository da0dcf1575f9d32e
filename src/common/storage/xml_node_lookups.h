#pragma once
// Child look-ups on XMLNode. Each answers nothing unless the node is a document, an element or
// a DTD node.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/storage/xml_node.h"

namespace qimu {

// The direct children whose name equals `name` exactly (case-sensitive), in document order;
// an empty list when none; nullopt for an absent name or a node of another kind.
std::optional<std::vector<std::shared_ptr<XMLNode>>> findChildTags(
    const XMLNode& node, const std::optional<std::string>& name);
// The first such child, else nullptr.
std::shared_ptr<XMLNode> findChildTag(const XMLNode& node, const std::optional<std::string>& name);
// The first direct child of any kind (text included), else nullptr.
std::shared_ptr<XMLNode> firstChild(const XMLNode& node);

}  // namespace qimu
