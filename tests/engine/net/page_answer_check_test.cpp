// What a page request takes for a page: the whole body must read as text in the page's
// charset (with room for the few stray bytes real sites leave); compressed or binary data, or
// high bytes that make no text, are refused.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/page_request_base.h"
#include "platform/foundation/string_encoding.h"

namespace qimu {
namespace {

// The text written in the encoding (the test's own texts all have a form there).
std::string inEncoding(const std::string& utf8, CFStringEncoding encoding) {
  std::optional<Data> bytes = encodeString(utf8, encoding);
  EXPECT_TRUE(bytes) << utf8.substr(0, 40);
  return bytes ? stringFromData(*bytes) : std::string();
}

// Bytes from a fixed seed, each or-ed with `high`.
std::string seededBytes(size_t count, uint32_t seed, uint8_t high) {
  std::string bytes(count, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(static_cast<uint8_t>(seed >> 24) | high);
  }
  return bytes;
}

// A thread page of about 30 KB in UTF-8 (its title and the line of each reply given), with
// its meta charset when one is given.
std::string samplePage(const std::string& charset, const std::string& title,
                       const std::string& line) {
  std::string page = "<html><head>";
  if (!charset.empty()) {
    page += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\">";
  }
  page += "<title>" + title + "</title></head><body>\n";
  for (int floor = 1; page.size() < 30000; ++floor) {
    page += "<li class=\"reply\"><span class=\"floor\">" + std::to_string(floor) + "</span><p>" +
            line + " Bring water &amp; a hat.</p></li>\n";
  }
  return page + "</body></html>\n";
}

TEST(PageAnswerCheckTest, TheWholeBodyMustBeTextInThePagesCharset) {
  const std::string gbkPage = inEncoding(
      samplePage("", "周末去哪儿爬山", "西线更好走，早上八点西门见。"), kCFStringEncodingGBK_95);
  const std::string utf8Page =
      samplePage("utf-8", "周末去哪儿爬山", "西线更好走，早上八点西门见。");
  const std::string big5Page = inEncoding(
      samplePage("big5", "週末去哪裡爬山", "西線更好走，早上八點西門見。"), kCFStringEncodingBig5);
  // A page a real site serves: a few characters cut in two and a stray control byte.
  std::string strayPage = gbkPage;
  for (size_t at : {4000u, 9000u, 15000u}) strayPage.insert(at, "\xd6");
  strayPage.insert(20000, "\x01");
  // The start of a gzip stream of a page, cut short.
  const std::string cutGzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xb3\xc9\x28\xc9\xcd", 15);
  const std::string textThenBinary = gbkPage.substr(0, 1100) + seededBytes(3000, 7, 0);
  // Binary data past the first KiB without controls: high bytes only.
  const std::string textThenHighBytes = gbkPage.substr(0, 1100) + seededBytes(3000, 9, 0x80);
  const struct {
    const char* name;
    std::string contentType;
    std::string body;
    bool isPage;
  } cases[] = {
      {"a GBK page", "text/html; charset=GBK", gbkPage, true},
      {"a GBK page that names no charset", "text/html", gbkPage, true},
      {"a GBK page labelled GB2312", "text/html; charset=gb2312", gbkPage, true},
      {"a UTF-8 page declaring its charset", "text/html", utf8Page, true},
      {"a Big5 page", "text/html; charset=Big5", big5Page, true},
      {"a GBK page with a few stray bytes", "text/html; charset=GBK", strayPage, true},
      {"a gzip stream cut short", "text/html; charset=GBK", cutGzip, false},
      {"high bytes as GBK", "text/html; charset=GBK", seededBytes(4000, 3, 0x80), false},
      {"high bytes as UTF-8", "text/html; charset=UTF-8", seededBytes(4000, 3, 0x80), false},
      {"high bytes as Big5", "text/html; charset=Big5", seededBytes(4000, 3, 0x80), false},
      {"page text, then binary data", "text/html; charset=GBK", textThenBinary, false},
      {"page text, then high bytes", "text/html; charset=GBK", textThenHighBytes, false},
      {"a GBK page served as UTF-8", "text/html; charset=UTF-8", gbkPage, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HeaderList headers = {{"Content-Type", c.contentType}};
    const std::optional<std::string> why = whyNotAPage(headers, dataFromString(c.body));
    EXPECT_EQ(!why, c.isPage) << why.value_or("taken for a page");
    if (why) {
      EXPECT_NE(why->find("no page"), std::string::npos) << *why;
    }
  }
}

}  // namespace
}  // namespace qimu
