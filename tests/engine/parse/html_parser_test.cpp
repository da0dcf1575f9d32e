// The HTML document: creation in every charset path, the zero-byte bound, missing data,
// document accessors, document-wide XPath and the charset sniffing.
#include "engine/parse/html_parser.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <unistd.h>

#include "engine/parse/html_raw_xml.h"
#include "engine/parse/html_test_support.h"
#include "platform/foundation/log.h"
#include "platform/net/url.h"

namespace qimu {
namespace {

using test::bodyOf;
using test::gbk;
using test::htmlDoc;

// A missing body becomes the text "<no body>", so a comparison fails with a readable value instead
// of dereferencing an empty optional. The parser pointer itself is not checked, so callers must
// hold a real one.
std::string bodyText(const std::shared_ptr<HTMLParser>& doc) {
  auto body = doc->body();
  return body ? body->allContents() : "<no body>";
}

TEST(HTMLParserTest, ParsingStopsAtTheFirstZeroByteAndNeverReadsPastTheData) {
  std::string page = "<html><body><p>one</p>";
  // The zero is pushed on its own because one inside a literal would end the string built from it.
  // It lands at index 22, right after "</p>", with the second paragraph behind it.
  page.push_back('\0');
  page += "<p>two</p></body></html>";
  auto doc = HTMLParser::initWithUtf8Data(dataFromString(page));
  ASSERT_TRUE(doc->hasDocument());
  EXPECT_EQ(bodyText(doc), "one");

  // A buffer with no terminator at all, sized exactly: AddressSanitizer reports any read
  // past its end.
  const std::string unterminated = "<html><body><p>exact</p></body></html>";
  // A std::string keeps a terminator after its characters, so parsing its own buffer could hide a
  // read one byte too far. This heap block ends with the page's last character.
  auto heap = std::make_unique<uint8_t[]>(unterminated.size());
  std::copy(unterminated.begin(), unterminated.end(), heap.get());
  auto exact = HTMLParser::initWithData(std::span<const uint8_t>(heap.get(), unterminated.size()),
                                        "UTF-8");
  EXPECT_EQ(bodyText(exact), "exact");
}

TEST(HTMLParserTest, MissingDataLeavesAParserWithoutDocumentAndReportsIt) {
  struct Case {
    const char* what;
    HTMLParser::Bytes data;
  } cases[] = {{"absent", std::nullopt}, {"empty", Data()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop, so the code left by the first case cannot satisfy the checks of
    // the second.
    Error error;
    auto doc = HTMLParser::initWithData(c.data, "UTF-8", &error);
    // Missing bytes still yield a parser object, unlike a failed load by URL, which yields a null
    // pointer.
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(error.domain, "HTMLParserdomain");
    EXPECT_EQ(error.code, 1);
    EXPECT_FALSE(doc->hasDocument());
    EXPECT_FALSE(doc->doc());
    EXPECT_FALSE(doc->body());
    EXPECT_FALSE(doc->head());
    EXPECT_FALSE(doc->html());
    // Without a document the query gives no list at all; a query that merely matches nothing gives
    // an empty list.
    EXPECT_FALSE(doc->searchWithXPathQuery("//p"));
    // No error place: still a parser, nothing written anywhere.
    EXPECT_FALSE(HTMLParser::initWithData(c.data, "UTF-8", nullptr)->hasDocument());
  }
}

TEST(HTMLParserTest, EachInitialiserReadsItsCharset) {
  const std::string utf8Page = "<html><body><p>中文</p></body></html>";
  const Data gbkPage = gbk(utf8Page);
  // The declaration is plain ASCII and has the same bytes in GBK, so its name can be found before
  // the page is decoded.
  const Data gbkDeclared = gbk(
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
      "</head><body><p>中文</p></body></html>");
  // The rows reach the same two characters by different routes: the UTF-8 rows hold them in six
  // bytes, the GBK rows in four. GB 18030 extends GBK, so it reads the same four bytes alike.
  struct Case {
    const char* what;
    std::shared_ptr<HTMLParser> doc;
  } cases[] = {
      {"text", HTMLParser::initWithString(utf8Page)},
      {"UTF-8 bytes", HTMLParser::initWithUtf8Data(dataFromString(utf8Page))},
      {"GBK bytes", HTMLParser::initWithGBKData(gbkPage)},
      {"named charset", HTMLParser::initWithData(gbkPage, std::optional<std::string_view>("GBK"))},
      {"encoding value", HTMLParser::initWithData(
                             gbkPage, CFStringConvertEncodingToNSStringEncoding(
                                          kCFStringEncodingGB_18030_2000))},
      {"no charset name reads UTF-8",
       HTMLParser::initWithData(dataFromString(utf8Page), static_cast<const char*>(nullptr))},
      {"sniffed declaration", HTMLParser::initWithHTMLData(gbkDeclared)},
      {"undeclared bytes default to GBK", HTMLParser::initWithHTMLData(gbkPage)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bodyText(c.doc), "中文");
  }
}

TEST(HTMLParserTest, TextParsedAsUtf8IgnoresThePagesOwnGbkDeclaration) {
  // Decoded pages keep their meta tag; the explicit UTF-8 must win over it.
  for (const char* meta : {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">",
                           "<meta charset=\"gbk\">"}) {
    SCOPED_TRACE(meta);
    auto doc = htmlDoc(std::string("<html><head>") + meta +
                       "</head><body><p>中文标题</p></body></html>");
    // The title is 12 bytes of UTF-8. Had the meta tag won, those bytes would be taken in pairs as
    // GBK and come out as other characters.
    EXPECT_EQ(bodyText(doc), "中文标题");
  }
}

// Binary mode keeps line endings and malformed bytes as stored. A file that cannot be opened reads
// as an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole document as libxml2 writes it, its text bytes as they are in the tree (written
// through an encoder, malformed text would end the output at its first bad byte).
std::string dumped(xmlDocPtr doc) {
  // The caller has already asserted that the parser has a document, so a null reference shows up
  // here as a mismatch and not as two equal texts.
  if (!doc) return "<no document>";
  xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
  htmlDocContentDumpFormatOutput(out, doc, nullptr, 0);
  xmlOutputBufferFlush(out);
  // The content belongs to the output buffer, which the close below frees, so it is copied into
  // the string first.
  std::string text(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                   xmlOutputBufferGetSize(out));
  xmlOutputBufferClose(out);
  return text;
}

// Well-formed UTF-8 is handed to libxml2 a part at a time, without its copies of the page:
// the document must be the one libxml2 makes of the bytes named UTF-8, on every page the
// fixtures hold, on the shapes where a parser might read a charset of its own (byte order
// mark, declarations) and on a long page whose characters, tags, comments and entities fall
// across the parts. Malformed UTF-8 keeps libxml2's reading.
TEST(HTMLParserTest, Utf8TextGivesTheDocumentLibxml2MakesOfIt) {
  // Each pair is a label and the page's bytes. Among the malformed ones, ED A0 80 would decode to
  // the surrogate U+D800, C0 AF to a slash that needs just one byte, and the last page ends two
  // bytes into a three-byte character.
  std::vector<std::pair<std::string, std::string>> pages = {
      {"byte order mark", "\xEF\xBB\xBF<html><body><p>中文</p></body></html>"},
      {"xml declaration", "<?xml version='1.0' encoding='gbk'?><p>中文</p>"},
      {"meta declaration",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">"
       "</head><body><p>中文</p></body></html>"},
      {"script, comment, entities, four-byte character",
       "<body><script>if (a < b && c > d) x = '</p>';</script><!-- 注释 --><p>&amp;&nbsp;&#x4E2D;"
       "&unknown; 😀</p><a href=\"/s?q=中文&amp;x\">链接</a></body>"},
      {"fragment", "<li class=\"x\">行一<li>行二"},
      {"malformed: stray byte", "<p>前 \xFF 后</p><p>再 中</p>"},
      {"malformed: surrogate", "<p>\xED\xA0\x80 中</p>"},
      {"malformed: overlong", "<p>\xC0\xAF 中</p>"},
      {"malformed: cut at the end", "<p>中\xE4\xB8"},
  };
  for (const char* folder : {"thread", "lists", "sample-site", "charset"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QIMU_FIXTURES_DIR) / folder)) {
      const std::string name = entry.path().filename().string();
      // A search from the back limited to position 0 can match only at the start, so this is a
      // prefix test. Fixtures matching neither condition are skipped, as this comparison names
      // every page UTF-8.
      if (name.find("utf8") != std::string::npos || name.rfind("search", 0) == 0) {
        pages.emplace_back(name, readFile(entry.path()));
      }
    }
  }
  std::string across = "<html><body>";
  // The pieces include characters of one, two, three and four bytes, so a part can end inside a
  // character of any UTF-8 length.
  const char* const pieces[] = {"<p class=\"a b\">", "</p>", "中", "é", "😀", "x", "<!-- 注 -->",
                                "&amp;", "&#x4E2D;", "<script>a<b</script>", "<br>", " "};
  // The fixed seed makes the same page on each run, so a failure can be repeated. The longest
  // piece is 20 bytes, so the page ends at most 19 bytes above 200000.
  std::minstd_rand random(7);
  while (across.size() < 200000) across += pieces[random() % std::size(pieces)];
  pages.emplace_back("characters across the parts", across);
  // Ten pages are built here, so at least eleven must come from the fixture folders. This catches
  // a filter or folder that silently yields too little.
  ASSERT_GT(pages.size(), 20u);
  constexpr int kOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
  for (const auto& [what, text] : pages) {
    SCOPED_TRACE(what);
    auto doc = HTMLParser::initWithString(text);
    ASSERT_TRUE(doc->hasDocument());
    htmlDocPtr reference =
        htmlReadMemory(text.data(), static_cast<int>(text.size()), "", "UTF-8", kOptions);
    // The document node's handle is the libxml2 document itself, which is what allows the cast. A
    // failed EXPECT carries on, so the reference below is still freed; an ASSERT here would leak
    // it.
    EXPECT_EQ(dumped(reinterpret_cast<xmlDocPtr>(xmlOf(doc->doc()->htmlNode()))),
              dumped(reference));
    xmlFreeDoc(reference);
  }
}

TEST(HTMLParserTest, DocumentAccessorsFindElementsNotTheDoctype) {
  auto doc = htmlDoc(
      "<!DOCTYPE html><html><head><title>T</title></head><body><p>x</p></body></html>");
  // The doctype comes before the html element among the document's children, so taking the first
  // child would give the wrong node.
  ASSERT_TRUE(doc->html());
  EXPECT_EQ(doc->html()->tagName(), "html");
  EXPECT_FALSE(doc->html()->children().empty());
  EXPECT_EQ(doc->head()->findChildTag("title")->allContents(), "T");
  EXPECT_EQ(doc->body()->tagName(), "body");
  EXPECT_TRUE(HTMLNode::isXmlDocPtr(doc->doc()->htmlNode()));
  EXPECT_FALSE(HTMLNode::isXmlNodePtr(doc->doc()->htmlNode()));
}

TEST(HTMLParserTest, DocumentQueriesSearchTheWholeDocument) {
  auto doc = htmlDoc(
      "<html><body><div class='post'><a href='1'>a</a></div>"
      "<div class='post'><a href='2'>b</a></div></body></html>");
  EXPECT_EQ(test::attributeValues(doc->searchWithXPathQuery("//div[@class='post']/a"), "href"),
            (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(doc->searchWithXPathQuery("//table")->size(), 0u);

  // The capture has to exist before the malformed query runs, or its message would be missed.
  LogCapture log;
  EXPECT_FALSE(doc->searchWithXPathQuery("//a[@href="));
  EXPECT_TRUE(log.contains("Unable to evaluate XPath."));
}

TEST(HTMLParserTest, SniffingFindsDeclaredNamesOfTwoToNineCharacters) {
  // The length bounds show in the rows: "gbk" has 3 characters and is taken, "iso-8859-15" has 11
  // and "x" has 1, and both are refused. The upper-case row is refused although its name fits,
  // since the search is case-sensitive.
  struct Case {
    const char* page;
    std::optional<std::string> expected;
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">", "gbk"},
      {"<meta charset=\"utf-8\">", "utf-8"},
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?><r/>", "gb2312"},
      {"<META CONTENT=\"text/html; CHARSET=gbk\">", std::nullopt},
      {"<meta content=\"text/html; charset=iso-8859-15\">", std::nullopt},
      {"<meta content=\"text/html; charset=x\">", std::nullopt},
      {"<p>no declaration</p>", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(HTMLParser::IANANameFromScanHTMLData(dataFromString(c.page)), c.expected);
  }
  EXPECT_EQ(HTMLParser::IANANameFromScanHTMLData(std::nullopt), std::nullopt);
  // Neither default is the GBK that initWithHTMLData falls back to for undeclared bytes; changing
  // one does not imply the others.
  EXPECT_EQ(HTMLParser::defaultHTMLDecodeNSStringEncoding(), NSISOLatin1StringEncoding);
  EXPECT_STREQ(HTMLParser::defaultEnc(), "UTF-8");
}

TEST(HTMLParserTest, DeeplyNestedPagesAreSearchedWithoutExhaustingTheStack) {
  std::string page = "<html><body>";
  // A search that recursed once per level would need a stack frame for each nested span.
  for (int i = 0; i < 20000; ++i) page += "<span>";
  page += "<b>deep</b></body></html>";
  auto doc = htmlDoc(page);
  auto body = doc->body();
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->findChildTags("span").empty());
  // A search without a match cannot stop early, so this one and the next must go through all the
  // nodes below the body.
  EXPECT_FALSE(body->findChildWithAttribute("id", "none", ValueMatch::Exact));
  EXPECT_TRUE(body->findChildTag("table") == std::nullopt);
}

TEST(HTMLParserTest, SeparateDocumentsParseOnSeparateThreadsAtOnce) {
  // Each thread counts into its own int, and the main thread reads both after the joins, so no
  // lock or atomic is needed. The number in the text, "中1" or "中2", would expose content mixed up
  // between the threads.
  auto work = [](int n, int* found) {
    for (int i = 0; i < 50; ++i) {
      auto doc = HTMLParser::initWithGBKData(
          gbk("<html><body><p class='x'>中" + std::to_string(n) + "</p></body></html>"));
      auto nodes = doc->searchWithXPathQuery("//p[@class='x']");
      if (nodes && nodes->size() == 1 && (*nodes)[0].allContents() == "中" + std::to_string(n)) {
        ++*found;
      }
    }
  };
  int a = 0, b = 0;
  std::thread t1(work, 1, &a), t2(work, 2, &b);
  t1.join();
  t2.join();
  EXPECT_EQ(a, 50);
  EXPECT_EQ(b, 50);
}

class HTMLParserFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("qimu_html_parser_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string write(const std::string& name, const Data& bytes) {
    const auto path = folder_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  std::filesystem::path folder_;
};

TEST_F(HTMLParserFileTest, AnUnsniffablePageIsGbkFromBytesButUtf8FromAUrl) {
  // "iso-8859-15" is too long to be taken; the two initialisers default differently.
  const std::string page =
      "<html><head><meta content=\"text/html; charset=iso-8859-15\"></head>"
      "<body><p>中文</p></body></html>";
  // The same page in both encodings: each initialiser gets the bytes that its own fallback can
  // read.
  const Data utf8 = dataFromString(page);
  const Data gbkBytes = gbk(page);

  EXPECT_EQ(bodyText(HTMLParser::initWithHTMLData(gbkBytes)), "中文");
  // The path starts with a slash, so the address has three slashes and an empty host.
  auto url = URL::parse("file://" + write("page.html", utf8));
  ASSERT_TRUE(url);
  auto fromURL = HTMLParser::initWithContentsOfURL(*url);
  // This must stop the test on null, because bodyText dereferences the pointer.
  ASSERT_NE(fromURL, nullptr);
  EXPECT_EQ(bodyText(fromURL), "中文");
}

TEST_F(HTMLParserFileTest, AFailedLoadAnswersNothingWithOrWithoutAnErrorPlace) {
  auto url = URL::parse("file://" + (folder_ / "missing.html").string());
  ASSERT_TRUE(url);
  Error error;
  // A null result tells a failed load apart from a page that loaded but was empty, and the error's
  // domain is filled in as well.
  EXPECT_EQ(HTMLParser::initWithContentsOfURL(*url, &error), nullptr);
  EXPECT_FALSE(error.domain.empty());
  EXPECT_EQ(HTMLParser::initWithContentsOfURL(*url), nullptr);
}

}  // namespace
}  // namespace qimu
