// Node readers and the search family: name tests, attribute tests, first-level searches and
// the "first node decides" rule.
#include <gtest/gtest.h>

#include "engine/parse/html_test_support.h"

namespace qimu {
namespace {

using test::attributeValues;
using test::bodyOf;
using test::htmlDoc;

// The static overloads at the end take the start node as an argument, while the member forms
// search below the node they are called on. The two are easy to confuse because they share names.
TEST(HTMLNodeSearchTest, DeepTagSearchAppliesTheFourNameTests) {
  auto doc = htmlDoc(
      "<html><body><div id='root'><span id='s1'>a</span><SPAN id='s2'>b</SPAN>"
      "<div id='d1'><spanx id='s3'></spanx></div><!-- note --></div></body></html>");
  const HTMLNode root = *bodyOf(doc).findChildWithAttribute("id", "root", ValueMatch::Exact);
  struct Case {
    const char* tag;
    NameMatch match;
    // The ids expected in document order, one entry per match. A match without an id still adds an
    // empty string, so the comment row expects one match, not none.
    std::vector<std::string> expected;
  } cases[] = {
      // The HTML parser lower-cases element names.
      {"span", NameMatch::Exact, {"s1", "s2"}},
      {"SPAN", NameMatch::Exact, {}},
      {"SPAN", NameMatch::NoCase, {"s1", "s2"}},
      {"pan", NameMatch::Partial, {"s1", "s2", "s3"}},
      {"PANX", NameMatch::PartialNoCase, {"s3"}},
      // Text and comment nodes are visited too, by their names.
      {"comment", NameMatch::Exact, {""}},
  };
  // Each row goes through both the list search and the single search, which must agree on whether
  // anything matches. The comment row counts as found, since its list holds one entry even though
  // that entry is empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(attributeValues(root.findChildTags(c.tag, c.match), "id"), c.expected);
    auto first = root.findChildTag(c.tag, c.match);
    EXPECT_EQ(first.has_value(), !c.expected.empty());
  }
  // The two text nodes are "a" and "b". The page literal has no whitespace between tags and spanx
  // is empty, so spaces added there would change this count.
  EXPECT_EQ(root.findChildTags("text").size(), 2u);
  // The node itself is never a match; the workers go on to following siblings.
  EXPECT_TRUE(root.findChildTags("div").size() == 1);
  auto s1 = *root.findChildTag("span");
  // d1 is a sibling of s1, not a descendant, so only a search that moves on along the siblings can
  // reach it.
  EXPECT_EQ(HTMLNode::findChildTag("div", s1, NameMatch::Exact)->getAttributeNamed("id"), "d1");
  std::vector<HTMLNode> into;
  HTMLNode::findChildTags("span", s1, into, NameMatch::Partial);
  // s1 is in the result, so the static form tests the start node too. It then takes the sibling s2
  // and goes down into d1 for s3.
  EXPECT_EQ(attributeValues(into, "id"), (std::vector<std::string>{"s1", "s2", "s3"}));
}

// The class attribute is compared as one whole string, not as a list of class names: "title big"
// equals "title" only under a partial match. The span stands first in the page so that exact and
// partial searches start from different nodes.
TEST(HTMLNodeSearchTest, AttributeSearches) {
  auto doc = htmlDoc(
      "<html><body><div id='root'>"
      "<span class='title big'>s</span><div class='title'>d</div>"
      "<p class='title' data-x='1'>p</p><p class='other'>q</p></div></body></html>");
  const HTMLNode root = *bodyOf(doc).findChildOfClass("title")->parent();
  EXPECT_EQ(root.getAttributeNamed("id"), "root");

  // The div and the first p. The partial search below adds the span, which makes three.
  EXPECT_EQ(root.findChildrenOfClass("title").size(), 2u);
  EXPECT_EQ(root.findChildrenWithAttribute("class", "title", ValueMatch::Partial).size(), 3u);
  EXPECT_EQ(root.findChildWithAttribute("class", "title", ValueMatch::Partial)->tagName(), "span");
  EXPECT_EQ(root.findChildOfClass("title")->tagName(), "div");

  // The first node carrying the value decides: a span first gives nothing, though a later
  // div matches.
  EXPECT_FALSE(root.findChildWithAttribute("class", "title big", "div"));
  // Under a partial match the span is the first node containing "title", and it is not a div. The
  // exact searches below pass over the span, so the div comes first and is returned.
  EXPECT_FALSE(root.findFirstChildWithAttribute("class", "title", ValueMatch::Partial, "div"));
  EXPECT_EQ(root.findChildDivWithAttribute("class", "title")->allContents(), "d");
  EXPECT_EQ(root.findChildWithAttribute("class", "title", "div")->allContents(), "d");

  EXPECT_EQ(root.findChildrenTags("p", "data-x").size(), 1u);
  EXPECT_EQ(root.findChildrenTags("p", "class", "other").size(), 1u);
  // The span and the div also contain "itl" and come earlier, yet the p is found: the list search
  // filters every node by tag and has no deciding first node.
  EXPECT_EQ(root.findChildrenTags("p", "class", "itl", ValueMatch::Partial).size(), 1u);
  EXPECT_EQ(root.findChildrenTags("p", "class", "itl", ValueMatch::Exact).size(), 0u);
}

TEST(HTMLNodeSearchTest, FirstLevelSearchesLookOnlyAtDirectChildren) {
  auto doc = htmlDoc(
      "<html><body><div id='root'><p k='a'>1</p><div><p k='deep'>2</p></div>"
      "<P k='b'>3</P><span k='a'>4</span></div><div id='empty'></div></body></html>");
  const HTMLNode root = *bodyOf(doc).findChildWithAttribute("id", "root", ValueMatch::Exact);
  const HTMLNode empty = *bodyOf(doc).findChildWithAttribute("id", "empty", ValueMatch::Exact);

  EXPECT_EQ(root.findChildFromFirstLevelTag("p", NameMatch::Exact)->getAttributeNamed("k"), "a");
  // "deep" is missing because its p is a grandchild, and "b" is present because the parser
  // lower-cased its P tag.
  EXPECT_EQ(attributeValues(*root.findChildFromFirstLevelTags("p", NameMatch::Exact), "k"),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(root.findChildFromFirstLevelTags("DI", NameMatch::PartialNoCase)->size(), 1u);
  // The list exists but is empty, since root has children and none is a table. Callers must tell
  // this apart from the missing list of a childless node.
  EXPECT_TRUE(root.findChildFromFirstLevelTags("table", NameMatch::Exact)->empty());
  // Without children: nothing, not an empty list.
  EXPECT_FALSE(empty.findChildFromFirstLevelTags("p", NameMatch::Exact));
  EXPECT_FALSE(empty.findChildFromFirstLevelTag("p", NameMatch::Exact));
  // The last matching child.
  EXPECT_EQ(root.findChildFromFirstLevelAttribute("k", "a", ValueMatch::Exact)->tagName(), "span");
  EXPECT_FALSE(root.findChildFromFirstLevelAttribute("k", "deep", ValueMatch::Exact));
}

TEST(HTMLNodeSearchTest, ReadersAndAttributePredicates) {
  auto doc = htmlDoc(
      "<html><body><div id='n' data-Name='v' bare class='c'>first<b>bold</b>"
      "<!--c-->tail</div><div id='e'></div><div id='f'><b>x</b></div></body></html>");
  const HTMLNode body = bodyOf(doc);
  const HTMLNode n = *body.findChildWithAttribute("id", "n", ValueMatch::Exact);
  const HTMLNode e = *body.findChildWithAttribute("id", "e", ValueMatch::Exact);
  const HTMLNode f = *body.findChildWithAttribute("id", "f", ValueMatch::Exact);

  EXPECT_EQ(n.tagName(), "div");
  EXPECT_EQ(n.contents(), "first");
  EXPECT_FALSE(e.contents());
  EXPECT_FALSE(f.contents());  // the first child is an element
  // The text of descendants is joined in document order, "first" + "bold" + "tail", and the
  // comment's "c" is left out.
  EXPECT_EQ(n.allContents(), "firstboldtail");
  // An element without text gives an empty string here, whereas contents() above gives nothing.
  EXPECT_EQ(e.allContents(), "");
  EXPECT_EQ(n.className(), "c");

  // children: no text nodes, comments kept.
  std::vector<std::string> names;
  for (const auto& c : n.children()) names.push_back(c.tagName());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "comment"}));
  EXPECT_EQ(n.commentNodes().size(), 1u);
  EXPECT_TRUE(n.isHaveChild());
  EXPECT_FALSE(e.isHaveChild());
  // firstChild() does return text nodes, unlike children(), so the first child here is "first" and
  // not the b element.
  EXPECT_EQ(n.firstChild()->tagName(), "text");
  EXPECT_FALSE(e.firstChild());

  // Attributes: a value-less one reads as nothing; names are exact unless asked otherwise.
  EXPECT_FALSE(n.getAttributeNamed("bare"));
  EXPECT_EQ(n.getAttributeNamed("data-name"), "v");  // the parser lower-cases names
  EXPECT_EQ(n.getAttributeNamed("NAME", NameMatch::PartialNoCase), "v");
  // The stored name is "data-name", so an upper-case fragment matches only when case is ignored.
  EXPECT_FALSE(n.getAttributeNamed("NAME", NameMatch::Partial));
  EXPECT_EQ(n.getAttributeName("ata-", NameMatch::Partial), "v");
  EXPECT_FALSE(n.getAttributeNamed(std::nullopt, NameMatch::PartialNoCase));
  // "bare" is left out of the dictionary because it has no value.
  Dictionary expected{{"id", "n"}, {"data-name", "v"}, {"class", "c"}};
  EXPECT_EQ(n.allAttributeInfo(), expected);

  EXPECT_TRUE(n.isHaveAttribute("id"));
  // An attribute without a value counts as absent here, although it is written in the tag.
  EXPECT_FALSE(n.isHaveAttribute("bare"));
  EXPECT_FALSE(n.isHaveAttribute(std::nullopt));
  EXPECT_TRUE(n.isHaveAttribute("id", "n"));
  EXPECT_FALSE(n.isHaveAttribute("id", std::nullopt));
  EXPECT_TRUE(n.isHaveAttribute("data-name", "v", ValueMatch::Partial));
  EXPECT_TRUE(n.isHaveAttribute());
  EXPECT_TRUE(n.isTagNode("div"));
  EXPECT_FALSE(n.isTagNode(std::nullopt));
  EXPECT_TRUE(n.isTagNode("div", "id", "n"));
  EXPECT_FALSE(n.isTagNode("p", "id", "n"));
  // e is empty, but its next sibling f holds a b. The member search must stop at the end of e's
  // subtree and not run on into f.
  EXPECT_FALSE(e.findChildTag("b"));

  // Handles compare by node.
  EXPECT_EQ(*f.findChildTag("b")->parent(), f);
  // The two handles come from separate lookups, so equality rests on the node they refer to and
  // not on the handle object.
  EXPECT_TRUE(f.isEqual(*body.findChildWithAttribute("id", "f", ValueMatch::Exact)));
  EXPECT_FALSE(f == e);
  // This holds because the page has no whitespace between the two divs; a space there would make a
  // text node the next sibling.
  EXPECT_EQ(*n.nextSibling(), e);
  EXPECT_FALSE(HTMLNode());
  EXPECT_TRUE(HTMLNode().htmlNodeIsNull());
  // A default-constructed handle refers to no node, and reading its name gives an empty string.
  EXPECT_EQ(HTMLNode().tagName(), "");
}

}  // namespace
}  // namespace qimu
