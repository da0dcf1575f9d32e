// One walk over a web document (WebDocument::visit) and the content estimate read by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/web/web_content_extent.h"
#include "platform/web/web_document.h"
#include "platform/web/web_geometry.h"

namespace qimu {
namespace {

// Writes what a walk reports as one line: "<tag" entering, ">" leaving, the texts quoted.
class WalkRecorder : public WebNodeVisitor {
 public:
  WalkRecorder(const WebDocument& document, std::string skippedTag)
      : document_(document), skippedTag_(std::move(skippedTag)) {}

  bool enterElement(WebElement element, std::string_view tag) override {
    EXPECT_EQ(document_.tagName(element), tag);
    opened_.push_back(element);
    log += "<" + std::string(tag);
    return tag != skippedTag_;
  }
  void leaveElement(WebElement element) override {
    ASSERT_FALSE(opened_.empty());
    EXPECT_TRUE(opened_.back() == element) << "left an element other than the last entered";
    opened_.pop_back();
    log += ">";
  }
  void text(std::string_view text) override {
    log += "'" + std::string(text) + "'";
    joined += text;
  }

  std::string log;
  std::string joined;
  bool balanced() const { return opened_.empty(); }

 private:
  const WebDocument& document_;
  std::string skippedTag_;
  std::vector<WebElement> opened_;
};

TEST(WebDocumentWalkTest, VisitsEveryNodeInDocumentOrderWithoutCopies) {
  auto doc = WebDocument::parseString(
      "<html><head><title>T</title></head><body><div id='a'>one<b>two</b><!-- not text -->"
      "<p>three<br>four</p></div><ul><li>五</li><li></li></ul><script>var s='six';</script>"
      "</body></html>",
      URL());
  const struct {
    const char* top;      // id of the element walked below, "" for the document
    const char* skipped;  // tag whose content the walk passes over
    const char* log;
  } cases[] = {
      {"", "", "<html<head<title'T'>><body<div'one'<b'two'><p'three'<br>'four'>><ul<li'五'><li>>"
               "<script'var s='six';'>>>"},
      {"", "div", "<html<head<title'T'>><body<div><ul<li'五'><li>><script'var s='six';'>>>"},
      {"", "html", "<html>"},
      {"a", "", "'one'<b'two'><p'three'<br>'four'>"},
      {"a", "p", "'one'<b'two'><p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.top) + " skipping " + c.skipped);
    const WebElement top = *c.top ? doc->getElementById(c.top) : WebElement();
    WalkRecorder recorder(*doc, c.skipped);
    doc->visit(top, recorder);
    EXPECT_EQ(recorder.log, c.log);
    EXPECT_TRUE(recorder.balanced());
  }
  // The texts below an element are the pieces of its text content.
  for (const WebElement element : {doc->body(), doc->getElementById("a"), doc->head()}) {
    WalkRecorder recorder(*doc, "");
    doc->visit(element, recorder);
    EXPECT_EQ(recorder.joined, doc->textContent(element));
  }
  // An element holding nothing reports nothing below it.
  WalkRecorder empty(*doc, "");
  doc->visit(doc->getElementsByTagName("br").front(), empty);
  EXPECT_EQ(empty.log, "");
}

// The estimate as its definition reads: the body's text without white space, each picture
// (its reported box, else its height attribute, else 100) and a margin per block element.
double extentByItsDefinition(const WebDocument& doc, const WebGeometry& geometry, double width) {
  const WebElement body = doc.body();
  if (!body) return 0;
  size_t characters = 0;
  for (const char c : doc.textContent(body)) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80 && byte != ' ' && byte != '\n' && byte != '\t' && byte != '\r') {
      ++characters;
    }
  }
  double extent = static_cast<double>(characters) / std::max(1.0, width / 16) * 24;
  for (const WebElement& picture : doc.getElementsByTagName("img")) {
    if (auto box = geometry.imageBox(doc.attribute(picture, "src").value_or(""))) {
      extent += box->size.height;
    } else if (auto height = doc.attribute(picture, "height")) {
      extent += std::max(0.0, std::atof(height->c_str()));
    } else {
      extent += 100;
    }
  }
  for (const char* tag : {"p", "div", "li", "tr", "h1", "h2"}) {
    extent += static_cast<double>(doc.getElementsByTagName(tag).size()) * 10;
  }
  return extent;
}

TEST(WebDocumentWalkTest, TheContentEstimateReadsTheDocumentAsItsDefinitionDoes) {
  WebGeometry geometry;
  geometry.setImageBox("http://img.example.com/a.jpg", CGRect{{0, 0}, {300, 217.5}});
  const char* const pages[] = {
      // Text outside the body (the title, a style) is no content; blocks and pictures anywhere.
      "<html><head><title>不算</title><style>p{}</style></head><body>"
      "<div id='titlewrap'>周末 去哪儿\n爬山</div><div id='postwrap'><p>第一段<img "
      "src='http://img.example.com/a.jpg'></p><P>Second <IMG src='b.gif' height='40.5'></P>"
      "<ul><li>一</li><li><img src='c.gif' height='-3'><img src='d.gif'></li></ul><table><tr>"
      "<td>格</td></tr></table><h1>题</h1><h2>副题</h2></div></body></html>",
      // No body written: the parser makes one.
      "only text, no markup",
      // A frameset is the body of a page of frames.
      "<html><frameset><frame src='a.html'></frameset></html>",
      "",
  };
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    auto doc = WebDocument::parseString(page, URL());
    for (double width : {320.0, 10.0}) {
      EXPECT_EQ(estimatedContentExtent(*doc, geometry, width),
                extentByItsDefinition(*doc, geometry, width));
    }
  }
}

}  // namespace
}  // namespace qimu
