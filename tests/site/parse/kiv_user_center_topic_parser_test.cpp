// kivUserCenterTopicParser on a member's pages: threads, messages, the pager.
#include "site/parse/kiv_user_center_topic_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "list_page_support.h"
#include "site/model/kiv_bbs_item.h"

namespace qimu::testing {
namespace {

struct Row {
  std::string title;
  std::optional<std::string> url, date;
};

void expectCenterRows(const ListPage& page, const std::vector<Row>& want) {
  std::optional<BBSTopicParser::ItemList> items =
      parsePage<kivUserCenterTopicParser>(page)->getAllItems();
  ASSERT_TRUE(items) << page.served;
  ASSERT_EQ(items->size(), want.size()) << page.served;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(std::string(page.served) + " row " + std::to_string(i));
    ASSERT_TRUE(std::dynamic_pointer_cast<kivBBSItem>((*items)[i]));
    EXPECT_EQ((*items)[i]->title, want[i].title);
    EXPECT_EQ((*items)[i]->urlString, want[i].url);
    EXPECT_EQ((*items)[i]->postDateString, want[i].date);
  }
}

TEST(KivUserCenterTopicParserTest, ThreadsWhenThePageHasThemElseMessages) {
  // The posts page also carries a message list: it is not read while threads are listed.
  expectCenterRows(
      kMemberPosts,
      {{"周末去哪儿爬山？求推荐路线", "http://bbs.example.com/10010001_1.html", "2026-12-01 09:00"},
       {"简版页面的帖子", "http://my.example.com/10020001_1.html", std::nullopt}});
  expectCenterRows(kMemberSubjectsLast,
             {{"最后一页的主题", "http://bbs.example.com/10030001_1.html", "2026-09-09 09:09"}});
  // No thread: the messages that link a thread page of the site's domain.
  expectCenterRows(kMemberReplies,
             {{"回复：周末去哪儿爬山", "http://bbs.example.com/10010001.html", "12-03 18:20"}});
  expectCenterRows(kMemberEmpty, {});
}

TEST(KivUserCenterTopicParserTest, RelativeMessageLinksResolveAgainstThePage) {
  // On a page of the main board a relative message link lands on the site's domain.
  auto parser = parseText<kivUserCenterTopicParser>(
      "<html><body><ul class='hi-msgListUl'>"
      "<li><a class='hi-rTitle' href='/10010003.html'>相对地址</a></li>"
      "<li><a class='hi-rTitle' href='/10010004.html'>版面地址</a><span "
      "class='mr15'>1-1</span></li>"
      "</ul></body></html>",
      "http://bbs.example.com/ugc/reply");
  std::optional<BBSTopicParser::ItemList> items = parser->getAllItems();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0]->urlString, "http://bbs.example.com/10010003.html");
  EXPECT_FALSE((*items)[0]->postDateString);
  EXPECT_EQ((*items)[1]->postDateString, "1-1");
}

TEST(KivUserCenterTopicParserTest, NextPageFromThePager) {
  struct Case {
    ListPage page;
    std::optional<std::string> next;
  };
  const Case cases[] = {
      {kMemberPosts, "http://my.example.com/ugc/post?page=3"},
      // Relative to the page's folder.
      {kMemberReplies, "http://my.example.com/ugc/reply?page=2"},
      {kMemberSubjectsLast, std::nullopt},
      {kMemberEmpty, std::nullopt},
  };
  for (const Case& c : cases) {
    std::shared_ptr<BBSLink> link = parsePage<kivUserCenterTopicParser>(c.page)->getLinkInfo();
    if (!c.next) {
      EXPECT_FALSE(link) << c.page.served;
      continue;
    }
    ASSERT_TRUE(link) << c.page.served;
    EXPECT_EQ(link->nextPageLink, c.next) << c.page.served;
  }
  auto noBody = parseText<kivUserCenterTopicParser>("", "http://my.example.com/ugc/post");
  EXPECT_FALSE(noBody->getLinkInfo());
  EXPECT_FALSE(noBody->getAllItems());
}

}  // namespace
}  // namespace qimu::testing
