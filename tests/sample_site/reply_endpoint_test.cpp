// The sample site's reply endpoint over loopback HTTP: what it refuses and why, and a reply
// it took showing on its thread's last page (GBK) and nowhere else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample-site/forum_routes.h"
#include "sample-site/hosts.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site.h"
#include "sample-site/thread_replies.h"
#include "sample_site/site_test_support.h"

namespace qimu::sample {
namespace {

using testing::clientFor;
using testing::hostHeader;
using testing::utf8FromGbk;

// Posts replies to a running site as a logged-in member and reads the thread's pages back to see
// where they show. The routes are installed first, then the site is started, and the login over
// HTTP gives the session cookie that reply sends. Every test gets its own site, so a reply taken
// in one cannot count as a repeat in another. The last test in the file needs no server and works
// on ThreadReplies directly.
class ReplyEndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installForumRoutes(site);
    installMemberEndpoints(site);
    ASSERT_TRUE(site.start());
    session = testing::logInSession(site.port(), kSampleMemberName, kSampleMemberPassword);
    // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
    // session.
    ASSERT_FALSE(session.empty());
  }

  // The endpoint's answer to a form, with or without the member's session.
  std::string reply(httplib::Params form, bool withSession = true,
                    std::string_view host = hosts::kBoard) {
    httplib::Headers headers = hostHeader(host);
    if (withSession) headers.emplace("Cookie", session);
    auto answer = clientFor(site.port()).Post("/ajax/reply/full", headers, form);
    return answer ? answer->body : "<no answer>";
  }
  httplib::Params form(const std::string& subject, const std::string& content) {
    // The token fields follow from the subject: 10110001 gives form_10110001 and tok-10110001. A
    // test spoils one field at a time to reach one refusal.
    return {{"currformid", "form_" + subject}, {"fmtoken", "tok-" + subject},
            {"content", content}, {"subjectId", subject}};
  }
  std::string page(const std::string& target) {
    auto answer = clientFor(site.port()).Get(target, hostHeader(hosts::kBoard));
    // The page arrives in GBK and is converted, so the tests can search it for their own UTF-8
    // literals.
    return answer ? utf8FromGbk(answer->body) : "<no answer>";
  }

  SampleSite site;
  std::string session;
};

TEST_F(ReplyEndpointTest, TheSiteSaysWhyItRefusesAReply) {
  const std::string refused = R"({"msg":"%s","success":"0"})";
  auto answer = [&](const std::string& message) {
    std::string text = refused;
    // The %s is a mark replaced by hand, two characters long, and not a printf format.
    return text.replace(text.find("%s"), 2, message);
  };
  const std::string code(kSampleCodeSubjectId);
  httplib::Params staleCode = form(code, "<p>带码</p>");
  staleCode.emplace("needcap", "need");
  staleCode.emplace("captcha", std::string(kSampleCaptchaCode));
  // The captcha itself is the right one, but this value belongs to another token, so the refusal
  // is a time-out and not a missing code.
  staleCode.emplace("encodes", "ans-tok-other");
  httplib::Params noToken = form("10110001", "<p>没有令牌</p>");
  noToken.erase("fmtoken");

  // The form is complete and the session alone is missing, so the refusal can have no other cause.
  EXPECT_EQ(reply(form("10110001", "<p>你好</p>"), false), answer("请先登录"));
  EXPECT_EQ(reply(noToken), answer("参数错误，请刷新页面后重试"));
  // A paragraph holding nothing but a space counts as empty, although the content string is not.
  EXPECT_EQ(reply(form("10110001", "<p> </p>")), answer("回复内容不能为空"));
  EXPECT_EQ(reply(form(code, "<p>没有验证码</p>")), answer("请输入验证码"));
  EXPECT_EQ(reply(staleCode), answer("验证码超时，请重新输入"));
  EXPECT_EQ(reply(form("10110001", "<p>" + std::string(kSampleForbiddenWord) + "</p>")),
            answer("你的回复中含有违禁词或多次回复相同内容"));

  // The first posting goes through the second board's host and is taken. The same words are then
  // refused on the main board, so the check for repeats spans both hosts.
  EXPECT_EQ(reply(form("10110001", "<p>同样的话</p>"), true, hosts::kSecondBoard),
            R"({"msg":"回复成功","success":"1"})");
  EXPECT_EQ(reply(form("10110001", "<p>同样的话</p>")),
            answer("你的回复中含有违禁词或多次回复相同内容"));
}

TEST_F(ReplyEndpointTest, ATakenReplyShowsOnTheThreadsLastPageOnly) {
  ASSERT_EQ(reply(form("10110001", "<p>山顶见 • 不见不散</p>")),
            R"({"msg":"回复成功","success":"1"})");
  const std::string last = page("/10110001_3.html");
  // The bullet is U+2022, decimal 8226, which gives the reference &#8226; in the page.
  const size_t shown = last.find("<div class=\"inner-txt\"><p>山顶见 &#8226; 不见不散</p></div>");
  ASSERT_NE(shown, std::string::npos) << "a character GBK lacks is written as a reference";
  EXPECT_NE(last.find("username=\"hiker\""), std::string::npos);
  EXPECT_NE(last.find("<span class=\"floor\">11楼</span>"), std::string::npos);
  EXPECT_LT(shown, last.find("</ul>")) << "inside the reply list";

  EXPECT_EQ(page("/10110001_1.html").find("山顶见"), std::string::npos);
  const std::string onlyAuthor = page("/10110001.html?only=1&qvyrefer=true");
  // Finding the title first proves that the thread's page was served; without it the missing reply
  // below would prove nothing, as an error page lacks it too.
  EXPECT_NE(onlyAuthor.find("<title>周末去哪儿爬山？求推荐路线 - 示例论坛</title>"), std::string::npos)
      << "the thread's address with the query is its only-author view";
  EXPECT_EQ(onlyAuthor.find("山顶见"), std::string::npos);
}

TEST(ThreadRepliesTest, AThreadWithoutRepliesGetsItsReplyList) {
  ThreadReplies replies;
  replies.add("7", PostedReply{"1", "hiker", "<p>first</p>", "2026-12-13 01:00"});
  // The page has a reply form but no reply list, so showIn has to create the list and place it
  // before the form.
  const std::string page =
      "<html><body><div class=\"postReply\"><input type=\"hidden\" class=\"subjectId\" "
      "value=\"7\"></div></body></html>";
  const std::string shown = replies.showIn(page, false);
  EXPECT_NE(shown.find("<div class=\"reply-list\">\n      <ul>\n        <li class=\"clearfix mt20 "
                       "pb20\" id=\"reply-new-1\">"),
            std::string::npos)
      << shown;
  // A missing list would give npos, the largest value, and fail this comparison, so the line
  // checks both presence and order.
  EXPECT_LT(shown.find("reply-listOut"), shown.find("<div class=\"postReply\">"));
  // With true the page comes back unchanged, although a reply is stored for this thread.
  EXPECT_EQ(replies.showIn(page, true), page);
  EXPECT_EQ(replies.lastContentOf("7", "1"), "<p>first</p>");
  // Nothing stored under the second key gives an empty string.
  EXPECT_EQ(replies.lastContentOf("7", "2"), "");
}

}  // namespace
}  // namespace qimu::sample
