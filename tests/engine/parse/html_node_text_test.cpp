// Serialisation: XMLString's percent decoding (which must never create markup), own text and
// the debugging description.
#include <gtest/gtest.h>

#include "engine/parse/html_test_support.h"

namespace qimu {
namespace {

using test::bodyOf;
using test::htmlDoc;

HTMLNode firstOf(const std::shared_ptr<HTMLParser>& doc, const char* tag) {
  auto n = bodyOf(doc).findChildTag(tag);
  if (!n) ADD_FAILURE() << "no " << tag;
  return n.value_or(HTMLNode());
}

TEST(HTMLNodeTextTest, XMLStringDecodesOnlyEscapesOfNonAsciiCharacters) {
  struct Case {
    const char* what;
    const char* html;
    std::vector<std::string> present, absent;
  } cases[] = {
      // The serialiser escapes the Chinese address; it comes back as itself.
      {"Chinese link", "<a href='/search?q=中文'>x</a>", {"q=中文"}, {"%E4"}},
      {"escaped Chinese link", "<a href='/s?q=%E4%B8%AD'>x</a>", {"q=中"}, {"%E4"}},
      // Escapes of ASCII bytes stay escaped: decoding must never make an attribute.
      {"attribute injection",
       "<a href='/x%22%20onmouseover%3D%22alert(1)'>x</a>",
       {"%22%20onmouseover%3D%22alert(1)"},
       {"\" onmouseover", "onmouseover=\""}},
      {"tag injection", "<a href='/x%3Cscript%3E'>x</a>", {"%3Cscript%3E"}, {"<script"}},
      {"mixed run", "<a href='/a%20%E4%B8%AD%2F'>x</a>", {"/a%20中%2F"}, {}},
      // A stray percent sign: the whole serialisation unchanged.
      {"stray percent", "<p>100% sure %E4%B8%AD</p>", {"100% sure %E4%B8%AD"}, {"中"}},
      // Escapes that do not form UTF-8: unchanged.
      {"not UTF-8", "<a href='/x%D6%D0'>x</a>", {"%D6%D0"}, {}},
      {"truncated escape", "<a href='/x%E4%B8'>x</a>", {"%E4%B8"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = htmlDoc(std::string("<html><body>") + c.html + "</body></html>");
    const HTMLNode node = *bodyOf(doc).children().begin();
    const std::string s = node.XMLString();
    for (const auto& p : c.present) EXPECT_NE(s.find(p), std::string::npos) << s;
    for (const auto& a : c.absent) EXPECT_EQ(s.find(a), std::string::npos) << s;
    EXPECT_EQ(node.description(), s);
    EXPECT_EQ(node.XMLStringWithOptions(7), s);
  }
}

TEST(HTMLNodeTextTest, OwnTextLeavesOutTheElementChildren) {
  auto doc = htmlDoc(
      "<html><body><div>Hello <b>bold</b>world&#13;<i>it</i>!</div></body></html>");
  const HTMLNode div = firstOf(doc, "div");
  const std::string own = div.onlyNodeContents();
  EXPECT_EQ(own.find("bold"), std::string::npos);
  EXPECT_EQ(own.find("it"), std::string::npos);
  EXPECT_EQ(own.find("&#13;"), std::string::npos);
  EXPECT_NE(own.find("Hello"), std::string::npos);
  EXPECT_NE(own.find("world"), std::string::npos);
  EXPECT_EQ(own.find('<'), std::string::npos);
  EXPECT_EQ(HTMLNode().onlyNodeContents(), "");
}

TEST(HTMLNodeTextTest, RawContentsAndDescriptionsOfTheTree) {
  auto doc = htmlDoc("<html><body><div><p>a</p><p>b</p></div><br></body></html>");
  const HTMLNode div = firstOf(doc, "div");
  EXPECT_NE(div.rawContents().find("<div>"), std::string::npos);
  EXPECT_NE(div.rawContents().find("<p>a</p>"), std::string::npos);
  const std::string all = div.allDescription();
  EXPECT_NE(all.find(" <p>a</p>"), std::string::npos);
  EXPECT_NE(all.find(" <p>b</p>"), std::string::npos);
  EXPECT_EQ(HTMLNode().rawContents(), "");
  // A created node outside any document serialises and answers queries too.
  auto lone = HTMLNode::initWithName("b", "x");
  EXPECT_NE(lone->rawContents().find("<b>x</b>"), std::string::npos);
  EXPECT_TRUE(lone->nodesForXPath("//i")->empty());
  EXPECT_NE(doc->doc()->rawContents().find("<body>"), std::string::npos);
}

}  // namespace
}  // namespace qimu
