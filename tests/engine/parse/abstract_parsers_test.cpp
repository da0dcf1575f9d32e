// The abstract page parsers: base getters answer nothing on any page, the classes are found
// by name, and the JSON and pass-through parsers keep their contracts.
#include <gtest/gtest.h>

#include "engine/parse/bbs_content_parser.h"
#include "engine/parse/bbs_custom_parser.h"
#include "engine/parse/bbs_index_parser.h"
#include "engine/parse/bbs_json_parser.h"
#include "engine/parse/bbs_post_thread_parser.h"
#include "engine/parse/bbs_reply_thread_parser.h"
#include "engine/parse/bbs_search_parser.h"
#include "engine/parse/bbs_topic_json_parser.h"
#include "engine/parse/bbs_topic_parser.h"
#include "engine/parse/html_test_support.h"
#include "engine/parse/parser_classes.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"

namespace qimu {
namespace {

using test::gbk;

// These tests feed a few small inputs to the abstract parsers and check what comes back when no
// site-specific subclass is involved. samplePage is a well-formed GBK page built once and shared,
// while undecodable gives bytes that separate parsers needing decoded text from those that can
// take raw bytes. givenPage creates a parser of the class under test, checks its initialiser's
// answer and returns it even after a failure, so getters can be called in either state. The later
// tests cover creation through ClassRegistry, the JSON parsers and the pass-through parser.
const Data& samplePage() {
  static const Data page = gbk(
      "<html><head><title>标题</title></head><body><div class='post'><a href='/1.html'>一</a>"
      "</div><form><input name='x' value='1'></form></body></html>");
  return page;
}

// Bytes that none of the decoders accepts.
Data undecodable() {
  // Apart from the 0xFF this is a complete JSON object, {"a":"?"} with that byte at the question
  // mark. 0xFF occurs nowhere in UTF-8 and opens no GBK pair, so that single byte is what makes
  // the decoders refuse.
  Data bytes = dataFromString("{\"a\":\"");
  bytes.push_back(0xFF);
  bytes.push_back('"');
  bytes.push_back('}');
  return bytes;
}

// A parser given the page; one whose page made no document (the empty page) is kept too, its
// getters answer nothing all the same.
template <class T>
std::shared_ptr<T> givenPage(const Data& page) {
  auto parser = std::make_shared<T>();
  // Only the empty page may fail here. Junk such as "<<<not html" still yields a document with a
  // body, so its initialiser must answer true.
  EXPECT_EQ(parser->initWithGBKData(page), !page.empty());
  return parser;
}

TEST(AbstractParsersTest, BaseGettersAnswerNothingOnAnyPage) {
  // A good page, no bytes at all, and text that is no markup: the getters must answer alike on all
  // three, including on a parser that holds no document.
  for (const Data& page : {samplePage(), Data(), dataFromString("<<<not html")}) {
    // The size names the input in a failure message: 0 is the empty page and 11 the junk text.
    SCOPED_TRACE(page.size());
    auto content = givenPage<BBSContentParser>(page);
    EXPECT_TRUE(content->isXMLContent());
    EXPECT_EQ(content->getOwner(), nullptr);
    EXPECT_FALSE(content->getAllPost());
    EXPECT_EQ(content->getLinkInfo(), nullptr);
    EXPECT_FALSE(content->getReplyURL());
    EXPECT_FALSE(content->getReplyParams());
    // The starting values are non-zero and differ, so a getter that cleared or swapped its out
    // parameters would show. An answer of false must leave both as they were.
    uint64_t access = 7, reply = 9;
    EXPECT_FALSE(content->getPostsTitleAndPostsReplyInfo(&access, &reply));
    EXPECT_EQ(access, 7u);
    EXPECT_EQ(reply, 9u);
    // Callers may pass null for counts they do not want.
    EXPECT_FALSE(content->getPostsTitleAndPostsReplyInfo(nullptr, nullptr));
    EXPECT_FALSE(content->isInnerItem("http://host/1.html"));
    auto item = BBSItem::create();
    content->setMItem(item);
    // The item is compared by pointer: the parser hands back the very object it was given, even
    // when its page made no document.
    EXPECT_EQ(content->mItem(), item);

    auto index = givenPage<BBSIndexParser>(page);
    EXPECT_FALSE(index->getAllAreas());
    EXPECT_FALSE(index->getTopicSubItem());
    EXPECT_FALSE(index->getThreadTypes());

    auto post = givenPage<BBSPostThreadParser>(page);
    EXPECT_FALSE(post->getPostThreadLink());
    EXPECT_EQ(post->getPostItem(), nullptr);
    EXPECT_FALSE(post->getPostThreadParams());

    auto search = givenPage<BBSSearchParser>(page);
    EXPECT_FALSE(search->searchResultInformation());
    EXPECT_FALSE(search->searchResultList());
    EXPECT_FALSE(search->searchResultPages());
    EXPECT_EQ(search->getLinkInfo(), nullptr);
    EXPECT_FALSE(search->getErrorInfo());
    EXPECT_FALSE(search->getTopicSubItem());
    EXPECT_FALSE(search->getThreadTypes());

    auto topic = givenPage<BBSTopicParser>(page);
    // Page numbers start at 1, and this holds for a parser without a document too.
    EXPECT_EQ(topic->currentPage(), 1);
    EXPECT_FALSE(topic->getAllItems());
    EXPECT_EQ(topic->getLinkInfo(), nullptr);
    EXPECT_FALSE(topic->getAllPicItems());
    EXPECT_FALSE(topic->getTopicSubItem());
    EXPECT_FALSE(topic->getThreadTypes());
    // Cancelling is not final: startParser after cancelParser clears the flag again.
    topic->cancelParser();
    topic->startParser();
    EXPECT_FALSE(topic->isCancel());
  }
}

TEST(AbstractParsersTest, ParserClassesAreCreatedByName) {
  auto& registry = ClassRegistry::shared();
  for (const char* name :
       {"BBSHtmlParser", "BBSContentParser", "BBSIndexParser", "BBSPostThreadParser",
        "BBSSearchParser", "BBSTopicParser", "BBSJSONParser", "BBSTopicJSONParser",
        "BBSCustomParser", "BBSReplyThreadParser"}) {
    SCOPED_TRACE(name);
    // createAs returns the object through the base type, so className is what proves that the
    // named class was made.
    auto parser = registry.createAs<BBSHtmlParser>(name);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->className(), name);
    // The list includes BBSHtmlParser itself, so isSubclass must also hold for a class and its own
    // name.
    EXPECT_TRUE(registry.isSubclass(name, "BBSHtmlParser"));
  }
  EXPECT_TRUE(registry.isSubclass("BBSTopicJSONParser", "BBSJSONParser"));
  // A parser made by name reads its page like any other.
  auto content = registry.createAs<BBSContentParser>("BBSContentParser");
  ASSERT_TRUE(content->initWithGBKData(samplePage()));
  EXPECT_TRUE(content->htmlReadly());
}

TEST(AbstractParsersTest, JsonParserReadsDecodedTextAndHasNoRawFallback) {
  // Bytes every decoder refuses: no JSON parser, while an HTML parser still reads them raw.
  EXPECT_EQ(BBSHtmlParser::parserWithGBKData<BBSJSONParser>(undecodable()), nullptr);
  // Same bytes and same factory, only the class differs, so the raw fallback depends on the parser
  // class and not on the input.
  EXPECT_NE(BBSHtmlParser::parserWithGBKData<BBSHtmlParser>(undecodable()), nullptr);

  // The page is GBK, while the value read back is compared as UTF-8: decoding comes before the
  // JSON is read.
  auto fromGBK = BBSHtmlParser::parserWithGBKData<BBSJSONParser>(gbk("{\"t\":\"中文\"}"));
  ASSERT_NE(fromGBK, nullptr);
  EXPECT_TRUE(fromGBK->htmlReadly());
  EXPECT_EQ(fromGBK->jsonResultObject()["t"].stringValue(), "中文");

  BBSTopicJSONParser fromText;
  // The HTML entry points are shared with the base class, but here they take JSON text. The top
  // level may be an array as well as an object.
  EXPECT_TRUE(fromText.initWithHTMLString("[1, 2]"));
  EXPECT_EQ(fromText.jsonResultObject().array()->size(), 2u);
  // The text was parsed, yet the topic getters stay empty: the class only supplies the JSON tree,
  // and turning it into items is left to subclasses.
  EXPECT_FALSE(fromText.getAllItems());
  EXPECT_EQ(fromText.getLinkInfo(), nullptr);
  EXPECT_FALSE(fromText.getAllPicItems());
  EXPECT_FALSE(fromText.getTopicSubItem());
  EXPECT_FALSE(fromText.getThreadTypes());

  BBSJSONParser fromData;
  EXPECT_TRUE(fromData.initWithHTMLData(dataFromString("{\"n\": 3}")));
  EXPECT_EQ(fromData.jsonResultObject()["n"].intValue(), 3);

  LogCapture log;
  BBSJSONParser broken;
  EXPECT_FALSE(broken.initWithJSONString("{not json"));
  EXPECT_FALSE(broken.htmlReadly());
  // Counted before the static calls below, so the single line belongs to the broken text alone.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_FALSE(BBSJSONParser::ParserJSONString(std::nullopt));
  // A bare string is accepted as a whole JSON document, and absent input gives nothing.
  EXPECT_EQ(BBSJSONParser::ParserJSONString("\"a\"")->stringValue(), "a");
}

TEST(AbstractParsersTest, CustomParserKeepsItsInputUntouched) {
  // Bytes that no decoder takes show that this parser does not decode: they must come back equal,
  // byte for byte.
  const Data bytes = undecodable();
  BBSCustomParser fromBytes;
  EXPECT_TRUE(fromBytes.initWithGBKData(bytes));
  ASSERT_TRUE(fromBytes.resultObject().data());
  EXPECT_EQ(*fromBytes.resultObject().data(), bytes);
  // Two separate flags: isReadly says that a result is held, while htmlReadly stays false since no
  // HTML document was made.
  EXPECT_TRUE(fromBytes.isReadly());
  EXPECT_FALSE(fromBytes.htmlReadly());

  BBSCustomParser fromText;
  fromText.initWithHTMLString("<p>x</p>");
  // Markup given as text is kept as a string, tags included, and is not parsed.
  EXPECT_EQ(fromText.resultObject().stringValue(), "<p>x</p>");
  EXPECT_FALSE(BBSCustomParser().isReadly());
  EXPECT_EQ(BBSReplyThreadParser().className(), "BBSReplyThreadParser");
}

}  // namespace
}  // namespace qimu
