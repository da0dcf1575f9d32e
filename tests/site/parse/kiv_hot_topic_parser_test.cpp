// kivHotTopicParser on the main board's front page: the carousel and the hot threads.
#include "site/parse/kiv_hot_topic_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "list_page_support.h"
#include "site/model/kiv_bbs_item.h"

namespace qimu::testing {
namespace {

TEST(KivHotTopicParserTest, CarouselTakesLinkedPicturesWithTitleAndThreadAddress) {
  // Skipped: an empty "alt", a link that is no thread page, a link without a picture and a
  // picture without an address.
  std::optional<BBSTopicParser::PicItemList> pictures =
      parsePage<kivHotTopicParser>(kFrontPage)->getAllPicItems();
  ASSERT_TRUE(pictures);
  struct Want {
    std::string title, url, photo, threadID;
  };
  const std::vector<Want> want = {
      {"冬日雪景", "http://bbs.example.com/30010001.html", "http://bbs.example.com/img/focus1.jpg",
       "30010001"},
      {"城市夜景", "http://bbs.example.com/30010004.html?from=focus",
       "http://img.example.com/focus4.jpg", "30010004"},
  };
  ASSERT_EQ(pictures->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    auto item = std::dynamic_pointer_cast<kivBBSPicItem>((*pictures)[i]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, want[i].title);
    EXPECT_EQ(item->urlString, want[i].url);
    EXPECT_EQ(item->photoURL, want[i].photo);
    EXPECT_EQ(item->threadID, want[i].threadID);
  }
}

TEST(KivHotTopicParserTest, HotThreadsFromBothRegionsInOrderDuplicatesKept) {
  std::optional<BBSTopicParser::ItemList> items =
      parsePage<kivHotTopicParser>(kFrontPage)->getAllItems();
  ASSERT_TRUE(items);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"热帖一：年终总结", "30020001"},
      {"热帖四：雪景大片", "30020004"},
      {"热帖一：年终总结", "30020001"},
      {"热帖五：新人报到", "30020005"},
  };
  ASSERT_EQ(items->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_TRUE(std::dynamic_pointer_cast<kivBBSItem>((*items)[i]));
    EXPECT_EQ((*items)[i]->title, want[i].first);
    EXPECT_EQ((*items)[i]->threadID, want[i].second);
    EXPECT_EQ((*items)[i]->urlString, "http://bbs.example.com/" + want[i].second + ".html");
  }
}

TEST(KivHotTopicParserTest, APageWithoutTheRegionsOrBody) {
  auto other = parseText<kivHotTopicParser>(
      "<html><body><div class='qvy-left x'><a class='t' "
      "href='/30020001.html'>t</a></div></body></html>",
      "http://bbs.example.com/");
  EXPECT_TRUE(other->getAllItems()->empty());
  EXPECT_TRUE(other->getAllPicItems()->empty());
  auto empty = parseText<kivHotTopicParser>("", "http://bbs.example.com/");
  EXPECT_FALSE(empty->getAllItems());
  EXPECT_FALSE(empty->getAllPicItems());
}

}  // namespace
}  // namespace qimu::testing
