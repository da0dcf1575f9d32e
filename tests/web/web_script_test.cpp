// The script statements the web view answers, each on a fixture page, read back by XPath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/web/web_document.h"
#include "platform/web/web_script.h"

namespace qimu {
namespace {

// The thread page's shape: three sections, the only-author button, a style sheet whose first
// rule is the image rule.
constexpr char kPage[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>"
    "<title> A  thread\n title </title>"
    "<style type=\"text/css\">img{max-width:100%;display:block}.linkBtn{color:red}</style>"
    "</head><body class=\"day\"><div id=\"titlewrap\"><a id=\"authorbnt\" "
    "href=\"http://toguser\" class=\"onlyAuthor\">只看楼主</a></div>"
    "<div id=\"postwrap\"></div><div id=\"footerwrap\"></div>"
    "<form name=\"f\" action=\"/ajax/reply/full\" method=\"post\">"
    "<input type=\"text\" name=\"content\" value=\"\"/><input type=\"hidden\" name=\"sid\" "
    "value=\"9\"/><textarea name=\"note\"></textarea><input type=\"checkbox\" name=\"c\"/>"
    "<input type=\"submit\" name=\"go\" value=\"send\"/></form></body></html>";

// Gives each test a freshly parsed kPage and an environment wired to the fixture's own document,
// geometry and scroll view. A test runs a script with run() and checks the effect through one(),
// doc or opened. env points at these members, so a test that replaces doc or scroll must also set
// env again.
class WebScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = WebDocument::parseString(kPage, *URL::parse("http://bbs.example.com/10010001_1.html"));
    env.document = doc.get();
    env.geometry = &geometry;
    env.scroll = scroll.get();
    env.userAgent = "agent/1";
    // Navigations are recorded instead of loaded, so a test can check each request and its type in
    // the order they were made.
    env.navigate = [this](const NSMutableURLRequest& r, UIWebViewNavigationType t) {
      opened.emplace_back(r, t);
    };
  }
  std::string run(std::string_view script) { return WebScript::evaluate(script, env); }
  std::string one(std::string_view xpath) {
    auto v = doc->valuesForXPath(xpath);
    return v.empty() ? "<none>" : v.front();
  }

  std::shared_ptr<WebDocument> doc;
  WebGeometry geometry;
  std::shared_ptr<UIScrollView> scroll = std::make_shared<UIScrollView>();
  WebScriptEnvironment env;
  std::vector<std::pair<NSMutableURLRequest, UIWebViewNavigationType>> opened;
};

TEST_F(WebScriptTest, SetSectionReplacesTheSectionAndKeepsItsSlotsFindable) {
  // Two layers of escaping are undone here. The script literal turns \' into a quote and a doubled
  // backslash into one, then the HTML parser turns &#039; into a quote, leaving it's 'q' a\b.
  EXPECT_EQ(run("setSection('postwrap','<div class=\"lk\">一楼</div><div id=\"nativead_gdt\">"
                "</div><div class=\"lk\">it\\'s &#039;q&#039; a\\\\b</div>');"),
            "");
  EXPECT_EQ(doc->countForXPath("//div[@id='postwrap']/div[@class='lk']"), 2u);
  EXPECT_EQ(one("//div[@id='postwrap']/div[@class='lk'][2]"), "it's 'q' a\\b");
  // The ad slot written by one statement is found by the next.
  run("setSection('nativead_gdt','<a class=\"adc\" href=\"http://clickads_gdt\">ad</a>');");
  // The attribute is read as written. Unlike the opened URL in the window.open check, it gains no
  // trailing slash.
  EXPECT_EQ(one("//div[@id='nativead_gdt']/a/@href"), "http://clickads_gdt");
  // A second write replaces, never appends.
  run("setSection('postwrap','');");
  EXPECT_EQ(doc->countForXPath("//div[@id='postwrap']/*"), 0u);
  // An unknown section changes nothing and answers "".
  EXPECT_EQ(run("setSection('nosuch','<b>x</b>');"), "");
}

TEST_F(WebScriptTest, ThemeFontAndButtonStatementsWriteTheDocument) {
  // One evaluation may carry several statements separated by semicolons, and each must take
  // effect.
  run("document.body.style.color = \"#585858\";document.body.style.background = "
      "\"#f0f0f0\";document.body.className=\"day2\";");
  EXPECT_EQ(one("//body/@class"), "day2");
  EXPECT_EQ(doc->styleProperty(doc->body(), "color"), "#585858");
  EXPECT_EQ(doc->styleProperty(doc->body(), "background"), "#f0f0f0");
  run("document.body.style.fontSize = \"17px\";");
  // The script's fontSize is stored under the CSS name font-size.
  EXPECT_EQ(doc->styleProperty(doc->body(), "font-size"), "17px");
  EXPECT_EQ(doc->styleProperty(doc->body(), "color"), "#585858");  // kept
  // The arguments land in order on font-size, line-height and margin-top.
  run("configureAuthorButton('12px','14px','12px');");
  WebElement button = doc->getElementById("authorbnt");
  EXPECT_EQ(doc->styleProperty(button, "font-size"), "12px");
  EXPECT_EQ(doc->styleProperty(button, "line-height"), "14px");
  EXPECT_EQ(doc->styleProperty(button, "margin-top"), "12px");
  run("configureImage('none');");
  // Only the display value of the sheet's first rule changes, from block to none, now ended by a
  // semicolon; max-width and the .linkBtn rule stay as they were.
  EXPECT_EQ(one("//style"), "img{max-width:100%;display:none;}.linkBtn{color:red}");
  run("document.body.style.webkitTouchCallout='none';"
      "document.documentElement.style.webkitTouchCallout='none';");
  // The webkit prefix gains a leading hyphen when the script name becomes a CSS name.
  EXPECT_EQ(doc->styleProperty(doc->documentElement(), "-webkit-touch-callout"), "none");
}

TEST_F(WebScriptTest, ReadsTitleSelectionMetricsAndAgent) {
  // The title in kPage holds doubled spaces, a line break and outer spaces; runs of white space
  // collapse to one space and the ends are trimmed.
  EXPECT_EQ(run("document.title"), "A thread title");
  env.selectedText = "选中的字";
  EXPECT_EQ(run("window.getSelection().toString()"), "选中的字");
  // The frame supplies innerHeight, the content size the scroll extents, and the offset
  // pageYOffset, whose fraction is dropped: 120.7 reads as 120.
  scroll->setFrame(CGRectMake(0, 0, 320, 480));
  scroll->setContentSize({320, 2000});
  scroll->setContentOffset({0, 120.7});
  EXPECT_EQ(run("window.innerHeight"), "480");
  EXPECT_EQ(run("window.pageYOffset"), "120");
  EXPECT_EQ(run("document.documentElement.scrollHeight"), "2000");
  EXPECT_EQ(run("document.documentElement.scrollWidth"), "320");
  EXPECT_EQ(run("navigator.userAgent"), "agent/1");
  EXPECT_NE(run("document.lastChild.outerHTML").find("<div id=\"postwrap\">"), std::string::npos);
}

TEST_F(WebScriptTest, GeometryStatementsAnswerFromTheHitMapAndImageSizes) {
  run("setSection('postwrap','<a href=\"/10020001_1.html\"><img src=\"/p/big.jpg\"/></a>"
      "<img src=\"http://img.example.com/small.gif\"/><a href=\"http://reply:ab-12\">回复</a>');");
  // Hits and sizes are keyed by the address as the page spells it, while answers are absolute.
  // This area spans y 100 to 300, so (20,150) falls in it; (20,405) falls in the second, and (5,5)
  // in neither.
  geometry.addHit(CGRectMake(0, 100, 320, 200), "/10020001_1.html", "/p/big.jpg");
  geometry.addHit(CGRectMake(10, 400, 40, 20), "http://reply:ab-12", "");
  geometry.setImageSize("/p/big.jpg", {640, 480});
  geometry.setImageSize("http://img.example.com/small.gif", {149, 300});
  geometry.setImageBox("/p/big.jpg", CGRectMake(0, 100, 320, 200));
  EXPECT_EQ(run("getURL(20,150);"), "http://bbs.example.com/10020001_1.html");
  EXPECT_EQ(run("getURL(20,405);"), "http://reply:ab-12");
  EXPECT_EQ(run("getURL(5,5);"), "");
  EXPECT_EQ(run("document.elementFromPoint(20.000000, 150.000000).src"),
            "http://bbs.example.com/p/big.jpg");
  EXPECT_EQ(run("document.elementFromPoint(5.000000, 5.000000).src"), "");
  EXPECT_EQ(run("getImg(1.000000,101.000000)"), "http://bbs.example.com/p/big.jpg");
  EXPECT_EQ(run("getImg(0.000000,150.000000)"), "");  // on the edge: not strictly inside
  // The list starts and ends with a comma. The second picture, 149 by 300, is left out; at 150 by
  // 100 it is listed, so width decides here, not height.
  EXPECT_EQ(run("getImageArray();"), ",http://bbs.example.com/p/big.jpg,");
  geometry.setImageSize("http://img.example.com/small.gif", {150, 100});
  EXPECT_EQ(run("getImageArray();"),
            ",http://bbs.example.com/p/big.jpg,http://img.example.com/small.gif,");
}

TEST_F(WebScriptTest, FormWritesAndSubmitNavigateWithTheFields) {
  // Three ways to reach a field: form by index, element by name, form by name. The \n is an escape
  // inside the script literal and becomes a real line break in the textarea.
  run("document.forms[0].content.value = '你好 & bye';document.getElementsByName('note')[0]"
      ".value = \"line\\nnext\";document.forms['f'].c.checked = true;");
  EXPECT_EQ(one("//input[@name='content']/@value"), "你好 & bye");
  EXPECT_EQ(one("//textarea"), "line\nnext");
  run("document.forms[0].submit();");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].second, UIWebViewNavigationType::FormSubmitted);
  EXPECT_EQ(opened[0].first.URLValue().absoluteString(), "http://bbs.example.com/ajax/reply/full");
  EXPECT_EQ(opened[0].first.HTTPMethod(), "POST");
  const Data& body = opened[0].first.HTTPBody();
  // Fields follow document order, with UTF-8 bytes percent-encoded, a space as %20 and the line
  // break as %0A. Encoding & as %26 keeps it from splitting the field. The checked box has no
  // value attribute and sends "on"; the submit button is not sent, since the script submitted the
  // form.
  EXPECT_EQ(std::string(body.begin(), body.end()),
            "content=%E4%BD%A0%E5%A5%BD%20%26%20bye&sid=9&note=line%0Anext&c=on");
  // window.open goes through the same navigate callback, so its request follows the form's in
  // opened. The empty path is written as "/".
  run("window.open('http://vlet','_blank');");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].first.URLValue().absoluteString(), "http://vlet/");
  EXPECT_EQ(opened[1].second, UIWebViewNavigationType::Other);
}

TEST_F(WebScriptTest, CustomStyleElementIsAppendedToTheBody) {
  // The variable css must survive from one statement to the next within a single evaluation.
  run("var css = document.createElement('style');css.type = 'text/css';css.innerHTML = "
      "'.a{color:red}';document.body.appendChild(css);");
  EXPECT_EQ(one("//body/style[@type='text/css']"), ".a{color:red}");
}

TEST_F(WebScriptTest, UnknownStatementsAnswerEmptyAndLogOneLine) {
  LogCapture log;
  EXPECT_EQ(run("alert(1)"), "");
  EXPECT_EQ(run("document.body.style.color = 1 + 2;"), "");
  EXPECT_EQ(run("setSection('postwrap','unterminated);"), "");
  // One line for each of the three rejected scripts: an unknown call, a value that is an
  // expression rather than a literal, and a string with no closing quote.
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_TRUE(log.contains("unknown script statement"));
}

TEST(WebScriptLiteralTest, JavaScriptEscapes) {
  struct Case {
    const char* literal;
    std::optional<std::string> text;
  } cases[] = {
      {"'a\\\\b'", "a\\b"},
      {"\"q\\\"x\"", "q\"x"},
      {"'\\u4e2d\\x41\\n'", "中A\n"},
      {"'\\ud83d\\ude00'", "\xF0\x9F\x98\x80"},
      {"'\\u{1F600}'", "\xF0\x9F\x98\x80"},
      {"'it\\'s'", "it's"},
      {"'open", std::nullopt},
      {"'a'b'", std::nullopt},
      {"'\\u12'", std::nullopt},
      // Plain runs between escapes, the other quote inside one, a line break ending one.
      {"'<p class=\"x\">\\u4e2d\\\\文</p>'", "<p class=\"x\">中\\文</p>"},
      {"'\\ud83dab'", "\xEF\xBF\xBD" "ab"},
      {"'one\ntwo'", std::nullopt},
  };
  // Optionals are compared, so a rejected literal is distinct from one that yields an empty
  // string.
  for (const auto& c : cases) EXPECT_EQ(WebScript::unescapeLiteral(c.literal), c.text) << c.literal;
}

}  // namespace
}  // namespace qimu
