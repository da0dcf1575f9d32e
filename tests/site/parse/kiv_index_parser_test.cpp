// kivIndexParser: the site's fixed tree of areas and boards.
#include "site/parse/kiv_index_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace qimu::testing {
namespace {

// What the test expects of one area. The id is checked twice, as the area's own index and as the
// sectionid of its boards, and shortName is checked as the sectionDes of those boards.
struct AreaExpectation {
  std::string id, title, home, shortName;
  std::vector<std::pair<std::string, std::string>> boards;  // id, title
};

// Built on the first call and shared by reference afterwards. Areas and boards are compared by
// position, so their order here is part of the expectation. The first board of each area has the
// id "0"; the others count on across the areas, from "12" to "55". Titles are written out in full
// because they do not follow one pattern: the all-posts board of area 10 does not repeat the
// area's whole title.
const std::vector<AreaExpectation>& expectedTree() {
  static const std::vector<AreaExpectation> tree = {
      {"1",
       "大杂烩",
       "http://bbs.example.com/",
       "",
       {{"0", "大杂烩-全部帖子"},
        {"12", "五花八门"},
        {"13", "社会杂谈"},
        {"14", "情感交流"},
        {"15", "灌水专区"},
        {"16", "经济论坛"},
        {"17", "视频烩"}}},
      {"2",
       "娱乐八卦",
       "http://bbs.example.com/bagua",
       "bagua",
       {{"0", "娱乐八卦-全部帖子"},
        {"18", "八卦爆料"},
        {"19", "娱评天下"},
        {"20", "电影专区"},
        {"21", "电视强档"},
        {"22", "综艺节目"}}},
      {"3",
       "原创区",
       "http://bbs.example.com/yuanchuang",
       "yuanchuang",
       {{"0", "原创区-全部帖子"},
        {"23", "原创文学"},
        {"24", "直播连载"},
        {"25", "原创动漫"},
        {"26", "诗词歌赋"},
        {"27", "耽美文学"}}},
      {"4",
       "鬼话",
       "http://bbs.example.com/guihua",
       "guihua",
       {{"0", "鬼话-全部帖子"}, {"28", "鬼话连篇"}, {"29", "星座占卜"}}},
      {"5",
       "游戏烩",
       "http://bbs.example.com/youxi",
       "youxi",
       {{"0", "游戏烩-全部帖子"},
        {"30", "综合讨论"},
        {"31", "攻略心得"},
        {"32", "动漫风云"},
        {"33", "魔兽论坛"}}},
      {"6",
       "人肉搜索",
       "http://bbs.example.com/renrou",
       "renrou",
       {{"0", "人肉搜索-全部帖子"},
        {"34", "悬赏寻人"},
        {"35", "公益互助"},
        {"36", "个人求助"},
        {"37", "人肉杂谈"}}},
      {"7",
       "汽车烩",
       "http://bbs.example.com/autoclub",
       "autoclub",
       {{"0", "汽车烩-全部帖子"},
        {"38", "我为车狂"},
        {"39", "新车速递"},
        {"40", "购车指南"},
        {"41", "汽车图片"},
        {"42", "问题投诉"},
        {"43", "二手车"}}},
      {"8",
       "军事烩",
       "http://bbs.example.com/mil",
       "mil",
       {{"0", "军事烩-全部帖子"}, {"44", "军事杂谈"}, {"45", "军品鉴赏"}}},
      {"9",
       "冷笑话",
       "http://bbs.example.com/xiaohua",
       "xiaohua",
       {{"0", "冷笑话-全部帖子"}, {"46", "冷笑话"}, {"47", "爆笑溪鸣"}}},
      {"10",
       "溪鸣电台",
       "http://bbs.example.com/diantai",
       "diantai",
       {{"0", "电台-全部帖子"}, {"48", "电台直播"}, {"49", "耳朵交流"}}},
      {"11",
       "版务",
       "http://bbs.example.com/banwu",
       "banwu",
       {{"0", "版务-全部帖子"},
        {"50", "版务交流"},
        {"51", "小白区"},
        {"52", "联盟讨论"},
        {"53", "投诉区"},
        {"54", "道具交易"},
        {"55", "达人交流"}}},
  };
  return tree;
}

TEST(KivIndexParserTest, TheTreeIsTheSitesAreasAndBoardsInOrder) {
  kivIndexParser parser;
  std::optional<BBSIndexParser::AreaList> areas = parser.getAllAreas();
  ASSERT_TRUE(areas);
  const std::vector<AreaExpectation>& expected = expectedTree();
  // Fatal, since the loop below indexes both lists with the same number.
  ASSERT_EQ(areas->size(), expected.size());
  std::set<std::string> boardIds;
  for (size_t a = 0; a < expected.size(); ++a) {
    const BBSArea& area = *(*areas)[a];
    const AreaExpectation& want = expected[a];
    EXPECT_EQ(area.index, want.id);
    EXPECT_EQ(area.name, want.title);
    EXPECT_EQ(area.linker, want.home);
    EXPECT_TRUE(area.collapse);
    // The list has to be there before its size is read; the title in the message tells which area
    // failed.
    ASSERT_TRUE(area.list) << want.title;
    ASSERT_EQ(area.list->size(), want.boards.size()) << want.title;
    for (size_t b = 0; b < want.boards.size(); ++b) {
      const BBSTopic& board = *(*area.list)[b];
      EXPECT_EQ(board.index, want.boards[b].first);
      EXPECT_EQ(board.name, want.boards[b].second);
      EXPECT_EQ(board.sectionid, want.id);
      EXPECT_EQ(board.sectionDes, want.shortName);
      // This address is the same for all boards, so it cannot tell one from another; index and
      // sectionid do that.
      EXPECT_EQ(board.link, "http://bbs.example.com/ajax/page/subList");
      EXPECT_FALSE(board.favor);
      // Board 0 is left out because its id "0" comes back in each area and would be reported as a
      // duplicate.
      if (b > 0) {
        EXPECT_TRUE(boardIds.insert(*board.index).second) << "id used twice";
      }
    }
  }
  // The tree has 55 boards in 11 areas. Without the 11 all-posts boards, 44 distinct ids remain.
  EXPECT_EQ(boardIds.size(), 44u);
  // The set orders strings by character, not by number. As these ids all have two digits both
  // orders agree, and "12" comes first.
  EXPECT_EQ(*boardIds.begin(), "12");
}

TEST(KivIndexParserTest, EveryBoardOfTheTreeIsADistinctBoard) {
  // All boards share one list endpoint; the ids must still tell them apart, so that a user
  // area or the favourites can hold several of them.
  std::optional<BBSIndexParser::AreaList> areas = kivIndexParser().getAllAreas();
  ASSERT_TRUE(areas);
  std::vector<BBSTopicPtr> boards;
  for (const BBSAreaPtr& area : *areas) {
    for (const BBSTopicPtr& board : *area->list) boards.push_back(board);
  }
  // 11 all-posts boards plus 44 numbered ones, in tree order. The fixed positions used further
  // down rely on this order.
  ASSERT_EQ(boards.size(), 55u);
  // Runs over the full 55 by 55 grid, so each pair is compared in both directions and each board
  // with itself. isEqual must hold on the diagonal and nowhere else.
  for (size_t i = 0; i < boards.size(); ++i) {
    for (size_t j = 0; j < boards.size(); ++j) {
      EXPECT_EQ(boards[i]->isEqual(*boards[j]), i == j)
          << *boards[i]->name << " / " << *boards[j]->name;
    }
  }
  // An area put together by hand, as opposed to one from the tree. The first area fills positions
  // 0 to 6, so boards[7] opens the second area.
  auto userArea = BBSArea::initWithValue(std::string("我的版块"), std::string("100"));
  userArea->addObject(boards[1]);
  userArea->addObject(boards[2]);
  userArea->addObject(boards[7]);  // the second area's all-posts board, id "0" like the first's
  userArea->addObject(boards[0]);
  // Two of the four boards have the id "0", and both are held because they belong to different
  // areas.
  ASSERT_EQ(userArea->list->size(), 4u);
  // Removing board "13" must take out that one alone: the count drops from 4 to 3 and board "12"
  // is still found.
  userArea->removeObject(boards[2]);
  ASSERT_EQ(userArea->list->size(), 3u);
  EXPECT_TRUE(userArea->containsTopic(boards[1]));
  EXPECT_FALSE(userArea->containsTopic(boards[2]));
}

TEST(KivIndexParserTest, EachCallBuildsAFreshTreeWhateverThePage) {
  // This parser is given a page with a link of its own, while the second tree comes from a parser
  // that was given none. Equal trees show that the page has no influence.
  auto parser = std::make_shared<kivIndexParser>();
  const std::string page = "<html><body><ul><li><a href='/x'>别的版块</a></li></ul></body></html>";
  parser->initWithHTMLString(page);
  std::optional<BBSIndexParser::AreaList> first = parser->getAllAreas();
  std::optional<BBSIndexParser::AreaList> second = kivIndexParser().getAllAreas();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->size(), second->size());
  for (size_t i = 0; i < first->size(); ++i) {
    // Compares the pointers, so the two trees must be separate objects; the next line compares
    // what they hold. The boards are checked for separateness too.
    EXPECT_NE((*first)[i], (*second)[i]);
    EXPECT_TRUE((*first)[i]->isEqual(*(*second)[i]));
    EXPECT_NE((*first)[i]->list->front(), (*second)[i]->list->front());
  }
  // Changing one tree leaves the next untouched.
  (*first)[0]->list->front()->favor = true;
  EXPECT_FALSE(kivIndexParser().getAllAreas()->front()->list->front()->favor);
  // Both getters give nothing here, even though this parser was loaded with a page.
  EXPECT_FALSE(parser->getTopicSubItem());
  EXPECT_FALSE(parser->getThreadTypes());
}

TEST(KivIndexParserTest, AddressesFollowTheConfiguredBoardHost) {
  // The variable must be set before the tree is built, since the addresses are formed during that
  // call. It is cleared before the first assertion: a fatal failure leaves the test at once and
  // would otherwise pass the changed host on to later tests in the same process.
  setenv("QIMU_HOST_BOARD", "forum.test.example", 1);
  std::optional<BBSIndexParser::AreaList> areas = kivIndexParser().getAllAreas();
  unsetenv("QIMU_HOST_BOARD");
  ASSERT_TRUE(areas);
  // Position 1 is the second area, whose home has a path after the host; its last board shows that
  // the list endpoint follows the same host.
  EXPECT_EQ((*areas)[1]->linker, "http://forum.test.example/bagua");
  EXPECT_EQ((*areas)[1]->list->back()->link, "http://forum.test.example/ajax/page/subList");
}

}  // namespace
}  // namespace qimu::testing
