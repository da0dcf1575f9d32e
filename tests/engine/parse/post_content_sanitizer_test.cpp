// What of a post's markup reaches the reader's page: hostile markup loses everything that could
// run, load or redirect, and keeps its text; ordinary forum formatting comes out unchanged.
#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "content_rewrite_test_support.h"
#include "engine/parse/post_style_allow_list.h"

namespace qimu::testing {
namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What a post's markup may hold, written out independently of the sanitizer.
const std::set<std::string>& allowedElements() {
  static const std::set<std::string> elements = {
      "a",   "abbr", "address", "b",  "big", "blockquote", "br",    "caption", "center", "cite",
      "code", "col", "colgroup", "dd", "del", "div",       "dl",    "dt",      "em",     "font",
      "h1",  "h2",   "h3",      "h4", "h5",  "h6",         "hr",    "i",       "img",    "ins",
      "li",  "mark", "ol",      "p",  "pre", "q",          "s",     "small",   "source", "span",
      "strike", "strong", "sub", "sup", "table", "tbody",  "td",    "tfoot",   "th",     "thead",
      "tr",  "tt",   "u",       "ul", "video"};
  return elements;
}

bool safeAddress(std::string value) {
  value.erase(std::remove_if(value.begin(), value.end(),
                             [](char c) { return static_cast<unsigned char>(c) <= 0x20; }),
              value.end());
  value = lower(value);
  if (value.starts_with("showimg:")) value.erase(0, std::string("showimg:").size());
  return value.starts_with("http://") || value.starts_with("https://");
}

// Every element below `node` is allowed, no attribute is a handler (but the tap-to-load link's
// own), and every address is http or https, or "showimg:" before one.
void expectSafe(const HTMLNode& node, const std::string& label) {
  std::vector<HTMLNode> elements = node.nodesForXPath("//*").value_or(std::vector<HTMLNode>{});
  for (const HTMLNode& element : elements) {
    if (element == node) continue;
    const std::string tag = lower(element.tagName());
    EXPECT_TRUE(allowedElements().contains(tag)) << label << ": <" << tag << ">";
    for (const auto& [rawName, value] : element.allAttributeInfo()) {
      const std::string name = lower(rawName);
      const std::string text = value.stringValue();
      if (name.starts_with("on")) {
        EXPECT_TRUE(tag == "a" && name == "onclick" && text == "displayImage(this);")
            << label << ": " << name << "=" << text;
      }
      if (name == "href" || name == "src" || name == "original" || name == "action" ||
          name == "formaction" || name == "background" || name == "poster" || name == "data" ||
          name == "xlink:href" || name == "srcdoc" || name == "codebase") {
        EXPECT_TRUE(safeAddress(text)) << label << ": " << name << "=" << text;
      }
      if (name == "style") {
        EXPECT_EQ(lower(text).find("url("), std::string::npos) << label << ": " << text;
        EXPECT_EQ(lower(text).find("expression"), std::string::npos) << label << ": " << text;
      }
      EXPECT_NE(name, "http-equiv") << label;
    }
  }
}

struct HostileCase {
  const char* name;
  const char* markup;
  const char* keptText;  // text that must survive ("" = nothing to check)
};

class HostileMarkupTest : public ContentRewriteTest,
                          public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileMarkupTest, NothingThatRunsLoadsOrRedirectsReachesThePage) {
  const HostileCase& c = GetParam();
  setLoadImage(true);
  HTMLNode node = content(c.markup);
  handleContentNode(*parser_, node);
  const std::string html = node.XMLString();
  expectSafe(node, std::string(c.name) + " -> " + html);
  EXPECT_NE(node.allContents().find(c.keptText), std::string::npos) << c.name << " -> " << html;

  // The page reads the serialised text again: what it finds there must be as harmless.
  HTMLNode reread = content(html);
  expectSafe(reread, std::string(c.name) + " (read again) -> " + html);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileMarkupTest,
    ::testing::Values(
        HostileCase{"script", "<script>steal()</script>正文", "正文"},
        HostileCase{"script_upper", "<SCRIPT SRC=http://x.example.com/x.js></SCRIPT>正文", "正文"},
        HostileCase{"img_onerror", "<img src=x onerror=alert(1)>", ""},
        HostileCase{"img_js_src", "<img src=\"javascript:alert(1)\">", ""},
        HostileCase{"img_entity_js", "<img src=\"jav&#x09;ascript:alert(1)\">", ""},
        HostileCase{"img_decimal_js", "<img src=\"&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;alert(1)\">", ""},
        HostileCase{"img_dynsrc", "<img dynsrc=\"javascript:alert(1)\" lowsrc=\"javascript:alert(2)\">", ""},
        HostileCase{"a_js", "<a href=\"javascript:alert(1)\">链接</a>", "链接"},
        HostileCase{"a_js_spaces", "<a href=\" \tJaVaScRiPt :alert(1)\">链接</a>", "链接"},
        HostileCase{"a_js_newline", "<a href=\"java\nscript:alert(1)\">链接</a>", "链接"},
        HostileCase{"a_vbscript", "<a href=\"vbscript:msgbox(1)\">链接</a>", "链接"},
        HostileCase{"a_data", "<a href=\"data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;\">链接</a>", "链接"},
        HostileCase{"a_file", "<a href=\"file:///etc/passwd\">链接</a>", "链接"},
        HostileCase{"a_showimg_file", "<a href=\"showimg:file:///etc/passwd\">链接</a>", "链接"},
        HostileCase{"a_showimg_js", "<a href=\"ShowImg: javascript:alert(1)\">链接</a>", "链接"},
        HostileCase{"img_showimg_twice", "<img src=\"showimg:showimg:file:///etc/hosts\">", ""},
        HostileCase{"a_showimg_bare", "<a href=\"showimg:\">链接</a><a href=\"showimg:/etc/passwd\">链</a>", "链接"},
        HostileCase{"a_relative", "<a href=\"/logout\">链接</a>", "链接"},
        HostileCase{"iframe_srcdoc", "<iframe srcdoc=\"&lt;script&gt;alert(1)&lt;/script&gt;\">框</iframe>", ""},
        HostileCase{"iframe_src", "<iframe src=\"http://evil.example.com/\"></iframe>尾", "尾"},
        HostileCase{"iframe_data", "<iframe src=\"data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==\"></iframe>", ""},
        HostileCase{"frameset", "<frameset><frame src=\"javascript:alert(1)\"></frameset>", ""},
        HostileCase{"object_data", "<object data=\"data:text/html,x\">备用文字</object>", "备用文字"},
        HostileCase{"object_param", "<object><param name=\"src\" value=\"javascript:alert(1)\"></object>", ""},
        HostileCase{"embed_data", "<embed src=\"data:image/svg+xml,x\">", ""},
        HostileCase{"embed_swf", "<embed src=\"http://evil.example.com/x.swf\" allowscriptaccess=\"always\">", ""},
        HostileCase{"applet", "<applet code=\"X.class\" codebase=\"http://evil.example.com/\">小程序</applet>", "小程序"},
        HostileCase{"form_action", "<form action=\"javascript:alert(1)\"><input type=\"submit\" value=\"提交\">表单</form>", "表单"},
        HostileCase{"button_formaction", "<button formaction=\"javascript:alert(1)\">按钮</button>", "按钮"},
        HostileCase{"input_autofocus", "<input autofocus onfocus=\"alert(1)\">", ""},
        HostileCase{"svg_onload", "<svg onload=\"alert(1)\"><circle r=\"4\"/></svg>", ""},
        HostileCase{"svg_xlink", "<svg><a xlink:href=\"javascript:alert(1)\"><text>点</text></a></svg>", "点"},
        HostileCase{"svg_script", "<svg><script>alert(1)</script></svg>", ""},
        HostileCase{"math_href", "<math><mi href=\"javascript:alert(1)\">数</mi></math>", "数"},
        HostileCase{"body_background", "<body background=\"javascript:alert(1)\">背景</body>", "背景"},
        HostileCase{"table_background", "<table background=\"javascript:alert(1)\"><tr><td background=\"http://x.example.com/\">格</td></tr></table>", "格"},
        HostileCase{"meta_refresh", "<meta http-equiv=\"refresh\" content=\"0;url=http://evil.example.com/\">文", "文"},
        HostileCase{"base_href", "<base href=\"http://evil.example.com/\">文", "文"},
        HostileCase{"link_stylesheet", "<link rel=\"stylesheet\" href=\"http://evil.example.com/x.css\">文", "文"},
        HostileCase{"style_import", "<style>@import 'http://evil.example.com/x.css';</style>文", "文"},
        HostileCase{"style_attr_url", "<div style=\"background:url(javascript:alert(1))\">块</div>", "块"},
        HostileCase{"style_attr_expression", "<div style=\"width: expression(alert(1))\">块</div>", "块"},
        HostileCase{"style_attr_escape", "<div style=\"background:u\\72l(http://evil.example.com/)\">块</div>", "块"},
        HostileCase{"style_attr_binding", "<div style=\"-moz-binding:url(http://evil.example.com/x.xml#x)\">块</div>", "块"},
        HostileCase{"style_attr_overlay", "<div style=\"position:fixed;top:0;left:0;width:100%;height:100%\">假登录</div>", "假登录"},
        HostileCase{"div_onmouseover", "<div onmouseover=\"alert(1)\" ONCLICK=\"alert(2)\">块</div>", "块"},
        HostileCase{"body_onload", "<body onload=\"alert(1)\">体</body>", "体"},
        HostileCase{"marquee_onstart", "<marquee onstart=\"alert(1)\">走马灯</marquee>", "走马灯"},
        HostileCase{"details_ontoggle", "<details open ontoggle=\"alert(1)\">细节</details>", "细节"},
        HostileCase{"video_onerror", "<video src=\"x\" onerror=\"alert(1)\" poster=\"javascript:alert(2)\"></video>", ""},
        HostileCase{"source_js", "<video><source src=\"javascript:alert(1)\" onerror=\"alert(2)\"></video>", ""},
        HostileCase{"forged_handler", "<span class=\"append\" onclick=\"displayImage(this);\">伪</span>", "伪"},
        HostileCase{"forged_link_handler", "<a class=\"append\" href=\"http://evil.example.com/\" onclick=\"displayImage(this);\">伪</a>", "伪"},
        HostileCase{"comment_conditional", "<!--[if gte IE 4]><script>alert(1)</script><![endif]-->文", "文"},
        HostileCase{"noscript_breakout", "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">文</p></noscript>", ""},
        HostileCase{"textarea_breakout", "<textarea><img src=x onerror=alert(1)></textarea>", ""},
        HostileCase{"title_breakout", "<title><img src=x onerror=alert(1)></title>", ""},
        HostileCase{"nested_unwrap", "<form><iframe><object><a href=\"javascript:1\" onclick=\"x()\">深</a></object></iframe></form>", "深"},
        HostileCase{"id_clobber", "<img src=\"http://i.example.com/a.jpg\" id=\"section-footer\" name=\"displayImage\"><a id=\"content\" name=\"x\" href=\"http://a.example.com/\">a</a>", ""},
        HostileCase{"template", "<template><script>alert(1)</script></template>文", "文"},
        HostileCase{"xml_namespace", "<div xmlns:x=\"http://www.w3.org/1999/xlink\" x:href=\"javascript:alert(1)\">块</div>", "块"},
        HostileCase{"isindex", "<isindex action=\"javascript:alert(1)\" type=\"image\">", ""}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Ordinary posts of the forum: formatting, quotes, lists, tables, links and pictures come out
// exactly as they went in.
TEST_F(ContentRewriteTest, OrdinaryFormattingComesOutUnchanged) {
  setLoadImage(true);
  const char* const kOrdinary[] = {
      R"~(<p style="color:red;font-size:14px">红字<b>粗</b><i>斜</i><u>下划线</u><strong>强</strong><em>重</em></p>)~",
      R"~(<font color="#ff0000" face="宋体" size="3">字体</font><br><s>删</s><sub>下</sub><sup>上</sup>)~",
      R"~(<blockquote class="quote">引用 小溪流：北山的秋天最好看</blockquote>)~",
      R"~(<ul><li>一</li><li>二</li></ul><ol start="3"><li>三</li></ol>)~",
      R"~(<table border="1" cellpadding="2"><tbody><tr><th>名</th><td colspan="2" align="center">值</td></tr></tbody></table>)~",
      R"~(<a href="http://bbs.example.com/10010001_1.html" target="_blank">帖子</a><a href="https://s.example.com/">安全</a>)~",
      R"~(<img src="http://img.example.com/pic/a.jpg"><img src="http://bbs.example.com/face/12.gif">)~",
      R"~(<div class="inner-txt"><span class="c999">灰</span><h3>标题</h3><hr><pre>代码</pre></div>)~",
      R"~(<video src="http://v.example.com/a.m3u8"></video><video><source src="http://v.example.com/b.mp4" type="video/mp4"></video>)~",
      R"~(<a href="showimg:http://img.example.com/pic/a.jpg">看图</a><a href="showimg:https://img.example.com/b.jpg">图</a>)~",
      // Sizes within what a style may give.
      R"~(<table width="100%" height="300" border="1" cellpadding="4" cellspacing="0"><tr height="20"><td width="50%" height="40" nowrap>格</td></tr></table>)~",
      R"~(<table border><colgroup width="120"><col width="60" span="2"></colgroup><tr><td>格</td></tr></table><hr size="2" width="80%">)~",
      R"~(<video src="http://v.example.com/a.mp4" width="320px" height="240"></video>)~",
      R"~(<big>大<b>字</b></big><h1>标题</h1><font size="7">七</font><font size="+9">九</font>)~",
  };
  for (const char* markup : kOrdinary) {
    HTMLNode node = content(markup);
    handleContentNode(*parser_, node);
    const std::string html = node.XMLString();
    HTMLNode original = content(markup);
    EXPECT_EQ(html, original.XMLString().replace(0, std::string("<div id=\"c\">").size(), "<div>"))
        << markup;
  }
}

// A post's inline style keeps what stays inside the post's own place (colours, fonts, text,
// spacing, borders, widths) and loses what would move its boxes over the thread's title or the
// posts around it: a transform, a float, a negative margin or indent, a shadow or outline
// painted beyond it, the height of a box its content overflows.
TEST_F(ContentRewriteTest, AStyleKeepsOnlyWhatStaysInThePostsPlace) {
  setLoadImage(true);
  struct Case {
    const char* markup;
    const char* expected;  // the post's markup as it reaches the page
  };
  const Case cases[] = {
      {R"~(<div style="transform:translateY(-300px);color:red">块</div>)~",
       R"~(<div style="color:red">块</div>)~"},
      {R"~(<div style="translate:0 -300px">块</div><div style="rotate:180deg;scale:9">块</div>)~",
       "<div>块</div><div>块</div>"},
      {R"~(<p style="margin-top:-300px">段</p><p style="margin:0 -5px 0 0">段</p>)~",
       "<p>段</p><p>段</p>"},
      {R"~(<p style="MARGIN-TOP: -.5em; margin-left:10px">段</p>)~",
       R"~(<p style="margin-left:10px">段</p>)~"},
      {R"~(<span style="float:left;font-size:14px">浮</span><span style="clear:both">清</span>)~",
       R"~(<span style="font-size:14px">浮</span><span>清</span>)~"},
      {R"~(<div style="text-indent:-9999px;letter-spacing:-40px;word-spacing:-1em">字</div>)~",
       "<div>字</div>"},
      {R"~(<div style="box-shadow:0 300px 0 red;text-shadow:0 200px red;outline:900px solid red">影</div>)~",
       "<div>影</div>"},
      {R"~(<div style="height:0;max-height:1px;min-height:20px">高</div>)~",
       R"~(<div style="min-height:20px">高</div>)~"},
      {R"~(<div style="vertical-align:500px;display:contents;zoom:9;inset:0;top:-100px;clip-path:none">块</div>)~",
       "<div>块</div>"},
      {R"~(<div style="width:calc(100% + 50px);background:linear-gradient(red,blue);color:var(--x)">块</div>)~",
       "<div>块</div>"},
      // A quoted name holding a declaration is no name: the declarations are read as a browser
      // reads them, or dropped.
      {R"~(<span style='font-family:"a;transform:rotate(1deg)"'>字</span>)~", "<span>字</span>"},
      // What a post may set comes out as written.
      {R"~(<span style="COLOR: Red !important; font-family: '宋体', serif; font: bold 14px/1.5 sans-serif">字</span>)~",
       R"~(<span style="COLOR: Red !important; font-family: '宋体', serif; font: bold 14px/1.5 sans-serif">字</span>)~"},
      {R"~(<p style="color:rgb(255, 0, 0);background-color:#eee;border:1px solid rgba(0,0,0,.5);padding:4px 8px;text-align:center;display:block;vertical-align:middle">段</p>)~",
       R"~(<p style="color:rgb(255, 0, 0);background-color:#eee;border:1px solid rgba(0,0,0,.5);padding:4px 8px;text-align:center;display:block;vertical-align:middle">段</p>)~"},
      // A height keeps a video or a table cell the size it is given; of any other box, its
      // content would spill over the next post.
      {R"~(<video src="http://v.example.com/a.mp4" style="width:120px;height:80px"></video><table><tr><td style="height:30px">格</td></tr></table>)~",
       R"~(<video src="http://v.example.com/a.mp4" style="width:120px;height:80px"></video><table><tr><td style="height:30px">格</td></tr></table>)~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    // The content node itself loses its id (no image's), as the ordinary posts' do.
    EXPECT_EQ(rewritten(c.markup), asWritten(c.expected));
  }
}

// Markup sizes a post's boxes no larger than its style could: the attributes that size an
// element lose a size beyond the bound of the style length they stand for, and an element that
// enlarges its font inside another that does is taken out (its text stays), so fonts do not
// compound.
TEST_F(ContentRewriteTest, MarkupSizesABoxNoLargerThanAStyleCould) {
  setLoadImage(true);
  std::string bigs;
  for (int i = 0; i < 40; ++i) bigs += "<big>";
  bigs += "字";
  for (int i = 0; i < 40; ++i) bigs += "</big>";
  struct Case {
    std::string markup;
    const char* expected;  // the post's markup as it reaches the page
  };
  const Case cases[] = {
      {bigs, "<big>字</big>"},
      {R"~(<big>大<b>粗<big>更大</big></b></big>)~", "<big>大<b>粗更大</b></big>"},
      {R"~(<h1>标<b><h1>题<h2>再</h2></h1></b></h1><big><h3>三</h3></big>)~",
       "<h1>标<b>题再</b></h1><big>三</big>"},
      {R"~(<table width="100000" height="100000" border="3000" cellpadding="3000" cellspacing="3000"><tr height="100000"><td width="1001" height="100000">格</td><th width="101%" height="50%">头</th></tr></table>)~",
       "<table><tr><td>格</td><th>头</th></tr></table>"},
      {R"~(<table><colgroup width="100000"><col width="100000" span="2"></colgroup><tr><td>格</td></tr></table>)~",
       R"~(<table><colgroup><col span="2"></colgroup><tr><td>格</td></tr></table>)~"},
      {R"~(<hr size="100000" width="100000"><hr size="49">)~", "<hr><hr>"},
      {R"~(<video src="http://v.example.com/a.mp4" width="100000" height="100000"></video>)~",
       R"~(<video src="http://v.example.com/a.mp4"></video>)~"},
      {R"~(<img src="http://img.example.com/pic/a.jpg" width="100000" height="100000" border="3000">)~",
       R"~(<img src="http://img.example.com/pic/a.jpg">)~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(rewritten(c.markup), asWritten(c.expected));
  }
}

// A size attribute is read as the browsers read it: a number after spaces (and a plus sign,
// which some of their readers take), anything after it ignored.
TEST(PostStyleAllowList, SizeAttributesAreReadAsTheBrowserReadsThem) {
  struct Case {
    const char* element;
    const char* attribute;
    const char* value;
    bool kept;
  };
  const Case cases[] = {
      {"table", "height", "1000", true},
      {"table", "height", "1000.5", false},
      {"table", "height", " \t\n1001", false},
      {"table", "height", "+100000", false},
      {"table", "height", "-100000", false},
      {"table", "height", "100000000000000000000000000000000000000", false},
      {"table", "height", "1e9", true},  // read as 1
      {"td", "height", "50%", false},
      {"td", "width", "100%", true},
      {"td", "width", "100.5%", false},
      {"img", "width", "1000px", true},
      {"img", "width", "x1000", false},
      {"table", "border", "48", true},
      {"table", "border", "+49", false},
      {"table", "border", "", true},
      {"table", "border", "border", true},
      {"table", "cellspacing", "0049", false},
      {"hr", "size", "48", true},
      {"hr", "size", "49", false},
      // A font's size is a step the browser keeps between 1 and 7.
      {"font", "size", "+100", true},
      {"td", "colspan", "100000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.attribute + "=\"" + c.value + "\"");
    EXPECT_EQ(keptPostSizeAttribute(c.element, c.attribute, c.value), c.kept);
  }
}

// Lengths are read as the browser reads them and bounded for their property, so that no box
// of a post grows over the lines around it or out of the post: a minus sign starting a number
// makes it negative wherever it stands, font sizes and edges have a ceiling, and a line is at
// least as tall as its glyphs. What ordinary posts set stays.
TEST(PostStyleAllowList, LengthsAreBoundedForTheirProperty) {
  struct Case {
    const char* element;
    const char* declaration;
    bool kept;
  };
  const Case cases[] = {
      // A minus sign after a digit starts a number of its own.
      {"p", "margin:0 0 0-300px", false},
      {"p", "margin:0 0 0 -300px", false},
      {"p", "padding:10px-5px", false},
      {"p", "text-indent:+-5px", false},
      {"p", "margin:1e3px", false},
      // Sizes without bound.
      {"span", "padding:3000px", false},
      {"span", "border-top:3000px solid red", false},
      {"div", "border-top:3000px solid red", false},
      {"span", "font-size:400px", false},
      {"span", "font-size:2em", false},
      {"span", "font-size:larger", false},
      {"span", "font:400px/0 serif", false},
      {"span", "font:bold 20px/1 serif", false},
      {"span", "line-height:0", false},
      {"span", "line-height:20px", false},
      {"span", "line-height:1.5em", false},
      {"div", "width:3000px", false},
      {"div", "width:120%", false},
      {"div", "min-height:100%", false},
      {"div", "min-height:5000px", false},
      {"div", "margin-top:50vh", false},
      {"div", "padding-top:50%", false},
      // An inline box's top and bottom edges reach over the lines above and below it.
      {"span", "padding:8px", false},
      {"span", "padding:2px 6px 8px", false},
      {"a", "border-bottom:6px solid", false},
      {"font", "border-width:5px 1px", false},
      // What ordinary posts set.
      {"span", "padding:2px 8px", true},
      {"span", "padding-left:20px", true},
      {"span", "border:1px solid #ccc", true},
      {"div", "padding:10px;border:2px dashed rgb(200,200,200)", true},
      {"span", "display:inline-block;padding:10px", true},
      {"p", "margin:0 auto;width:80%;max-width:600px", true},
      {"span", "font-size:14px;font-size:12pt;font-size:x-large;font-size:0.8em;font-size:90%", true},
      {"span", "font:italic bold 16px/2 'Microsoft YaHei',sans-serif", true},
      {"span", "line-height:1.8;line-height:normal", true},
      {"td", "height:30px;border-spacing:2px;border-radius:4px", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.declaration);
    const std::optional<std::string> kept = keptPostStyle(c.element, c.declaration);
    if (c.kept) {
      EXPECT_EQ(kept, std::optional<std::string>(c.declaration));
    } else {
      EXPECT_EQ(kept, std::nullopt);
    }
  }
  // Whether a box is inline is told by the display the browser takes: not one it drops, and an
  // "!important" one over a later one.
  EXPECT_EQ(keptPostStyle("div", "display:inline;padding:10px"),
            std::optional<std::string>("display:inline"));
  EXPECT_EQ(keptPostStyle("span", "display:block !important x;padding:10px"), std::nullopt);
  EXPECT_EQ(keptPostStyle("div", "display:inline !important;display:block;padding:10px"),
            std::optional<std::string>("display:inline !important;display:block"));
  EXPECT_EQ(keptPostStyle("span", "display:inline;display:block !important;padding:10px"),
            std::optional<std::string>("display:inline;display:block !important;padding:10px"));
}

// A post's classes never reach the page's own rules (the page places some of its classes
// absolutely): the site's post classes the page leaves alone stay, any other is prefixed, and
// keeps its text, by which the parser finds a post's blocks.
TEST_F(ContentRewriteTest, APostsClassesStayOutOfThePagesRules) {
  setLoadImage(true);
  struct Case {
    const char* markup;
    const char* expected;
  };
  const Case cases[] = {
      {R"~(<div class="ads" style="width:100%;min-height:100%;background:#fff;font-size:22px;color:#c00">登录已过期</div>)~",
       R"~(<div class="post-ads" style="width:100%;background:#fff;font-size:22px;color:#c00">登录已过期</div>)~"},
      {R"~(<span class=" ads_gdt  title longbtn ">广告</span><p class="nad posttime">段</p>)~",
       R"~(<span class="post-ads_gdt post-title post-longbtn">广告</span><p class="post-nad post-posttime">段</p>)~"},
      {R"~(<blockquote class="quote">引</blockquote><div class="inner-txt post-x sign"><span class="c999">灰</span></div>)~",
       R"~(<blockquote class="quote">引</blockquote><div class="inner-txt post-x sign"><span class="c999">灰</span></div>)~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(rewritten(c.markup), asWritten(c.expected));
  }
}

// Addresses reach the page as their author wrote them, less the spaces around them that a
// browser drops too: nothing is escaped on the way (a space made "%20", the brackets of an
// IPv6 host made "%5B" and "%5D"), only written as HTML attribute text.
TEST_F(ContentRewriteTest, AddressesAreWrittenAsTheBrowserReadsThem) {
  setLoadImage(true);
  struct Case {
    const char* markup;
    const char* written;  // the address attribute as it reaches the page
  };
  const Case cases[] = {
      {R"~(<video src=" http://bbs.example.com/v.mp4 "></video>)~",
       R"~(src="http://bbs.example.com/v.mp4")~"},
      {R"~(<img src="http://[::1]:1/x.png">)~", R"~(src="http://[::1]:1/x.png")~"},
      {"<a href=\"\t\n http://a.example.com/a b|c^d{e}?q=\xE4\xB8\xAD&amp;r=&quot;1&quot; \r\n\">链</a>",
       R"~(href='http://a.example.com/a b|c^d{e}?q=中&amp;r="1"')~"},
      {R"~(<video><source src="  https://v.example.com/b.mp4" type="video/mp4"></video>)~",
       R"~(src="https://v.example.com/b.mp4")~"},
      // An attribute the serialiser reads through its own entity handling elsewhere in the post
      // changes none of this.
      {R"~(<a title="<!--#echo x -->" href="http://[::1]/ x">链</a>)~",
       R"~(href="http://[::1]/ x")~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    HTMLNode node = content(c.markup);
    handleContentNode(*parser_, node);
    const std::string written = node.XMLString();
    EXPECT_NE(written.find(c.written), std::string::npos) << written;
    EXPECT_EQ(written.find('%'), std::string::npos) << written;
  }
  // Hidden pictures keep theirs the same way.
  setLoadImage(false);
  HTMLNode hidden = content(R"~(<img src=" http://[::1]:1/x.png ">)~");
  handleContentNode(*parser_, hidden);
  std::vector<HTMLNode> images = all(hidden, "//img");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].getAttributeNamed("original").value_or(""), "http://[::1]:1/x.png");
  EXPECT_NE(hidden.XMLString().find("original=\"http://[::1]:1/x.png\""), std::string::npos)
      << hidden.XMLString();
}

TEST_F(ContentRewriteTest, HiddenPictureKeepsItsLinkAndId) {
  setLoadImage(false);
  HTMLNode node = content(R"~(<img src="http://img.example.com/pic/a.jpg" onload="x()">)~");
  handleContentNode(*parser_, node);
  std::vector<HTMLNode> links = all(node, "//a[@class='append']");
  ASSERT_EQ(links.size(), 1u) << node.XMLString();
  EXPECT_EQ(links[0].getAttributeNamed("onclick").value_or(""), "displayImage(this);");
  const std::string id = links[0].getAttributeNamed("href").value_or("").substr(15);
  std::vector<HTMLNode> images = all(node, "//img");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].getAttributeNamed("id").value_or(""), id);
  EXPECT_EQ(images[0].getAttributeNamed("original").value_or(""),
            "http://img.example.com/pic/a.jpg");
  EXPECT_FALSE(images[0].getAttributeNamed("onload"));
}

// The block handed to the rewriting is shown with its own markup: an element the post may not
// hold becomes a div, with its cleaned content and the class by which the page's other blocks
// (a reply's trailing block) are found after it.
TEST_F(ContentRewriteTest, ABlockOfAnElementNotKeptBecomesADivWithItsClass) {
  setLoadImage(true);
  struct Case {
    const char* markup;
    const char* expected;
  };
  const Case cases[] = {
      {R"~(<section class="inner-txt" onclick="x()" style="color:red">正文<script>x()</script></section>)~",
       R"~(<div class="inner-txt" style="color:red">正文</div>)~"},
      {R"~(<form class="inner-txt" action="javascript:alert(1)"><input value="1">表单</form>)~",
       R"~(<div class="inner-txt">表单</div>)~"},
      {R"~(<script class="inner-txt">steal()</script>)~", R"~(<div class="inner-txt"></div>)~"},
      {R"~(<iframe class="inner-txt" srcdoc="&lt;script&gt;alert(1)&lt;/script&gt;">框</iframe>)~",
       nullptr},
      {R"~(<noscript class="inner-txt"><p title="</noscript><img src=x onerror=alert(1)>">文</p></noscript>)~",
       nullptr},
      // A kept element stays as it is.
      {R"~(<p class="inner-txt" style="color:red">文</p>)~", R"~(<p class="inner-txt" style="color:red">文</p>)~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    HTMLNode wrapper = content(c.markup);
    std::optional<HTMLNode> block = wrapper.firstChild();
    ASSERT_TRUE(block);
    handleContentNode(*parser_, *block);
    const std::string html = block->XMLString();
    if (c.expected) {
      EXPECT_EQ(html, c.expected);
    }
    EXPECT_TRUE(allowedElements().contains(lower(block->tagName()))) << html;
    EXPECT_EQ(block->className(), std::optional<std::string>("inner-txt")) << html;
    expectSafe(wrapper, html);
    expectSafe(content(html), html + " (read again)");
  }
}

}  // namespace
}  // namespace qimu::testing
