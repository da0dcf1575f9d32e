// The one-walk content rewriting gives the tree the definition's steps give (images, video
// embeds, sanitising), on ordinary, hostile and embedding posts, with pictures shown and
// hidden; and posts the walk cannot be sure of go to the definition's steps.
#include "engine/parse/content_walk_rewriter.h"

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "content_rewrite_test_support.h"

namespace qimu::testing {
namespace {

// The UUIDs of hidden pictures differ between two rewritings: each becomes "UUID".
std::string withoutIds(std::string html) {
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (size_t at = 0; at + 36 <= html.size(); ++at) {
    bool uuid = true;
    for (size_t i = 0; i < 36 && uuid; ++i) {
      const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      uuid = dash ? html[at + i] == '-' : hex(html[at + i]);
    }
    if (uuid) html.replace(at, 36, "UUID");
  }
  return html;
}

class ContentWalkRewriterTest : public ContentRewriteTest {
 protected:
  // The markup rewritten by the definition and by the walk; answers how the walk went.
  // `edit` changes each tree before it is rewritten (for shapes the HTML parser never makes).
  ContentRewriting expectSameTree(const std::string& markup,
                                  const std::function<void(const HTMLNode&)>& edit = {}) {
    HTMLNode reference = content(markup);
    if (edit) edit(reference);
    handleContentNode(*parser_, reference);
    const std::string expected = withoutIds(reference.XMLString());
    HTMLNode walked = content(markup);
    if (edit) edit(walked);
    const ContentRewriting how = rewriteContentNode(*parser_, walked);
    EXPECT_EQ(withoutIds(walked.XMLString()), expected) << markup;
    return how;
  }
};

TEST_F(ContentWalkRewriterTest, SameTreeAsTheDefinition) {
  const char* const kPosts[] = {
      R"~(<p style="color:red">红字<b>粗</b></p><blockquote class="quote">引用</blockquote>)~",
      R"~(<img src="http://img.example.com/loading.gif" data-src="http://img.example.com/a.jpg" onload="r(this)">)~",
      R"~(<img SRC="http://bbs.example.com/face/1.gif"><img src="/relative.jpg"><img>)~",
      R"~(<form action="javascript:1"><p>段<iframe><a href="javascript:x" onclick="y()">深</a></iframe></p></form>)~",
      R"~(<svg><a xlink:href="javascript:alert(1)"><text>点</text></a></svg><!-- c --><style>p{}</style>)~",
      R"~(<a class="append" href="http://showimg/1" onclick="displayImage(this);">伪</a>)~",
      R"~(<noscript><p title="</noscript><img src=x onerror=alert(1)>">文</p></noscript>)~",
      R"~(<div xmlns:x="http://www.w3.org/1999/xlink" x:href="javascript:alert(1)">块</div>)~",
      R"~(<table background="javascript:1"><tr><td style="position:fixed">格</td></tr></table>)~",
      R"~(<big><big><b><big>大</big></b></big></big><h1>标<b><h1>题</h1></b></h1>)~",
      R"~(<table height="100000" cellpadding="3000" border="1"><tr><td width="100%" height="100000">格</td></tr></table><hr size="100000">)~",
      // Players whose addresses name no video site: each leaves a link to what it played.
      R"~(<p>看<embed src="http://flash.example.org/a.swf">吧</p><object data="http://flash.example.org/b.swf"><b>b</b></object>)~",
      R"~(<object><param name="movie" value="http://flash.example.org/c.swf"><embed src="http://flash.example.org/c.swf"></object>)~",
  };
  for (bool load : {true, false}) {
    setLoadImage(load);
    for (const char* post : kPosts) {
      EXPECT_EQ(expectSameTree(post), ContentRewriting::walk) << post;
    }
  }
}

TEST_F(ContentWalkRewriterTest, PostsTheWalkIsNotSureOfTakeTheDefinitionsSteps) {
  setLoadImage(true);
  const char* const kPosts[] = {
      // A script (the player step reads scripts before they go).
      R"~(<p>a</p><script>jwplayer("p").setup({file:"http://v.example.com/a.mp4",});</script>)~",
      // Addresses that name a video (before the sanitising drops the embed).
      R"~(<embed src="http://v.example.com/a.mp4"><a href="http://x.example.com/b.mp4">b</a>)~",
      R"~(<object><param name="src" value="http://youku.example.com/player.php/sid/XAB/v.swf"></object>)~",
      // A picture whose address names one.
      R"~(<img data-src="http://img.example.com/clip.mp4">)~",
  };
  for (const char* post : kPosts) {
    EXPECT_EQ(expectSameTree(post), ContentRewriting::definition) << post;
  }
}

TEST_F(ContentWalkRewriterTest, ElementNamesInUpperCaseTakeTheDefinitionsSteps) {
  // The sanitising reads names without regard to case: a "STYLE" goes with what it holds.
  setLoadImage(true);
  // The element `from` is replaced by an element `to` holding the same text.
  auto upperCase = [](const char* from, const char* to) {
    return [from, to](const HTMLNode& node) {
      for (std::optional<HTMLNode> child = node.firstChild(); child; child = child->nextSibling()) {
        if (child->tagName() != from) continue;
        std::optional<HTMLNode> renamed = HTMLNode::initWithName(to, child->allContents());
        ASSERT_TRUE(renamed && child->addPrevSibling(*renamed));
        node.removeChild(child->htmlNode());
        return;
      }
      FAIL() << "no " << from;
    };
  };
  EXPECT_EQ(expectSameTree("<p>a</p><span>b</span>", upperCase("span", "STYLE")),
            ContentRewriting::definition);
  EXPECT_EQ(expectSameTree("<p>a</p><span>b</span>", upperCase("p", "P")),
            ContentRewriting::definition);
}

}  // namespace
}  // namespace qimu::testing
