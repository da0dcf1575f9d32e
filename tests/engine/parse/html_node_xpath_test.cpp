// XPath on a node: the node stands as the document root and nothing outside its subtree is
// ever selected.
#include <gtest/gtest.h>

#include "engine/parse/html_test_support.h"
#include "platform/foundation/log.h"

namespace qimu {
namespace {

using test::attributeValues;
using test::bodyOf;
using test::htmlDoc;

// Two sibling posts, each with links, nested divs and a nested list.
constexpr char kPosts[] =
    "<html><body><div id='outer'>"
    "<div class='post' id='p1'><a href='p1-a'>1</a><div class='inner' id='p1-d'>"
    "<a href='p1-b'>2</a></div><ul><li id='li1'>x<ul><li id='li2'>y</li></ul></li></ul>"
    "<p id='page'>pager</p></div>"
    "<div class='post' id='p2'><a href='p2-a'>3</a><div class='inner' id='p2-d'></div></div>"
    "</div></body></html>";

class HTMLNodeXPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_ = htmlDoc(kPosts);
    auto posts = doc_->searchWithXPathQuery("//div[@class='post']");
    ASSERT_TRUE(posts);
    ASSERT_EQ(posts->size(), 2u);
    first_ = (*posts)[0];
    second_ = (*posts)[1];
  }
  std::shared_ptr<HTMLParser> doc_;
  HTMLNode first_;
  HTMLNode second_;
};

TEST_F(HTMLNodeXPathTest, QueriesStayInsideTheNode) {
  struct Case {
    const char* query;
    const char* attribute;
    std::vector<std::string> expected;
  } cases[] = {
      // Never the next post's links, although the node's next sibling holds some.
      {"//a", "href", {"p1-a", "p1-b"}},
      // "/" is the node itself: "/div" is its own div children.
      {"/div", "id", {"p1-d"}},
      {"/a", "href", {"p1-a"}},
      // A relative path has no context node.
      {"p[@id='page']", "id", {}},
      {"a", "href", {}},
      // A bracketed union of absolute paths.
      {"(//p[@id='page'] | /div)", "id", {"p1-d", "page"}},
      // No axis climbs out of the node.
      // The root's parent is the root itself.
      {"/..", "id", {"p1"}},
      {"//div/following::div", "id", {}},
      {"//li/preceding::div", "id", {"p1-d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(attributeValues(first_.nodesForXPath(c.query), c.attribute), c.expected);
  }
  // From the second post, the first one is out of reach.
  EXPECT_EQ(attributeValues(second_.nodesForXPath("//div/preceding::div"), "id"),
            std::vector<std::string>{});
  EXPECT_EQ(attributeValues(second_.nodesForXPath("//a/ancestor::div[@id='outer']"), "id"),
            std::vector<std::string>{});
}

TEST_F(HTMLNodeXPathTest, TheNodeItselfIsNeverSelectedByANameStep) {
  auto li = doc_->searchWithXPathQuery("//li[@id='li1']");
  ASSERT_TRUE(li && li->size() == 1);
  EXPECT_EQ(attributeValues((*li)[0].nodesForXPath("//li"), "id"), (std::vector<std::string>{"li2"}));
  EXPECT_EQ(attributeValues(second_.nodesForXPath("//div[@class='post']"), "id"),
            std::vector<std::string>{});
}

TEST_F(HTMLNodeXPathTest, NeighbourLinksAreRestoredWhateverTheOutcome) {
  LogCapture log;
  for (const char* query : {"//a", "//a[", "count(//a)"}) {
    SCOPED_TRACE(query);
    first_.nodesForXPath(query);
    ASSERT_TRUE(first_.nextSibling());
    EXPECT_EQ(*first_.nextSibling(), second_);
    EXPECT_EQ(*second_.previousSibling(), first_);
    EXPECT_EQ(first_.parent()->getAttributeNamed("id"), "outer");
  }
  // The document still sees both posts.
  EXPECT_EQ(doc_->searchWithXPathQuery("//div[@class='post']//a")->size(), 3u);
}

TEST_F(HTMLNodeXPathTest, FailuresAnswerNothing) {
  LogCapture log;
  // Nothing selected: no node, an empty list.
  EXPECT_FALSE(first_.nodeForXPath("//table"));
  ASSERT_TRUE(first_.nodesForXPath("//table"));
  EXPECT_TRUE(first_.nodesForXPath("//table")->empty());
  EXPECT_TRUE(log.lines().empty());

  // A result that is not a node set: nothing, without a log line.
  EXPECT_FALSE(first_.nodesForXPath("count(//a)"));
  EXPECT_FALSE(first_.nodeForXPath("string(//a)"));
  EXPECT_TRUE(log.lines().empty());

  // Broken syntax: nothing, and the line.
  EXPECT_FALSE(first_.nodesForXPath("//a[@href="));
  EXPECT_FALSE(first_.nodeForXPath("//a[@href="));
  EXPECT_TRUE(log.contains("Unable to evaluate XPath."));

  // id() would read document fields a node does not have.
  log.clear();
  EXPECT_FALSE(first_.nodesForXPath("id('p1-d')"));
  EXPECT_TRUE(log.contains("Unable to evaluate XPath."));

  EXPECT_FALSE(HTMLNode().nodesForXPath("//a"));
  EXPECT_EQ(first_.nodeForXPath("//a")->getAttributeNamed("href"), "p1-a");
}

TEST_F(HTMLNodeXPathTest, TextAndAttributeResultsAreUsableHandles) {
  auto hrefs = first_.nodesForXPath("//a/@href");
  ASSERT_TRUE(hrefs);
  ASSERT_EQ(hrefs->size(), 2u);
  EXPECT_EQ((*hrefs)[0].allContents(), "p1-a");
  auto texts = first_.nodesForXPath("//a/text()");
  ASSERT_TRUE(texts && texts->size() == 2);
  EXPECT_EQ((*texts)[1].allContents(), "2");
  // A text node has nothing below it.
  EXPECT_TRUE((*texts)[0].nodesForXPath("//a")->empty());
}

}  // namespace
}  // namespace qimu
