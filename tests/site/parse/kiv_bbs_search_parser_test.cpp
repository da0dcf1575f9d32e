// kivBBSSearchParser (and its engine base) on the search engine's result pages.
#include "site/parse/kiv_bbs_search_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/parse/baidu_search_topic_parser.h"
#include "list_page_support.h"
#include "site/model/kiv_bbs_item.h"

namespace qimu::testing {
namespace {

TEST(KivBBSSearchParserTest, ResultRowsAsSiteThreadItems) {
  std::shared_ptr<kivBBSSearchParser> parser = parsePage<kivBBSSearchParser>(kSearchResults1);
  std::optional<BBSSearchParser::ItemList> results = parser->searchResultList();
  // The rest of the test reads through the optional, so a missing list has to end it here; ASSERT
  // returns from the test body where EXPECT would go on and dereference nothing.
  ASSERT_TRUE(results);
  // Skipped: the title without an address and the engine's suggestion row. The abstract is
  // the first element of class "c-abstract" only when it is a div.
  struct Want {
    std::string title, url, abstract;
  };
  // The rows stand in page order, since the loop below compares by index. The last two have no
  // abstract and expect an empty text.
  const std::vector<Want> want = {
      {"周末去哪儿爬山？求推荐路线", "http://bbs.example.com/10010001_1.html",
       "推荐几条适合新手的爬山路线，附交通方式。"},
      {"简版页面的帖子", "http://bbs.example.com/10020001_1.html", ""},
      {"爬山的帖子已删除", "http://bbs.example.com/10030001_1.html", ""},
  };
  // Guards the indexing below: with fewer results than wanted rows, (*results)[i] would read past
  // the end.
  ASSERT_EQ(results->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const BBSItemPtr& item = (*results)[i];
    // The list is typed on the base item, so the run-time cast is what shows that the parser made
    // the site's own class. The engine's base parser, given this same page in the last test, makes
    // items that fail this cast.
    ASSERT_TRUE(std::dynamic_pointer_cast<kivBBSItem>(item));
    EXPECT_EQ(item->title, want[i].title);
    EXPECT_EQ(item->urlString, want[i].url);
    EXPECT_EQ(item->otherDes, want[i].abstract);
    EXPECT_EQ(item->parentUrlString, "");
    EXPECT_EQ(item->updateDateString, "");
    EXPECT_EQ(item->author, "");
    EXPECT_EQ(item->authorLink, "");
    EXPECT_EQ(item->mHeadDes, "");
    EXPECT_EQ(item->mAccessNumber(), 0u);
    EXPECT_EQ(item->mReplyNumber(), 0u);
  }
  EXPECT_EQ(parser->BBSItemClass(), "kivBBSItem");
  // This parser answers nothing for these two queries even on a page with results, and a normal
  // page yields no error message.
  EXPECT_FALSE(parser->searchResultInformation());
  EXPECT_FALSE(parser->searchResultPages());
  EXPECT_FALSE(parser->getErrorInfo());
}

TEST(KivBBSSearchParserTest, PagesWithoutResults) {
  // No result cell (or no body): nothing; a last page still lists its result.
  EXPECT_FALSE(parsePage<kivBBSSearchParser>(kSearchNone)->searchResultList());
  EXPECT_FALSE(parsePage<kivBBSSearchParser>(kSearchError)->searchResultList());
  // An empty text leaves no page to query. The answer is a missing list, as for a page without
  // result cells, so a caller tests the optional and not the size.
  EXPECT_FALSE(parseText<kivBBSSearchParser>("", kSearchNone.url)->searchResultList());
  std::optional<BBSSearchParser::ItemList> last =
      parsePage<kivBBSSearchParser>(kSearchResults2)->searchResultList();
  ASSERT_TRUE(last);
  // Must be fatal: front() on an empty list is undefined.
  ASSERT_EQ(last->size(), 1u);
  EXPECT_EQ(last->front()->title, "第二页唯一的结果");
}

// The result rows are the cells "//div[@id='container']//div[@id='content_left']//
// td[@class='c-default']" selects, in its order, whatever the shape of the page around them.
TEST(KivBBSSearchParserTest, ResultRowsAreTheCellsThePathSelects) {
  auto cell = [](const char* title) {
    return std::string("<table><tr><td class='c-default'><h3><a href='http://bbs.example.com/") +
           title + "'>" + title + "</a></h3></td></tr></table>";
  };
  // The path selects "one" and "two" in the first shape; the class is compared whole and by case,
  // so "c-default x" and "C-DEFAULT" drop out. The second gives a, b, c, d, e: b lies under two
  // containers and two lists but is one node, and f is outside. The third gives "yes", the fourth
  // "outer" and then "inner". Code that walks the tree instead of running the path must keep this
  // order and list no cell twice.
  const std::string shapes[] = {
      // Lists outside a container, cells outside a list, and cells of another class.
      "<div id='content_left'>" + cell("outside") + "</div><div id='container'>" + cell("loose") +
          "<div id='content_left'>" + cell("one") +
          "<table><tr><td class='c-default x'><h3><a href='http://bbs.example.com/c'>c</a></h3>"
          "</td><td class='C-DEFAULT'><h3><a href='http://bbs.example.com/d'>d</a></h3></td>"
          "</tr></table>" + cell("two") + "</div>" + cell("after") + "</div>" + cell("end"),
      // Lists and containers inside each other, twice over, and a list deep in a container.
      "<div id='container'><div><div id='content_left'>" + cell("a") +
          "<div id='container'><div id='content_left'>" + cell("b") + "</div>" + cell("c") +
          "</div>" + cell("d") + "</div></div><p><span><div id='content_left'>" + cell("e") +
          "</div></span></p></div><div id='content_left'>" + cell("f") + "</div>",
      // A container that is no div, a list that is no div, upper-case names.
      "<span id='container'><div id='content_left'>" + cell("no") + "</div></span>"
          "<DIV ID='container'><p id='content_left'>" + cell("no either") + "</p>"
          "<DIV id='content_left'>" + cell("yes") + "</DIV></DIV>",
      // A cell inside a cell.
      "<div id='container'><div id='content_left'><table><tr><td class='c-default'><h3><a "
          "href='http://bbs.example.com/outer'>outer</a></h3>" + cell("inner") +
          "</td></tr></table></div></div>",
  };
  for (const std::string& shape : shapes) {
    SCOPED_TRACE(shape);
    // The address is just a valid page address for the parser; the rows come from the shape alone.
    auto parser = parseText<kivBBSSearchParser>("<html><body>" + shape + "</body></html>",
                                                kSearchResults1.url);
    std::vector<std::string> selected;
    std::optional<HTMLNode> page = parser->body();
    ASSERT_TRUE(page);
    // The expected rows are computed by running the path on the parser's own tree, then taking the
    // link in each cell's heading. value_or returns the vector by value, so the loop keeps it
    // alive while it runs; no match becomes an empty loop.
    for (const HTMLNode& td :
         page->nodesForXPath("//div[@id='container']//div[@id='content_left']//td[@class='c-default']")
             .value_or(std::vector<HTMLNode>{})) {
      std::optional<HTMLNode> heading = td.findChildTag("h3");
      std::optional<HTMLNode> link = heading ? heading->findChildTag("a") : std::nullopt;
      if (link) selected.push_back(link->allContents());
    }
    // Without this check a shape that selects nothing would pass, because two empty lists are
    // equal.
    ASSERT_FALSE(selected.empty());
    std::vector<std::string> rows;
    for (const BBSItemPtr& item :
         parser->searchResultList().value_or(BBSSearchParser::ItemList{})) {
      rows.push_back(item->title.value_or(""));
    }
    // Comparing whole vectors checks number, order and text together, so a cell listed twice or
    // out of document order fails.
    EXPECT_EQ(rows, selected);
  }
}

TEST(KivBBSSearchParserTest, NextResultPage) {
  std::shared_ptr<BBSLink> next = parsePage<kivBBSSearchParser>(kSearchResults1)->getLinkInfo();
  ASSERT_TRUE(next);
  // The query carries the search word 爬山 as percent-escaped UTF-8, and it must come through as
  // written, not escaped a second time.
  EXPECT_EQ(next->nextPageLink, "http://search.example.com/s?q1=%E7%88%AC%E5%B1%B1&pn=50");
  // The last page has only a previous-page link.
  EXPECT_FALSE(parsePage<kivBBSSearchParser>(kSearchResults2)->getLinkInfo());
  EXPECT_FALSE(parsePage<kivBBSSearchParser>(kSearchNone)->getLinkInfo());
  EXPECT_FALSE(parseText<kivBBSSearchParser>("", kSearchNone.url)->getLinkInfo());

  // A missing "next" means that the pager yields no next page.
  struct Case {
    const char* name;
    const char* pager;
    std::optional<std::string> next;
  };
  // The link text must be 下一页 followed by the decoded ">"; without that sign the same address
  // gives no link. The anchor may lie deeper inside the pager, and blanks around an address are
  // dropped.
  const Case cases[] = {
      // Resolved on the engine's host, whatever the page URL.
      {"relative", "<p id='page'><a href='s?pn=100'>下一页&gt;</a></p>",
       "http://search.example.com/s?pn=100"},
      {"absolute", "<p id='page'><a href=' http://search.example.com/s?pn=5 '>下一页&gt;</a></p>",
       "http://search.example.com/s?pn=5"},
      {"nested anchor", "<div><p id='page'><span><a href='/s?pn=3'>下一页&gt;</a></span></p></div>",
       "http://search.example.com/s?pn=3"},
      {"anchor outside the pager", "<p><a href='/s?pn=3'>下一页&gt;</a></p>", std::nullopt},
      {"misspelt attribute", "<p id='page'><a herf='/s?pn=3'>下一页&gt;</a></p>", std::nullopt},
      {"other text", "<p id='page'><a href='/s?pn=3'>下一页</a></p>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parser = parseText<kivBBSSearchParser>(
        std::string("<html><body>") + c.pager + "<div>x</div></body></html>",
        "http://other.example.org/result");
    std::shared_ptr<BBSLink> link = parser->getLinkInfo();
    // A null link and a link without an address both read as nullopt here, so the comparison also
    // covers the cases that expect no link.
    EXPECT_EQ(link ? link->nextPageLink : std::nullopt, c.next);
  }
}

TEST(KivBBSSearchParserTest, ErrorPages) {
  struct Case {
    const char* name;
    const char* title;
    const char* body;
    std::optional<std::string> message;
  };
  // One top-level element holding the marked div. The class is "page-wrongC", so the mark is found
  // inside a longer class name.
  const char* single = "<div class='box'><div class='page-wrongC'>出错</div></div>";
  // Two things must agree: the body's shape and a known word in the title. "升级失败" holds both the
  // upgrade and the failure word, and the upgrade message wins, so the order of the title checks
  // matters. Text beside the single element does not count as a second child, but a second element
  // does. The first element marked wrongC decides: when it is a span, the div after it is not
  // considered.
  const Case cases[] = {
      {"upgrade", "系统升级", single, "KIV 服务器升级中"},
      {"upgrade before failure", "升级失败", single, "KIV 服务器升级中"},
      {"failure", "搜索失败", single, "搜索失败！"},
      {"error", "页面出错啦", single, "出错啦 - bbs.example.com"},
      {"other title", "提示", single, std::nullopt},
      {"two children", "出错啦", "<div class='wrongC'>a</div><div>b</div>", std::nullopt},
      {"text beside the element", "出错啦", "文字<div class='wrongC'>a</div>  ",
       "出错啦 - bbs.example.com"},
      {"first wrongC not a div", "出错啦",
       "<div><span class='wrongC'>a</span><div class='wrongC'>b</div></div>", std::nullopt},
      {"no wrongC", "出错啦", "<div class='wrong'>a</div>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parser =
        parseText<kivBBSSearchParser>(std::string("<html><head><title>") + c.title +
                                          "</title></head><body>" + c.body + "</body></html>",
                                      "http://search.example.com/s");
    EXPECT_EQ(parser->getErrorInfo(), c.message);
  }
  // The served error page; a normal page never yields a message, whatever its title.
  EXPECT_EQ(parsePage<kivBBSSearchParser>(kSearchError)->getErrorInfo(),
            "出错啦 - bbs.example.com");
  EXPECT_FALSE(parsePage<kivBBSSearchParser>(kSearchResults2)->getErrorInfo());
  EXPECT_FALSE(parseText<kivBBSSearchParser>("", "http://search.example.com/s")->getErrorInfo());
  // A known title over an empty body gives nothing, since the marked element is missing.
  EXPECT_FALSE(
      parseText<kivBBSSearchParser>("<html><head><title>出错啦</title></head><body></body></html>",
                                    "http://search.example.com/s")
          ->getErrorInfo());
}

TEST(KivBBSSearchParserTest, EngineParserMakesPlainItemsWithItsConfiguredHosts) {
  // The hosts belong to the class and not to one parser, so they are set before the parsers of
  // this test are asked for anything.
  BaiduSearchTopicParser::setHosts("engine.example.net", "board.example.net");
  auto parser = parsePage<BaiduSearchTopicParser>(kSearchResults1);
  std::optional<BBSSearchParser::ItemList> results = parser->searchResultList();
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), 3u);
  // This page gives the same number of rows as in the first test, but plain base items.
  EXPECT_FALSE(std::dynamic_pointer_cast<kivBBSItem>(results->front()));
  EXPECT_EQ(results->front()->className(), "BBSItem");
  EXPECT_EQ(parser->BBSItemClass(), "BBSItem");
  EXPECT_EQ(parser->getLinkInfo()->nextPageLink,
            "http://engine.example.net/s?q1=%E7%88%AC%E5%B1%B1&pn=50");
  auto error = parsePage<BaiduSearchTopicParser>(kSearchError);
  // The two hosts have separate uses: the first resolves the next-page link above, the second ends
  // the error message.
  EXPECT_EQ(error->getErrorInfo(), "出错啦 - board.example.net");
  // The free field.
  EXPECT_FALSE(parser->searchSite());
  // The field is unset until a caller fills it, and then gives back the same text.
  parser->setSearchSite(std::string("bbs.example.com"));
  EXPECT_EQ(parser->searchSite(), "bbs.example.com");
  // Clears the names set above, which would otherwise stay in the class for tests that run later
  // in this process.
  BaiduSearchTopicParser::setHosts("", "");
}

}  // namespace
}  // namespace qimu::testing
