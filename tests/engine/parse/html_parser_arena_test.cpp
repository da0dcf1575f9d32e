// A parsed page's blocks lie in the arena of its parse, which its tree keeps until the last
// handle into it (or into a node moved elsewhere) is gone.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/parse/html_test_support.h"
#include "platform/foundation/libxml_arena.h"

namespace qimu {
namespace {

using test::bodyOf;
using test::htmlDoc;

std::string pageOfReplies(int replies) {
  std::string html = "<html><body><ul>";
  for (int i = 0; i < replies; ++i) {
    html += "<li class='reply' id='r" + std::to_string(i) + "'><p>reply " + std::to_string(i) +
            "</p><a href='/u/" + std::to_string(i) + "'>user</a></li>";
  }
  return html + "</ul></body></html>";
}

TEST(HTMLParserArenaTest, APagesNodesGoWithItsTreeAndTravelWithAMovedNode) {
  HTMLRawNode* firstReply = nullptr;
  std::optional<HTMLNode> moved;
  {
    auto page = htmlDoc(pageOfReplies(200));
    auto other = htmlDoc("<html><body><div id='host'></div></body></html>");
    auto reply = page->searchWithXPathQuery("//li[@id='r7']");
    ASSERT_TRUE(reply && reply->size() == 1);
    firstReply = (*reply)[0].htmlNode();
    EXPECT_TRUE(LibxmlArena::owns(firstReply));
    EXPECT_TRUE(LibxmlArena::owns(bodyOf(other).htmlNode()));

    // Moved into the other page, whose handle outlives the first page's parser.
    auto host = other->searchWithXPathQuery("//div[@id='host']");
    ASSERT_TRUE(host && host->size() == 1);
    ASSERT_TRUE((*host)[0].addChild((*reply)[0]));
    page.reset();
    moved = (*host)[0].firstChild();
    ASSERT_TRUE(moved);
    EXPECT_TRUE(LibxmlArena::owns(moved->htmlNode()));
  }
  // The node's page and the page it moved to are gone from the program, its handle is not.
  EXPECT_EQ(moved->allContents(), "reply 7user");
  EXPECT_EQ(moved->getAttributeNamed("id"), "r7");
  moved.reset();
  EXPECT_FALSE(LibxmlArena::owns(firstReply));
}

// Pages parsed on several threads, each released on another thread than its own.
TEST(HTMLParserArenaTest, ThreadsParseAtOnceAndReleaseEachOthersPages) {
  constexpr int kThreads = 4;
  constexpr int kPages = 6;
  std::vector<std::vector<std::shared_ptr<HTMLParser>>> parsed(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&parsed, t] {
      for (int i = 0; i < kPages; ++i) parsed[t].push_back(htmlDoc(pageOfReplies(50 + t * 10 + i)));
    });
  }
  for (auto& thread : threads) thread.join();
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&parsed, t] {
      auto pages = std::move(parsed[(t + 1) % kThreads]);
      for (size_t i = 0; i < pages.size(); ++i) {
        auto items = pages[i]->searchWithXPathQuery("//li");
        EXPECT_EQ(items ? items->size() : 0, 50 + static_cast<size_t>(((t + 1) % kThreads) * 10) + i);
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

// A process whose first libxml2 call is made in a scope: libxml2 sets up its own tables
// (the encodings it knows) then, and they must outlive the arena. Run in a process of its
// own, where libxml2 has done nothing yet.
TEST(HTMLParserArenaDeathTest, LibxmlsOwnTablesOutliveTheFirstScope) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        constexpr int kOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
        const char page[] = "<html><body><p>first</p></body></html>";
        {
          LibxmlArena arena;
          LibxmlArena::Scope scope(arena);
          xmlFreeDoc(htmlReadMemory(page, sizeof page - 1, nullptr, "GBK", kOptions));
        }
        {
          // The next arena takes the region the first gave back and writes over it.
          LibxmlArena arena;
          LibxmlArena::Scope scope(arena);
          for (int i = 0; i < 1000; ++i) std::memset(LibxmlArena::allocate(1000), 0xA5, 1000);
        }
        htmlDocPtr doc = htmlReadMemory(page, sizeof page - 1, nullptr, "UTF-8", kOptions);
        const bool read = doc != nullptr;
        xmlFreeDoc(doc);
        std::exit(read ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

#if defined(__SANITIZE_ADDRESS__)
// The arena poisons what it gives back: a node read after its page is gone is still reported.
TEST(HTMLParserArenaDeathTest, ANodeReadAfterItsPageIsGoneIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        HTMLRawNode* dangling = nullptr;
        {
          auto page = htmlDoc(pageOfReplies(3));
          dangling = bodyOf(page).htmlNode();
        }
        std::printf("%s\n", HTMLNode::HTMLNodeWithXMLNode(dangling).tagName().c_str());
      },
      "AddressSanitizer: use-after-poison");
}
#endif

}  // namespace
}  // namespace qimu
