/*
 * Turns a table of string literals into the area and board records that callers use. The table is
 * built once, on first use, and does not change; getAllAreas goes through it row by row, makes new
 * records and puts the main board's host in front of the paths. The host is therefore looked up
 * again on each call, while the tree stays as written here.
 */
#include "site/parse/kiv_index_parser.h"

#include <vector>

#include "site/hosts/site_hosts.h"

namespace qimu {

namespace {

struct BoardRow {
  // Unique only inside its area: "0" opens the list of every area, while "12" to "55" run on from
  // one area to the next.
  const char* id;
  const char* title;
};

struct AreaRow {
  const char* id;
  const char* title;
  const char* path;       // the area's home, after the main board's origin
  const char* shortName;  // sectionDes of its boards
  std::vector<BoardRow> boards;
};

// A function-local static: the first call builds the vectors and later calls get the same constant
// object, so the loop in getAllAreas can hold references into it without copying.
const std::vector<AreaRow>& siteTree() {
  static const std::vector<AreaRow> tree = {
      {"1",
       "大杂烩",
       "/",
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
       "/bagua",
       "bagua",
       {{"0", "娱乐八卦-全部帖子"},
        {"18", "八卦爆料"},
        {"19", "娱评天下"},
        {"20", "电影专区"},
        {"21", "电视强档"},
        {"22", "综艺节目"}}},
      {"3",
       "原创区",
       "/yuanchuang",
       "yuanchuang",
       {{"0", "原创区-全部帖子"},
        {"23", "原创文学"},
        {"24", "直播连载"},
        {"25", "原创动漫"},
        {"26", "诗词歌赋"},
        {"27", "耽美文学"}}},
      {"4",
       "鬼话",
       "/guihua",
       "guihua",
       {{"0", "鬼话-全部帖子"}, {"28", "鬼话连篇"}, {"29", "星座占卜"}}},
      {"5",
       "游戏烩",
       "/youxi",
       "youxi",
       {{"0", "游戏烩-全部帖子"},
        {"30", "综合讨论"},
        {"31", "攻略心得"},
        {"32", "动漫风云"},
        {"33", "魔兽论坛"}}},
      {"6",
       "人肉搜索",
       "/renrou",
       "renrou",
       {{"0", "人肉搜索-全部帖子"},
        {"34", "悬赏寻人"},
        {"35", "公益互助"},
        {"36", "个人求助"},
        {"37", "人肉杂谈"}}},
      {"7",
       "汽车烩",
       "/autoclub",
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
       "/mil",
       "mil",
       {{"0", "军事烩-全部帖子"}, {"44", "军事杂谈"}, {"45", "军品鉴赏"}}},
      {"9",
       "冷笑话",
       "/xiaohua",
       "xiaohua",
       {{"0", "冷笑话-全部帖子"}, {"46", "冷笑话"}, {"47", "爆笑溪鸣"}}},
      {"10",
       "溪鸣电台",
       "/diantai",
       "diantai",
       {{"0", "电台-全部帖子"}, {"48", "电台直播"}, {"49", "耳朵交流"}}},
      {"11",
       "版务",
       "/banwu",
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

}  // namespace

std::optional<BBSIndexParser::AreaList> kivIndexParser::getAllAreas() {
  const std::string origin = "http://" + site::boardHost();
  const std::string listEndpoint = origin + "/ajax/page/subList";
  AreaList areas;
  for (const AreaRow& row : siteTree()) {
    std::shared_ptr<BBSArea> area =
        BBSArea::initWithValue(std::string(row.title), std::string(row.id));
    area->linker = origin + row.path;
    std::vector<BBSTopicPtr> boards;
    for (const BoardRow& board : row.boards) {
      // The area's id goes along with each board because the board's own id is not enough: "0"
      // under area "2" and "0" under area "5" are two different boards.
      boards.push_back(BBSTopic::initWithValue(std::string(board.title), std::string(board.id),
                                               std::string(row.id), std::string(row.shortName),
                                               listEndpoint));
    }
    area->list = std::move(boards);
    areas.push_back(std::move(area));
  }
  return areas;
}

}  // namespace qimu
