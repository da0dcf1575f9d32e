// The page parser base: the charset fallback, creation, link resolution and the number and
// escaping helpers.
#include "engine/parse/bbs_html_parser.h"

#include <gtest/gtest.h>

#include "common/charsets/kw_charset_convert.h"
#include "engine/parse/html_test_support.h"
#include "platform/foundation/log.h"

namespace qimu {
namespace {

using test::gbk;

// These tests pin how page bytes become a document and how links, numbers and escapes taken from
// it are turned into usable values. Bytes mostly go in through fromGBKData or initWithGBKData,
// which try the charsets in turn, and titleOf reads the h1 back, giving a marker text when the
// body or heading is missing so a failure shows which stage broke. Two small subclasses override
// the source hooks to show when these run and what they are given. The URL and number helpers are
// checked with tables of inputs, where an absent optional stands for a null string.
std::string titleOf(const BBSHtmlParser& parser) {
  auto body = parser.body();
  if (!body) return "<no body>";
  auto h1 = body->findChildTag("h1");
  return h1 ? h1->allContents() : "<no h1>";
}

// Without a template argument the factory makes the base class. The pointer is null when the bytes
// give no document with a body.
std::shared_ptr<BBSHtmlParser> fromGBKData(const Data& bytes) {
  return BBSHtmlParser::parserWithGBKData(bytes);
}

TEST(BBSHtmlParserTest, CharsetFallbackReadsEveryPageAsItsAuthorWroteIt) {
  const std::string utf8Declared =
      "<html><head><meta charset=\"utf-8\"></head><body><h1>中文标题</h1></body></html>";
  // Code page 936 takes these UTF-8 bytes too, as other characters: UTF-8 must come first.
  ASSERT_TRUE(KWCharsetConvert::UTF8FromSimplifGBKData(dataFromString(utf8Declared)));
  // These two checks guard the premise. The title's 12 UTF-8 bytes can be read as six two-byte GBK
  // characters, so trying GBK first would succeed with wrong text. If that decoder refused the
  // bytes, the UTF-8 cases would pass in either order and prove nothing.
  ASSERT_NE(*KWCharsetConvert::UTF8FromSimplifGBKData(dataFromString(utf8Declared)), utf8Declared);

  struct Case {
    const char* what;
    Data bytes;
  } cases[] = {
      {"GBK page, no declaration", gbk("<html><body><h1>中文标题</h1></body></html>")},
      {"GBK page declaring gbk",
       gbk("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
           "</head><body><h1>中文标题</h1></body></html>")},
      {"UTF-8 page declaring utf-8", dataFromString(utf8Declared)},
      {"UTF-8 page declaring UTF-8 in the content form",
       dataFromString("<html><head><meta content=\"text/html; charset=UTF-8\"></head>"
                      "<body><h1>中文标题</h1></body></html>")},
      // A GBK page that claims UTF-8 is not valid UTF-8: the GBK decoders take it.
      {"GBK page declaring utf-8",
       gbk("<html><head><meta charset=\"utf-8\"></head><body><h1>中文标题</h1></body></html>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto parser = fromGBKData(c.bytes);
    // The assertion leaves the test at the first null parser, since titleOf needs a real object.
    ASSERT_NE(parser, nullptr);
    EXPECT_TRUE(parser->htmlReadly());
    EXPECT_EQ(titleOf(*parser), "中文标题");
  }
}

TEST(BBSHtmlParserTest, BytesNoDecoderTakesAreParsedRaw) {
  // Everything but the 0xFF is ASCII, so the heading reads the same whether or not the bytes were
  // decoded.
  Data bytes = dataFromString("<html><body><h1>raw</h1>");
  bytes.push_back(0xFF);
  for (char c : std::string("</body></html>")) bytes.push_back(static_cast<uint8_t>(c));
  // The raw path is reached only when the decoders refuse, so their refusal is checked first.
  ASSERT_FALSE(KWCharsetConvert::UTF8FromSimplifGBKData(bytes));
  ASSERT_FALSE(KWCharsetConvert::UTF8FromBig5Data(bytes));
  auto parser = fromGBKData(bytes);
  ASSERT_NE(parser, nullptr);
  EXPECT_TRUE(parser->htmlReadly());
  EXPECT_EQ(titleOf(*parser), "raw");
}

TEST(BBSHtmlParserTest, OneInvalidByteSpoilsOnlyItsOwnPlace) {
  // A GBK page with one stray byte in the middle: every strict decoder refuses it whole.
  const std::string head =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
      "</head><body><h1>中文标题</h1><p>第一段：北山的秋天</p><p>坏";
  // The stray bytes go between the last character of head and the first of tail, inside the second
  // paragraph. Head ends on a whole character, so the damage starts at a character boundary.
  const std::string tail = "字</p><p>第二段：西线人少</p></body></html>";
  struct Case {
    const char* what;
    // In GBK 0x81 opens a pair, but 0x20 lies below the trail bytes, which start at 0x40. In
    // GB18030 0x81 0x30 opens a four-byte form whose third byte must be 0x81 to 0xFE, so 0xFF
    // breaks it.
    Data stray;
  } cases[] = {
      {"a byte no GBK-family charset uses", {0xFF}},
      {"a lead byte without its trail", {0x81, 0x20}},
      {"a broken four-byte sequence", {0x81, 0x30, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Data bytes = gbk(head);
    bytes.insert(bytes.end(), c.stray.begin(), c.stray.end());
    Data after = gbk(tail);
    bytes.insert(bytes.end(), after.begin(), after.end());
    // If a strict decoder took the bytes, the tolerant reading would not be exercised, so both
    // refusals are asserted for each case.
    ASSERT_FALSE(KWCharsetConvert::UTF8FromGB2312Data(bytes));
    ASSERT_FALSE(KWCharsetConvert::UTF8FromGBKData(bytes));

    auto parser = fromGBKData(bytes);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(titleOf(*parser), "中文标题");
    std::vector<HTMLNode> paragraphs = parser->body()->findChildTags("p");
    // The paragraphs are indexed below, so the count must hold first. Three of them also shows
    // that the tags after the damage were still read as tags.
    ASSERT_EQ(paragraphs.size(), 3u);
    EXPECT_EQ(paragraphs[0].allContents(), "第一段：北山的秋天");
    const std::string bad = paragraphs[1].allContents();
    // The characters on both sides of the damage must survive: a decoder that paired the stray
    // byte with the first byte of the next character would lose the ending. What lies between is
    // only required to contain the replacement character, since part of a broken sequence may
    // remain as plain text.
    EXPECT_TRUE(bad.starts_with("坏")) << bad;
    EXPECT_TRUE(bad.ends_with("字")) << bad;
    EXPECT_NE(bad.find("\uFFFD"), std::string::npos) << bad;
    EXPECT_EQ(paragraphs[2].allContents(), "第二段：西线人少");
  }
}

// A page that every strict decoder refuses is told in one log line, not one per decoder.
TEST(BBSHtmlParserTest, ARefusedPageIsLoggedOnce) {
  Data bytes = gbk("<html><body><p>坏");
  bytes.push_back(0xFF);
  Data after = gbk("字</p></body></html>");
  bytes.insert(bytes.end(), after.begin(), after.end());
  // Capture starts after the page is built, so only lines logged while parsing are counted.
  LogCapture logs;
  ASSERT_NE(fromGBKData(bytes), nullptr);
  EXPECT_EQ(logs.lines().size(), 1u);
  EXPECT_TRUE(logs.contains("page bytes are not valid in any Chinese charset"));
}

// A parser is made only of a page that gives a document with a body; otherwise the
// initialiser answers false and the parser says why.
TEST(BBSHtmlParserTest, CreationFromValues) {
  struct Case {
    const char* what;
    Value input;
    bool created;
    // An empty reason with created false means the parser fails without an error: that is the case
    // for values that are neither text nor bytes. Otherwise the domain tells the stage, with
    // HTMLParser's own error for empty input and this class's error for a document that lacks a
    // body.
    std::optional<Error> reason;
  } cases[] = {
      {"absent", Value(), false, std::nullopt},
      {"null", Value::null(), false, std::nullopt},
      {"number", Value(42), false, std::nullopt},
      {"text with a body", Value("<p>x</p>"), true, std::nullopt},
      {"text without a body", Value("<title>t</title>"), false,
       Error(kBBSHtmlParserErrorDomain, kBBSHtmlParserErrorNoDocument)},
      {"bytes", Value(gbk("<p>中</p>")), true, std::nullopt},
      {"empty bytes", Value(Data()), false, Error(kHTMLParserErrorDomain, kHTMLParserErrorNoData)},
      {"empty text", Value(""), false, Error(kHTMLParserErrorDomain, kHTMLParserErrorNoData)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh parser for each case, so neither a document nor an error carries over from the one
    // before.
    auto parser = std::make_shared<BBSHtmlParser>();
    // The return value, htmlReadly and the held document must all agree; callers may test
    // whichever they have.
    EXPECT_EQ(parser->initWithHTML(c.input), c.created);
    EXPECT_EQ(parser->htmlReadly(), c.created);
    EXPECT_EQ(parser->mHTMLParser() != nullptr, c.created);
    std::optional<Error> reason = parser->parseError();
    EXPECT_EQ(reason.has_value(), c.reason.has_value());
    // A mismatch in presence is already reported above; this guard only keeps the comparison from
    // reading an empty optional.
    if (reason && c.reason) {
      EXPECT_EQ(reason->domain, c.reason->domain);
      EXPECT_EQ(reason->code, c.reason->code);
    }
    // The factory turns the initialiser's false into a null pointer, so its callers do not see the
    // reason.
    EXPECT_EQ(BBSHtmlParser::parserWithHTML(c.input) != nullptr, c.created);
  }
}

// Bytes that make no page fail through the screens' entry point too, whatever charset reads
// them: nothing, a page cut at its first zero byte, a page with no body.
TEST(BBSHtmlParserTest, BytesGivingNoDocumentFail) {
  // The round brackets in Data(16, 0) make sixteen zero bytes; braces would make two bytes, 16 and
  // 0. The last page is valid GBK with a title, and fails only for want of a body.
  const Data inputs[] = {Data(), Data(16, 0),
                         gbk("<html><head><title>标题</title></head></html>")};
  for (const Data& input : inputs) {
    BBSHtmlParser parser;
    EXPECT_FALSE(parser.initWithGBKData(input)) << input.size();
    EXPECT_FALSE(parser.htmlReadly());
    EXPECT_TRUE(parser.parseError().has_value());
    EXPECT_EQ(fromGBKData(input), nullptr);
  }
  // A later page that reads clears the failure.
  BBSHtmlParser parser;
  // The same object fails and is then used again: a successful read must drop the old error, or
  // parseError would contradict htmlReadly.
  ASSERT_FALSE(parser.initWithGBKData(Data()));
  ASSERT_TRUE(parser.initWithGBKData(gbk("<p>中</p>")));
  EXPECT_EQ(parser.parseError(), std::nullopt);
}

// A parser whose source hooks rewrite the page, to show they run before parsing.
class FilteringParser : public BBSHtmlParser {
 public:
  // Both hooks ignore the page and return a replacement. The two texts differ, so the parsed body
  // tells which hook supplied it.
  std::optional<Data> filtSourceData(std::span<const uint8_t>) override {
    return dataFromString("<p>from data</p>");
  }
  std::optional<std::string> filtSourceString(std::string_view) override {
    return "<p>from text</p>";
  }
};

// A parser whose source hooks note where the bytes they were shown live and change nothing.
class WatchingParser : public BBSHtmlParser {
 public:
  // Only addresses are kept, for comparison; they are not read through later, so nothing here
  // depends on how long the page's buffer lives.
  const void* seenData = nullptr;
  const void* seenText = nullptr;
  // Returning nullopt means no replacement, and the parser goes on with the page it had.
  std::optional<Data> filtSourceData(std::span<const uint8_t> data) override {
    seenData = data.data();
    return std::nullopt;
  }
  std::optional<std::string> filtSourceString(std::string_view text) override {
    seenText = text.data();
    return std::nullopt;
  }
};

TEST(BBSHtmlParserTest, SourceHooksReadThePageInPlace) {
  // A page is parsed from the caller's own bytes: a copy on the way would show another address.
  const Data bytes = dataFromString("<html><body><p>a large page</p></body></html>");
  WatchingParser byData;
  byData.initWithHTMLData(bytes);
  // Equal addresses prove that the hook was shown the caller's own buffer. An equal text would not
  // tell a copy from the original.
  EXPECT_EQ(byData.seenData, bytes.data());
  // The body is the original one, so a hook that answers nothing leaves the page to be parsed as
  // it came.
  EXPECT_EQ(byData.body()->allContents(), "a large page");

  const std::string text = "<html><body><p>a large page</p></body></html>";
  WatchingParser byText;
  byText.initWithHTMLString(text);
  EXPECT_EQ(byText.seenText, text.data());
  EXPECT_EQ(byText.body()->allContents(), "a large page");
}

TEST(BBSHtmlParserTest, SourceHooksRunBeforeParsingAndStateIsKept) {
  FilteringParser byData;
  byData.initWithHTMLData(dataFromString("<p>original</p>"));
  EXPECT_EQ(byData.body()->allContents(), "from data");
  FilteringParser byText;
  byText.initWithHTMLString("<p>original</p>");
  EXPECT_EQ(byText.body()->allContents(), "from text");

  // A new parser that has read nothing: page 1, no document, not cancelled.
  BBSHtmlParser parser;
  EXPECT_EQ(parser.currentPage(), 1);
  EXPECT_FALSE(parser.htmlReadly());
  EXPECT_FALSE(parser.isCancel());
  parser.cancelParser();
  EXPECT_TRUE(parser.isCancel());
  parser.startParser();
  EXPECT_FALSE(parser.isCancel());
  auto doc = HTMLParser::initWithString("<p>x</p>");
  parser.setMHTMLParser(doc);
  // A document made elsewhere can be put in directly, and the same object is handed back.
  EXPECT_EQ(parser.mHTMLParser(), doc);
  // Both spellings are listed, lower case first, so an image address is looked for under either
  // one.
  EXPECT_EQ(parser.imgAttributes(), (std::vector<std::string>{"src", "SRC"}));
  EXPECT_FALSE(parser.isEmotionPhoto("face/1.gif"));
}

TEST(BBSHtmlParserTest, FullResolutionAgainstThePageURL) {
  struct Case {
    const char* page;
    std::optional<std::string> link;
    std::optional<std::string> expected;
  } cases[] = {
      {"http://host/a/b/c.html", "x.html", "http://host/a/b/x.html"},
      {"http://host/a/b/c.html", "?page=2", "http://host/a/b/c.html?page=2"},
      {"http://host/a/b/c.html", "/x.html", "http://host/x.html"},
      {"http://host/a/b/c.html", "  x.html \n", "http://host/a/b/x.html"},
      // One folder up per "../", never above the root.
      {"http://host/a/b/c.html", "../x.html", "http://host/a/x.html"},
      {"http://host/a/b/c.html", "../../x.html", "http://host/x.html"},
      {"http://host/a/b/c.html", "../../../x.html", "http://host/x.html"},
      {"http://host/a/b/c.html?id=1", "../x.html?p=2", "http://host/a/x.html?p=2"},
      // Any link with a scheme is absolute.
      {"http://host/a/b/c.html", "http://other/y.html", "http://other/y.html"},
      {"http://host/a/b/c.html", "https://other/y.html", "https://other/y.html"},
      {"http://host/a/b/c.html", "mailto:a@b.c", "mailto:a@b.c"},
      // The page's query is dropped for relative links.
      {"http://host/a/b/c.html?id=1", "x.html", "http://host/a/b/x.html"},
      {"http://host/a/", "x.html", "http://host/a/x.html"},
      {"http://host", "x.html", "http://host/x.html"},
      // Escapes in the result are decoded; escapes that are not UTF-8 give nothing.
      {"http://host/a/b/c.html", "%E4%B8%AD.html", "http://host/a/b/中.html"},
      {"http://host/a/b/c.html", "%D6%D0.html", std::nullopt},
      {"http://host/a/b/c.html", "", std::nullopt},
      {"http://host/a/b/c.html", " \n", std::nullopt},
      {"http://host/a/b/c.html", std::nullopt, std::nullopt},
      {"", "x.html", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " + " + c.link.value_or("<nil>"));
    BBSHtmlParser parser;
    // An empty page string stands for a parser that was never given a URL; even a good relative
    // link then resolves to nothing.
    if (*c.page) parser.setMHtmlUrl(std::string(c.page));
    EXPECT_EQ(parser.addURLAllPath(c.link), c.expected);
  }
}

TEST(BBSHtmlParserTest, SimpleAndExplicitBaseResolution) {
  BBSHtmlParser parser;
  EXPECT_EQ(parser.addURLPath("x.html"), std::nullopt);  // no page URL
  // The port and the query are there to show what each helper keeps. addURLPath and BaseURLString
  // drop both, while BaseRelateString drops only the query.
  parser.setMHtmlUrl("http://host:8080/a/b/c.html?q=1");
  // addURLPath ignores the page's folder: "x.html" and "/x.html" both land directly under the
  // host. Use addURLAllPath where the folder matters. Links with a scheme are only trimmed of
  // surrounding blanks.
  struct Case {
    std::optional<std::string> link, expected;
  } simple[] = {
      {"x.html", "http://host/x.html"},
      {"/x.html", "http://host/x.html"},
      {"https://h/y", "https://h/y"},
      {" http://h/z \n", "http://h/z"},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : simple) {
    SCOPED_TRACE(c.link.value_or("<nil>"));
    EXPECT_EQ(parser.addURLPath(c.link), c.expected);
  }
  EXPECT_EQ(parser.BaseURLString(), "http://host");
  EXPECT_EQ(parser.BaseRelateString(), "http://host:8080/a/b/c.html");
  // The link is appended to the page address with no slash added, which suits a link that is only
  // a query. One with a scheme is returned as it is.
  EXPECT_EQ(parser.addRelateURLPath("?x=1"), "http://host:8080/a/b/c.html?x=1");
  EXPECT_EQ(parser.addRelateURLPath("http://h/"), "http://h/");
  // Port 80 is the default for http, so it is left out of the base, unlike 8080 above.
  parser.setMHtmlUrl("http://host:80/a.html");
  EXPECT_EQ(parser.BaseRelateString(), "http://host/a.html");

  // The static helper takes its base as an argument and differs from addURLAllPath in three ways.
  // A query on the base is carried over, so player.swf?id=1 with a.mp4 gives a.mp4?id=1. A link
  // that is only a query attaches to the folder and not to the file. A base with no path at all
  // gives nothing.
  struct BaseCase {
    const char* base;
    const char* link;
    std::optional<std::string> expected;
  } explicitBase[] = {
      {"http://v.host/p/q/player.swf", "a.mp4", "http://v.host/p/q/a.mp4"},
      {"http://v.host/p/q/player.swf", "/a.mp4", "http://v.host/a.mp4"},
      {"http://v.host/p/q/player.swf", "../a.mp4", "http://v.host/p/a.mp4"},
      {"http://v.host/p/q/player.swf", "?x=1", "http://v.host/p/q/?x=1"},
      {"http://v.host/p/player.swf?id=1", "a.mp4", "http://v.host/p/a.mp4?id=1"},
      {"http://v.host/p/", "a.mp4", "http://v.host/p/a.mp4"},
      {"http://v.host/p/q/player.swf", "https://cdn/a.mp4", "https://cdn/a.mp4"},
      {"http://v.host", "a.mp4", std::nullopt},
  };
  for (const auto& c : explicitBase) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.link);
    EXPECT_EQ(BBSHtmlParser::AddAllURLStr(c.base, c.link), c.expected);
  }
  // The cut is at the first question mark, so a second one goes with the rest of the query.
  EXPECT_EQ(BBSHtmlParser::filterURLQury("http://h/a?b=1?c"), "http://h/a");
  EXPECT_EQ(BBSHtmlParser::filterURLQury("http://h/a"), "http://h/a");
}

TEST(BBSHtmlParserTest, NumbersAndEscapes) {
  // The first run of digits is taken and whatever stands before it is skipped, so "-5" reads as 5
  // and a text with 12 and 34 gives 12. A run too long for the type stops at INT64_MAX, although
  // the result is unsigned. Zero also stands for no digits and for null, so callers cannot tell
  // these from a real 0.
  struct Case {
    std::optional<std::string> text;
    uint64_t expected;
  } cases[] = {
      {"标签\n1234字", 1234},
      {"-5", 5},
      {"no digits", 0},
      {std::nullopt, 0},
      {"1234567890123456789012345", static_cast<uint64_t>(INT64_MAX)},
      {"浏览 12 回复 34", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("<nil>"));
    EXPECT_EQ(BBSHtmlParser::scanUint64String(c.text), c.expected);
  }
  // The non-ASCII character is escaped by its three UTF-8 bytes, and the separators & = / and the
  // quote are escaped too, so the result can stand as one query value.
  EXPECT_EQ(BBSHtmlParser::urlEncodeValue("a b&c=d/e'中"), "a%20b%26c%3Dd%2Fe%27%E4%B8%AD");
  EXPECT_EQ(BBSHtmlParser::urlEncodeValue(std::nullopt), std::nullopt);
  // Here the same character is escaped by its two GBK bytes, D6 D0, as a GBK site expects. The two
  // encoders are not interchangeable.
  EXPECT_EQ(BBSHtmlParser::AddPercentString("中 x"), "%D6%D0%20x");
  // Null gives an empty string here, where urlEncodeValue gives an absent value.
  EXPECT_EQ(BBSHtmlParser::AddPercentString(std::nullopt), "");
}

}  // namespace
}  // namespace qimu
