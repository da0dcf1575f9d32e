// The sample site's demo board, the forum a newcomer sees first: its lists agree with its
// threads, it has no blank rows, and every link on its pages answers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <deque>
#include <set>

#include "engine/model/bbs_item.h"
#include "engine/parse/bbs_topic_parser.h"
#include "platform/foundation/class_registry.h"
#include "support/test_context.h"
#include "platform/net/url.h"
#include "sample-site/forum_routes.h"
#include "sample-site/sample_site_fixture.h"
#include "site/parse/kiv_content_parser.h"

namespace qimu {
namespace {

class DemoBoardTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    sample::installForumRoutes(site);
  }
  // What the site answers a GET of the address (through its routes, as a browser asks).
  httplib::Result get(const URL& url) {
    httplib::Client client("127.0.0.1", site.port());
    return client.Get(url.pathAndQuery(), {{"Host", url.host()}});
  }
  // The board's list page as the list screens ask for it.
  std::string listPage(int page) {
    httplib::Client client("127.0.0.1", site.port());
    auto answer = client.Post("/ajax/page/subList", {{"Host", "bbs.example.com"}},
                              "mainPlateId=1&subPlateId=0&pageIndex=" + std::to_string(page),
                              "application/x-www-form-urlencoded");
    EXPECT_TRUE(answer && answer->status == 200);
    return answer ? answer->body : std::string();
  }
  TestContext process;
};

Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }

// The values of the page's href and src attributes, in order.
std::vector<std::string> linksOf(const std::string& page) {
  std::vector<std::string> links;
  for (std::string_view attribute : {"href=\"", "src=\""}) {
    for (size_t at = page.find(attribute); at != std::string::npos;
         at = page.find(attribute, at + 1)) {
      const size_t start = at + attribute.size();
      const size_t end = page.find('"', start);
      if (end != std::string::npos) links.push_back(page.substr(start, end - start));
    }
  }
  return links;
}

// A page of the demo board itself: a thread page or a member page.
bool isDemoPage(const URL& url) {
  const std::string& path = url.path();
  const bool thread = path.rfind("/1011", 0) == 0 && path.ends_with(".html");
  const bool member = path.rfind("/space/6", 0) == 0 && path.size() == 10;
  return url.host() == "bbs.example.com" && (thread || member);
}

TEST_F(DemoBoardTest, ListRowsAgreeWithTheirThreadsAndNoneIsBlank) {
  size_t rows = 0;
  for (int page = 1; page <= 2; ++page) {
    auto list = ClassRegistry::shared().createAs<BBSTopicParser>("kivTopicParser");
    ASSERT_TRUE(list && list->initWithGBKData(bytes(listPage(page))));
    list->setMHtmlUrl(std::string("http://bbs.example.com/ajax/page/subList"));
    const auto items = list->getAllItems();
    ASSERT_TRUE(items && !items->empty()) << "page " << page;
    for (const auto& item : *items) {
      ASSERT_TRUE(item && item->urlString);
      SCOPED_TRACE(*item->urlString);
      ++rows;
      EXPECT_FALSE(item->title.value_or("").empty());
      EXPECT_FALSE(item->author.value_or("").empty());
      auto page1 = get(*URL::parse(*item->urlString));
      ASSERT_TRUE(page1);
      ASSERT_EQ(page1->status, 200);
      kivContentParser thread;
      ASSERT_TRUE(thread.initWithGBKData(bytes(page1->body)));
      thread.setMHtmlUrl(*item->urlString);
      uint64_t views = 0, replies = 0;
      EXPECT_EQ(thread.getPostsTitleAndPostsReplyInfo(&views, &replies), item->title);
      EXPECT_EQ(views, item->mAccessNumber());
      EXPECT_EQ(replies, item->mReplyNumber());
      auto owner = thread.getOwner();
      ASSERT_TRUE(owner);
      EXPECT_EQ(owner->rpUserName, item->author);
    }
  }
  EXPECT_EQ(rows, 7u);
}

// Every address on the demo board's pages answers 200, following the board's own pages (its
// lists, threads and members); the front page they link to is checked, not followed.
TEST_F(DemoBoardTest, EveryLinkOnItsPagesAnswers) {
  std::deque<std::pair<URL, std::string>> pages;
  const URL listURL = *URL::parse("http://bbs.example.com/ajax/page/subList");
  pages.emplace_back(listURL, listPage(1));
  pages.emplace_back(listURL, listPage(2));
  std::set<std::string> checked;
  while (!pages.empty()) {
    auto [base, body] = pages.front();
    pages.pop_front();
    for (const std::string& reference : linksOf(body)) {
      auto target = URL::parse(reference, base);
      ASSERT_TRUE(target) << reference;
      const std::string address = target->absoluteString();
      if (!checked.insert(address).second) continue;
      auto answer = get(*target);
      ASSERT_TRUE(answer) << address;
      EXPECT_EQ(answer->status, 200) << address << " on " << base.absoluteString();
      if (answer->status == 200 && isDemoPage(*target)) {
        pages.emplace_back(*target, answer->body);
      }
    }
  }
  EXPECT_GT(checked.size(), 20u);
}

}  // namespace
}  // namespace qimu
