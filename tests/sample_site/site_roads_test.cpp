// Every road the sample site offers answers: its search finds the threads of its front page,
// every union of its ranking can be joined and left, a member's lists hold the threads the
// member started and replied to, and the logged-in member's reading list what the member read.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sample-site/forum_routes.h"
#include "sample-site/generated_forum.h"
#include "sample-site/hosts.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "sample_site/site_test_support.h"

namespace qimu::sample {
namespace {

using testing::clientFor;
using testing::hostHeader;
using testing::utf8FromGbk;

class SiteRoadsTest : public SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    installForumRoutes(site);
    installMemberEndpoints(site);
    session = testing::logInSession(site.port(), kSampleMemberName, kSampleMemberPassword);
    ASSERT_FALSE(session.empty());
  }

  // The body of a GET (UTF-8 for the site's GBK pages), with the member's session or without.
  std::pair<int, std::string> get(std::string_view host, const std::string& target, bool withSession = false) {
    httplib::Headers headers = hostHeader(host);
    if (withSession) headers.emplace("Cookie", session);
    auto answer = clientFor(site.port()).Get(target, headers);
    if (!answer) return {0, "<no answer>"};
    const bool gbk = answer->get_header_value("Content-Type").find("GBK") != std::string::npos;
    return {answer->status, gbk ? utf8FromGbk(answer->body) : answer->body};
  }
  std::string unionAnswer(const std::string& path, const std::string& unionId) {
    httplib::Headers headers = hostHeader(kUnionHost);
    headers.emplace("Cookie", session);
    auto answer = clientFor(site.port()).Post(path, headers, httplib::Params{{"unionId", unionId}});
    return answer ? answer->body : "<no answer>";
  }
  // The thread ids a page links, in order.
  static std::vector<std::string> threadLinks(const std::string& page) {
    static const std::regex link(R"(href="http://bbs\.example\.com/(\d+)\.html")");
    std::vector<std::string> ids;
    for (std::sregex_iterator at(page.begin(), page.end(), link), end; at != end; ++at) ids.push_back((*at)[1]);
    return ids;
  }
  // The thread ids of a member list's pages, following "下一页" to the last.
  std::vector<std::string> everyPagesLinks(const std::string& list) {
    std::vector<std::string> ids;
    std::string target = list;
    for (int page = 2; !target.empty() && page < 100; ++page) {
      const auto [status, body] = get(hosts::kMember, target);
      EXPECT_EQ(status, 200) << target;
      const std::vector<std::string> more = threadLinks(body);
      ids.insert(ids.end(), more.begin(), more.end());
      const std::string next = list + "?page=" + std::to_string(page);
      target = body.find("<a href=\"" + next + "\">下一页</a>") != std::string::npos ? next : "";
    }
    return ids;
  }
  static bool holds(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  std::string session;
};

TEST_F(SiteRoadsTest, TheSearchFindsEveryThreadOfTheFrontPage) {
  // Every thread link of the front page (hot list and carousel) with its title.
  const std::string front = get(hosts::kBoard, "/").second;
  static const std::regex titled(R"(<a [^>]*href="[^"]*/(\d+)\.html[^"]*"[^>]*>([^<]+)</a>)");
  std::vector<std::pair<std::string, std::string>> threads;
  for (std::sregex_iterator at(front.begin(), front.end(), titled), end; at != end; ++at) {
    threads.emplace_back((*at)[1], (*at)[2]);
  }
  ASSERT_GE(threads.size(), 7u);
  for (const auto& [id, title] : threads) {
    SCOPED_TRACE(title);
    httplib::Params query{{"tn", "baiduadv"}, {"ie", "utf-8"}, {"q1", title}, {"rn", "50"},
                          {"lm", "0"}, {"q5", "1"}, {"q6", std::string(hosts::kBoard)}, {"pn", "0"}};
    const std::string results = get(hosts::kSearch, "/s?" + httplib::detail::params_to_query_str(query)).second;
    EXPECT_TRUE(holds(threadLinks(results), id)) << results;
  }
  // A word of the hot thread's title: the hot thread leads, newest first, before the parser
  // pages' older thread of that title.
  const std::string hill = get(hosts::kSearch, "/s?tn=baiduadv&ie=utf-8&q1=%E7%88%AC%E5%B1%B1&rn=50&lm=0&q5=&pn=0").second;
  const std::vector<std::string> found = threadLinks(hill);
  ASSERT_FALSE(found.empty()) << hill;
  EXPECT_EQ(found.front(), "10110001");
  EXPECT_TRUE(holds(found, "10010001"));
  EXPECT_NE(hill.find("山间小路 发表于 2026-11-28 18:02"), std::string::npos) << "the starter and date of its page";
}

TEST_F(SiteRoadsTest, EveryUnionOfTheRankingCanBeJoinedAndLeft) {
  std::vector<std::string> ranked;
  for (int id = kFirstUnionId; id < kFirstUnionId + kUnionCount; ++id) ranked.push_back(std::to_string(id));
  for (const std::string& id : ranked) {
    EXPECT_EQ(unionAnswer("/v/join", id), R"({"result":"success"})") << id;
  }
  const std::string home = get(kUnionHost, "/union/home", true).second;
  for (const std::string& id : ranked) {
    EXPECT_NE(home.find("<input type=\"hidden\" value=\"" + id + "\">"), std::string::npos) << id;
  }
  EXPECT_NE(home.find(generatedUnion("330")->name), std::string::npos);
  for (const std::string& id : ranked) {
    EXPECT_EQ(unionAnswer("/v/quit", id), R"({"result":"success"})") << id;
  }
  EXPECT_EQ(get(kUnionHost, "/union/home", true).second.find("type=\"hidden\""), std::string::npos);
  for (const char* unknown : {"331", "300", "0302", "x"}) {
    EXPECT_EQ(unionAnswer("/v/join", unknown), R"({"result":"fail"})") << unknown;
  }
}

TEST_F(SiteRoadsTest, AMembersListsHoldTheThreadsTheMemberStartedAndRepliedTo) {
  struct Case {
    std::string list;
    std::vector<std::string> holding;  // among them
    std::vector<std::string> without;
  } cases[] = {
      // 601 started the hot thread (a demo page) and generated threads, the newer ones first.
      {"/space/601/subject", {"10110001"}, {"10110002", "10010001"}},
      // 501 started the parser pages' thread and replied to it; 502 replied to it.
      {"/space/501/subject", {"10010001"}, {"10110001"}},
      {"/space/501/reply", {"10010001"}, {"10110001"}},
      {"/space/502/reply", {"10010001"}, {"10110007"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const std::vector<std::string> ids = everyPagesLinks(c.list);
    for (const std::string& id : c.holding) EXPECT_TRUE(holds(ids, id)) << id;
    for (const std::string& id : c.without) EXPECT_FALSE(holds(ids, id)) << id;
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "each thread once";
  }
  // A generated thread a member replied to shows the member's reply.
  const std::vector<std::string> replied = threadLinks(get(hosts::kMember, "/space/605/reply").second);
  ASSERT_FALSE(replied.empty());
  bool shown = false;
  for (int page = 1; !shown; ++page) {
    const auto [status, body] = get(hosts::kBoard, "/" + replied.front() + "_" + std::to_string(page) + ".html");
    if (status != 200) break;
    shown = body.find("href=\"http://bbs.example.com/space/605\" username=") != std::string::npos;
  }
  EXPECT_TRUE(shown) << replied.front();
  // A member with a list page of its own keeps it.
  EXPECT_NE(get(hosts::kMember, "/space/1001/subject").second.find("最后一页的主题"), std::string::npos);
}

TEST_F(SiteRoadsTest, TheReadingListHoldsWhatTheMembersSessionsRead) {
  EXPECT_EQ(get(hosts::kMember, "/ugc/read").first, 401);
  EXPECT_TRUE(threadLinks(get(hosts::kMember, "/ugc/read", true).second).empty());
  get(hosts::kBoard, "/10110002.html", true);
  get(hosts::kBoard, "/10110001_2.html", true);
  get(hosts::kBoard, "/10110002.html", true);
  get(hosts::kBoard, "/10110005.html");  // not the member's
  const auto [status, page] = get(hosts::kMember, "/ugc/read", true);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(threadLinks(page), (std::vector<std::string>{"10110002", "10110001"})) << page;
  EXPECT_NE(page.find("家常红烧肉怎么做才不腻"), std::string::npos);
}

}  // namespace
}  // namespace qimu::sample
