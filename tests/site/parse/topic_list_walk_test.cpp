// The one-walk reading of topic lists against the queries that define it: every list page of
// the sample site read as a board list and as a union list, pages made for the edge cases of
// each query (rows inside rows, blocks on the row itself, blocks outside the row, near-miss
// classes) and a few hundred generated pages give the same rows field by field.
#include <random>
#include <string>
#include <vector>

#include "list_page_support.h"
#include "site/model/kiv_bbs_item.h"
#include "site/parse/kiv_topic_parser.h"

namespace qimu::testing {
namespace {

// The test's readings differ in address only: rowsOf hands one of these two to the parser, which
// takes the same markup as a board list or as a union list accordingly.
constexpr char kBoardURL[] = "http://bbs.example.com/ajax/page/subList";
constexpr char kUnionURL[] = "http://union.example.com/union/union-subject?unionIds[]=301";

// Every field a row gives, one line each.
std::vector<std::string> rowsOf(const std::string& html, const char* url, TopicListReading how) {
  // Each call makes its own parser, so nothing one reading keeps or changes in its parser can show
  // up in the rows of the other.
  auto parser = std::make_shared<kivTopicParser>();
  parser->setTopicListReading(how);
  parser->initWithHTMLString(html);
  parser->setMHtmlUrl(std::string(url));
  std::optional<BBSTopicParser::ItemList> items = parser->getAllItems();
  std::vector<std::string> out;
  // A parser that answers no list gives this one marker row, while an empty list gives no rows at
  // all, so the comparison tells the two answers apart.
  if (!items) return {"<no list>"};
  // An absent field prints as a marker and an empty one as nothing, so a reading that answers ""
  // where the other answers nil still differs.
  auto text = [](const std::optional<std::string>& value) { return value.value_or("<nil>"); };
  for (const BBSItemPtr& item : *items) {
    out.push_back(text(item->title) + " | " + text(item->urlString) + " | " +
                  text(item->threadID) + " | " + text(item->parentUrlString) + " | " +
                  text(item->author) + " | " + text(item->authorid) + " | " +
                  text(item->postDateString) + " | " + text(item->updateDateString) + " | " +
                  std::to_string(item->mAccessNumber()) + " | " +
                  std::to_string(item->mReplyNumber()));
  }
  return out;
}

// Both readings of the page agree, read as a board list and as a union list.
void expectSameRows(const std::string& html, const std::string& name) {
  // The markup is read under both addresses whatever its kind, so board rows also go through the
  // union reading and the other way round. The check does not stop the loop: a mismatch under the
  // first address still lets the second be compared.
  for (const char* url : {kBoardURL, kUnionURL}) {
    EXPECT_EQ(rowsOf(html, url, TopicListReading::walk),
              rowsOf(html, url, TopicListReading::queries))
        << name << " read from " << url;
  }
}

TEST(TopicListWalkTest, EveryListPageGivesTheRowsOfTheQueries) {
  for (const ListPage& page : kAllListPages) expectSameRows(originalText(page), page.original);
  // And the served bytes, as the list screens read them.
  for (const ListPage& page : {kBoardList1, kUnionSubjects}) {
    auto parser = parsePage<kivTopicParser>(page);
    // Stops the test when there is no list, because the next line uses the answer without looking.
    // That line asks the parser again, so a repeated call has to answer too.
    ASSERT_TRUE(parser->getAllItems());
    // Two readings that both find nothing would agree with each other; here the list has to hold
    // rows.
    EXPECT_FALSE(parser->getAllItems()->empty()) << page.served;
  }
}

// The two counts differ, 12 and 3, so a reading that swapped them would not give the same row.
const char* const kBoardRow =
    "<li><div class=\"title\"><a href=\"/10010001.html\">标题</a></div>"
    "<div class=\"uname fl\"><a href=\"/space/10086\">作者</a></div>"
    "<div class=\"time fl\">2026-12-01 08:30:15</div>"
    "<div class=\"info-r fr\"><div class=\"view fl\"><span class=\"c999\">12</span></div>"
    "<div class=\"com fl\"><span class=\"c999\">3</span></div></div></li>";

// The date has spaces around it and the count has a word before its number, so both readings must
// trim and pick out digits alike.
const char* const kUnionRow =
    "<li><div class=\"tit\"><a class=\"kiv-title\" href=\"http://bbs.example.com/20010001.html\">"
    "标题</a></div><div class=\"lh22 oh c999\"><a class=\"mr20\" "
    "href=\"http://bbs.example.com/space/2001\">盟主</a><span class=\"mr20\"> 2026-12-02 </span>"
    "<div class=\"fr\"><span title=\"浏览数量\">浏览 532</span></div></div></li>";

TEST(TopicListWalkTest, EdgeShapesOfEachQueryGiveTheRowsOfTheQueries) {
  // Where a page holds several candidates for one field, they mostly carry different values, so
  // the row shows which one was taken. In the near-miss page the spans hold 5, 6 and 7 and the
  // user links end in 1 to 5.
  struct Case {
    const char* what;
    std::string html;
  } cases[] = {
      {"plain rows", std::string("<ul>") + kBoardRow + kUnionRow + "</ul>"},
      {"a row inside a row",
       std::string("<ul><li><ul>") + kBoardRow + kUnionRow + "</ul><a href=\"/10010009.html\">外</a></li></ul>"},
      {"a row inside a row, the outer one without its own nodes",
       std::string("<ul><li>前<ul><li><div class=\"lh22 oh\"><div class=\"fr\">") +
           "<span title=\"浏览数量\">9</span></div></div></li></ul></li></ul>"},
      {"rows below a list item but not directly in a list",
       std::string("<ul><li><div>") + kBoardRow + "</div></li></ul><ol>" + kUnionRow + "</ol>"},
      {"blocks on the row itself do not count",
       "<ul><li class=\"info-r lh22 oh\"><div class=\"view fl\"><span class=\"c999\">5</span></div>"
       "<div class=\"fr\"><span title=\"浏览数量\">6</span></div>"
       "<a class=\"mr20\" href=\"/space/1\">x</a><span class=\"mr20\">d</span>"
       "<div class=\"tit\"><a class=\"kiv-title\" href=\"http://bbs.example.com/1.html\">t</a></div>"
       "</li></ul>"},
      {"blocks above the list do not count",
       "<div class=\"info-r lh22 oh\"><div class=\"fr\"><ul><li><div class=\"view fl\">"
       "<span class=\"c999\">5</span></div><span title=\"浏览数量\">6</span>"
       "<a class=\"mr20\" href=\"/space/1\">x</a><a href=\"/1.html\">t</a></li></ul></div></div>"},
      {"the count block is the info-r block itself",
       "<ul><li><a href=\"/10010001.html\">t</a><div class=\"info-r view fl\">"
       "<span class=\"c999\">5</span></div><div class=\"info-r\"><div class=\"com fl\">"
       "<span class=\"c999\">2</span></div></div></li></ul>"},
      {"near misses: classes not equal, names in other case, attributes elsewhere",
       "<ul><li><div class=\"info-r\"><div class=\"view fl\"><span class=\"c999 x\">5</span>"
       "<SPAN class=\"c999\">6</SPAN><span class=\"c999\">7</span></div></div>"
       "<div class=\"uname\"><b><a href=\"/space/1\">not a child</a></b></div>"
       "<span class=\"uname\"><a href=\"/space/2\">not in a div</a></span>"
       "<a href=\"/10010002.html\">t</a><div class=\"lh22 oh\"><a class=\"mr20 x\" "
       "href=\"/space/3\">a</a><a class=\"mr20\" href=\"/home/4\">b</a><a class=\"mr20\" "
       "href=\"/space/5\">c</a><div class=\"fr x\"><span title=\"浏览数量\">1</span></div>"
       "<div class=\"fr\"><b><span title=\"共浏览数量\">2</span></b></div></div>"
       "<div><span><a class=\"kiv-title\" href=\"http://bbs.example.com/3.html\">x</a></span>"
       "<a class=\"kiv-title\" href=\"http://bbs.example.com/4.html\">y</a></div></li></ul>"},
      {"the fr block outside the lh22-oh block",
       "<ul><li><div class=\"fr\"><div class=\"lh22 oh\"><span title=\"浏览数量\">1</span></div>"
       "</div><div class=\"tit\"><a class=\"kiv-title\" href=\"http://bbs.example.com/5.html\">t"
       "</a></div></li></ul>"},
      {"no body", ""},
  };
  for (const Case& c : cases) expectSameRows(c.html, c.what);
}

TEST(TopicListWalkTest, GeneratedPagesGiveTheRowsOfTheQueries) {
  // Opening and closing tags are separate pieces, so a page may leave rows open, close what was
  // never opened or let a link run over later blocks. Both readings must then agree on the tree
  // made from such markup.
  const char* const pieces[] = {
      "<ul>", "</ul>", "<li>", "</li>", "<div>", "</div>", "<div class=\"info-r\">",
      "<div class=\"view fl\">", "<div class=\"com fl\">", "<span class=\"c999\">7</span>",
      "<div class=\"uname fl\">", "<a href=\"/space/12345\">名</a>", "<a href=\"/1001000",
      "<div class=\"time\">2026-12-01 08:30:15</div>", "<div class=\"lh22 oh\">",
      "<div class=\"fr\">", "<span title=\"浏览数量\">浏览 9</span>", "<span class=\"mr20\">日</span>",
      "<a class=\"mr20\" href=\"http://bbs.example.com/space/77\">盟</a>", "<div class=\"tit\">",
      "<a class=\"kiv-title\" href=\"http://bbs.example.com/2001.html\">题</a>", "</a>", "文",
      "<p>", "</p>", "<ol>", "</ol>",
  };
  // The seed is fixed and the standard defines this generator's sequence, so every run builds the
  // same pages. Adding or moving a piece, or drawing once more, changes the pages that follow.
  std::mt19937 random(20261212);
  for (int page = 0; page < 300; ++page) {
    std::string html;
    // The remainder is 0 to 59, so a page has 5 to 64 pieces; a draw of 125 leaves 5 and gives 10.
    const int count = 5 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      const char* piece = pieces[random() % std::size(pieces)];
      html += piece;
      // Finishes the one piece that ends inside its address: a drawn 4 gives /10010004.html, then
      // the closing quote and the link text. Left open, the quote would swallow the markup after
      // it. The text here must stay equal to the piece in the array, and it is compared as a
      // string because comparing the pointers would not compare the characters.
      if (std::string(piece) == "<a href=\"/1001000") html += std::to_string(random() % 10) + ".html\">链";
    }
    // The page serves as its own name, so a failure prints the markup that caused it.
    expectSameRows(html, html);
  }
}

}  // namespace
}  // namespace qimu::testing
