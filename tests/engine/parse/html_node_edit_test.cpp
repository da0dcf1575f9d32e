// Tree editing and ownership: created nodes, insertion, attributes, removal. Run under
// AddressSanitizer, every test here also shows that no handle dangles and nothing leaks.
#include <gtest/gtest.h>

#include "engine/parse/html_test_support.h"

namespace qimu {
namespace {

using test::attributeValues;
using test::bodyOf;
using test::htmlDoc;

// The ids of the element children, in order.
std::vector<std::string> childIds(const HTMLNode& node) {
  std::vector<std::string> out;
  for (const auto& c : node.children()) out.push_back(c.getAttributeNamed("id").value_or(c.tagName()));
  return out;
}

HTMLNode byId(const std::shared_ptr<HTMLParser>& doc, const std::string& id) {
  auto n = doc->searchWithXPathQuery("//*[@id='" + id + "']");
  if (!n || n->size() != 1) {
    ADD_FAILURE() << "no unique node " << id;
    return HTMLNode();
  }
  return (*n)[0];
}

TEST(HTMLNodeEditTest, CreatedNodesLiveWithTheirHandlesOrTheirTree) {
  // Released without insertion: freed (LeakSanitizer would report otherwise).
  { auto lonely = HTMLNode::initWithName("div", "alone"); ASSERT_TRUE(lonely); }
  EXPECT_FALSE(HTMLNode::initWithName(""));

  HTMLNode kept;
  {
    auto doc = htmlDoc("<html><body><p id='a'>a</p></body></html>");
    {
      auto created = HTMLNode::htmlNodeWithName("video");
      ASSERT_TRUE(created);
      created->addAttribute("src", "m.mp4");
      ASSERT_TRUE(byId(doc, "a").addPrevSibling(*created));
    }
    // The inserted node survived its handle and serialises with the document.
    EXPECT_EQ(childIds(bodyOf(doc)), (std::vector<std::string>{"video", "a"}));
    EXPECT_NE(bodyOf(doc).rawContents().find("<video src=\"m.mp4\">"), std::string::npos);
    kept = bodyOf(doc);
  }
  // A handle keeps the whole document alive after the parser is gone.
  EXPECT_EQ(kept.findChildTag("video")->getAttributeNamed("src"), "m.mp4");
}

TEST(HTMLNodeEditTest, HandlesIntoRemovedSubtreesStayValid) {
  auto doc = htmlDoc(
      "<html><body><div id='root'><div id='o'><div id='i'><p id='deep'>d</p></div></div>"
      "<p id='keep'>k</p></div></body></html>");
  HTMLNode root = byId(doc, "root");
  HTMLNode inner = byId(doc, "i");
  HTMLNode deep = byId(doc, "deep");
  // A match inside an already removed match goes with it.
  root.removeChildWithTags("div");
  EXPECT_EQ(childIds(root), (std::vector<std::string>{"keep"}));
  // Handles into the removed subtree still read it, intact.
  EXPECT_EQ(inner.getAttributeNamed("id"), "i");
  EXPECT_EQ(*deep.parent(), inner);
  EXPECT_EQ(inner.parent()->getAttributeNamed("id"), "o");
  EXPECT_FALSE(inner.parent()->parent());
  doc.reset();
  EXPECT_EQ(deep.allContents(), "d");
  // A removed node can be put back elsewhere.
  HTMLNode again = *root.findChildTag("p");
  EXPECT_TRUE(again.addNextSibling(deep));
  EXPECT_EQ(childIds(root), (std::vector<std::string>{"keep", "deep"}));
}

TEST(HTMLNodeEditTest, RemovalBySearch) {
  const char* page =
      "<html><body><div id='root'><p id='p1' class='x'>one</p><div id='d1' class='x'>"
      "<p id='p2'>two</p></div><p id='p3' class='y'>three</p><div id='d2'>k</div>"
      "<p id='p4'>x</p></div></body></html>";
  struct Case {
    const char* what;
    std::function<void(const HTMLNode&)> edit;
    std::vector<std::string> remaining;  // the ids of p elements left, in order
  } cases[] = {
      {"first descendant", [](const HTMLNode& r) { r.removeChildWithTag("p"); },
       {"p2", "p3", "p4"}},
      {"every descendant", [](const HTMLNode& r) { r.removeChildWithTags("p"); }, {}},
      {"direct children only", [](const HTMLNode& r) { r.removeOnlyChildWithTags("p"); },
       {"p2"}},
      {"carrying the attribute",
       [](const HTMLNode& r) { r.removeChildWithTags("p", "class"); }, {"p2", "p4"}},
      {"attribute equal", [](const HTMLNode& r) { r.removeChildWithTags("p", "class", "y"); },
       {"p1", "p2", "p4"}},
      {"first carrying the attribute",
       [](const HTMLNode& r) { r.removeChildWithTag("p", "class"); }, {"p2", "p3", "p4"}},
      // The first node with class "x" is a p: removed.
      {"first with the value, right tag",
       [](const HTMLNode& r) { r.removeChildWithTag("p", "class", "x"); }, {"p2", "p3", "p4"}},
      // The first node with class "x" is a p, not a div: nothing.
      {"first with the value, other tag",
       [](const HTMLNode& r) { r.removeChildWithTag("div", "class", "x"); },
       {"p1", "p2", "p3", "p4"}},
      {"content contains",
       [](const HTMLNode& r) { r.removeChildWithTag("p", "class", "y", "hre"); },
       {"p1", "p2", "p4"}},
      {"content lacks",
       [](const HTMLNode& r) { r.removeChildWithTag("p", "class", "y", "zzz"); },
       {"p1", "p2", "p3", "p4"}},
      {"empty content text",
       [](const HTMLNode& r) { r.removeChildWithTag("p", "class", "y", ""); },
       {"p1", "p2", "p3", "p4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = htmlDoc(page);
    const HTMLNode root = byId(doc, "root");
    auto all = root.findChildTags("p");  // handles held across the removal
    c.edit(root);
    EXPECT_EQ(attributeValues(root.findChildTags("p"), "id"), c.remaining);
    for (const auto& p : all) EXPECT_FALSE(p.allContents().empty());
  }
}

TEST(HTMLNodeEditTest, ChildrenByIndex) {
  auto doc = htmlDoc("<html><body><div id='r'><p id='a'></p>text<p id='b'></p></div></body></html>");
  const HTMLNode r = byId(doc, "r");
  // Node children by index: a, the text, b.
  auto x = *HTMLNode::initWithName("i");
  x.addAttribute("id", "x");
  EXPECT_TRUE(r.insertChild(x, 2));
  EXPECT_EQ(childIds(r), (std::vector<std::string>{"a", "x", "b"}));
  auto y = *HTMLNode::initWithName("i");
  y.addAttribute("id", "y");
  EXPECT_FALSE(r.insertChild(y, 5));  // beyond: nothing
  EXPECT_TRUE(r.insertChild(y, 4));   // at the count: appended
  EXPECT_EQ(childIds(r), (std::vector<std::string>{"a", "x", "b", "y"}));

  r.removeChildAtIndex(1);  // the text node
  EXPECT_EQ(r.allContents(), "");
  r.removeChildAtIndex(9);
  r.removeHTMLChild(x);
  r.removeHTMLChild(byId(doc, "r"));  // not a child: nothing
  EXPECT_EQ(childIds(r), (std::vector<std::string>{"a", "b", "y"}));

  r.setChildren({y, x});
  EXPECT_EQ(childIds(r), (std::vector<std::string>{"y", "x"}));
  r.removeAllChildren();
  EXPECT_TRUE(r.children().empty());
  // The handles of removed children still work.
  EXPECT_EQ(x.getAttributeNamed("id"), "x");
}

TEST(HTMLNodeEditTest, InsertionNeverMakesACycleOrMergesTextAway) {
  auto doc = htmlDoc("<html><body><div id='o'><div id='i'>t</div></div>tail</body></html>");
  const HTMLNode outer = byId(doc, "o");
  const HTMLNode inner = byId(doc, "i");
  EXPECT_FALSE(inner.addChild(outer));
  EXPECT_FALSE(outer.addChild(outer));
  EXPECT_FALSE(inner.addPrevSibling(outer));
  EXPECT_FALSE(outer.insertChild(outer, 0));
  EXPECT_FALSE(bodyOf(doc).parent()->parent()->addChild(HTMLNode()));

  // A text node moved next to another text node stays a node of its own.
  HTMLNode text = *inner.firstChild();
  ASSERT_EQ(text.tagName(), "text");
  HTMLNode tail = *outer.nextSibling();
  EXPECT_TRUE(tail.addPrevSibling(text));
  EXPECT_EQ(text.allContents(), "t");
  EXPECT_EQ(bodyOf(doc).allContents(), "ttail");
  EXPECT_EQ(inner.allContents(), "");
}

TEST(HTMLNodeEditTest, NodesMoveBetweenDocumentsWhicheverIsReleasedFirst) {
  for (bool releaseSourceFirst : {true, false}) {
    SCOPED_TRACE(releaseSourceFirst);
    auto source = htmlDoc("<html><body><div id='m'><b>moved</b></div></body></html>");
    auto target = htmlDoc("<html><body><p id='t'></p></body></html>");
    HTMLNode moved = byId(source, "m");
    HTMLNode bold = *moved.findChildTag("b");
    ASSERT_TRUE(byId(target, "t").addChild(moved));
    EXPECT_TRUE(bodyOf(source).children().empty());
    HTMLNode targetBody = bodyOf(target);
    if (releaseSourceFirst) {
      source.reset();
      target.reset();
    } else {
      target.reset();
      source.reset();
    }
    EXPECT_EQ(targetBody.allContents(), "moved");
    EXPECT_EQ(bold.allContents(), "moved");
  }
}

TEST(HTMLNodeEditTest, AttributesAndText) {
  auto doc = htmlDoc("<html><body><p id='p' a='1' flag b='2'>old<b>x</b></p></body></html>");
  const HTMLNode p = byId(doc, "p");
  HTMLNode oldChild = *p.findChildTag("b");

  p.addAttribute("a", "9");     // existing with a value: same place
  p.addAttribute("flag", "f");  // value-less: replaced at the end
  p.addAttribute("c", "3");     // new: at the end
  p.addAttribute(std::nullopt, "x");
  p.addAttribute("d", std::nullopt);
  std::vector<std::string> keys = p.allAttributeInfo().keys();
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "a", "b", "flag", "c"}));
  EXPECT_EQ(p.getAttributeNamed("a"), "9");
  EXPECT_EQ(p.getAttributeNamed("flag"), "f");

  p.setAttributeNamed("b", "20");
  p.setAttributeNamed("zzz", "1");  // missing: nothing
  EXPECT_EQ(p.getAttributeNamed("b"), "20");
  EXPECT_FALSE(p.getAttributeNamed("zzz"));
  p.removeAttributeForName("a");
  EXPECT_FALSE(p.getAttributeNamed("a"));
  auto attrs = p.nodesForXPath("/");  // the node itself
  p.removeAllAttribute();
  EXPECT_FALSE(p.isHaveAttribute());

  // Text is taken literally; the old children's handles stay valid.
  p.setStringValue("a &lt; <b>");
  EXPECT_EQ(p.allContents(), "a &lt; <b>");
  EXPECT_NE(p.rawContents().find("a &amp;lt; &lt;b&gt;"), std::string::npos);
  EXPECT_TRUE(p.children().empty());
  EXPECT_EQ(oldChild.allContents(), "x");

  auto created = HTMLNode::initWithName("span", "1 < 2");
  EXPECT_EQ(created->allContents(), "1 < 2");
}

}  // namespace
}  // namespace qimu
