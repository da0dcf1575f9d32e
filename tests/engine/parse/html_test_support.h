#pragma once
// Helpers for the HTML document model and parser-base tests.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parse/html_node.h"
#include "engine/parse/html_parser.h"
#include "platform/foundation/data.h"
#include "platform/foundation/string_encoding.h"

namespace qimu::test {

// A document parsed from UTF-8 text.
inline std::shared_ptr<HTMLParser> htmlDoc(std::string_view html) {
  return HTMLParser::initWithString(html);
}

// The body of a document parsed from UTF-8 text (fails the test when there is none).
inline HTMLNode bodyOf(const std::shared_ptr<HTMLParser>& doc) {
  auto body = doc ? doc->body() : std::nullopt;
  if (!body) {
    ADD_FAILURE() << "no body";
    return HTMLNode();
  }
  return *body;
}

// The text in GBK bytes.
inline Data gbk(std::string_view text) {
  auto bytes = encodeString(text, kCFStringEncodingGBK_95);
  if (!bytes) ADD_FAILURE() << "not writable in GBK: " << text;
  return bytes.value_or(Data());
}

// The values of one attribute over a list of handles ("" where missing).
inline std::vector<std::string> attributeValues(const std::vector<HTMLNode>& nodes,
                                                std::string_view name) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n.getAttributeNamed(name).value_or(""));
  return out;
}

inline std::vector<std::string> attributeValues(const std::optional<std::vector<HTMLNode>>& nodes,
                                                std::string_view name) {
  if (!nodes) {
    ADD_FAILURE() << "no result";
    return {};
  }
  return attributeValues(*nodes, name);
}

}  // namespace qimu::test
