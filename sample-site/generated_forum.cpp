/*
 * Makes up a forum from numbers: the figures, authors and texts of its threads and unions are
 * worked out from their ids through mix, so an address gives the same content on each request
 * without anything being saved. threadFor and unionFor check an id and fill a record; the page
 * builders turn records into UTF-8 HTML, which gbkHtmlPage converts as the response is made. An id
 * or path outside the generated range yields nullopt or 0, and callers then turn to the static
 * pages. installGeneratedForumRoutes adds the union, member and badge addresses, while board lists
 * and thread pages are offered as functions for the forum's own routes.
 */
#include "sample-site/generated_forum.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/foundation/html_escape.h"
#include "sample-site/gbk_page.h"
#include "sample-site/hosts.h"

namespace qimu::sample {
namespace {

// The boards of the site's tree: area id and its boards' ids (the first, "0", lists all).
struct TreeArea {
  // Area and board ids must stay below 100, because a thread id gives each of them two digits.
  int id;
  std::vector<int> boards;
};

const std::vector<TreeArea>& boardTree() {
  static const std::vector<TreeArea> tree = {
      {1, {0, 12, 13, 14, 15, 16, 17}}, {2, {0, 18, 19, 20, 21, 22}}, {3, {0, 23, 24, 25, 26, 27}},
      {4, {0, 28, 29}},                 {5, {0, 30, 31, 32, 33}},     {6, {0, 34, 35, 36, 37}},
      {7, {0, 38, 39, 40, 41, 42, 43}}, {8, {0, 44, 45}},             {9, {0, 46, 47}},
      {10, {0, 48, 49}},                {11, {0, 50, 51, 52, 53, 54, 55}},
  };
  return tree;
}

constexpr std::array<const char*, 10> kMembers = {"山间小路", "小溪流", "老王头", "爱摄影的猫",
                                                  "路过的风", "煮饭阿姨", "夜跑的人", "书虫",
                                                  "老司机",   "猫奴一号"};
// The first name in kMembers belongs to member 601 and the tenth to 610. Authors are picked by a
// hash modulo the number of names, so adding a name changes who wrote the existing threads.
constexpr int kFirstMember = 601;

constexpr std::array<const char*, 24> kTopics = {
    "周末去哪儿走走",     "家常菜的小窍门",     "夜跑路线分享",     "最近读完的一本书",
    "新手养猫的困惑",     "换车前的纠结",       "老照片里的街道",   "雨天适合听的歌",
    "第一次做面包",       "阳台上的小菜园",     "带娃出游的经验",   "旧手机还能做什么",
    "冬天的第一场雪",     "公园里遇到的趣事",   "自己动手修自行车", "记一次短途旅行",
    "附近新开的小馆子",   "关于早起的习惯",     "家里的绿植怎么养", "学做一道地方菜",
    "电影散场之后",       "搬家时扔掉的东西",   "最喜欢的一条小路", "晚饭后的散步"};

constexpr std::array<const char*, 12> kReplies = {
    "说得太对了，我也有同感。", "收藏了，回头试试。",   "楼主写得真好，谢谢分享。",
    "我去年也遇到过，后来慢慢就好了。", "顶一下，希望更多人看到。", "有图就更好了。",
    "同城的朋友可以约一下。",   "这个办法简单实用。",     "学到了，感谢。",
    "我的经验正好相反，哈哈。", "路过，支持一下。",       "期待后续更新！"};

constexpr std::array<const char*, 27> kUnionNames = {
    "跑步联盟", "美食联盟", "电影联盟", "音乐联盟", "摄影爱好者", "手工联盟", "旅行联盟",
    "园艺联盟", "单车联盟", "书法联盟", "钓鱼联盟", "登山联盟",   "宠物联盟", "汽车联盟",
    "数码联盟", "棋牌联盟", "绘画联盟", "烘焙联盟", "茶友联盟",   "游泳联盟", "露营联盟",
    "模型联盟", "收藏联盟", "戏曲联盟", "健身联盟", "方言联盟",   "老街联盟"};

constexpr int kRepliesPerPage = 4;

// Spreads neighbouring ids over 0 to 1000002. The arithmetic is unsigned, so the multiplication
// may wrap, and the small result can be cast to int or have a reply number added without overflow.
// Changing any step changes the generated content throughout.
unsigned mix(unsigned long long value) {
  value ^= value >> 13;
  value *= 0x9E3779B97F4A7C15ULL;
  value ^= value >> 29;
  return static_cast<unsigned>(value % 1000003ULL);
}

bool inTree(int area, int board) {
  for (const TreeArea& entry : boardTree()) {
    if (entry.id == area) return std::find(entry.boards.begin(), entry.boards.end(), board) != entry.boards.end();
  }
  return false;
}

// Reads plain decimal digits only: a sign, a space or an empty text gives nullopt. Nine digits at
// most keep the value at 999999999 or below, which fits an int. Leading zeros are accepted, so
// "012" is 12; thread ids rely on that for their padded fields.
std::optional<int> number(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A generated thread, all from its id "4AABBNNN" (area, board, sequence).
struct Thread {
  std::string id;
  // The position in the board, from 0 for the thread at the top.
  int area = 0, board = 0, seq = 0;
  // The result of mix for the id, from which the title, the people and the figures are drawn.
  unsigned hash = 0;
  std::string title;
  int starter = kFirstMember;
  // Ends at the minutes; boardListRow adds the seconds itself.
  std::string date;  // "2026-12-05 14:30"
  int views = 0;
  int replies = 0;
  int lastReply = 0;  // larger: replied to more recently
  bool picture = false;
};

// The reverse of generatedThreadId: "40112003" is area 1, board 12, sequence 3. An id counts only
// if its board is in the tree and its sequence lies below the board's count, so a thread page
// exists exactly for the ids the board can list.
std::optional<Thread> threadFor(std::string_view id) {
  if (id.size() != 8 || id[0] != '4') return std::nullopt;
  std::optional<int> area = number(id.substr(1, 2));
  std::optional<int> board = number(id.substr(3, 2));
  std::optional<int> seq = number(id.substr(5, 3));
  if (!area || !board || !seq) return std::nullopt;
  // Board 0 of area 1 is not generated; its lists are left to the caller. generatedThreadCount
  // makes the same exception, and the two must agree.
  if ((*area == 1 && *board == 0) || !inTree(*area, *board)) return std::nullopt;
  if (*seq >= generatedThreadCount(std::to_string(*area), std::to_string(*board))) return std::nullopt;
  Thread thread;
  thread.id = std::string(id);
  thread.area = *area;
  thread.board = *board;
  thread.seq = *seq;
  thread.hash = mix(std::strtoull(thread.id.c_str(), nullptr, 10));
  // The sequence is part of the title, counted from 1, so threads of a board that share a topic
  // still have different titles.
  thread.title = std::string(kTopics[(thread.hash + static_cast<unsigned>(*seq)) % kTopics.size()]) +
                 "（" + std::to_string(*seq + 1) + "）";
  thread.starter = kFirstMember + static_cast<int>(thread.hash % kMembers.size());
  // Newest first: every thread three and a half hours before the one above it.
  const int minutes = *seq * 210 + static_cast<int>(thread.hash % 50);
  // Whole days are taken from 12 December: sequence 7 gives at least 1470 minutes, which is one
  // day of 1440, so the thread is dated the 11th.
  const int day = 12 - minutes / (24 * 60);
  const int minuteOfDay = 23 * 60 + 50 - minutes % (24 * 60);
  char date[40];
  std::snprintf(date, sizeof date, "2026-%02d-%02d %02d:%02d", day >= 1 ? 12 : 11,
                day >= 1 ? day : 30 + day, minuteOfDay / 60, minuteOfDay % 60);
  thread.date = date;
  thread.views = 20 + static_cast<int>(thread.hash % 900);
  // From 0 to 13 replies, so at most four pages. The hash is divided before the remainder is taken
  // so that the figure does not simply follow the last digits that pick the starter.
  thread.replies = static_cast<int>((thread.hash / 7) % 14);
  thread.lastReply = static_cast<int>((thread.hash / 13) % 1000);
  // One thread in five has a picture: sequences 2, 7, 12 and so on.
  thread.picture = *seq % 5 == 2;
  return thread;
}

std::string memberLink(const std::string& member) { return "http://bbs.example.com/space/" + member; }
std::string memberLink(int member) { return memberLink(std::to_string(member)); }
// Takes an id from kFirstMember up, since a smaller one would turn into a huge unsigned index
// before the remainder. The callers here pass 601 to 610.
std::string memberName(int member) { return kMembers[static_cast<size_t>(member - kFirstMember) % kMembers.size()]; }

int pagesOf(const Thread& thread) {
  // Rounds up: 13 replies make (13 + 3) / 4 = 4 pages. A thread without replies still has one
  // page, for the starter's text.
  return std::max(1, (thread.replies + kRepliesPerPage - 1) / kRepliesPerPage);
}

ThreadPageFacts factsOf(const Thread& t) {
  // The values are matched to the fields by position, so their order must follow the declaration
  // of ThreadPageFacts.
  return ThreadPageFacts{t.id, t.title, std::to_string(t.starter), memberName(t.starter), t.date, t.views, t.replies};
}

// A board's threads in the channel's order.
std::vector<Thread> boardThreads(int area, int board, int subKind) {
  std::vector<Thread> threads;
  const int count = generatedThreadCount(std::to_string(area), std::to_string(board));
  for (int n = 0; n < count; ++n) {
    // Going through the id keeps one source for a thread's content: a list row and the thread's
    // page are filled by the same code.
    if (auto thread = threadFor(generatedThreadId(std::to_string(area), std::to_string(board), n))) {
      threads.push_back(std::move(*thread));
    }
  }
  // 1 puts the latest reply first, 2 keeps the order of the sequence, 3 puts the most viewed
  // first, and the others keep a part of the board. The sorts are stable, so threads with equal
  // figures stay in sequence order.
  switch (subKind) {
    case 1:
      std::stable_sort(threads.begin(), threads.end(),
                       [](const Thread& a, const Thread& b) { return a.lastReply > b.lastReply; });
      break;
    case 2:
      break;
    case 3:
      std::stable_sort(threads.begin(), threads.end(),
                       [](const Thread& a, const Thread& b) { return a.views > b.views; });
      break;
    default: {
      // Kind 4 keeps the threads whose hash divides by 3, kind 8 those that divide by 7. The lower
      // bound of 2 keeps the divisor from reaching 0. The result may be empty.
      const unsigned every = static_cast<unsigned>(std::max(2, subKind - 1));
      std::erase_if(threads, [every](const Thread& t) { return t.hash % every != 0; });
      break;
    }
  }
  return threads;
}

// The member who wrote a thread's n-th reply (from 0).
int replierOf(const Thread& t, int n) {
  // Reply 0 falls to the thread's starter, as both use the hash modulo the number of members.
  // Steps of 3 through ten members give ten different writers before one returns, at reply 10.
  return kFirstMember + static_cast<int>((t.hash + static_cast<unsigned>(n) * 3) % kMembers.size());
}

std::string threadPage(const Thread& t, int page) {
  std::string text;
  if (page == 1) {
    // The starter's text is HTML by now: threadPageHtml puts it in as it stands, so whatever comes
    // from a table is escaped here.
    text = "<p>" + escapeHTML(t.title) + "，大家怎么看？</p><p>" +
           escapeHTML(kReplies[t.hash % kReplies.size()]) + "</p>";
    if (t.picture) {
      text += "<p><img src=\"http://img.example.com/pic/sample/" + std::to_string(t.hash % 5 + 1) +
              ".png\"></p>";
    }
  }
  std::string replies;
  // Replies are counted from 0 across the whole thread: page 2 begins at reply 4, and with 6
  // replies it holds only 4 and 5.
  const int first = (page - 1) * kRepliesPerPage;
  for (int n = first; n < std::min(t.replies, first + kRepliesPerPage); ++n) {
    const int member = replierOf(t, n);
    const std::string name = escapeHTML(memberName(member));
    // The element's id joins the last four digits of the thread id and the reply's number from 1:
    // the first reply of "40112003" is "reply-20031". The floor shown is n + 2, because the
    // starter's text is the first floor.
    replies += "        <li class=\"clearfix mt20 pb20\" id=\"reply-" + t.id.substr(4) + std::to_string(n + 1) +
               "\">\n          <div class=\"inner clearfix\">\n            <div class=\"fl\">\n"
               "              <a href=\"" + memberLink(member) + "\" username=\"" + name +
               "\" class=\"avatar\"></a>\n              <p><a href=\"" + memberLink(member) + "\">" + name +
               "</a></p>\n            </div>\n            <div class=\"fr time c999\">" + t.date +
               "</div>\n            <span class=\"floor\">" + std::to_string(n + 2) +
               "楼</span>\n            <div class=\"inner-txt\"><p>" +
               escapeHTML(kReplies[(t.hash + static_cast<unsigned>(n)) % kReplies.size()]) +
               "</p></div>\n          </div>\n        </li>\n";
  }
  return threadPageHtml(factsOf(t), page, pagesOf(t), text, replies);
}

// ---- Unions ----

struct UnionRecord {
  int id = 0;
  std::string name;
  int level = 1, members = 0, reputation = 0, leader = kFirstMember;
};

std::optional<UnionRecord> unionFor(int id) {
  // The record is filled only for the kUnionCount ids from kFirstUnionId on, so n below is never
  // negative and can serve as an index.
  if (id < kFirstUnionId || id >= kFirstUnionId + kUnionCount) return std::nullopt;
  static const std::array<const char*, 3> kMemberUnions = {"驴友联盟", "摄影联盟", "读书联盟"};
  UnionRecord record;
  record.id = id;
  const int n = id - kFirstUnionId;
  // The first three unions have names of their own; from the fourth on, names come from
  // kUnionNames, starting over if the list runs out.
  record.name = n < 3 ? kMemberUnions[static_cast<size_t>(n)] : kUnionNames[static_cast<size_t>(n - 3) % kUnionNames.size()];
  const unsigned hash = mix(static_cast<unsigned long long>(id) * 7919ULL);
  // The ranking goes by reputation, highest first.
  record.reputation = 90000 - n * 2750 - static_cast<int>(hash % 700);
  // Two neighbours share a level: places 0 and 1 have 15, places 2 and 3 have 14, down to 1.
  record.level = std::max(1, 15 - n / 2);
  record.members = 20 + static_cast<int>(hash % 1800);
  record.leader = kFirstMember + static_cast<int>(hash % kMembers.size());
  return record;
}

std::string unionLink(int id) { return "http://union.example.com/union/" + std::to_string(id); }

std::string rankPage(int page) {
  // Rounded up so that a last, partly filled page counts. The route works out the same number to
  // limit the page it asks for.
  const int pages = (kUnionCount + kRankRows - 1) / kRankRows;
  std::string rows;
  // The place in the ranking is n + 1 and the id is kFirstUnionId + n; no sorting is needed
  // because reputation falls as the id rises.
  for (int n = (page - 1) * kRankRows; n < std::min(kUnionCount, page * kRankRows); ++n) {
    std::optional<UnionRecord> u = unionFor(kFirstUnionId + n);
    if (!u) continue;
    rows += "      <tr>\n        <td><div class=\"mlra\"><span>" + std::to_string(n + 1) + "</span><a href=\"" +
            unionLink(u->id) + "\"><img src=\"http://img.example.com/badge/" + std::to_string(u->id) +
            ".png\"></a></div></td>\n        <td class=\"txtcenter\"><a href=\"" + unionLink(u->id) + "\">" +
            escapeHTML(u->name) + "</a></td>\n        <td class=\"txtcenter\"><strong>" +
            std::to_string(u->level) + "级</strong></td>\n        <td class=\"txtcenter\"><strong>" +
            std::to_string(u->members) + "</strong></td>\n        <td class=\"txtcenter\"><strong>" +
            std::to_string(u->reputation) + "</strong></td>\n        <td class=\"txtcenter\"><a href=\"" +
            memberLink(u->leader) + "\">" + escapeHTML(memberName(u->leader)) + "</a></td>\n      </tr>\n";
  }
  std::string pager;
  // The last page has no link to a next one, which is how a reader following the links knows where
  // to stop.
  if (page < pages) {
    pager = "  <div class=\"page clearfix\"><div class=\"m-page\"><a href=\"/rank?page=" +
            std::to_string(page + 1) + "\">下一页</a></div></div>\n";
  }
  // The text is still UTF-8 although the page declares gbk; it has to go out through gbkHtmlPage
  // for the two to match.
  return "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
         "<title>联盟排行榜</title></head>\n<body>\n<div class=\"un-main clearfix\">\n"
         "  <table id=\"J-rank\">\n      <tr><th>排名</th><th>联盟</th><th>等级</th><th>人数</th><th>声望</th>"
         "<th>盟主</th></tr>\n" + rows + "  </table>\n" + pager + "</div>\n</body>\n</html>\n";
}

// A union's threads: threads of one board, the digest every third of them.
std::vector<Thread> unionThreads(int id, int type) {
  // The id must have passed unionFor, as both callers make sure, or n could be negative and index
  // outside the boards.
  const int n = id - kFirstUnionId;
  std::vector<std::pair<int, int>> boards;
  for (const TreeArea& area : boardTree()) {
    for (int board : area.boards) {
      // Board 0 is left out because it stands for a whole area. The remaining boards form one flat
      // list, and unions beyond its length share boards from the start again.
      if (board != 0) boards.emplace_back(area.id, board);
    }
  }
  const auto& [area, board] = boards[static_cast<size_t>(n) % boards.size()];
  // Kind 2 is the plain sequence order, so the union's list begins with the board's top threads.
  std::vector<Thread> threads = boardThreads(area, board, 2);
  if (type == 1) {
    std::vector<Thread> digest;
    // Takes positions 0, 3, 6 and so on: ten threads give a digest of four.
    for (size_t i = 0; i < threads.size(); i += 3) digest.push_back(threads[i]);
    return digest;
  }
  return threads;
}

// The rows of a page of a union's threads.
std::string unionThreadRows(const std::vector<Thread>& threads, int page) {
  constexpr int kUnionPageRows = 10;
  std::string rows;
  // Pages count from 1. With 25 threads, page 3 holds the last five rows and page 4 none, which
  // leaves an empty list on the page.
  for (int n = (page - 1) * kUnionPageRows;
       n < std::min(static_cast<int>(threads.size()), page * kUnionPageRows); ++n) {
    const Thread& t = threads[static_cast<size_t>(n)];
    rows += "    <li>\n      <div class=\"tit\"><a class=\"kiv-title f16\" href=\"http://bbs.example.com/" + t.id +
            ".html\">" + escapeHTML(t.title) + "</a></div>\n      <div class=\"lh22 oh c999\">\n"
            "        <a class=\"mr20\" href=\"" + memberLink(t.starter) + "\">" + escapeHTML(memberName(t.starter)) +
            "</a>\n        <span class=\"mr20\"> " + t.date + " </span>\n        <div class=\"fr\">"
            "<span title=\"浏览数量\">浏览 " + std::to_string(t.views) + "</span><span title=\"回复数量\">" +
            std::to_string(t.replies) + "</span></div>\n      </div>\n    </li>\n";
  }
  return rows;
}

std::string unionSubjectPage(const std::vector<Thread>& threads, int page) {
  return "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
         "<title>联盟帖子</title></head>\n<body>\n<div class=\"union-topics\">\n  <ul class=\"topic-ul\">\n" +
         unionThreadRows(threads, page) + "  </ul>\n</div>\n</body>\n</html>\n";
}

// A union's own page: its name, its leader and its newest threads.
std::string unionPage(const UnionRecord& u) {
  // Shows the first page of the same list the union's subject page gives for type 0, so the two
  // agree on the threads at the top.
  return "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
         "<title>" + escapeHTML(u.name) + " - 示例论坛</title></head>\n<body>\n<div class=\"header\"><a href=\"/rank\">"
         "联盟排行榜</a></div>\n<h1>" + escapeHTML(u.name) + "</h1>\n<p>" + std::to_string(u.level) + "级，" +
         std::to_string(u.members) + "人，盟主 <a href=\"" + memberLink(u.leader) + "\">" +
         escapeHTML(memberName(u.leader)) + "</a></p>\n<div class=\"union-topics\">\n  <ul class=\"topic-ul\">\n" +
         unionThreadRows(unionThreads(u.id, 0), 1) + "  </ul>\n</div>\n</body>\n</html>\n";
}

// The threads the parsers' sample pages list that are no generated or demo thread: each gets
// a one-page thread of its own, so every row of those pages opens.
struct ListedThread {
  const char* id;
  const char* title;
};
// None of these ids begins with 4, so they cannot clash with the generated ones, and threadFor
// turns them down.
constexpr std::array<ListedThread, 6> kListedThreads = {{
    {"10010002", "冬天的第一场雪"},
    {"10010003", "没有日期的回复"},
    {"10010009", "不会被读到的消息"},
    {"10020002", "第二页的第二帖"},
    {"20010001", "联盟活动报名"},
    {"20010003", "只有标题"},
}};

std::optional<Thread> listedThreadFor(std::string_view id) {
  for (const ListedThread& listed : kListedThreads) {
    if (id != listed.id) continue;
    Thread thread;
    thread.id = listed.id;
    thread.hash = mix(std::strtoull(listed.id, nullptr, 10));
    thread.title = listed.title;
    thread.starter = kFirstMember + static_cast<int>(thread.hash % kMembers.size());
    thread.date = "2026-12-02 21:05";
    thread.views = 20 + static_cast<int>(thread.hash % 300);
    // The remainder stays below kRepliesPerPage, which keeps each of these threads to a single
    // page. Area, board and sequence keep their 0, as these threads belong to no generated board.
    thread.replies = static_cast<int>(thread.hash % kRepliesPerPage);
    return thread;
  }
  return std::nullopt;
}

// A member's page for a member without a page of their own.
std::string memberPage(int member) {
  // The name needs no escaping, being a fixed text and a number.
  const std::string name = "会员" + std::to_string(member);
  return "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
         "<title>" + name + "的空间 - 示例论坛</title>\n</head>\n<body>\n<div class=\"header\"><a href=\"/\">示例论坛"
         "</a></div>\n<h1>" + name + "</h1>\n<ul class=\"subjects\">\n</ul>\n</body>\n</html>\n";
}

}  // namespace

// The title and the starter's name are escaped here and must come in as plain text. The id, the
// starter's id and the date are written as they are, so they must hold no markup. The date is
// expected without seconds, as ":00" is added.
std::string boardListRow(const ThreadPageFacts& t) {
  const std::string starter = memberLink(t.starterId);
  return "  <li class=\"clearfix\">\n    <div class=\"title\"><a href=\"/" + t.id +
         ".html\" target=\"_blank\">" + escapeHTML(t.title) +
         "</a></div>\n    <div class=\"info clearfix\">\n      <div class=\"info-l fl\">\n"
         "        <div class=\"uname fl\"><a href=\"" + starter + "\" target=\"_blank\">" +
         escapeHTML(t.starterName) + "</a></div>\n        <div class=\"time fl\">发表于 " +
         t.date + ":00</div>\n      </div>\n      <div class=\"info-r fr\">\n"
         "        <div class=\"view fl\"><i class=\"icon\"></i><span class=\"c999\">" +
         std::to_string(t.views) + "</span></div>\n        <div class=\"com fl\"><i class=\"icon\"></i>"
         "<span class=\"c999\">" + std::to_string(t.replies) + "</span></div>\n      </div>\n"
         "    </div>\n  </li>\n";
}

// Escapes the title and the starter's name itself but inserts starterHtml and replyItems
// unchanged, so those must be finished HTML. The starter's text appears on page 1 only; on later
// pages starterHtml is ignored. The page's position is not checked against the number of pages.
std::string threadPageHtml(const ThreadPageFacts& t, int page, int pages, const std::string& starterHtml,
                           const std::string& replyItems) {
  std::string pager;
  for (int p = 1; p <= pages; ++p) {
    // The first page is linked as "_1" too, an address generatedThreadPage reads the same as the
    // one without a number.
    pager += "          <a class=\"m-page-i" + std::string(p == page ? " on" : "") + "\" href=\"/" +
             t.id + "_" + std::to_string(p) + ".html\">" + std::to_string(p) + "</a>\n";
  }
  std::string starter;
  if (page == 1) {
    starter = "    <div class=\"r-tabArea clearfix\">\n      <div class=\"tabArea-name fl\">\n"
              "        <div class=\"c666\"><p><a href=\"" + memberLink(t.starterId) +
              "\" target=\"_blank\">" + escapeHTML(t.starterName) +
              "</a></p></div>\n      </div>\n    </div>\n    <div class=\"article-cont\">" + starterHtml +
              "</div>\n    <div class=\"article-bottom clearfix\">\n      <div class=\"fl\">来自：示例论坛"
              "</div>\n      <div class=\"fr\">发表时间：<span>" + t.date + "</span></div>\n    </div>\n";
  }
  const std::string suffix = page == 1 ? "" : " - 第" + std::to_string(page) + "页";
  return "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
         "<title>" + escapeHTML(t.title) + suffix + " - 示例论坛</title>\n</head>\n<body>\n"
         "<div class=\"header\"><a href=\"/\">示例论坛</a></div>\n<div class=\"readMain w980 clearfix\">\n"
         "  <div class=\"titArea clearfix\">\n    <h1 class=\"subTitle\">" + escapeHTML(t.title) +
         "</h1>\n  </div>\n  <div class=\"article r-bac clearfix\">\n    <div class=\"article-top clearfix\">\n"
         "      <span class=\"c999 mr10\">阅读：" + std::to_string(t.views) + "</span>\n"
         "      <span class=\"c999 mr10\">回复：" + std::to_string(t.replies) + "</span>\n"
         "      <div class=\"r-page fr\">\n        <div class=\"m-page\">\n" + pager +
         "        </div>\n      </div>\n    </div>\n" + starter +
         "  </div>\n  <div class=\"reply-listOut\">\n    <div class=\"reply-list\">\n      <ul>\n" + replyItems +
         "      </ul>\n    </div>\n  </div>\n  <div class=\"postReply\">\n"
         "    <input type=\"hidden\" class=\"subjectId\" value=\"" + t.id + "\">\n"
         "    <div class=\"postReply-bottom\"><button type=\"button\" class=\"btn\" currformid=\"form_" + t.id +
         "\" fmtoken=\"tok-" + t.id + "\">回复</button></div>\n  </div>\n</div>\n</body>\n</html>\n";
}

int generatedThreadCount(std::string_view mainPlateId, std::string_view subPlateId) {
  std::optional<int> area = number(mainPlateId);
  std::optional<int> board = number(subPlateId);
  if (!area || !board || (*area == 1 && *board == 0) || !inTree(*area, *board)) return 0;
  // Between 8 and 60 threads: area 1, board 12 gives 37 + 132 = 169, remainder 10, so 18. The
  // count must stay below 1000 for the sequence to fit its three digits in the id. A result of 0
  // means the board is not generated.
  return 8 + (*area * 37 + *board * 11) % 53;
}

std::string generatedThreadId(std::string_view mainPlateId, std::string_view subPlateId, int n) {
  char id[40];  // room for any three numbers
  // Pads the fields to fixed widths: "1", "12" and 3 make "40112003". Nothing is checked here;
  // text that is no number counts as 0, and threadFor decides whether the id names a thread.
  std::snprintf(id, sizeof id, "4%02d%02d%03d", number(mainPlateId).value_or(0),
                number(subPlateId).value_or(0), n);
  return id;
}

std::optional<std::string> generatedThreadTitle(std::string_view threadId) {
  // Knows the board threads only: for an id from kListedThreads this gives nullopt, and
  // generatedThreadPages gives 0.
  if (auto thread = threadFor(threadId)) return thread->title;
  return std::nullopt;
}

int generatedThreadPages(std::string_view threadId) {
  if (auto thread = threadFor(threadId)) return pagesOf(*thread);
  return 0;
}

std::vector<GeneratedThreadSummary> allGeneratedThreads() {
  std::vector<GeneratedThreadSummary> all;
  const auto add = [&all](const Thread& t) {
    GeneratedThreadSummary summary{t.id, t.title, memberName(t.starter), t.date, std::to_string(t.starter), {}};
    // One entry per reply, in order, so a member who replied twice appears twice and the starter
    // can be among them.
    for (int n = 0; n < t.replies; ++n) summary.replierIds.push_back(std::to_string(replierOf(t, n)));
    all.push_back(std::move(summary));
  };
  for (const TreeArea& area : boardTree()) {
    for (int board : area.boards) {
      const std::string areaId = std::to_string(area.id), boardId = std::to_string(board);
      for (int n = 0; n < generatedThreadCount(areaId, boardId); ++n) {
        if (auto t = threadFor(generatedThreadId(areaId, boardId, n))) add(*t);
      }
    }
  }
  // The result can be used unchecked because the ids come from the very table that is searched.
  // These threads follow all those of the boards.
  for (const ListedThread& listed : kListedThreads) add(*listedThreadFor(listed.id));
  return all;
}

std::optional<GeneratedUnion> generatedUnion(std::string_view unionId) {
  // number also reads padded text, so the value is written out again and compared: an id with a
  // leading zero is refused even where its value names a union.
  const std::optional<int> id = number(unionId);
  // Only the id as the ranking writes it names the union.
  const std::optional<UnionRecord> record =
      id && std::to_string(*id) == unionId ? unionFor(*id) : std::nullopt;
  if (!record) return std::nullopt;
  return GeneratedUnion{record->name, record->level, record->members};
}

std::optional<Response> generatedBoardList(const RecordedRequest& request) {
  const std::string area = request.param("mainPlateId").value_or("");
  const std::string board = request.param("subPlateId").value_or("");
  // Must come first: a count above 0 proves that both ids are numbers, which the unchecked reads
  // of area and board below depend on.
  if (generatedThreadCount(area, board) == 0) return std::nullopt;
  const int page = std::max(1, number(request.param("pageIndex").value_or("1")).value_or(1));
  // Text that is no number falls back to 1, the order by latest reply; a number outside 1 to 8 is
  // moved to the nearer end.
  const int subKind = std::clamp(number(request.param("subKind").value_or("1")).value_or(1), 1, 8);
  std::vector<Thread> threads = boardThreads(*number(area), *number(board), subKind);
  // Newest replies move while a person pages: each further page starts with the last thread
  // of the page before.
  const int first = (page - 1) * kPageRows - (subKind == 1 && page > 1 ? 1 : 0);
  std::string rows;
  // If kPageRows were 10, page 2 of kind 1 would cover positions 9 to 19, eleven rows, the first
  // of them repeated from page 1. The other kinds would cover 10 to 19.
  for (int n = first; n < std::min(static_cast<int>(threads.size()), page * kPageRows); ++n) {
    rows += boardListRow(factsOf(threads[static_cast<size_t>(n)]));
  }
  // Reached when the page lies past the last thread or the kind's filter left nothing.
  if (rows.empty()) return gbkHtmlPage("<ul class=\"list-ul\">\n</ul>\n<div class=\"no-data\">暂无帖子</div>\n");
  return gbkHtmlPage("<ul class=\"list-ul\">\n" + rows + "</ul>\n");
}

std::optional<Response> generatedThreadPage(std::string_view path) {
  if (!path.starts_with("/") || !path.ends_with(".html")) return std::nullopt;
  // Takes off the leading slash and the five characters of ".html". The checks above guarantee at
  // least six characters, so the length cannot drop below 0.
  std::string_view name = path.substr(1, path.size() - 6);
  int page = 1;
  // "/40112003_2.html" is page 2 of thread "40112003"; without an underscore it is page 1. An
  // underscore followed by anything but a number is no thread page.
  if (const size_t cut = name.find('_'); cut != std::string_view::npos) {
    std::optional<int> number_ = number(name.substr(cut + 1));
    if (!number_) return std::nullopt;
    page = *number_;
    name = name.substr(0, cut);
  }
  std::optional<Thread> thread = threadFor(name);
  if (!thread) thread = listedThreadFor(name);
  // A page beyond the thread's last is not answered here, so the caller may try its other sources.
  if (!thread || page < 1 || page > pagesOf(*thread)) return std::nullopt;
  return gbkHtmlPage(threadPage(*thread, page));
}

void installGeneratedForumRoutes(SampleSite& site) {
  const std::string unionHost = "union.example.com";
  site.route("GET", unionHost, "/rank", [](const RecordedRequest& request) {
    const int pages = (kUnionCount + kRankRows - 1) / kRankRows;
    // A page off either end shows the nearest existing one, unlike the thread pages, which give no
    // answer.
    const int page = std::clamp(number(request.param("page").value_or("1")).value_or(1), 1, pages);
    return gbkHtmlPage(rankPage(page));
  });
  // The handlers keep this pointer and use it on later requests, so the site must stay at the same
  // address for as long as they can be called.
  SampleSite* served = &site;
  site.route("GET", unionHost, "/union/union-subject", [served](const RecordedRequest& request) {
    std::optional<int> id = number(request.param("unionIds[]").value_or(""));
    // unionThreads needs an id that unionFor accepts; other requests get the static page for this
    // address.
    if (!id || !unionFor(*id)) return served->staticPage(request.host, request.path, request.query);
    const int page = std::max(1, number(request.param("pageNum").value_or("1")).value_or(1));
    const int type = request.param("type").value_or("0") == "1" ? 1 : 0;
    return gbkHtmlPage(unionSubjectPage(unionThreads(*id, type), page));
  });
  site.route("GET", unionHost, "/union/[0-9]*", [served](const RecordedRequest& request) {
    // number checks the whole rest of the path, so an address that only starts with digits, such
    // as "/union/12x", goes to the static page.
    const std::optional<int> id = number(request.path.substr(std::string("/union/").size()));
    std::optional<UnionRecord> record = id ? unionFor(*id) : std::nullopt;
    if (!record) return served->staticPage(request.host, request.path, request.query);
    return gbkHtmlPage(unionPage(*record));
  });
  for (const char* folder : {"/space/[0-9]*", "/user/[0-9]*"}) {
    site.route("GET", std::string(hosts::kBoard), folder, [served](const RecordedRequest& request) {
      // A page stored for the member comes first. The made-up one replaces only a 404, and only
      // when the last part of the path is a number.
      Response page = served->staticPage(request.host, request.path, request.query);
      const std::optional<int> member = number(request.path.substr(request.path.rfind('/') + 1));
      if (page.status != 404 || !member) return page;
      return gbkHtmlPage(memberPage(*member));
    });
  }
  site.route("GET", "img.example.com", "/badge/*", [served](const RecordedRequest& request) {
    const std::string name = request.path.substr(std::string("/badge/").size());
    const std::optional<int> id = number(name.substr(0, name.find('.')));
    // Unions share five sample pictures by id: 12 gives 12 % 5 + 1 = 3. A name without a number
    // before the dot gets picture 1.
    const int picture = id ? *id % 5 + 1 : 1;
    return served->staticPage(request.host, "/pic/sample/" + std::to_string(picture) + ".png");
  });
}

}  // namespace qimu::sample
