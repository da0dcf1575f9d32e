// kivHotTopicParser on the main board's front page: the carousel and the hot threads.
#include "site/parse/kiv_hot_topic_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "list_page_support.h"
#include "site/model/kiv_bbs_item.h"

namespace qimu::testing {
namespace {

// A front page with the shapes the parser skips or keeps: pictures with an empty "alt", a link
// that is no thread page, a link without a picture and a picture without an address; hot
// threads in both regions, one of them in both, a link without a class, an empty title and a
// region the parser does not read.
constexpr char kEdgeFrontPage[] = R"(<html><body>
<div class="qvy-left">
  <div class="focus"><ul class="clearfix">
    <li><a href="/30010001.html"><img src="/img/focus1.jpg" alt="冬日雪景"></a></li>
    <li><a href="/30010002.html?from=focus"><img src="/img/focus2.jpg" alt=""></a></li>
    <li><a href="/about/"><img src="/img/focus3.jpg" alt="关于我们"></a></li>
    <li><a href="http://bbs.example.com/30010004.html?from=focus"><img src="http://img.example.com/focus4.jpg" alt="城市夜景"></a></li>
    <li><a href="/30010005.html"><span>没有图片</span></a></li>
    <li><a href="/30010006.html"><img alt="没有地址"></a></li>
  </ul></div>
  <div class="Lmain1"><div class="Lmain1-right"><ul>
    <li><a class="hot" href="/30020001.html">热帖一：年终总结</a></li>
    <li><a class="hot" href="/30020002.html">  </a></li>
    <li><a href="/30020003.html">没有样式的链接</a></li>
    <li><a class="hot" href="http://bbs.example.com/30020004.html">热帖四：雪景大片</a></li>
  </ul></div></div>
  <div class="box mt20">
    <a class="t" href="/30020001.html">热帖一：年终总结</a>
    <a class="t" href="/list/">更多</a>
    <a class="t" href="/30020005.html">热帖五：新人报到</a>
  </div>
</div>
<div class="qvy-right"><a class="hot" href="/30029999.html">右栏不读</a></div>
</body></html>)";

struct WantPicture {
  std::string title, url, photo, threadID;
};

// Compares by position, so the order of the wanted list counts as much as its content. The
// assertions are fatal only to this helper: after a failure it returns, and the calling test goes
// on with its next line.
void expectPictures(kivHotTopicParser& parser, const std::vector<WantPicture>& want) {
  std::optional<BBSTopicParser::PicItemList> pictures = parser.getAllPicItems();
  ASSERT_TRUE(pictures);
  // Must come before the loop, which uses one index for both lists.
  ASSERT_EQ(pictures->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // The list hands out pointers of a more general type. The cast proves the parser built the
    // site's own picture item, and the fields are read through it; a null result ends the helper
    // before it is used.
    auto item = std::dynamic_pointer_cast<kivBBSPicItem>((*pictures)[i]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, want[i].title);
    EXPECT_EQ(item->urlString, want[i].url);
    EXPECT_EQ(item->photoURL, want[i].photo);
    EXPECT_EQ(item->threadID, want[i].threadID);
  }
}

// Each wanted pair is a title and a thread id. The address is not listed, because it is rebuilt
// from the id, so this helper suits only threads on bbs.example.com whose links carry no query.
void expectHotThreads(kivHotTopicParser& parser,
                      const std::vector<std::pair<std::string, std::string>>& want) {
  std::optional<BBSTopicParser::ItemList> items = parser.getAllItems();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Only the type is checked here; the fields below are read through the list's own pointer.
    ASSERT_TRUE(std::dynamic_pointer_cast<kivBBSItem>((*items)[i]));
    EXPECT_EQ((*items)[i]->title, want[i].first);
    EXPECT_EQ((*items)[i]->threadID, want[i].second);
    EXPECT_EQ((*items)[i]->urlString, "http://bbs.example.com/" + want[i].second + ".html");
  }
}

TEST(KivHotTopicParserTest, TheSampleFrontPageShowsItsPicturesAndHotThreads) {
  // The served bytes are GBK and the expected titles are UTF-8, so a match also shows that the
  // text was converted on the way in.
  auto served = parsePage<kivHotTopicParser>(kFrontPage);
  expectPictures(*served,
                 {{"周末去哪儿爬山？求推荐路线", "http://bbs.example.com/10110001.html",
                   "http://img.example.com/pic/sample/1.png", "10110001"},
                  {"家常红烧肉怎么做才不腻", "http://bbs.example.com/10110002.html?from=focus",
                   "http://img.example.com/pic/sample/2.png", "10110002"},
                  {"第一次养猫要准备什么", "http://bbs.example.com/10110005.html",
                   "http://img.example.com/pic/sample/3.png", "10110005"}});
  // Every hot thread once, the region on the right first.
  expectHotThreads(*served, {{"周末去哪儿爬山？求推荐路线", "10110001"},
                             {"家常红烧肉怎么做才不腻", "10110002"},
                             {"晚上跑步戴什么耳机好", "10110003"},
                             {"最近在读的一本书", "10110004"},
                             {"第一次养猫要准备什么", "10110005"},
                             {"老车换新车，大家怎么选", "10110006"},
                             {"欢迎新朋友，来这里打个招呼", "10110007"}});
}

TEST(KivHotTopicParserTest, CarouselTakesLinkedPicturesWithTitleAndThreadAddress) {
  auto edges = parseText<kivHotTopicParser>(kEdgeFrontPage, "http://bbs.example.com/");
  expectPictures(*edges, {{"冬日雪景", "http://bbs.example.com/30010001.html",
                           "http://bbs.example.com/img/focus1.jpg", "30010001"},
                          {"城市夜景", "http://bbs.example.com/30010004.html?from=focus",
                           "http://img.example.com/focus4.jpg", "30010004"}});
}

TEST(KivHotTopicParserTest, HotThreadsFromBothRegionsInOrderDuplicatesKept) {
  auto edges = parseText<kivHotTopicParser>(kEdgeFrontPage, "http://bbs.example.com/");
  // The first two rows come from "Lmain1-right" and the last two from "box mt20". Thread 30020001
  // stands in both regions and so appears twice, at positions 0 and 2. The blank title, the link
  // without a class, "/list/" and the link in the right column add no row.
  expectHotThreads(*edges, {{"热帖一：年终总结", "30020001"},
                            {"热帖四：雪景大片", "30020004"},
                            {"热帖一：年终总结", "30020001"},
                            {"热帖五：新人报到", "30020005"}});
}

TEST(KivHotTopicParserTest, APageWithoutTheRegionsOrBody) {
  // This page has a body but neither a carousel nor a hot thread region, and its div has the class
  // "qvy-left x" rather than "qvy-left". The lists are then present and empty.
  auto other = parseText<kivHotTopicParser>(
      "<html><body><div class='qvy-left x'><a class='t' "
      "href='/30020001.html'>t</a></div></body></html>",
      "http://bbs.example.com/");
  EXPECT_TRUE(other->getAllItems()->empty());
  EXPECT_TRUE(other->getAllPicItems()->empty());
  // Empty text gives no list at all, which a caller can tell apart from the empty list above.
  auto empty = parseText<kivHotTopicParser>("", "http://bbs.example.com/");
  EXPECT_FALSE(empty->getAllItems());
  EXPECT_FALSE(empty->getAllPicItems());
}

}  // namespace
}  // namespace qimu::testing
