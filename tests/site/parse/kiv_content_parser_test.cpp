// kivContentParser on the sample site's thread pages: every query of the parser meets a page
// shaped the way the site writes it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/charsets/kw_charset_convert.h"
#include "common/text/icu_regex.h"
#include "engine/model/bbs_item.h"
#include "platform/foundation/class_registry.h"
#include "site/model/kiv_bbs_link.h"
#include "thread_page_support.h"

namespace qimu::testing {
namespace {

// Each name is both a stored page and the last part of its address, as PageNumbers shows. The
// malformed page 10040001_1 is not listed: it holds bytes that no decoder accepts, so it could not
// pass the conversion below.
const char* const kPages[] = {"10010001_1", "10010001_2",      "10010001_3", "10010001_only_1",
                              "10020001_1", "10030001_1"};

TEST_F(ThreadPageTest, ServedPagesAreTheGbkFormOfTheirOriginals) {
  for (const char* name : kPages) {
    // The bytes need a name of their own: the span passed to the converter only points into them
    // and does not keep them alive.
    Data bytes = servedPage(name);
    std::optional<std::string> text =
        KWCharsetConvert::UTF8FromGBKData(std::span<const uint8_t>(bytes.data(), bytes.size()));
    ASSERT_TRUE(text) << name;
    EXPECT_EQ(*text, originalPage(name)) << name;
  }
}

// A title of nullopt means that the query returns none, while the counts are still expected to be
// written.
struct CountCase {
  const char* page;
  std::optional<std::string> title;
  uint64_t access, reply;
};

TEST_F(ThreadPageTest, TitleAndCountsInEveryLayout) {
  const CountCase cases[] = {
      {"10010001_1", "周末去哪儿爬山？求推荐路线", 340, 12},
      // The reply count shown first: the larger number is still the access count.
      {"10010001_2", "周末去哪儿爬山？求推荐路线", 341, 12},
      // Counts from the basic-message block.
      {"10010001_3", "周末去哪儿爬山？求推荐路线", 342, 13},
      {"10010001_only_1", "周末去哪儿爬山？求推荐路线", 343, 13},
      // Compact layout: counts from its header, no title.
      {"10020001_1", std::nullopt, 88, 7},
      // No count nodes: both written as 0.
      {"10030001_1", std::nullopt, 0, 0},
  };
  for (const CountCase& c : cases) {
    // 777 is a count that no case expects, so a 0 in the last case shows that the parser wrote it
    // and did not just leave the variable alone.
    uint64_t access = 777, reply = 777;
    EXPECT_EQ(page(c.page)->getPostsTitleAndPostsReplyInfo(&access, &reply), c.title) << c.page;
    EXPECT_EQ(access, c.access) << c.page;
    EXPECT_EQ(reply, c.reply) << c.page;
  }
  // Null places are allowed.
  EXPECT_TRUE(page("10010001_1")->getPostsTitleAndPostsReplyInfo(nullptr, nullptr));
}

TEST_F(ThreadPageTest, APageWithoutBodyAnswersNothingAndWritesNothing) {
  const std::string text = "<html><head><title>x</title></head></html>";
  std::shared_ptr<kivContentParser> parser =
      parserOf(Data(text.begin(), text.end()), "http://bbs.example.com/1_1.html");
  // With no body the places keep their 5 and 6. That differs from a page which has a body but no
  // count nodes, where both become 0, so a caller should set its own starting values.
  uint64_t access = 5, reply = 6;
  EXPECT_FALSE(parser->getPostsTitleAndPostsReplyInfo(&access, &reply));
  EXPECT_EQ(access, 5u);
  EXPECT_EQ(reply, 6u);
  EXPECT_FALSE(parser->getOwner());
  // Missing, not empty: a page with a body but no posts gives an empty list instead.
  EXPECT_FALSE(parser->getAllPost());
  EXPECT_FALSE(parser->getReplyParams());
  EXPECT_FALSE(parser->getReplyURL());
  // The link object is made even here and falls back to page 1 of 1, so callers can ask for it
  // without a body. Its oldPageURL stays unset although the parser was given an address.
  std::shared_ptr<BBSLink> link = parser->getLinkInfo();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->currentPage, 1);
  EXPECT_EQ(link->totalPage, 1);
  EXPECT_FALSE(std::dynamic_pointer_cast<kivBBSLink>(link)->oldPageURL);
}

TEST_F(ThreadPageTest, StarterPostOfTheMainLayout) {
  std::shared_ptr<kivContentParser> parser = page("10010001_1");
  std::shared_ptr<BBSPost> owner = parser->getOwner();
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->rpUserName, "山间小路");
  EXPECT_EQ(owner->rpUserID, "501");
  EXPECT_EQ(owner->rpUserMainPageUrl, "http://bbs.example.com/space/501");
  EXPECT_EQ(owner->rpDateString, "2015-03-21 18:02");
  EXPECT_EQ(owner->mFloor, "楼主");
  // Marks the starter's post as such; the replies further down expect false.
  EXPECT_TRUE(owner->bRootWirter);
  ASSERT_TRUE(owner->mContentString);
  // A reference into the post, valid as long as owner holds it.
  const std::string& html = *owner->mContentString;
  // Pictures: "data-src" wins; "SRC" is read; the smiley stays.
  EXPECT_NE(html.find(R"~(<img src="http://img.example.com/pic/2015/0321/a1.jpg">)~"), std::string::npos) << html;
  EXPECT_NE(html.find(R"~(<img src="http://img.example.com/pic/2015/0321/a2.jpg">)~"), std::string::npos) << html;
  EXPECT_NE(html.find(R"~(<img src="http://bbs.example.com/face/12.gif">)~"), std::string::npos) << html;
  EXPECT_EQ(html.find("loading.gif"), std::string::npos) << html;
  // Videos: the JW Player file, Youku, the MP4 embed; the video element gets no second one. The
  // players' own embeds do not reach the page.
  EXPECT_NE(html.find(R"~(<video><source src="http://video.example.com/clip/hill.mp4" type="video/mp4"></source></video>)~"), std::string::npos) << html;
  // The player's video id becomes part of a playlist address, so the page gets a plain video
  // element in place of the player.
  EXPECT_NE(html.find(R"~(<video src="http://pl.youku.example.com/player/getRealM3U8/vid/XMTIzNDU2Nzg5/type/video.m3u8"></video></p>)~"), std::string::npos) << html;
  EXPECT_NE(html.find(R"~(<video src="http://video.example.com/clip/river.mp4"></video></p>)~"), std::string::npos) << html;
  EXPECT_EQ(html.find("<embed"), std::string::npos) << html;
  // The first and last positions agree when the name stands at most once, so a second element made
  // for the same clip would fail here.
  EXPECT_EQ(html.find("lake.mp4"), html.rfind("lake.mp4")) << html;
  // The player script and the image's handler are gone; the Chinese link reads as itself.
  EXPECT_EQ(html.find("<script"), std::string::npos) << html;
  EXPECT_EQ(html.find("onload"), std::string::npos) << html;
  EXPECT_NE(html.find("http://bbs.example.com/路线/map.html"), std::string::npos) << html;
}

TEST_F(ThreadPageTest, StarterPostIsReadOnce) {
  std::shared_ptr<kivContentParser> parser = page("10010001_1");
  std::shared_ptr<BBSPost> first = parser->getOwner();
  ASSERT_TRUE(first);
  std::shared_ptr<BBSPost> second = parser->getOwner();
  // Compares the pointers, not the contents: the second call must hand back the same post object,
  // which mPoster() gives out as well.
  EXPECT_EQ(first, second);
  EXPECT_EQ(parser->mPoster(), first);
  // The content was rewritten once: one video element per embed.
  std::optional<HTMLNode> content = parser->body()->nodeForXPath("//div[contains(@class,'article-cont')]");
  ASSERT_TRUE(content);
  // Three elements made from the JW Player, Youku and MP4 embeds, plus the one the page already
  // had, make four. They are found through body() because getOwner rewrites the parser's own tree;
  // reading the post again from that tree would work on content already changed.
  EXPECT_EQ(content->nodesForXPath("//video")->size(), 4u);
}

TEST_F(ThreadPageTest, StarterNameFromTheLandlordBlock) {
  std::shared_ptr<BBSPost> owner = page("10010001_2")->getOwner();
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->rpUserName, "山间小路");
  // No home link: the name link's own address.
  EXPECT_EQ(owner->rpUserMainPageUrl, "http://bbs.example.com/space/501");
  EXPECT_EQ(owner->rpUserID, "501");
  EXPECT_EQ(owner->rpDateString, "2015-03-21 18:02");
}

TEST_F(ThreadPageTest, CompactLayoutTakesTheAuthorFromTheItem) {
  // This layout does not name its author, so without an item there is no starter post at all.
  EXPECT_FALSE(page("10020001_1")->getOwner());

  std::shared_ptr<kivContentParser> parser = page("10020001_1");
  auto item = std::make_shared<BBSItem>();
  item->author = "花间";
  item->authorid = "601";
  // The item must be set before getOwner, which takes the name and id from it. The date and the
  // content checked below still come from the page.
  parser->setMItem(item);
  std::shared_ptr<BBSPost> owner = parser->getOwner();
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->rpUserName, "花间");
  EXPECT_EQ(owner->rpUserID, "601");
  EXPECT_EQ(owner->mFloor, "楼主");
  EXPECT_EQ(owner->rpDateString, "2015-04-02 09:15");
  ASSERT_TRUE(owner->mContentString);
  EXPECT_NE(owner->mContentString->find("换季的时候皮肤容易干"), std::string::npos);
  // The fallback is a list of one entry, so a missing list counts as 1 and fails; just a list that
  // is present and empty gives 0.
  EXPECT_EQ(parser->getAllPost().value_or(BBSContentParser::PostList{1}).size(), 0u);
}

TEST_F(ThreadPageTest, PageWithoutPostsHasNoStarterAndNoReplies) {
  std::shared_ptr<kivContentParser> parser = page("10030001_1");
  EXPECT_FALSE(parser->getOwner());
  std::optional<BBSContentParser::PostList> replies = parser->getAllPost();
  // The page has a body, so the list is there but holds nothing.
  ASSERT_TRUE(replies);
  EXPECT_TRUE(replies->empty());
}

// What one reply must show. The two lists hold pieces of markup that its content must have or must
// not have, so a case need not spell out the whole content.
struct ReplyCase {
  const char* name;
  const char* id;
  const char* date;
  const char* floor;
  std::vector<std::string> contains;
  std::vector<std::string> lacks;
};

// Compares the replies in page order. The fatal checks here leave this helper and not the test
// that called it, so a caller goes on after a failure; gtest also requires the helper to return
// void for them.
void expectReplies(const std::optional<BBSContentParser::PostList>& posts,
                   const std::vector<ReplyCase>& expected) {
  ASSERT_TRUE(posts);
  ASSERT_EQ(posts->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const BBSPost& post = *(*posts)[i];
    const ReplyCase& c = expected[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(post.rpUserName, c.name);
    // A missing id reads as an empty text, so a case with "" would accept both.
    EXPECT_EQ(post.rpUserID.value_or(""), c.id);
    EXPECT_EQ(post.rpDateString, c.date);
    EXPECT_EQ(post.mFloor, c.floor);
    // Holds for the starter's own replies too: 山间小路, id 501, started the thread and answers on
    // floor 7, and that post is not marked. The flag belongs to the post, not to the member.
    EXPECT_FALSE(post.bRootWirter);
    // Missing content becomes an empty text, so a required piece is reported as not found and
    // nothing is dereferenced.
    const std::string html = post.mContentString.value_or("");
    for (const std::string& part : c.contains) EXPECT_NE(html.find(part), std::string::npos) << html;
    for (const std::string& part : c.lacks) EXPECT_EQ(html.find(part), std::string::npos) << html;
  }
}

TEST_F(ThreadPageTest, RepliesOfTheFirstPage) {
  // The starter's post is not in this list, so it begins at floor 2. The first case also forbids
  // the next member's name, which shows that one reply's content does not run into the following
  // one.
  expectReplies(
      page("10010001_1")->getAllPost(),
      {{"小溪流", "502", "2015-03-21 18:30", "2", {"<p>北山的秋天最好看，推荐走西线。</p>"}, {"老王头"}},
       // No username attribute: the profile link's text; the quote stays, script goes.
       {"老王头", "503", "2015-03-21 19:05", "3",
        {"<blockquote class=\"quote\">引用 小溪流：", "同意楼上，", ">西线</a>人少。"},
        {"<script", "steal", "javascript", "onclick"}},
       // Empty text block: the trailing bare div is the content.
       {"爱摄影的猫", "504", "2015-03-22 08:11", "4",
        {"<div class=\"inner-txt\"></div><div>补一张照片：<img src=\"http://img.example.com/pic/2015/0322/c1.jpg\">"},
        {}}});
}

TEST_F(ThreadPageTest, RepliesOfTheMiddlePage) {
  // The floor is not the place in the list: the first entry here is floor 6.
  expectReplies(
      page("10010001_2")->getAllPost(),
      {// The deleted reply has no content and is skipped. The username link has no space
       // address: the id comes from the profile link; the trailing block holds a line break.
       {"晨跑者", "506", "2015-03-23 11:20", "6",
        {"早上六点出发正好。", "<div class=\"sign\">早起的人<br>运气不会太差</div>"},
        {}},
       {"山间小路", "501", "2015-03-23 12:45", "7",
        {"<img src=\"http://img.example.com/pic/2015/0323/d1.jpg\">"},
        {"loading.gif"}}});
}

TEST_F(ThreadPageTest, RepliesOfTheLastPageLookUpTheirVideos) {
  // The answer must be in place before getAllPost, which makes this request while it reads the
  // replies. The embed's playlist abc123 is looked up, the answer names vid 5566, and the element
  // then points to ipad5566.m3u8.
  transport_->respond(
      "GET", "http://hot.vrs.sohu.example.com/pl/videolist?playlistid=abc123&order=0&encoding=utf-8",
      FakeResponse::text(R"~({"vid":"5566"})~", 200, "application/json"));
  std::shared_ptr<kivContentParser> parser = page("10010001_3");
  expectReplies(
      parser->getAllPost(),
      {{"视频达人", "507", "2015-03-29 20:00", "8",
        {"<p>我拍的视频：</p>", "<video src=\"http://hot.vrs.sohu.example.com/ipad5566.m3u8\"></video>"},
        {"<embed"}},
       {"老司机", "508", "2015-03-30 07:30", "9", {"http://bbs.example.com/post/20150330"}, {}},
       // No username attribute and a profile link on the member home, another host of the site.
       {"山里人", "509", "2015-03-30 09:15", "10", {"西线的枫叶正红。"}, {}}});
  // The same address that the reply on floor 9 links to counts as a thread of the site.
  EXPECT_TRUE(parser->isInnerItem("http://bbs.example.com/post/20150330"));
}

TEST_F(ThreadPageTest, OnlyAuthorPage) {
  std::shared_ptr<kivContentParser> parser = page("10010001_only_1");
  ASSERT_TRUE(parser->getOwner());
  // On the author-only page the reply keeps its floor 7 from the full thread although it is the
  // sole entry, and the starter post stays out of the list.
  expectReplies(parser->getAllPost(),
                {{"山间小路", "501", "2015-03-23 12:45", "7", {"谢谢大家"}, {}}});
}

TEST_F(ThreadPageTest, HiddenPicturesOnTheThreadPage) {
  // Set before the post is read, because the picture markup is settled when getOwner builds the
  // content.
  Settings::defaultSetting()->setLoadImage(false);
  std::shared_ptr<BBSPost> owner = page("10010001_1")->getOwner();
  ASSERT_TRUE(owner);
  const std::string html = owner->mContentString.value_or("");
  // A hidden picture keeps its address in "original" and gets a showimg link beside it, so it can
  // still be opened. No src may point to the picture host, or the page would load it anyway. The
  // smiley keeps its src.
  EXPECT_NE(html.find(R"~(original="http://img.example.com/pic/2015/0321/a1.jpg")~"), std::string::npos) << html;
  EXPECT_NE(html.find(R"~(<a class="append" href="http://showimg/)~"), std::string::npos) << html;
  EXPECT_NE(html.find(R"~(<img src="http://bbs.example.com/face/12.gif">)~"), std::string::npos) << html;
  EXPECT_EQ(html.find(R"~(src="http://img.example.com/pic)~"), std::string::npos) << html;
}

struct LinkCase {
  const char* page;
  int32_t current, total;
};

TEST_F(ThreadPageTest, PageNumbers) {
  // The author-only page counts for itself: 1 of 1, although the full thread has three pages.
  const LinkCase cases[] = {{"10010001_1", 1, 3}, {"10010001_2", 2, 3},      {"10010001_3", 3, 3},
                            {"10010001_only_1", 1, 1}, {"10020001_1", 1, 1}, {"10030001_1", 1, 1}};
  for (const LinkCase& c : cases) {
    // getLinkInfo returns the base type; the cast gives access to the site link's own members and
    // is null for any other class.
    auto link = std::dynamic_pointer_cast<kivBBSLink>(page(c.page)->getLinkInfo());
    ASSERT_TRUE(link) << c.page;
    EXPECT_EQ(link->currentPage, c.current) << c.page;
    EXPECT_EQ(link->totalPage, c.total) << c.page;
    EXPECT_EQ(link->oldPageURL, std::string("http://bbs.example.com/") + c.page + ".html");
  }
  auto link = std::dynamic_pointer_cast<kivBBSLink>(page("10010001_2")->getLinkInfo());
  // The address is derived from the page's own by changing the page number: 10010001_2 becomes
  // 10010001_3. Page 4 lies past the total of 3 and gives nothing.
  EXPECT_EQ(link->getPageLink(3), "http://bbs.example.com/10010001_3.html");
  EXPECT_FALSE(link->getPageLink(4));
}

TEST_F(ThreadPageTest, ReplyFormFields) {
  std::optional<Dictionary> params = page("10010001_1")->getReplyParams();
  ASSERT_TRUE(params);
  // The exact size also shows that no other key, such as needcap, slips in when the form does not
  // ask for a code.
  EXPECT_EQ(params->size(), 3u);
  EXPECT_EQ((*params)["subjectId"].stringValue(), "10010001");
  EXPECT_EQ((*params)["currformid"].stringValue(), "form_8f3a");
  EXPECT_EQ((*params)["fmtoken"].stringValue(), "tok-5c1e");

  std::optional<Dictionary> none = page("10010001_2")->getReplyParams();
  ASSERT_TRUE(none);
  // A page without the form gives an empty dictionary, while a page without a body gives none, so
  // callers have to check for the fields and not just for the dictionary.
  EXPECT_EQ(none->size(), 0u);

  // The elements are there but the input has no value and currformid is bare, which must give an
  // empty text and not drop the key.
  const std::string text =
      R"~(<html><body><input class="subjectId"><div class="postReply-bottom"><span currformid fmtoken="t"></span></div></body></html>)~";
  std::optional<Dictionary> empty =
      parserOf(Data(text.begin(), text.end()), "http://bbs.example.com/1_1.html")->getReplyParams();
  ASSERT_TRUE(empty);
  EXPECT_EQ((*empty)["subjectId"].stringValue(), "");
  EXPECT_TRUE((*empty)["subjectId"].isString());
  EXPECT_FALSE(empty->contains("needcap"));

  // A form that asks for a verification code says so on the same element.
  const std::string marked =
      R"~(<html><body><div class="postReply-bottom"><button currformid="f" fmtoken="t" needcap="need"></button></div></body></html>)~";
  std::optional<Dictionary> code =
      parserOf(Data(marked.begin(), marked.end()), "http://bbs.example.com/1_1.html")->getReplyParams();
  ASSERT_TRUE(code);
  EXPECT_EQ((*code)["needcap"].stringValue(), "need");
}

TEST_F(ThreadPageTest, InnerThreadLinksStayOnTheBoardHost) {
  struct Case {
    std::optional<std::string> link;
    bool inner;
  };
  // The path needs enough digits: 20150330 has eight and passes, 2015033 has seven and does not.
  // Scheme and host are compared without case, blanks and line ends around the address are
  // ignored, and both http and https are accepted.
  const Case cases[] = {
      {"http://bbs.example.com/post/20150330", true},
      {"HTTP://BBS.Example.COM/read/12345678?from=list#top", true},
      {"https://bbs.example.com/post/20150330", true},
      {" http://bbs.example.com/post/20150330\n", true},
      {"http://bbs.example.com/post/2015033", false},
      // The host's dots are literal and the host is the whole authority's host.
      {"http://bbsXexampleYcom/post/20150330", false},
      {"http://bbs.example.com.evil.example.net/post/20150330", false},
      {"http://evil.example.net/bbs.example.com/post/20150330", false},
      {"http://evil.example.net/?u=bbs.example.com/post/20150330", false},
      {"javascript:alert('bbs.example.com/post/20150330')", false},
      {"ftp://bbs.example.com/post/20150330", false},
      {"http://bbs2.example.com/post/20150330", false},
      {std::nullopt, false},
  };
  std::shared_ptr<kivContentParser> parser = page("10010001_1");
  for (const Case& c : cases) {
    EXPECT_EQ(parser->isInnerItem(c.link), c.inner) << c.link.value_or("(nil)");
  }
}

TEST_F(ThreadPageTest, SmileysAndImageAttributes) {
  // No page is loaded: these queries work on their argument or on fixed values.
  kivContentParser parser;
  // "face/1xgif" counts as a smiley because the dot in the pattern stands for any one character;
  // "face/smile.gif" fails for want of a digit.
  const std::pair<const char*, bool> cases[] = {
      {"http://bbs.example.com/face/12.gif", true},
      {"http://bbs.example.com/FACE/7.GIF", true},
      {"face/1xgif", true},
      {"http://bbs.example.com/face/smile.gif", false},
      {"http://img.example.com/pic/face.jpg", false},
      {"", false},
  };
  for (const auto& [url, smiley] : cases) EXPECT_EQ(parser.isEmotionPhoto(url), smiley) << url;
  // Addresses are read by hand where they are ASCII: always as the pattern reads them.
  const std::optional<IcuRegex> pattern =
      IcuRegex::compile("face/\\d+.gif", IcuRegex::kCaseInsensitive);
  ASSERT_TRUE(pattern);
  // The traps lie in backtracking and character classes. In "face/12gif" the digits give back the
  // 2 for the dot to take, so it matches; "face/1gif" has no digit to spare and fails. The dot
  // does not take a line feed, but it takes a tab or \x7f. \d in ICU also covers digits outside
  // ASCII, such as the Arabic one here.
  const char* const tricky[] = {
      "face/12gif",      "face/1gif",        "face/12\ngif",         "face/1\ngif",
      "face/1\tgif",     "face//1.gif",      "xface/3.GiF?x=1",      "face/.gif",
      "face/9.gi",       "FaCe/0000.gifs",   "fac/1.gif face/2.gif", "face/١.gif",
      "face/12.gif#表情", "Face/5\x7fgif",    "ſ",
  };
  for (const char* url : tricky) {
    // The expected value comes from the pattern itself, so the hand-written reading cannot drift
    // from it on these addresses.
    EXPECT_EQ(parser.isEmotionPhoto(url), pattern->isFound(std::string_view(url))) << url;
  }
  // The comparison covers the order as well, and the order is a ranking: data-src stands before
  // src.
  EXPECT_EQ(parser.imgAttributes(), (std::vector<std::string>{"data-src", "src", "SRC"}));
  EXPECT_EQ(parser.nodeStringFilter("<p>x</p>"), "<p>x</p>");
}

TEST_F(ThreadPageTest, MalformedPageIsReadAsFarAsItGoes) {
  std::shared_ptr<kivContentParser> parser = page("10040001_1");
  // Starting from 9 shows that both counts are written as 0 when the labels carry no number.
  uint64_t access = 9, reply = 9;
  parser->getPostsTitleAndPostsReplyInfo(&access, &reply);
  // "阅读：abc" and "回复：" hold no digits.
  EXPECT_EQ(access, 0u);
  EXPECT_EQ(reply, 0u);
  // Starter, replies and title are asked of one parser in turn, so the title checked below is read
  // after the other queries have worked on the same tree.
  std::shared_ptr<BBSPost> owner = parser->getOwner();
  std::optional<BBSContentParser::PostList> posts = parser->getAllPost();
  // Whatever libxml2 recovers is read; the bytes no decoder accepts end the page.
  EXPECT_EQ(parser->getPostsTitleAndPostsReplyInfo(nullptr, nullptr), "坏掉的页面");
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->rpUserName, "无名氏");
  // Without a readable id the field stays unset; the name is still taken.
  EXPECT_FALSE(owner->rpUserID);
  ASSERT_TRUE(posts);
  ASSERT_EQ(posts->size(), 1u);
  const std::string html = (*posts)[0]->mContentString.value_or("");
  EXPECT_NE(html.find("没有闭合的回复"), std::string::npos) << html;
  // The stray "<" is text in the recovered tree, so it comes out escaped.
  EXPECT_NE(html.find("第二条&lt;"), std::string::npos) << html;
  std::shared_ptr<BBSLink> link = parser->getLinkInfo();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->currentPage, 1);
  EXPECT_EQ(link->totalPage, 1);
}

TEST_F(ThreadPageTest, RegisteredForTheParserClassHook) {
  ClassRegistry& registry = ClassRegistry::shared();
  // The hook finds parsers by class name, so both the name's ancestry and its creation must work;
  // a renamed or unregistered class would fail here.
  EXPECT_TRUE(registry.isSubclass("kivContentParser", "BBSContentParser"));
  EXPECT_TRUE(registry.createAs<kivContentParser>("kivContentParser"));
}

}  // namespace
}  // namespace qimu::testing
