// A web document written out (the snapshot a browser opens, innerHTML and outerHTML) keeps its
// addresses as the document holds them: escaped only as HTML text, never as URIs, as a
// browser writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/web_document.h"

namespace qimu {
namespace {

TEST(WebDocumentWritingTest, AddressesAreWrittenAsTheDocumentHoldsThem) {
  auto doc = WebDocument::parseString(
      "<html><body><div id='post'><a id='a' href='http://[::1]:1/a b?q=&quot;1&quot;' "
      "name='n m'>x</a><video src=' http://bbs.example.com/v.mp4 '></video>"
      "<form action='/s?a=1 2'></form><img src='http://bbs.example.com/\xE4\xB8\xAD.png'></div>"
      "</body></html>",
      URL());
  const WebElement post = doc->getElementById("post");
  ASSERT_TRUE(post);
  const std::vector<std::string> written = {
      "href='http://[::1]:1/a b?q=\"1\"'", "name=\"n m\"",
      "src=\" http://bbs.example.com/v.mp4 \"", "action=\"/s?a=1 2\"",
      "src=\"http://bbs.example.com/\xE4\xB8\xAD.png\""};
  for (const std::string& text : {doc->serialize(), doc->outerHTML(post), doc->innerHTML(post)}) {
    SCOPED_TRACE(text);
    for (const std::string& attribute : written) {
      EXPECT_NE(text.find(attribute), std::string::npos) << attribute;
    }
    EXPECT_EQ(text.find('%'), std::string::npos);
  }
  // Writing leaves the document as it was: its attributes read and write as before, and it is
  // written the same way again; read back, the text gives the same addresses.
  const WebElement link = doc->getElementById("a");
  EXPECT_EQ(doc->attribute(link, "href"), "http://[::1]:1/a b?q=\"1\"");
  doc->setAttribute(link, "href", "http://[::1]:2/");
  EXPECT_NE(doc->serialize().find("href=\"http://[::1]:2/\""), std::string::npos);
  auto reread = WebDocument::parseString(doc->serialize(), URL());
  EXPECT_EQ(reread->attribute(reread->getElementById("a"), "href"), "http://[::1]:2/");
  EXPECT_EQ(reread->attribute(reread->getElementById("a"), "name"), "n m");
}

}  // namespace
}  // namespace qimu
