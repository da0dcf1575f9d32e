// kivTopicParser on the board list pages (the list endpoint's fragments) and a union's topic
// list page, as the sample site serves them.
#include "site/parse/kiv_topic_parser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "list_page_support.h"
#include "site/model/kiv_bbs_item.h"

namespace qimu::testing {
namespace {

constexpr uint64_t kUnknown = kBBSItemUnknownReplyNumber;

struct RowExpectation {
  std::optional<std::string> title, url, threadID, author, authorid, postDate;
  uint64_t views, replies;
};

std::shared_ptr<kivBBSItem> asSiteItem(const BBSItemPtr& item) {
  auto site = std::dynamic_pointer_cast<kivBBSItem>(item);
  EXPECT_TRUE(site) << "not a kivBBSItem";
  return site;
}

void expectRows(const ListPage& page, const std::vector<RowExpectation>& want) {
  std::optional<BBSTopicParser::ItemList> items = parsePage<kivTopicParser>(page)->getAllItems();
  ASSERT_TRUE(items) << page.served;
  ASSERT_EQ(items->size(), want.size()) << page.served;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(std::string(page.served) + " row " + std::to_string(i));
    std::shared_ptr<kivBBSItem> item = asSiteItem((*items)[i]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, want[i].title);
    EXPECT_EQ(item->urlString, want[i].url);
    EXPECT_EQ(item->threadID, want[i].threadID);
    EXPECT_EQ(item->mItemSID, want[i].threadID);
    EXPECT_EQ(item->author, want[i].author);
    EXPECT_EQ(item->authorid, want[i].authorid);
    EXPECT_EQ(item->postDateString, want[i].postDate);
    EXPECT_EQ(item->mAccessNumber(), want[i].views);
    EXPECT_EQ(item->mReplyNumber(), want[i].replies);
    EXPECT_EQ(item->parentUrlString, page.url);
  }
}

TEST(KivTopicParserTest, BoardListPages) {
  // First page: a full row; a link that is no thread page of 3 to 15 digits (skipped); a row
  // without the view node (no count read, even though the reply node is there); a row with
  // an empty title and a reply count without digits.
  expectRows(kBoardList1, {{"周末去哪儿爬山？求推荐路线", "http://bbs.example.com/10010001.html",
                            "10010001", "山野行者", "10086", "2026-12-01 08:30:15", 1024, 36},
                           {"冬天的第一场雪", "http://bbs.example.com/10010002.html", "10010002",
                            "雪人", "20001", "2026-12-02 21:05:00", 0, kUnknown},
                           {"", "http://bbs.example.com/10010003.html", "10010003", std::nullopt,
                            std::nullopt, std::nullopt, 7, kUnknown}});
  // Middle page: a link relative to the page's folder; a date the pattern does not take and
  // a member id too short.
  expectRows(kBoardList2, {{"第二页的第一帖", "http://bbs.example.com/ajax/page/10020001.html",
                            "10020001", "路人甲", "30003", "2026-11-30 7:05:09", 200, 3},
                           {"第二页的第二帖", "http://bbs.example.com/10020002.html", "10020002",
                            "短号", std::nullopt, std::nullopt, 55, 0}});
  // Last page.
  expectRows(kBoardList3, {{"最后一页的帖子", "http://bbs.example.com/10030001.html", "10030001",
                            "末班车", "40004", "2026-10-01 00:00:01", 9, 1}});
  expectRows(kBoardListEmpty, {});
}

TEST(KivTopicParserTest, UnionListPageIsReadByItsUnionRows) {
  // Rows without a title link, or whose link is not a thread of the site's domain (dots
  // compared literally), are skipped; a row without author, date or views leaves them unset.
  std::optional<BBSTopicParser::ItemList> items =
      parsePage<kivTopicParser>(kUnionSubjects)->getAllItems();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  std::shared_ptr<kivBBSItem> full = asSiteItem((*items)[0]);
  EXPECT_EQ(full->title, "联盟活动报名");
  EXPECT_EQ(full->urlString, "http://bbs.example.com/20010001.html");
  EXPECT_EQ(full->threadID, "20010001");
  EXPECT_EQ(full->mItemSID, "20010001");
  EXPECT_EQ(full->author, "盟主大人");
  EXPECT_EQ(full->authorid, "2001");
  EXPECT_EQ(full->updateDateString, "2026-12-02 10:00");
  EXPECT_FALSE(full->postDateString);
  EXPECT_EQ(full->mAccessNumber(), 532u);
  EXPECT_EQ(full->parentUrlString, kUnionSubjects.url);

  std::shared_ptr<kivBBSItem> bare = asSiteItem((*items)[1]);
  EXPECT_EQ(bare->title, "只有标题");
  EXPECT_EQ(bare->threadID, "20010003");
  EXPECT_FALSE(bare->author);
  EXPECT_FALSE(bare->authorid);
  EXPECT_FALSE(bare->updateDateString);
  EXPECT_EQ(bare->mAccessNumber(), 0u);
}

TEST(KivTopicParserTest, ThePageUrlChoosesTheRows) {
  // The union page read as a board list: its rows' first links are thread pages, so the
  // board rows see them, without the union rows' author and date.
  ListPage asBoard = kUnionSubjects;
  asBoard.url = "http://bbs.example.com/ajax/page/subList";
  std::optional<BBSTopicParser::ItemList> board = parsePage<kivTopicParser>(asBoard)->getAllItems();
  ASSERT_TRUE(board);
  for (const BBSItemPtr& item : *board) EXPECT_FALSE(item->updateDateString);

  // A board fragment read on the union host finds no union rows.
  ListPage asUnion = kBoardList1;
  asUnion.url = "http://union.example.com/union/union-subject";
  std::optional<BBSTopicParser::ItemList> unions =
      parsePage<kivTopicParser>(asUnion)->getAllItems();
  ASSERT_TRUE(unions);
  EXPECT_TRUE(unions->empty());
  // Both readers stay available whatever the URL.
  EXPECT_EQ(parsePage<kivTopicParser>(asUnion)->getNormalItems()->size(), 3u);
  EXPECT_EQ(parsePage<kivTopicParser>(kBoardList1)->getAllUnionItems()->size(), 0u);
}

TEST(KivTopicParserTest, NextPageIsAlwaysTheListEndpoint) {
  for (const ListPage& page : {kBoardList1, kBoardList3, kBoardListEmpty, kUnionSubjects}) {
    std::shared_ptr<BBSLink> link = parsePage<kivTopicParser>(page)->getLinkInfo();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->nextPageLink, "http://bbs.example.com/ajax/page/subList");
  }
}

TEST(KivTopicParserTest, APageWithoutBodyGivesNoList) {
  auto parser = parseText<kivTopicParser>("", "http://bbs.example.com/ajax/page/subList");
  EXPECT_FALSE(parser->getAllItems());
  EXPECT_FALSE(parser->getNormalItems());
  EXPECT_FALSE(parser->getAllUnionItems());
  auto unionParser = parseText<kivTopicParser>("", "http://union.example.com/union/union-subject");
  EXPECT_FALSE(unionParser->getAllItems());
}

}  // namespace
}  // namespace qimu::testing
