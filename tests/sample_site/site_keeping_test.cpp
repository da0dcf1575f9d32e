// What members post and join on the sample site stays, as on a real site: a new topic answers
// at the address the site gave for it and comes first in its board's list, and the topics,
// the replies of the day, the unions joined and the sessions come back when a new site starts
// on the same store folder; a damaged store file is set aside and reported, and the site goes
// on without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/log.h"
#include "sample-site/forum_routes.h"
#include "sample-site/gbk_page.h"
#include "sample-site/hosts.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/new_topic_endpoints.h"
#include "sample-site/sample_site.h"
#include "sample_site/site_test_support.h"

namespace qimu::sample {
namespace {

using testing::clientFor;
using testing::hostHeader;
using testing::utf8FromGbk;

// A site on the store folder, with the routes `qimu` gives its bundled site.
std::unique_ptr<SampleSite> keepingSite(const std::filesystem::path& store) {
  auto site = std::make_unique<SampleSite>(defaultPagesDir(), store.string());
  installForumRoutes(*site);
  installMemberEndpoints(*site);
  installNewTopicEndpoints(*site);
  return site;
}

class SiteKeepingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSite()); }

  // A new site on the same folder, as after a restart; the session stays the member's.
  void startSite() {
    if (site) site->stop();
    site.reset();
    site = keepingSite(folder.root());
    ASSERT_TRUE(site->start());
  }
  void logIn() {
    session = testing::logInSession(site->port(), kSampleMemberName, kSampleMemberPassword);
    ASSERT_FALSE(session.empty());
  }
  httplib::Headers withSession(std::string_view host) const {
    httplib::Headers headers = hostHeader(host);
    headers.emplace("Cookie", session);
    return headers;
  }
  std::string post(std::string_view host, const std::string& path, const httplib::Params& form) {
    auto answer = clientFor(site->port()).Post(path, withSession(host), form);
    return answer ? answer->body : "<no answer>";
  }
  std::string postParts(const std::string& path, const httplib::MultipartFormDataItems& parts) {
    auto answer = clientFor(site->port()).Post(path, withSession(hosts::kBoard), parts);
    return answer ? answer->body : "<no answer>";
  }
  // The composer's exchange: the audit with the text, then the subject; the site's answer.
  std::string postTopic(const std::string& mainPlate, const std::string& subPlate,
                        const std::string& title, const std::string& body) {
    const std::string audit =
        postParts("/ajax/audit/subject-add",
                  {{"title", title, "", ""}, {"body", body, "", ""}, {"date", "1", "", ""}});
    if (audit != "{\"result\":true}") return "audit: " + audit;
    return postParts("/ajax/subject/add", {{"attr", "普通", "", ""},
                                           {"union", "0", "", ""},
                                           {"unionName", "非联盟帖", "", ""},
                                           {"mainPlateId", mainPlate, "", ""},
                                           {"subPlateId", subPlate, "", ""},
                                           {"title", title, "", ""},
                                           {"topic", title, "", ""},
                                           {"fmtoken", std::string(kSampleNewTopicToken), "", ""},
                                           {"currformid", "form-42", "", ""},
                                           {"date", "1", "", ""}});
  }
  // A GBK page of the site as UTF-8; "<status N>" for any answer but 200.
  std::string page(std::string_view host, const std::string& target) {
    auto answer = clientFor(site->port()).Get(target, withSession(host));
    if (!answer) return "<no answer>";
    if (answer->status != 200) return "<status " + std::to_string(answer->status) + ">";
    return utf8FromGbk(answer->body);
  }
  std::string boardList(const std::string& mainPlate, const std::string& subPlate,
                        const std::string& pageIndex = "1") {
    return utf8FromGbk(post(hosts::kBoard, "/ajax/page/subList",
                            {{"mainPlateId", mainPlate},
                             {"subPlateId", subPlate},
                             {"pageIndex", pageIndex},
                             {"subKind", "1"}}));
  }
  std::string reply(const std::string& subject, const std::string& content) {
    return post(hosts::kBoard, "/ajax/reply/full",
                {{"subjectId", subject}, {"fmtoken", "tok-" + subject}, {"content", content}});
  }

  testing::TempPages folder;
  std::unique_ptr<SampleSite> site;
  std::string session;
};

TEST_F(SiteKeepingTest, ANewTopicIsInItsBoardsListAndAnswersAtItsAddress) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  struct Case {
    std::string mainPlate, subPlate, title, listed;
  };
  // The demo board's list is a stored page, the other boards' are made.
  const Case cases[] = {{"1", "0", "周末去爬山", "周末去爬山"},
                        {"1", "12", "阳台种菜 <第一季>", "阳台种菜 &lt;第一季&gt;"}};
  unsigned id = kFirstNewTopicId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mainPlate + "/" + c.subPlate);
    const std::string link = "http://bbs.example.com/" + std::to_string(id) + ".html";
    EXPECT_EQ(postTopic(c.mainPlate, c.subPlate, c.title, "<p>有一起的吗</p>"),
              "{\"result\":true,\"detail\":\"" + link + "\"}");
    const std::string list = boardList(c.mainPlate, c.subPlate);
    const std::string row = "<a href=\"/" + std::to_string(id) + ".html\" target=\"_blank\">";
    const size_t first = list.find("<li");
    EXPECT_EQ(list.find(row), list.find("<a href=", first)) << "first in its list\n" << list;
    EXPECT_NE(list.find(row + c.listed + "</a>"), std::string::npos);
    EXPECT_EQ(boardList(c.mainPlate, c.subPlate, "2").find(row), std::string::npos)
        << "on the first page only";
    EXPECT_EQ(boardList("2", "18").find(row), std::string::npos) << "in its own board only";

    for (const std::string& path :
         {"/" + std::to_string(id) + ".html", "/" + std::to_string(id) + "_1.html"}) {
      const std::string thread = page(hosts::kBoard, path);
      EXPECT_NE(thread.find("<h1 class=\"subTitle\">"), std::string::npos) << path << "\n"
                                                                           << thread;
      EXPECT_NE(thread.find("<p>有一起的吗</p>"), std::string::npos) << "the text the audit passed";
      EXPECT_NE(thread.find(">hiker</a>"), std::string::npos) << "by the member who posted it";
      EXPECT_NE(thread.find("value=\"" + std::to_string(id) + "\""), std::string::npos)
          << "its subject id";
    }
    ++id;
  }
  EXPECT_EQ(page(hosts::kBoard, "/" + std::to_string(id) + ".html"), "<status 404>")
      << "no topic yet";

  // A reply to it shows on its page, and the member's pages list it.
  EXPECT_EQ(reply(std::to_string(kFirstNewTopicId), "<p>算我一个</p>"),
            R"({"msg":"回复成功","success":"1"})");
  EXPECT_NE(
      page(hosts::kBoard, "/" + std::to_string(kFirstNewTopicId) + ".html").find("<p>算我一个</p>"),
      std::string::npos);
  EXPECT_NE(page(hosts::kMember, "/space/" + std::string(kSampleMemberId) + "/subject")
                .find("周末去爬山"),
            std::string::npos);
}

TEST_F(SiteKeepingTest, ANewTopicNeedsASessionOfTheSite) {
  session = "_xs=made-up";
  EXPECT_EQ(postTopic("1", "12", "标题", "<p>正文</p>"),
            "audit: {\"result\":false,\"msg\":\"请先登录\"}");
}

TEST_F(SiteKeepingTest, TopicsRepliesUnionsAndSessionsComeBackAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  const std::string topic = std::to_string(kFirstNewTopicId);
  ASSERT_EQ(postTopic("1", "12", "重启以后还在", "<p>正文</p>"),
            "{\"result\":true,\"detail\":\"http://bbs.example.com/" + topic + ".html\"}");
  ASSERT_EQ(reply("10110001", "<p>今天的回复</p>"), R"({"msg":"回复成功","success":"1"})");
  ASSERT_EQ(reply(topic, "<p>沙发</p>"), R"({"msg":"回复成功","success":"1"})");
  ASSERT_EQ(post(kUnionHost, "/v/join", {{"unionId", "305"}}), R"({"result":"success"})");
  ASSERT_EQ(post(kUnionHost, "/v/quit", {{"unionId", "301"}}), R"({"result":"success"})");

  ASSERT_NO_FATAL_FAILURE(startSite());
  EXPECT_NE(page(hosts::kBoard, "/10110001_3.html").find("<p>今天的回复</p>"), std::string::npos);
  const std::string thread = page(hosts::kBoard, "/" + topic + ".html");
  EXPECT_NE(thread.find("重启以后还在"), std::string::npos) << thread;
  EXPECT_NE(thread.find("<p>沙发</p>"), std::string::npos);
  EXPECT_NE(boardList("1", "12").find("重启以后还在"), std::string::npos);
  // The session the member had still holds, with the unions as they were left.
  auto unions = clientFor(site->port()).Get("/union/home", withSession(kUnionHost));
  ASSERT_TRUE(unions);
  ASSERT_EQ(unions->status, 200) << "the session outlived the restart";
  EXPECT_NE(unions->body.find("value=\"305\""), std::string::npos);
  EXPECT_EQ(unions->body.find("value=\"301\""), std::string::npos);
  // The same replies are not taken twice, and the next topic has the next id.
  EXPECT_EQ(reply("10110001", "<p>今天的回复</p>"),
            R"({"msg":"你的回复中含有违禁词或多次回复相同内容","success":"0"})");
  EXPECT_EQ(postTopic("1", "12", "第二个", "<p>又一个</p>"),
            "{\"result\":true,\"detail\":\"http://bbs.example.com/" +
                std::to_string(kFirstNewTopicId + 1) + ".html\"}");
  // A new login gets a session of its own, not one handed out before the restart.
  const std::string before = session;
  ASSERT_NO_FATAL_FAILURE(logIn());
  EXPECT_NE(session, before);
}

TEST_F(SiteKeepingTest, ADamagedStoreFileIsSetAsideAndReportedAndTheRestStays) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  ASSERT_EQ(postTopic("1", "12", "留下来的", "<p>正文</p>"),
            "{\"result\":true,\"detail\":\"http://bbs.example.com/" +
                std::to_string(kFirstNewTopicId) + ".html\"}");
  ASSERT_EQ(reply("10110001", "<p>坏掉之前</p>"), R"({"msg":"回复成功","success":"1"})");
  site->stop();

  struct Damage {
    std::string file, bytes;
  };
  // Not JSON; JSON of another shape.
  const Damage damages[] = {{"replies.json", "{\"10110001\": [{\"memberId\": "},
                            {"members.json", "[1, 2, 3]"}};
  for (const Damage& damage : damages) folder.write(damage.file, damage.bytes);
  LogCapture log;
  ASSERT_NO_FATAL_FAILURE(startSite());
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.file);
    const std::filesystem::path path = folder.root() / damage.file;
    EXPECT_EQ(testing::readFile(path.string() + ".corrupt"), damage.bytes) << "kept for inspection";
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(log.contains(path.string() + " cannot be read"))
        << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("set aside as " + path.string() + ".corrupt"));
  }
  // The site serves, without what the damaged files held, with what the others hold.
  EXPECT_EQ(page(hosts::kBoard, "/10110001_3.html").find("坏掉之前"), std::string::npos);
  EXPECT_NE(boardList("1", "12").find("留下来的"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(logIn());
  EXPECT_EQ(reply("10110001", "<p>重新开始</p>"), R"({"msg":"回复成功","success":"1"})");
  EXPECT_NE(testing::readFile(folder.root() / "replies.json").find("重新开始"), std::string::npos)
      << "the store is written again";
}

TEST(SampleSiteGbkTest, CharactersGbkLacksAreReferencesNotOtherBytes) {
  struct Case {
    std::string utf8, gbk;
  };
  const Case cases[] = {
      {"中文 a", "\xD6\xD0\xCE\xC4 a"},
      // GB 18030 has four bytes for these; GBK has none, so a page labelled GBK names them.
      {"山😀", "\xC9\xBD&#128512;"},
      {"a\xFF"
       "b",
       "a&#255;b"},  // a byte that is no UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(gbkForHtml(c.utf8), c.gbk) << c.utf8;
}

TEST_F(SiteKeepingTest, AMembersListIsGbkAsItsLabelSays) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  ASSERT_NE(postTopic("1", "12", "笑脸😀", "<p>正文</p>").find("\"result\":true"),
            std::string::npos);
  auto answer =
      clientFor(site->port())
          .Get("/space/" + std::string(kSampleMemberId) + "/subject", hostHeader(hosts::kMember));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=GBK");
  EXPECT_NE(answer->body.find("\xD0\xA6\xC1\xB3&#128512;"), std::string::npos)
      << "笑脸 and a reference";
  EXPECT_EQ(answer->body.find("\x94\x39\xFC\x36"), std::string::npos) << "no GB 18030 bytes";
}

}  // namespace
}  // namespace qimu::sample
