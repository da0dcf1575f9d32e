// What the display writes into pages and frames: texts from the app stay text, our script
// goes where the browser runs it, and the frame's key cannot break out of it.
#include <gtest/gtest.h>

#include <limits>

#include "platform/display/display_css.h"
#include "platform/display/display_page.h"
#include "platform/display/display_tree.h"
#include "platform/display/web_frame_document.h"
#include "platform/foundation/html_escape.h"

namespace qimu {
namespace {

TEST(DisplayPageTest, TextsFromTheAppStayText) {
  DisplayTree tree;
  tree.screenWidth = 320;
  tree.screenHeight = 480;
  DisplayNode screen;
  screen.children = {7};
  DisplayNode label;
  label.id = 7;
  label.className = "UILabel\"><script>";
  label.style = "left:0;\"><script>";
  label.content = "<div class=\"lbl\"><span>" + escapeHTML("</div><script>alert(1)</script>") +
                  "</span></div>";
  tree.nodes.emplace(0, screen);
  tree.nodes.emplace(7, label);
  const std::string page = renderDisplayPage(tree, "e\"poch", 3, "tok\"en", "n0nce");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;/div&gt;&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("data-class=\"UILabel&quot;&gt;&lt;script&gt;\""), std::string::npos);
  EXPECT_NE(page.find("content=\"tok&quot;en\""), std::string::npos);
  EXPECT_NE(page.find("<script nonce=\"n0nce\">"), std::string::npos);
  EXPECT_NE(page.find("width:320px;height:480px"), std::string::npos);
  EXPECT_NE(page.find("data-epoch=\"e&quot;poch\" data-version=\"3\""), std::string::npos);
}

// The browser asks a page's server for an icon unless the page names one; the display has no
// such route, so the page carries its own picture (which its policy lets in).
TEST(DisplayPageTest, ThePageCarriesItsOwnIcon) {
  DisplayTree tree;
  const std::string page = renderDisplayPage(tree, "e", 1, "t", "n");
  const size_t head = page.find("</head>");
  const size_t icon = page.find("<link rel=\"icon\" href=\"data:image/svg+xml,");
  ASSERT_NE(icon, std::string::npos);
  EXPECT_LT(icon, head);
  EXPECT_EQ(page.find('"', icon + 28), page.find("\">", icon + 28)) << "the address stays in its attribute";
  EXPECT_NE(displayPagePolicy("n").find("img-src 'self' data:;"), std::string::npos);
}

TEST(DisplayPageTest, TheFrameScriptComesAfterTheDoctypeAndItsKeyIsOnlyHex) {
  const std::string framed =
      webFrameDocument("  <!DOCTYPE html>\n<html><body>x</body></html>", "abc", "12ef';alert(1)//");
  EXPECT_EQ(framed.rfind("  <!DOCTYPE html><script nonce=\"abc\" data-qimu-key=\"12efae1\" data-qimu-start=\"0.00 0.00\">", 0), 0u);
  EXPECT_NE(framed.find("</script>\n<html><body>x</body></html>"), std::string::npos);
  // A document without a doctype gets the script first.
  EXPECT_EQ(webFrameDocument("<p>x</p>", "n", "00", CGPoint{0, std::numeric_limits<double>::infinity()}).rfind(
                "<script nonce=\"n\" data-qimu-key=\"00\" data-qimu-start=\"0.00 0\">", 0),
            0u);
  const std::string policy = webFramePolicy("n", 4321);
  EXPECT_NE(policy.find("script-src 'nonce-n';"), std::string::npos);
  // Pictures, videos and sounds come from the display only: no other origin, no wildcard.
  EXPECT_NE(policy.find("img-src http://127.0.0.1:4321 http://localhost:4321 data: blob:;"), std::string::npos);
  EXPECT_NE(policy.find("media-src http://127.0.0.1:4321 http://localhost:4321 data: blob:;"), std::string::npos);
  EXPECT_EQ(policy.find('*'), std::string::npos) << policy;
}

TEST(DisplayPageTest, CssNumbersAndColours) {
  EXPECT_EQ(cssNumber(12), "12");
  EXPECT_EQ(cssNumber(-0.0001), "0");
  EXPECT_EQ(cssNumber(0.5), "0.5");
  EXPECT_EQ(cssNumber(-3.25), "-3.25");
  EXPECT_EQ(cssNumber(1.0 / 3), "0.333");
  EXPECT_EQ(cssColor(UIColor(1, 0, 0, 0.5)), "rgba(255,0,0,0.5)");
  EXPECT_EQ(cssColor(UIColor(0.5, 1)), "rgba(128,128,128,1)");
  EXPECT_FALSE(cssColor(UIColor()));
  EXPECT_FALSE(cssColor(UIColor::colorWithPatternImage("bg.png")));
}

}  // namespace
}  // namespace qimu
