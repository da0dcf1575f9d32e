// What a page request takes for a page: the whole body must read as text in the page's
// charset (with room for the stray bytes a damaged page holds, and for old phones' emoji);
// compressed or binary data, or high bytes that make no text, are refused, in whatever charset
// the answer says it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/net/page_request_base.h"
#include "platform/foundation/file_manager.h"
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

struct AnswerCase {
  const char* name;
  std::string contentType;
  std::string body;
  bool isPage;
};

void expectJudged(const AnswerCase& c) {
  SCOPED_TRACE(c.name);
  const HeaderList headers = {{"Content-Type", c.contentType}};
  const std::optional<std::string> why = whyNotAPage(headers, dataFromString(c.body));
  EXPECT_EQ(!why, c.isPage) << why.value_or("taken for a page");
  if (why) {
    EXPECT_NE(why->find("no page"), std::string::npos) << *why;
  }
}

// The sample site's page with `strays` inserted every `spacing` bytes from `from`.
std::string withStrays(std::string page, const std::string& stray, size_t count, size_t from,
                       size_t spacing) {
  for (size_t i = 0; i < count && from + i * spacing <= page.size(); ++i) {
    page.insert(from + i * spacing, stray);
  }
  return page;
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
  const AnswerCase cases[] = {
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
  for (const AnswerCase& c : cases) expectJudged(c);
}

// A damaged page is still a page: a short one with a dozen stray bytes, and one whose members
// wrote characters of GBK's user-defined areas (private-use characters), as a browser shows
// them. Bytes that are no text stay refused, however short, and wherever they stand.
TEST(PageAnswerCheckTest, ADamagedPageIsShownDataIsNot) {
  std::optional<Data> onePost = FileManager::defaultManager().contentsAtPath(
      (std::filesystem::path(QIMU_SOURCE_DIR) / "sample-site" / "pages" / "bbs.example.com" /
       "10110001_3.html")
          .string());
  ASSERT_TRUE(onePost);
  const std::string shortPage = stringFromData(*onePost);
  ASSERT_LT(shortPage.size(), 2000u);
  // Old phones' faces: characters of the user-defined areas AAA1-AFFE and F8A1-FEFE.
  std::string faces;
  for (int i = 0; i < 40; ++i) {
    faces += std::string{static_cast<char>(i % 2 ? 0xAA + i % 6 : 0xF8 + i % 7),
                         static_cast<char>(0xA1 + i)};
  }
  const std::string gbkPage = inEncoding(
      samplePage("", "周末去哪儿爬山", "西线更好走，早上八点西门见。"), kCFStringEncodingGBK_95);
  // One reply of faces, and faces in a dozen replies.
  std::string facesPage = gbkPage;
  facesPage.insert(15000, faces);
  const std::string facesSpread = withStrays(gbkPage, faces.substr(0, 6), 12, 2000, 2000);
  const std::string shortWithFaces = withStrays(shortPage, faces.substr(0, 4), 8, 300, 150);
  // A login answer of a few lines, with a character cut in two at each line's end.
  const std::string loginAnswer = inEncoding(
      "<html><body><p>登录失败，请检查用户名和密码。</p><p>忘记密码？</p><p>注册新用户</p>"
      "<script>location.href='/';</script></body></html>",
      kCFStringEncodingGBK_95);
  const AnswerCase cases[] = {
      {"the one-post page with a dozen stray 0xFF bytes", "text/html; charset=GBK",
       withStrays(shortPage, "\xff", 12, 200, 120), true},
      {"the one-post page with a dozen strays in one place", "text/html; charset=GBK",
       withStrays(shortPage, "\xff", 12, 900, 3), true},
      {"the one-post page with a dozen characters cut in two", "text/html; charset=GBK",
       withStrays(shortPage, "\xd6", 12, 200, 120), true},
      {"a short answer with strays", "text/html; charset=GBK",
       withStrays(loginAnswer, "\xff", 6, 30, 20), true},
      {"a 30 KB page with a reply of 40 faces", "text/html; charset=GBK", facesPage, true},
      {"a 30 KB page with faces in a dozen replies", "text/html; charset=GBK", facesSpread, true},
      {"the one-post page with faces", "text/html; charset=GBK", shortWithFaces, true},
      {"a page, then 2000 high bytes", "text/html; charset=GBK",
       gbkPage.substr(0, 20000) + seededBytes(2000, 11, 0x80), false},
      {"high bytes alone, 600 of them", "text/html; charset=GBK", seededBytes(600, 5, 0x80), false},
      {"the one-post page with high bytes in its middle", "text/html; charset=GBK",
       shortPage.substr(0, 800) + seededBytes(2000, 13, 0x80) + shortPage.substr(800), false},
  };
  for (const AnswerCase& c : cases) expectJudged(c);
}

// An answer in a charset the check cannot read as text is judged as the site's: it does not
// turn the check off.
TEST(PageAnswerCheckTest, AnAnswerIsJudgedWhateverCharsetItNames) {
  const std::string spaces(1100, ' ');
  const std::string binary = seededBytes(20000, 21, 0);
  const std::string highBytes = seededBytes(20000, 23, 0x80);
  const std::string utf8Page =
      samplePage("utf-8", "周末去哪儿爬山", "西线更好走，早上八点西门见。");
  const std::string latinPage = inEncoding(
      samplePage("iso-8859-1", "Randonnée", "Le chemin de l'ouest est plus facile, à huit heures."),
      kCFStringEncodingISOLatin1);
  const AnswerCase cases[] = {
      {"binary under a UTF-32 meta", "text/html",
       "<html><head><meta charset=\"utf-32\">" + spaces + binary, false},
      {"binary under a UTF-16 meta", "text/html",
       "<html><head><meta charset=\"utf-16\">" + spaces + binary, false},
      {"binary labelled UTF-16", "text/html; charset=UTF-16", spaces + binary, false},
      {"binary labelled UTF-16LE", "text/html; charset=UTF-16LE", spaces + binary, false},
      {"binary labelled UTF-32BE", "text/html; charset=UTF-32BE", spaces + binary, false},
      {"high bytes labelled UTF-16", "text/html; charset=UTF-16", highBytes, false},
      {"high bytes labelled ISO-8859-1", "text/html; charset=ISO-8859-1", highBytes, false},
      {"high bytes under an ISO-8859-1 meta", "text/html",
       "<meta charset=\"iso-8859-1\">" + highBytes, false},
      {"a GBK page labelled UTF-16", "text/html; charset=UTF-16",
       inEncoding(samplePage("", "周末去哪儿爬山", "西线更好走，早上八点西门见。"),
                  kCFStringEncodingGBK_95),
       true},
      {"a UTF-8 page declaring UTF-8, labelled UTF-32", "text/html; charset=UTF-32", utf8Page,
       true},
      {"a Latin-1 page", "text/html; charset=ISO-8859-1", latinPage, true},
  };
  for (const AnswerCase& c : cases) expectJudged(c);
}

}  // namespace
}  // namespace qimu
