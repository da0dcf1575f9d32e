/*
 * Parses short XML texts and checks the child lookups on the resulting nodes: all children of a
 * name, the first of a name, and the first child of whatever kind. The first test goes down from
 * the document to its DTD and root element, then to a text node and an empty element, reusing
 * nodes found on the way. It keeps an absent result of findChildTags apart from an empty list. The
 * second test covers text that does not parse.
 */
#include "common/storage/xml_node_lookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/storage/xml_node.h"

namespace qimu {
namespace {

// Joins name and text in the order given, so one comparison checks names, contents and document
// order together.
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<XMLNode>>& nodes) {
  std::vector<std::string> names;
  for (const auto& n : nodes) names.push_back(n->name() + "=" + n->stringValue());
  return names;
}

TEST(XMLNodeLookupsTest, ChildLookupsOnDocumentsElementsAndOtherNodes) {
  const char* xml =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE cities [<!ELEMENT cities ANY>]>\n"
      "<cities>text<city>北京</city><City>x</City><city>上海</city><empty/></cities>";
  auto parsed = XMLNode::documentFromString(xml);
  ASSERT_TRUE(parsed) << parsed.error().localizedDescription();
  std::shared_ptr<XMLNode> doc = *parsed;
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->kind(), XMLNode::Kind::Document);

  // The document's children: the DTD node and the root element.
  auto dtd = firstChild(*doc);
  ASSERT_TRUE(dtd);
  EXPECT_EQ(dtd->kind(), XMLNode::Kind::DTD);
  EXPECT_TRUE(findChildTags(*dtd, std::string("nothing")).has_value());
  // Names match whatever the kind: the DTD node bears the root element's name too.
  auto both = findChildTags(*doc, std::string("cities"));
  ASSERT_TRUE(both.has_value());
  ASSERT_EQ(both->size(), 2u);
  EXPECT_EQ(findChildTag(*doc, std::string("cities"))->kind(), XMLNode::Kind::DTD);
  // Index 1 is the root element because the DTD precedes it in the document; the single lookup
  // above returns the DTD for the same reason.
  auto root = (*both)[1];
  ASSERT_EQ(root->kind(), XMLNode::Kind::Element);

  EXPECT_EQ(namesOf(*findChildTags(*root, std::string("city"))),
            (std::vector<std::string>{"city=北京", "city=上海"}));
  auto upper = findChildTag(*root, std::string("City"));  // case-sensitive
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->stringValue(), "x");
  EXPECT_EQ(findChildTags(*root, std::string("town"))->size(), 0u);
  EXPECT_EQ(findChildTag(*root, std::string("town")), nullptr);
  EXPECT_FALSE(findChildTags(*root, std::nullopt).has_value());
  EXPECT_EQ(findChildTag(*root, std::nullopt), nullptr);

  auto text = firstChild(*root);  // a text node counts as a child
  ASSERT_TRUE(text);
  EXPECT_EQ(text->kind(), XMLNode::Kind::Text);
  EXPECT_FALSE(findChildTags(*text, std::string("city")).has_value());
  EXPECT_EQ(findChildTag(*text, std::string("city")), nullptr);
  EXPECT_EQ(firstChild(*text), nullptr);

  auto empty = findChildTag(*root, std::string("empty"));
  ASSERT_TRUE(empty);
  // An element without children can still be searched, so the result is an empty list, unlike the
  // absent one for a text node.
  EXPECT_EQ(findChildTags(*empty, std::string("city")), std::vector<std::shared_ptr<XMLNode>>{});
  EXPECT_EQ(firstChild(*empty), nullptr);

  // Nodes keep their document alive.
  doc.reset();
  // The five are the leading text, two city elements, one City and empty.
  EXPECT_EQ(root->children().size(), 5u);
}

TEST(XMLNodeLookupsTest, MalformedTextGivesNoDocument) {
  auto malformed = XMLNode::documentFromString("<a><b></a>");
  ASSERT_FALSE(malformed);
  EXPECT_FALSE(malformed.error().localizedDescription().empty());
  EXPECT_FALSE(XMLNode::documentFromString(""));
}

}  // namespace
}  // namespace qimu
