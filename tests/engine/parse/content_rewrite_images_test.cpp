// Image rewriting and the removal of script from post content.
#include <string>

#include "content_rewrite_test_support.h"

namespace qimu::testing {
namespace {

// Runs image rewriting, sanitising and the insertion of video elements on small HTML fragments and
// checks the tree that results. Table rows go through handleImgNode with picture loading on or
// off; later tests run the sanitising alone or through handleContentNode. content() parses the
// fragment and also sets parser_, so it has to run before *parser_ is used. The rewriting edits
// the parsed tree in place, so the checks read the same node that was passed in.
struct ImageCase {
  // Becomes the end of the test's name, so it must be unique among the rows and hold nothing but
  // letters, digits and underscores.
  const char* name;
  const char* image;
  bool loadImage;
  // Expected attributes of the image afterwards ("" = absent).
  const char* src;
  // Keeps the address of a hidden photo. It is empty for off_no_address_still_hidden, where the
  // image is hidden with no address to keep.
  const char* original;
  bool hidden;  // an "id" and the tap-to-load link before it
};

class ImageRewriteTest : public ContentRewriteTest,
                         public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImageRewriteTest, KeepsOneAddressAndHidesPhotosWhenLoadingIsOff) {
  const ImageCase& c = GetParam();
  setLoadImage(c.loadImage);
  HTMLNode node = content(std::string("<p>") + c.image + "</p>");
  handleImgNode(*parser_, node);

  std::vector<HTMLNode> images = all(node, "//img");
  ASSERT_EQ(images.size(), 1u);
  const HTMLNode& image = images[0];
  EXPECT_EQ(image.getAttributeNamed("src").value_or(""), c.src);
  EXPECT_EQ(image.getAttributeNamed("original").value_or(""), c.original);

  Dictionary attributes = image.allAttributeInfo();
  std::optional<HTMLNode> before = image.previousSibling();
  if (!c.hidden) {
    EXPECT_FALSE(image.getAttributeNamed("id"));
    // The count shows that no other attribute survived: on_keeps_only_src loses "width" and
    // "onload" and has 1 left, on_no_address_no_attributes has 0.
    EXPECT_EQ(attributes.size(), std::string(c.src).empty() ? 0u : 1u);
    EXPECT_TRUE(all(node, "//a").empty());
    return;
  }
  std::optional<std::string> id = image.getAttributeNamed("id");
  ASSERT_TRUE(id);
  // A UUID written as text is 32 hexadecimal digits and 4 hyphens, 36 characters.
  EXPECT_EQ(id->size(), 36u);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->tagName(), "a");
  EXPECT_EQ(before->getAttributeNamed("class").value_or(""), "append");
  // The link ends in the image's own id, which pairs the two when a post has several hidden
  // images.
  EXPECT_EQ(before->getAttributeNamed("href").value_or(""), "http://showimg/" + *id);
  EXPECT_EQ(before->getAttributeNamed("onclick").value_or(""), "displayImage(this);");
  EXPECT_EQ(before->allContents(), "图片设置不下载，请点击查看");
}

// The rows turn on the order of the parser's address hooks ("data-src", "src", "SRC") and on
// "face/" marking a smiley. In off_photo_hidden the address has no "face/", so "src" goes,
// "original" takes the address and a link is put before the image.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageRewriteTest,
    ::testing::Values(
        ImageCase{"on_keeps_only_src", R"~(<img src="http://i.example.com/a.jpg" width="9" onload="x()">)~",
                  true, "http://i.example.com/a.jpg", "", false},
        ImageCase{"on_data_src_wins", R"~(<img data-src="http://i.example.com/big.jpg" src="http://i.example.com/loading.gif">)~",
                  true, "http://i.example.com/big.jpg", "", false},
        ImageCase{"on_upper_case_name", R"~(<img SRC="http://i.example.com/u.jpg" class="p">)~", true,
                  "http://i.example.com/u.jpg", "", false},
        ImageCase{"off_photo_hidden", R"~(<img src="http://i.example.com/a.jpg" alt="a">)~", false, "",
                  "http://i.example.com/a.jpg", true},
        ImageCase{"off_data_src_hidden_with_its_address", R"~(<img data-src="http://i.example.com/big.jpg" src="http://i.example.com/loading.gif">)~",
                  false, "", "http://i.example.com/big.jpg", true},
        ImageCase{"off_smiley_shows", R"~(<img src="http://bbs.example.com/face/12.gif" alt="f">)~", false,
                  "http://bbs.example.com/face/12.gif", "", false},
        // The smiley test reads the first "src", not the address taken from "data-src".
        ImageCase{"off_smiley_by_src_not_data_src", R"~(<img data-src="http://i.example.com/big.jpg" src="http://bbs.example.com/face/3.gif">)~",
                  false, "http://i.example.com/big.jpg", "", false},
        ImageCase{"off_no_address_still_hidden", R"~(<img alt="none">)~", false, "", "", true},
        ImageCase{"on_no_address_no_attributes", R"~(<img alt="none" width="3">)~", true, "", "", false}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

TEST_F(ContentRewriteTest, EveryImageGetsItsOwnIdInDocumentOrder) {
  setLoadImage(false);
  HTMLNode node = content(
      R"~(<p><img src="http://i.example.com/1.jpg"></p><div><img src="http://i.example.com/2.jpg"></div>)~");
  handleImgNode(*parser_, node);
  std::vector<HTMLNode> images = all(node, "//img");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].getAttributeNamed("original").value_or(""), "http://i.example.com/1.jpg");
  EXPECT_EQ(images[1].getAttributeNamed("original").value_or(""), "http://i.example.com/2.jpg");
  // Two absent ids would compare equal, so this also fails when neither image was given one.
  EXPECT_NE(images[0].getAttributeNamed("id"), images[1].getAttributeNamed("id"));
  EXPECT_EQ(all(node, "//a[@class='append']").size(), 2u);
}

TEST_F(ContentRewriteTest, SanitisingRemovesScriptButKeepsFormattingAndOwnLinks) {
  // With loading off the last image gets a tap-to-load link with an onclick, so one post holds
  // handlers that must go and one that must stay.
  setLoadImage(false);
  // The second link's scheme has a leading space, mixed case and "&#9;", which the parser turns
  // into a tab, so a plain comparison with "javascript:" would not match it.
  HTMLNode node = content(
      R"~(<p style="color:red" onclick="steal()">文字<b onmouseover="x()">粗</b></p>)~"
      R"~(<script>document.cookie</script>)~"
      R"~(<a href="javascript:alert(1)">a</a><a href=" JaVa&#9;Script:alert(2)">b</a>)~"
      R"~(<a href="http://bbs.example.com/x.html" ONLOAD="y()">c</a>)~"
      R"~(<iframe src="javascript:alert(3)"></iframe><img src="http://i.example.com/p.jpg">)~");
  // The handler sits on the content node itself, so the check covers the root as well as its
  // descendants.
  node.addAttribute("onmouseover", "z()");
  handleContentNode(*parser_, node);

  const std::string html = node.XMLString();
  EXPECT_TRUE(all(node, "//script").empty()) << html;
  EXPECT_EQ(html.find("steal"), std::string::npos) << html;
  EXPECT_EQ(html.find("alert"), std::string::npos) << html;
  EXPECT_EQ(html.find("onmouseover"), std::string::npos) << html;
  EXPECT_EQ(html.find("y()"), std::string::npos) << html;
  // Ordinary formatting and ordinary links stay.
  EXPECT_NE(html.find("style=\"color:red\""), std::string::npos) << html;
  EXPECT_NE(html.find("<b>粗</b>"), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"http://bbs.example.com/x.html\""), std::string::npos) << html;
  // The tap-to-load link keeps its handler.
  std::vector<HTMLNode> links = all(node, "//a[@class='append']");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].getAttributeNamed("onclick").value_or(""), "displayImage(this);");
}

TEST_F(ContentRewriteTest, ForgedHandlerOnAnotherElementIsRemoved) {
  HTMLNode node = content(R"~(<span class="append" onclick="displayImage(this);">x</span>)~"
                          R"~(<a class="append" href="http://evil.example.com/" onclick="displayImage(this);">y</a>)~");
  sanitizeContentNode(node);
  EXPECT_TRUE(all(node, "//*[@onclick]").empty()) << node.XMLString();
}

// Where the allow list takes out a post's player (an embed, an object), a plain link to the
// address it played stays in its place, once, and only for an http or https address.
TEST_F(ContentRewriteTest, ARemovedPlayerLeavesAPlainLinkToItsAddress) {
  const struct {
    const char* markup;
    // Expected addresses in document order; empty when the player must go without leaving a link.
    std::vector<std::string> links;
  } cases[] = {
      {R"~(<p>看<embed src="http://v.example.com/a.swf" type="application/x-shockwave-flash">吧</p>)~",
       {"http://v.example.com/a.swf"}},
      {R"~(<object data=" http://v.example.com/b.swf "><b>播放器</b></object>)~",
       {"http://v.example.com/b.swf"}},
      {R"~(<object><param name="Movie" value="https://v.example.com/c.swf"></object>)~",
       {"https://v.example.com/c.swf"}},
      {R"~(<object data="http://v.example.com/d.swf"><param name="movie" value="http://v.example.com/d.swf">)~"
       R"~(<embed src="http://v.example.com/d.swf"></object>)~",
       {"http://v.example.com/d.swf"}},
      {R"~(<embed src="javascript:alert(1)"><embed src="d.swf"><embed><object></object>)~", {}},
      {R"~(<embed src="http://showimg/1">)~", {}},
      // The video rewriting's video plays it.
      {R"~(<p><video src="http://v.example.com/e.m3u8"></video><embed src="http://v.example.com/e.swf"></p>)~", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    HTMLNode node = content(c.markup);
    sanitizeContentNode(node);
    std::vector<std::string> links;
    for (const HTMLNode& link : all(node, "//a")) {
      links.push_back(link.getAttributeNamed("href").value_or("<none>"));
      EXPECT_EQ(link.contents().value_or(""), links.back()) << "the link reads its address";
    }
    // The d.swf object names its address three times and still gives one link; the b.swf address
    // loses the spaces around it.
    EXPECT_EQ(links, c.links) << node.XMLString();
    EXPECT_TRUE(all(node, "//embed | //object | //param").empty()) << node.XMLString();
  }
}

TEST_F(ContentRewriteTest, AddNodeNeedsAnAddressAndAParent) {
  HTMLNode node = content(R"~(<embed id="e" src="x.swf">)~");
  std::optional<HTMLNode> embed = node.nodeForXPath("//embed");
  ASSERT_TRUE(embed);
  EXPECT_FALSE(addNode(*embed, std::nullopt));
  EXPECT_FALSE(addNode(*embed, ""));
  // The address is good here, so the refusal comes from the empty node, which has no parent to
  // insert into.
  EXPECT_FALSE(addNode(HTMLNode(), "http://v.example.com/a.m3u8"));
  EXPECT_TRUE(addNode(*embed, "http://v.example.com/a.m3u8"));
  // The new video goes directly before the embed, which stays in the tree.
  std::optional<HTMLNode> video = embed->previousSibling();
  ASSERT_TRUE(video);
  EXPECT_EQ(video->tagName(), "video");
  EXPECT_EQ(video->getAttributeNamed("src").value_or(""), "http://v.example.com/a.m3u8");
}

}  // namespace
}  // namespace qimu::testing
