/*
 * Lists the sample pages and turns them into loaded parsers for the tests. Each ListPage ties a
 * served file to its address and its UTF-8 original; servedBytes and originalText read the two
 * files. parsePage feeds the served bytes through the GBK entry point, while parseText takes UTF-8
 * text straight from the test and touches no file. Both load the content first and set the address
 * second, so a parser is ready for its getters when it is returned. The build has to define
 * QIMU_SOURCE_DIR and QIMU_FIXTURES_DIR, from which the file paths are formed.
 */
#pragma once
// The list, form, account and search pages of the sample site, as it serves them (GBK for the
// forum's hosts, UTF-8 for the search engine), and their UTF-8 originals in
// tests/fixtures/lists/. Parsers are made the way their callers make them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"

namespace qimu::testing {

// A page: where the sample site serves it (host and path under sample-site/pages/), the
// address the site uses for it, and its original under tests/fixtures/lists/.
struct ListPage {
  // Also used by tests as the label of a page in failure messages.
  const char* served;
  // Relative links are resolved against this address, and some parsers choose what to read by it.
  // It need not match the served path: the board list files share one address.
  const char* url;
  // File name only; originalText puts the folder in front.
  const char* original;
  // Tells the fixtures test how to compare: true means the bytes are decoded from GBK first, false
  // means they must equal the original as they are. parsePage does not look at it.
  bool gbk;
};

inline constexpr ListPage kBoardList1{"bbs.example.com/ajax/page/subList-1.html",
                                      "http://bbs.example.com/ajax/page/subList",
                                      "board_list_1.utf8.html", true};
inline constexpr ListPage kBoardList2{"bbs.example.com/ajax/page/subList-2.html",
                                      "http://bbs.example.com/ajax/page/subList",
                                      "board_list_2.utf8.html", true};
inline constexpr ListPage kBoardList3{"bbs.example.com/ajax/page/subList-3.html",
                                      "http://bbs.example.com/ajax/page/subList",
                                      "board_list_3.utf8.html", true};
inline constexpr ListPage kBoardListEmpty{"bbs.example.com/ajax/page/subList-empty.html",
                                          "http://bbs.example.com/ajax/page/subList",
                                          "board_list_empty.utf8.html", true};
// The host matters here: with this address kivTopicParser reads union rows, and with the list
// endpoint's address it reads the same page as board rows.
inline constexpr ListPage kUnionSubjects{
    "union.example.com/union/union-subject",
    "http://union.example.com/union/union-subject?unionIds[]=301&pageNum=1&type=0",
    "union_subject.utf8.html", true};
inline constexpr ListPage kFrontPage{"bbs.example.com/index.html", "http://bbs.example.com/",
                                     "front_page.utf8.html", true};
inline constexpr ListPage kMemberPosts{"my.example.com/ugc/post", "http://my.example.com/ugc/post",
                                       "member_posts.utf8.html", true};
inline constexpr ListPage kMemberSubjectsLast{"my.example.com/space/1001/subject",
                                              "http://my.example.com/space/1001/subject",
                                              "member_subjects_last.utf8.html", true};
inline constexpr ListPage kMemberReplies{"my.example.com/ugc/reply",
                                         "http://my.example.com/ugc/reply",
                                         "member_replies.utf8.html", true};
inline constexpr ListPage kMemberEmpty{"my.example.com/ugc/collection",
                                       "http://my.example.com/ugc/collection",
                                       "member_empty.utf8.html", true};
inline constexpr ListPage kSubjectAdd{"bbs.example.com/subject/add",
                                      "http://bbs.example.com/subject/add", "subject_add.utf8.html",
                                      true};
// Both login results use the root address of the host, so only the content tells them apart.
inline constexpr ListPage kLoginOk{"passport.example.com/login-ok.html",
                                   "http://passport.example.com/", "login_ok.utf8.html", true};
inline constexpr ListPage kLoginError{"passport.example.com/login-error.html",
                                      "http://passport.example.com/", "login_error.utf8.html",
                                      true};
inline constexpr ListPage kUnionHome{"union.example.com/union/home",
                                     "http://union.example.com/union/home", "union_home.utf8.html",
                                     true};
inline constexpr ListPage kSearchResults1{"search.example.com/s",
                                          "http://search.example.com/s?tn=baiduadv&ie=utf-8&q1=x",
                                          "search_results_1.html", false};
inline constexpr ListPage kSearchResults2{"search.example.com/s-page2.html",
                                          "http://search.example.com/s?q1=x&pn=50",
                                          "search_results_2.html", false};
inline constexpr ListPage kSearchNone{"search.example.com/s-none.html",
                                      "http://search.example.com/s?q1=none", "search_none.html",
                                      false};
inline constexpr ListPage kSearchError{"search.example.com/s-error.html",
                                       "http://search.example.com/s?q1=err", "search_error.html",
                                       false};

// The fixtures test walks this array, so a page defined above but left out here is not compared
// with its original. The entries are copies of the constants, whose pointers refer to string
// literals and stay valid.
inline constexpr ListPage kAllListPages[] = {
    kBoardList1,     kBoardList2,  kBoardList3,         kBoardListEmpty, kUnionSubjects,
    kFrontPage,      kMemberPosts, kMemberSubjectsLast, kMemberReplies,  kMemberEmpty,
    kSubjectAdd,     kLoginOk,     kLoginError,         kUnionHome,      kSearchResults1,
    kSearchResults2, kSearchNone,  kSearchError};

// Binary mode keeps the bytes as stored, which GBK text and exact comparison both need. A file
// that cannot be opened gives an empty string and no error, so the fixtures test checks for
// emptiness before it compares.
inline std::string readListFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes the sample site serves for the page.
inline Data servedBytes(const ListPage& page) {
  // The served path already includes the host as its first folder, for example
  // "/sample-site/pages/" followed by "bbs.example.com/index.html".
  std::string bytes =
      readListFile(std::string(QIMU_SOURCE_DIR) + "/sample-site/pages/" + page.served);
  return Data(bytes.begin(), bytes.end());
}

inline std::string originalText(const ListPage& page) {
  return readListFile(std::string(QIMU_FIXTURES_DIR) + "/lists/" + page.original);
}

// A parser of class T given the served page (initWithGBKData, as the screens do) and its URL.
template <class T>
std::shared_ptr<T> parsePage(const ListPage& page) {
  auto parser = std::make_shared<T>();
  // Goes through the GBK path for any page. T needs a default constructor, this method and
  // setMHtmlUrl.
  parser->initWithGBKData(servedBytes(page));
  parser->setMHtmlUrl(std::string(page.url));
  return parser;
}

// A parser of class T given UTF-8 text and a URL.
template <class T>
std::shared_ptr<T> parseText(std::string_view html, std::string_view url) {
  // An empty html is allowed and is how tests get a page without a body. The address still has to
  // be given, since relative links in the text depend on it.
  auto parser = std::make_shared<T>();
  parser->initWithHTMLString(html);
  parser->setMHtmlUrl(std::string(url));
  return parser;
}

}  // namespace qimu::testing
