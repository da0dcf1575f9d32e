// The thread page's command-link vocabulary and the hosts that receive the session's cookies.
#include "reader/thread_command_links.h"

#include <gtest/gtest.h>

#include "reader/session_cookie_scope.h"

namespace qimu {
namespace {

TEST(ThreadCommandLinksTest, EachLinkNamesItsCommandInThePagesOrder) {
  const struct {
    const char* url;
    ThreadLinkCommand command;
  } cases[] = {
      {"http://clickads/", ThreadLinkCommand::ClickWebAd},
      {"http://clickads_gdt/", ThreadLinkCommand::ClickGDTAd},
      {"http://refresh/", ThreadLinkCommand::Refresh},
      {"http://toguser/", ThreadLinkCommand::SwitchAuthor},
      {"http://author:1024/", ThreadLinkCommand::ShowAuthor},
      {"http://next/", ThreadLinkCommand::NextPage},
      {"http://last/", ThreadLinkCommand::LastPage},
      {"http://back/", ThreadLinkCommand::Close},
      {"http://report:6A2F-11", ThreadLinkCommand::Report},
      {"http://reply:6A2F-11", ThreadLinkCommand::Reply},
      {"http://msg:hello", ThreadLinkCommand::InsideMessage},
      // Equality, not a prefix: a bare "http://next" never arrives, and other pages are no
      // command.
      {"http://next", ThreadLinkCommand::None},
      {"http://next/page", ThreadLinkCommand::None},
      // Containment tests come first: an ad link's address wins over what follows.
      {"http://reply:http://clickads/", ThreadLinkCommand::ClickWebAd},
      {"http://bbs.example.com/toguser.html", ThreadLinkCommand::None},
      {"http://example.com/?go=http://toguser", ThreadLinkCommand::SwitchAuthor},
      {"showimg:http://img.example.com/a.jpg", ThreadLinkCommand::None},
      {"http://weborg/", ThreadLinkCommand::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThreadCommandLinks::linkCommand(c.url), c.command) << c.url;
  }
  EXPECT_EQ(ThreadCommandLinks::windowCommand("http://weborg/"), ThreadWindowCommand::OriginalPage);
  EXPECT_EQ(ThreadCommandLinks::windowCommand("http://vlet/"), ThreadWindowCommand::MoreApps);
  EXPECT_EQ(ThreadCommandLinks::windowCommand("http://vlet"), ThreadWindowCommand::None);
  EXPECT_EQ(ThreadCommandLinks::windowCommand("http://next/"), ThreadWindowCommand::None);
}

TEST(ThreadCommandLinksTest, IdsAndPicturesAreReadOutOfTheirLinks) {
  EXPECT_EQ(ThreadCommandLinks::postIdOfLink("http://reply:6A2F-11AB"), "6A2F-11AB");
  EXPECT_EQ(ThreadCommandLinks::postIdOfLink("http://report:abc def"), "abc");
  EXPECT_EQ(ThreadCommandLinks::postIdOfLink("http://reply:"), std::nullopt);
  EXPECT_EQ(ThreadCommandLinks::postIdOfLink("http://reply"), std::nullopt);

  EXPECT_EQ(ThreadCommandLinks::authorIdOfLink("http://author:1024/"), "1024");
  EXPECT_EQ(ThreadCommandLinks::authorIdOfLink("http://author:abc/"), std::nullopt);

  EXPECT_EQ(ThreadCommandLinks::showImageAddress("showimg:http://img.example.com/a.jpg"),
            "http://img.example.com/a.jpg");
  EXPECT_EQ(ThreadCommandLinks::showImageAddress("http://showimg/p1"), std::nullopt);
}

TEST(SessionCookieScopeTest, OnlyThePagesHostAndTheSitesDomainGetTheCookies) {
  const struct {
    const char* host;
    bool covered;
  } cases[] = {
      {"bbs.example.com", true},        // the thread's own host
      {"BBS.Example.COM", true},        // hosts compare without case
      {"example.com", true},            // the domain itself
      {"my.example.com", true},         // another host of the site
      {"a.b.example.com", true},        // deeper under the domain
      {"example.com.evil.net", false},  // holds the domain, is not under it
      {"evil-example.com", false},
      {"badexample.com", false},
      {"xample.com", false},  // the domain holds it
      {"com", false},
      {"other.org", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SessionCookieScope::covers(c.host, "bbs.example.com", "example.com"), c.covered)
        << c.host;
  }
  // A thread on a host outside the domain still shares with its own host, and only it.
  EXPECT_TRUE(SessionCookieScope::covers("forum.other.net", "forum.other.net", "example.com"));
  EXPECT_FALSE(SessionCookieScope::covers("other.net", "forum.other.net", "example.com"));
  // A leading dot of the domain is the cookie's way of writing it.
  EXPECT_TRUE(SessionCookieScope::covers("my.example.com", "", ".example.com"));
  EXPECT_FALSE(SessionCookieScope::covers("my.example.com", "", ""));
}

}  // namespace
}  // namespace qimu
