// The HTML writer against libxml2's own HTML serialiser: every node of the fixture pages and
// of a table of markup shapes (quoting, address escaping, empty and unclosed elements, raw
// text, control characters, line breaks between blocks) must come out byte for byte the
// same; the shapes the writer leaves to libxml2 are refused whole.
#include "engine/parse/html_writer.h"

#include <gtest/gtest.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/parse/html_raw_xml.h"
#include "engine/parse/html_test_support.h"

namespace qimu {
namespace {

// What libxml2 writes for the node (formatting on, as the document model asks it).
std::string serialised(const xmlNode* node) {
  xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
  htmlNodeDumpFormatOutput(out, node->doc, const_cast<xmlNode*>(node), nullptr, 1);
  xmlOutputBufferFlush(out);
  std::string text(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                   xmlOutputBufferGetSize(out));
  xmlOutputBufferClose(out);
  return text;
}

// Every node below the document node, in document order.
std::vector<const xmlNode*> nodesOf(const std::shared_ptr<HTMLParser>& doc) {
  std::vector<const xmlNode*> nodes;
  const xmlNode* top = xmlOf(doc->doc()->htmlNode());
  const xmlNode* n = top->children;
  while (n) {
    nodes.push_back(n);
    if (n->type == XML_ELEMENT_NODE && n->children) {
      n = n->children;
      continue;
    }
    while (n && n != top && !n->next) n = n->parent;
    if (!n || n == top) break;
    n = n->next;
  }
  return nodes;
}

struct Counts {
  size_t written = 0;
  size_t refused = 0;
};

// Compares every node of the page; a refusal must leave the string as it was.
Counts compareAll(const std::shared_ptr<HTMLParser>& doc) {
  Counts counts;
  for (const xmlNode* node : nodesOf(doc)) {
    if (node->type == XML_DTD_NODE) continue;
    std::string out = "before";
    if (HTMLWriter::append(out, rawOf(node))) {
      ++counts.written;
      EXPECT_EQ(out, "before" + serialised(node)) << "node " << (node->name ? (const char*)node->name : "?");
    } else {
      ++counts.refused;
      EXPECT_EQ(out, "before");
    }
    // The document model's text of the node is libxml2's whichever writes it.
    EXPECT_EQ(HTMLNode(doc->doc()->tree(), rawOf(const_cast<xmlNode*>(node))).rawContents(),
              serialised(node));
  }
  return counts;
}

std::string readWriterFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HTMLWriterTest, EveryNodeOfTheFixturePagesIsWrittenAsLibxml2WritesIt) {
  size_t pages = 0;
  for (const char* folder : {"thread", "lists", "sample-site", "charset"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QIMU_FIXTURES_DIR) / folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".html" || name.find("gbk") != std::string::npos) continue;
      SCOPED_TRACE(name);
      ++pages;
      const Counts counts = compareAll(test::htmlDoc(readWriterFile(entry.path())));
      EXPECT_GT(counts.written, 0u);
      EXPECT_EQ(counts.refused, 0u);
    }
  }
  EXPECT_GT(pages, 20u);
}

TEST(HTMLWriterTest, MarkupShapesAreWrittenAsLibxml2WritesThem) {
  const char* const shapes[] = {
      // quoting of attribute values
      "<div title='say \"hi\"' data-a=\"it's\" data-b='both \" and &apos;' data-c=\"\" "
      "data-d>x</div>",
      "<p class=\"a&amp;b &lt;c&gt;\" id=\"\xE4\xB8\xAD\">text</p>",
      // address attributes: blanks, quotes, spaces, non-ASCII, percent, entities
      "<a href=\"  http://x.example/a b?q=\xE4\xB8\xAD&amp;r=1#f\" name=\"n m\">link</a>"
      "<img src=\"\t/p\\\"q'<>.gif\" alt=\"a b\"><form action=\"/s?a=1 2\"></form>"
      "<div name=\"not an address\" src=\"\"></div><a href=\"%E4%B8%AD\">x</a>",
      "<A HREF=\"/UPPER case\" SRC=\"x y\">upper</A>",
      // boolean attributes, empty elements, elements written without an end tag
      "<input type=checkbox checked disabled=disabled><select><option selected>1</option>"
      "</select><br><hr><img src=a.gif><p></p><li></li><td></td><dd></dd>",
      "<html><body></body></html>",
      // raw text of scripts and styles, comments, processing instructions, entities
      "<script>if (a < b && c > d) {}</script><style>p > b { x: '&'; }</style>"
      "<!-- a <comment> & --><?php echo 1 ?><p>&nbsp;&amp;&lt;&unknown;&#x4E2D;&#0;</p>",
      // control characters, carriage returns, tabs, DEL
      "<p>a\x01" "b\x08" "c\x0B" "d\x0C" "e\x1F" "f\r\ng\th\x7F" "i</p>",
      // line breaks between and inside blocks, inline elements, p, pre and param
      "<div><div>a</div><div>b</div><span>c</span><div>d</div></div>"
      "<ul><li>1</li><li>2</li></ul><ul><li>only</li></ul>"
      "<p><div>in p</div><div>again</div></p><pre><div>x</div><div>y</div></pre>"
      "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>"
      "<blockquote><p>q</p>tail</blockquote><div>text<div>block</div></div>"
      "<object><param name=a value=1><param name=b value=2></object>",
      // unknown elements and deep nesting
      "<custom-tag data-x=1><inner>x</inner><inner>y</inner></custom-tag>"
      "<div><div><div><span><b>deep</b></span></div></div></div>",
  };
  for (const char* shape : shapes) {
    SCOPED_TRACE(shape);
    const Counts counts = compareAll(test::htmlDoc(shape));
    EXPECT_EQ(counts.refused, 0u);
  }
}

TEST(HTMLWriterTest, ShapesLeftToLibxml2AreRefusedWhole) {
  struct Case {
    const char* what;
    const char* html;
  } cases[] = {
      {"a server-side include in a value", "<div><p title=\"<!--#echo x -->\">a</p></div>"},
      {"a script entity in a value", "<div><p title=\"&amp;{x}\">a</p></div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = test::htmlDoc(c.html);
    const xmlNode* div = xmlOf(doc->body()->firstChild()->htmlNode());
    std::string out = "kept";
    EXPECT_FALSE(HTMLWriter::append(out, rawOf(div)));
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(HTMLNode(doc->doc()->tree(), rawOf(const_cast<xmlNode*>(div))).rawContents(),
              serialised(div));
  }
}

TEST(HTMLWriterTest, EditedNodesAreWrittenAsLibxml2WritesThem) {
  auto doc = test::htmlDoc("<html><body><div id=post><p>one</p><img src=a.gif></div></body></html>");
  HTMLNode post = *doc->body()->firstChild();
  std::optional<HTMLNode> link = HTMLNode::initWithName("a", "点击查看图片");
  ASSERT_TRUE(link);
  link->addAttribute("class", "append");
  link->addAttribute("href", "showimage://x y");
  link->addAttribute("onclick", "displayImage(this);");
  std::optional<HTMLNode> image = post.findChildTag("img");
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->addPrevSibling(*link));
  image->removeAllAttribute();
  image->addAttribute("original", "http://x/\xE4\xB8\xAD.gif");
  std::optional<HTMLNode> video = HTMLNode::initWithName("video");
  ASSERT_TRUE(video);
  video->addAttribute("src", "http://v.example/1");
  ASSERT_TRUE(post.findChildTag("p")->addPrevSibling(*video));
  compareAll(doc);
  std::string out;
  ASSERT_TRUE(HTMLWriter::append(out, post.htmlNode()));
  EXPECT_NE(out.find("showimage://x%20y"), std::string::npos);
}

// Written for a page, addresses are attribute values like any other: libxml2's text of the node
// but for them, and the values it would leave to libxml2 are written as libxml2 writes them.
TEST(HTMLWriterTest, AddressesAsWrittenAreTheNodesOwn) {
  struct Case {
    const char* html;
    const char* written;
  } cases[] = {
      {"<a href=\" http://x.example/a b?q=\xE4\xB8\xAD&amp;r=1#f \" name=\"n m\">link</a>",
       "<a href=\" http://x.example/a b?q=\xE4\xB8\xAD&amp;r=1#f \" name=\"n m\">link</a>"},
      {"<img src=\"http://[::1]:1/x.png\"><form action=\"/s?a=1 2\"></form>",
       "<img src=\"http://[::1]:1/x.png\"><form action=\"/s?a=1 2\"></form>"},
      {"<a href='/x\"y' title=\"&lt;\">q</a><a href=\"/x&quot;y'z\">b</a>",
       "<a href='/x\"y' title=\"&lt;\">q</a><a href=\"/x&quot;y'z\">b</a>"},
      {"<b title=\"<!--#echo x -->\"><a href=\"/a b\">a</a></b>",
       "<b title=\"<!--#echo x -->\"><a href=\"/a b\">a</a></b>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    auto doc = test::htmlDoc(std::string("<span>") + c.html + "</span>");
    const xmlNode* span = xmlOf(doc->body()->firstChild()->htmlNode());
    std::string out;
    ASSERT_TRUE(HTMLWriter::append(out, rawOf(span), HTMLWriter::Addresses::asWritten));
    EXPECT_EQ(out, std::string("<span>") + c.written + "</span>");
  }
  // Without addresses the two writings are libxml2's.
  auto doc = test::htmlDoc("<div><p class=\"a&amp;b\" title='say \"hi\"'>x</p><p>y</p></div>");
  const xmlNode* div = xmlOf(doc->body()->firstChild()->htmlNode());
  std::string out;
  ASSERT_TRUE(HTMLWriter::append(out, rawOf(div), HTMLWriter::Addresses::asWritten));
  EXPECT_EQ(out, serialised(div));
}

}  // namespace
}  // namespace qimu
