// Posts (excerpts, bytes, quotes, local ids), post images and the HTML text helpers.
#include "engine/model/bbs_post.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/model/bbs_post_image.h"
#include "engine/model/html_text.h"
#include "model_test_support.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/ustring.h"
#include "platform/ui/image_codec.h"

namespace qimu::test {
namespace {

// Checks posts through their public members, then the HTML text helpers on their own, then post
// images. A post comes from its factory, gets a body in mContentString, and its excerpt, bytes and
// quote are read back from that body. The image tests encode a small bitmap, save it through
// BBSPostImage and reload the file from the path which the save recorded. Tests that write files
// create a ScopedTestHome first, before they ask for the temporary path.
class BBSPostTest : public ModelTest {};

std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST_F(BBSPostTest, EveryNewPostHasItsOwnId) {
  std::set<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    auto post = BBSPost::create();
    ASSERT_TRUE(post->postID());
    ids.insert(*post->postID());
  }
  EXPECT_EQ(ids.size(), 20u);
  auto post = BBSPost::create();
  EXPECT_FALSE(post->isRoot());
  EXPECT_FALSE(post->isValid());
  // An empty name is enough: validity asks whether the name is present, not whether it has text.
  post->rpUserName = "";
  EXPECT_TRUE(post->isValid());
}

TEST_F(BBSPostTest, ExcerptKeepsAHundredCharactersAndCutsLongerBodies) {
  struct Case {
    const char* what;
    std::string body;
    std::string expected;
  } cases[] = {
      {"exactly 100", repeat("a", 100), repeat("a", 100)},
      {"101 characters", repeat("a", 101), repeat("a", 99) + "..."},
      {"Chinese counted as characters", repeat("字", 101), repeat("字", 99) + "..."},
      {"markup and entities", "<p>a &amp; b</p><script>x()</script><br>c&#x4E2D;&#20013;&lt;",
       "a & b c中中<"},
      {"control characters filtered", "\r\n\tline\n", "line"},
      {"surrogate pair never split", repeat("a", 98) + "😀" + "bb", repeat("a", 98) + "..."},
  };
  // The limit is 100 UTF-16 units, and a longer body keeps up to 99 of them plus three dots. The
  // emoji case has 98 + 2 + 2 = 102 units; a cut after 99 would split the emoji's pair, so the cut
  // moves back to 98.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto post = BBSPost::create();
    post->mContentString = c.body;
    auto text = post->contentText();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.expected);
  }
  EXPECT_FALSE(BBSPost::create()->contentText());
}

TEST_F(BBSPostTest, BytesAndQuote) {
  auto post = BBSPost::create();
  EXPECT_FALSE(post->contentData());
  EXPECT_EQ(post->referContent(), "[quote][/quote]");
  post->mContentString = "中文";
  auto data = post->contentData();
  ASSERT_TRUE(data);
  // Two characters at three UTF-8 bytes each give 6.
  EXPECT_EQ(data->size(), 6u);
  EXPECT_EQ(post->referContent(), "[quote]中文[/quote]");
}

TEST_F(BBSPostTest, HtmlTextHelpers) {
  EXPECT_EQ(htmlToText("a <b>bold</b>  and\n\nmore"), "a bold and more");
  EXPECT_EQ(htmlToText("1 < 2 & 3 > 2"), "1 < 2 & 3 > 2");
  EXPECT_EQ(htmlToText("<!-- hidden -->shown<style>p{}</style>"), "shown");
  // Entities that cannot be decoded stay as written, and the no-break space comes out as its two
  // UTF-8 bytes.
  EXPECT_EQ(htmlToText("&unknown; &#xZZ; &nbsp;"), "&unknown; &#xZZ; \xC2\xA0");
  EXPECT_EQ(escapeHTML("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

UIImage samplePicture() {
  Bitmap bitmap;
  bitmap.width = 2;
  bitmap.height = 2;
  // 2 x 2 pixels at 4 bytes each make 16.
  bitmap.rgba.assign(16, 0x80);
  auto png = encodePNG(bitmap);
  EXPECT_TRUE(png);
  auto image = UIImage::fromData(*png);
  EXPECT_TRUE(image);
  return *image;
}

TEST_F(BBSPostTest, PostImageIsSavedIntoTheTemporaryFolder) {
  ScopedTestHome home;
  UIImage picture = samplePicture();
  BBSPostImage png;
  ASSERT_TRUE(png.saveImageToLocalTemp(picture));
  ASSERT_TRUE(png.mImageLocalPath);
  // rfind with start position 0 can only match at the front, so a result of 0 means the path
  // begins with the temporary folder.
  EXPECT_EQ(png.mImageLocalPath->rfind(AppHome::temporaryPath(), 0), 0u);
  EXPECT_EQ(png.mImageLocalPath->substr(png.mImageLocalPath->size() - 4), ".png");
  auto written = UIImage::fromFile(*png.mImageLocalPath);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->format(), ImageFormat::PNG);

  BBSPostImage jpeg;
  ASSERT_TRUE(jpeg.saveJPEGImageToLocalTemp(picture));
  auto jpegWritten = UIImage::fromFile(*jpeg.mImageLocalPath);
  ASSERT_TRUE(jpegWritten);
  EXPECT_EQ(jpegWritten->format(), ImageFormat::JPEG);
  EXPECT_NE(*jpeg.mImageLocalPath, *png.mImageLocalPath);
  EXPECT_EQ(BBSPostImage::UUID().size(), 36u);
}

TEST_F(BBSPostTest, FailedSaveLeavesThePathAlone) {
  ScopedTestHome home;
  // The temporary folder is a file: nothing can be written into it.
  const std::string tmp = AppHome::temporaryPath();
  // The folder must go first, because a file cannot be opened for writing under the name of an
  // existing directory.
  std::filesystem::remove_all(tmp);
  { std::ofstream(tmp) << "x"; }
  ASSERT_TRUE(std::filesystem::is_regular_file(tmp));
  BBSPostImage image;
  image.mImageLocalPath = "/previous.png";
  EXPECT_FALSE(image.saveImageToLocalTemp(samplePicture()));
  EXPECT_EQ(image.mImageLocalPath, "/previous.png");
}

TEST_F(BBSPostTest, ImageNodeEscapesTheAddress) {
  BBSPostImage image;
  EXPECT_FALSE(image.imgNodeForServerURL());
  image.mImageServerURL = "http://img.example.com/a.png";
  EXPECT_EQ(image.imgNodeForServerURL(), "<img src=\"http://img.example.com/a.png\">");
  // The quotes in this address would end the src attribute and start another one; escaped, they
  // remain part of the value.
  image.mImageServerURL = "x\" onerror=\"alert(1)";
  EXPECT_EQ(image.imgNodeForServerURL(), "<img src=\"x&quot; onerror=&quot;alert(1)\">");
}

}  // namespace
}  // namespace qimu::test
