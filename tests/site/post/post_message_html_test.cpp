// The body HTML of posts and replies: smiley codes, paragraphs, and the user's text escaped
// while the editor's picture markup stays.
#include "site/post/post_message_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qimu {
namespace {

const std::string kFace = "http://img.example.com/public/images/face/";

TEST(PostMessageHtmlTest, SmileyCodesOfFourDigitsBecomePictures) {
  struct Case {
    std::string text, html;
  };
  const std::vector<Case> cases = {
      {"好{1234}", "好<img src=\"" + kFace + "1234.gif\">"},
      {"{0001}{0001}", "<img src=\"" + kFace + "0001.gif\"><img src=\"" + kFace + "0001.gif\">"},
      {"{12}{abcd}{12345}", "{12}{abcd}{12345}"},
      {"{12{3456}", "{12{3456}"},
      {"末尾{1234", "末尾{1234"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringFlattenSmile(c.text), c.html) << c.text;
  }
  EXPECT_FALSE(StringFlattenSmile(std::nullopt));
}

TEST(PostMessageHtmlTest, LinesBecomeParagraphsAfterTheFirst) {
  EXPECT_EQ(HandlePostMessageLinToHtml(std::string("a\r\n\r\nb{1234}")),
            "a<p></p><p>b<img src=\"" + kFace + "1234.gif\"></p>");
  EXPECT_EQ(HandlePostMessageLinToHtml(std::string("一行")), "一行");
  EXPECT_EQ(HandlePostMessageLinToHtml(std::string("x\ny")), "x\ny") << "only CR LF ends a line";
  EXPECT_FALSE(HandlePostMessageLinToHtml(std::nullopt));
}

TEST(PostMessageHtmlTest, TheUsersTextIsEscapedAndTheEditorsPicturesAreNot) {
  struct Case {
    std::string text, html;
  };
  const std::vector<Case> cases = {
      {"<script>alert(1)</script> & \"q\"",
       "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;q&quot;"},
      {"看图\r\n<div><img src=\"http://img.example.com/u/1.jpg\"></div>",
       "看图<p><div><img src=\"http://img.example.com/u/1.jpg\"></div></p>"},
      // Markup that only looks like the editor's is text.
      {"<div><img src=\"javascript:x()\"></div>",
       "&lt;div&gt;&lt;img src=&quot;javascript:x()&quot;&gt;&lt;/div&gt;"},
      {"<div><img src=\"http://a/\" onerror=\"x\"></div>",
       "&lt;div&gt;&lt;img src=&quot;http://a/&quot; onerror=&quot;x&quot;&gt;&lt;/div&gt;"},
      // A smiley code next to escaped text still becomes a picture.
      {"a<b{1234}", "a&lt;b<img src=\"" + kFace + "1234.gif\">"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HandlePostMessageLinToHtml(c.text), c.html) << c.text;
  }
}

}  // namespace
}  // namespace qimu
