// The one-walk reading of thread pages against the queries that define it: every page of the
// sample site and of the fixtures, and pages made for the edge cases of each query, give the
// same records field by field, with pictures shown and hidden and the getters asked in either
// order. Where the walk cannot be sure, the getter runs its queries.
#include <filesystem>
#include <string>
#include <vector>

#include "thread_page_snapshot.h"
#include "thread_page_support.h"

namespace qimu::testing {
namespace {

namespace fs = std::filesystem;

class ThreadPageWalkTest : public ThreadPageTest {
 protected:
  std::shared_ptr<kivContentParser> reading(const Data& bytes, ThreadPageReading how) {
    std::shared_ptr<kivContentParser> parser = parserOf(bytes, "http://bbs.example.com/10010001_2.html");
    parser->setThreadPageReading(how);
    return parser;
  }

  // Both readings of the page agree in every field, in both orders, pictures shown or hidden.
  void expectSameRecords(const Data& bytes, const std::string& name) {
    for (bool loadImage : {true, false}) {
      Settings::defaultSetting()->setLoadImage(loadImage);
      for (GetterOrder order : {GetterOrder::reader, GetterOrder::reversed}) {
        ThreadPageSnapshot queries = snapshotOf(*reading(bytes, ThreadPageReading::queries), order);
        ThreadPageSnapshot walk = snapshotOf(*reading(bytes, ThreadPageReading::walk), order);
        std::optional<std::string> difference = firstDifference(queries, walk);
        EXPECT_FALSE(difference) << name << (loadImage ? "" : ", pictures hidden")
                                 << (order == GetterOrder::reader ? "" : ", reversed") << "\n  "
                                 << difference.value_or("");
      }
    }
    Settings::defaultSetting()->setLoadImage(true);
  }

  // Whether the walk answers each getter of the page itself.
  std::vector<bool> sureness(const Data& bytes) {
    std::shared_ptr<kivContentParser> parser = reading(bytes, ThreadPageReading::walk);
    const ThreadPageWalk* walk = parser->threadPageWalk();
    if (!walk) return {};
    std::vector<bool> out;
    for (ThreadPageGetter getter :
         {ThreadPageGetter::titleAndCounts, ThreadPageGetter::owner, ThreadPageGetter::replies,
          ThreadPageGetter::pageLinks, ThreadPageGetter::replyForm}) {
      out.push_back(walk->sure(getter));
    }
    return out;
  }
};

Data bytesOf(const std::string& text) { return Data(text.begin(), text.end()); }

std::vector<fs::path> pagesUnder(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".html") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(ThreadPageWalkTest, EveryPageOfTheSampleSiteAndTheFixtures) {
  // The Sohu embed of the last page is looked up; both readings get the same answer.
  transport_->respond(
      "GET", "http://hot.vrs.sohu.example.com/pl/videolist?playlistid=abc123&order=0&encoding=utf-8",
      FakeResponse::text(R"~({"vid":"5566"})~", 200, "application/json"));
  std::vector<fs::path> pages = pagesUnder(fs::path(QIMU_SOURCE_DIR) / "sample-site" / "pages");
  std::vector<fs::path> fixtures = pagesUnder(QIMU_FIXTURES_DIR);
  pages.insert(pages.end(), fixtures.begin(), fixtures.end());
  ASSERT_GT(pages.size(), 40u);
  for (const fs::path& page : pages) {
    const std::string bytes = readFile(page.string());
    expectSameRecords(bytesOf(bytes), page.filename().string());
  }
  // The site's own thread pages are read by the walk alone, except where the malformed page's
  // unclosed tags put the replies inside the starter's content.
  for (const char* name : {"10010001_1", "10010001_2", "10010001_3", "10010001_only_1",
                           "10020001_1", "10030001_1"}) {
    EXPECT_EQ(sureness(servedPage(name)), std::vector<bool>(5, true)) << name;
  }
  EXPECT_EQ(sureness(servedPage("10040001_1")), (std::vector<bool>{true, false, false, true, true}));
}

// A page body in the main layout around the given parts.
std::string mainPage(const std::string& header, const std::string& article,
                     const std::string& replies, const std::string& tail = "") {
  return "<html><head><meta charset=\"utf-8\"></head><body><div class=\"wrap readMain\">" + header +
         "<div class=\"article r-bac\">" + article + "</div>" + replies + "</div>" + tail +
         "</body></html>";
}

std::string replyList(const std::string& items) {
  return "<div class=\"reply-listOut\"><div class=\"reply-list\"><ul>" + items +
         "</ul></div></div>";
}

std::string replyItem(const std::string& inner, const std::string& extra = "") {
  return "<li class=\"clearfix mt20 pb20\">" + extra + "<div class=\"inner\">" + inner +
         "</div></li>";
}

struct ShapeCase {
  const char* shape;
  std::string page;
};

TEST_F(ThreadPageWalkTest, PagesMadeForEachQuery) {
  const std::string user =
      "<div class=\"fl\"><p><a href=\"http://bbs.example.com/space/9\" username=\"u9\">九</a></p></div>";
  const ShapeCase cases[] = {
      {"count spans counted per parent, second and third blocks, text after an element",
       mainPage("", "<div class=\"article-top\"><span class=\"c999 mr10\"><b>x</b>阅读 12</span>"
                    "<p><span class=\"mr10 c999\">回复 400</span><span class=\"c999 mr10\">9</span></p>"
                    "<span class=\"c999\">1</span><span class=\"c999 mr10\">回复 3</span></div>",
                "")},
      {"count span nested in a count span",
       mainPage("", "<div class=\"article-top\"><span class=\"c999 mr10\"><span class=\"c999 mr10\">7"
                    "</span>8</span></div>",
                "")},
      {"counts from the basic-message block, first text decides",
       "<html><body><div class=\"r-basicMessage\"><span class=\"click\"><i>点击</i>x<span>5</span></span>"
       "<span class=\"click\">点击：<span>6</span><span>60</span></span>"
       "<span class=\"reply\">回复<span>4</span></span></div></body></html>"},
      {"compact header: only the first header, its direct fr child",
       "<html><body><div class=\"readCont\"><div class=\"articleNew mt\"><div class=\"x\"><div class=\"fr\">"
       "<span class=\"clickNum\"><strong>1</strong></span></div></div><div class=\"fr\"><span>"
       "<span class=\"replyNum\"><strong>2</strong></span></span></div></div>"
       "<div class=\"articleNew mt\"><div class=\"fr\"><span class=\"clickNum\"><strong>3</strong></span>"
       "</div></div><div class=\"fl\"><div><span class=\"c999\">d</span></div></div>"
       "<div class=\"articleNew mt5\"><div class=\"fl\"><div><span class=\"c999\">2015</span></div></div></div>"
       "<div class=\"cont mt20\">正文</div></div></body></html>"},
      {"title, name box, home link after a plain one, date box",
       mainPage("<div class=\"titArea\"><h1 class=\"subTitle\"> 标题 </h1></div>"
                "<div class=\"r-tabArea\"><div class=\"tabArea-name\"><div class=\"c666\"><p><a href=\"/u/1\">"
                "名</a><a href=\"http://bbs.example.com/space/77\">x</a></p></div></div></div>",
                "<div class=\"article-cont\">文</div><div class=\"article-bottom\"><div class=\"fr\"><b>y</b>"
                "时间<span>2015</span></div><div class=\"fr\">时间：<span>2016</span></div></div>",
                "")},
      {"landlord name, no home link",
       mainPage("<div class=\"r-landlordMsg\"><div><p><a class=\"userbyName\" href=\"/space/5\">房</a>"
                "</p></div></div>",
                "<div class=\"article-cont\">文</div>", "")},
      {"replies only from the first listOut of a parent",
       mainPage("", "", replyList(replyItem("<p class=\"inner-txt\">一</p>" + user)) +
                            replyList(replyItem("<p class=\"inner-txt\">二</p>")))},
      {"trailing blocks: bare, with a line break, with attributes, before the text",
       mainPage("", "",
                replyList(replyItem("<div>早</div><p class=\"inner-txt\">a</p><div class=\"s\">no</div>"
                                    "<div class=\"t\">x<br>y</div><div>bare</div>") +
                          replyItem("<p class=\"inner-txt\"></p><div id=\"k\"><i><br></i></div><div "
                                    "hidden>v</div><div>w</div>")))},
      // A text block whose element the sanitising does not keep becomes a div with its class,
      // so it still anchors its trailing block; a later one with a line break becomes the
      // trailing block of the text before it.
      {"a text block of an element the sanitising does not keep",
       mainPage("", "", replyList(replyItem("<section class=\"inner-txt\">a</section><div>b</div>") +
                                  replyItem("<p class=\"inner-txt\">c</p><div>d</div>") +
                                  replyItem("<p class=\"inner-txt\">e</p><article class=\"inner-txt\">"
                                            "f<br></article><div class=\"g\">g</div>")))},
      {"reply facts: user, profile, date, floor, deleted reply",
       mainPage("", "",
                replyList(replyItem("<p class=\"inner-txt\">x</p><div class=\"fl\"><p><span><a href=\"http:"
                                    "//bbs.example.com/space/31\">三一</a></span></p></div>",
                                    "<div class=\"fr time c999\"><b>t</b>09:00</div><span class=\"floor\">"
                                    "第12楼</span>") +
                          replyItem("<p class=\"inner-txt2\"></p>") + replyItem("<p>已删除</p>") +
                          replyItem("<p class=\"inner-txt\">y</p>" + user +
                                    "<div class=\"fl\"><a username=\"later\">z</a></div>")))},
      {"pager: last link per block, the earliest block first",
       mainPage("", "<div class=\"article-top\"><div class=\"m-page\"><a class=\"m-page-i\" href=\"/1_1.html\">1</a>"
                    "<b><div class=\"m-page\"><a class=\"m-page-i\" href=\"/1_5.html\">5</a></div></b>"
                    "<a class=\"m-page-i\" href=\"/1_9.html\">9</a></div></div>",
                "", "<div class=\"page\"></div>") +
           ""},
      {"current page below any *page* block",
       mainPage("<div class=\"pages\"><div class=\"m-page\"><a class=\"m-page-i on\" href=\"/7_2.html\">2</a>"
                "<a class=\"m-page-i\" href=\"/7_3.html\">3</a><a class=\"on m-page-i\" href=\"/7_4.html\">4</a>"
                "</div></div>",
                "", "")},
      {"reply form fields",
       "<html><body><input class=\"subjectId\" value=\"42\"><input class=\"subjectId\" value=\"43\">"
       "<div class=\"postReply-bottom\"><i currformid=\"a\"></i><b currformid=\"f\" fmtoken=\"t\"></b>"
       "</div></body></html>"},
      {"class values with entities and duplicate attributes",
       mainPage("", "<div class=\"article-top\"><span class=\"c999&#32;mr10\" class=\"x\">3</span></div>"
                    "<div class=\"article&#45;cont\">文</div>",
                "")},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.shape);
    expectSameRecords(bytesOf(c.page), c.shape);
    EXPECT_EQ(sureness(bytesOf(c.page)), std::vector<bool>(5, true)) << c.shape;
  }
}

TEST_F(ThreadPageWalkTest, ATextBlockOfAnElementNotKeptKeepsItsTrailingBlock) {
  const std::string page = mainPage(
      "", "", replyList(replyItem("<section class=\"inner-txt\">a</section><div>b</div>")));
  for (ThreadPageReading how : {ThreadPageReading::queries, ThreadPageReading::walk}) {
    std::optional<BBSContentParser::PostList> posts = reading(bytesOf(page), how)->getAllPost();
    ASSERT_TRUE(posts);
    ASSERT_EQ(posts->size(), 1u);
    EXPECT_EQ((*posts)[0]->mContentString, "<div class=\"inner-txt\">a</div>\n<div>b</div>");
  }
}

TEST_F(ThreadPageWalkTest, GettersWhoseNodesMeetAContentBlockRunTheirQueries) {
  struct FallbackCase {
    const char* shape;
    std::string page;
    std::vector<bool> sure;  // titleAndCounts, owner, replies, pageLinks, replyForm
  };
  const FallbackCase cases[] = {
      // The reply list inside the starter's content: rewriting one rewrites the other.
      {"replies inside the starter's content",
       mainPage("<div class=\"r-tabArea\"><div class=\"tabArea-name\"><div class=\"c666\"><p><a>名</a></p>"
                "</div></div></div>",
                "<div class=\"article-cont\">" +
                    replyList(replyItem("<p class=\"inner-txt\">一<script>x()</script></p>")) + "</div>",
                ""),
       {true, false, false, true, true}},
      // The basic-message counts inside a reply's text.
      {"counts inside a reply's text",
       mainPage("", "", replyList(replyItem("<i class=\"inner-txt\"><div class=\"r-basicMessage\">"
                                            "<span class=\"click\">点击<span>5</span></span></div></i>"))),
       {false, true, true, true, true}},
      // The username link inside the reply's own text, with a script address that goes.
      {"reply facts inside the reply's text",
       mainPage("", "",
                replyList(replyItem("<div class=\"inner-txt\"><div class=\"fl\"><a username=\"u\" href=\""
                                    "javascript:space/3\">u</a></div></div>"))),
       {true, true, false, true, true}},
      // A name paragraph inside the content: a hidden picture's link would become the name.
      {"name paragraph inside the starter's content",
       mainPage("<div class=\"r-tabArea\"><div class=\"tabArea-name\"><div class=\"article-cont\">"
                "<div class=\"c666\"><p><img src=\"/a.jpg\"></p></div></div></div></div>",
                "", ""),
       {true, false, true, true, true}},
      // Nested replies.
      {"a reply inside a reply",
       mainPage("", "", replyList(replyItem("<p class=\"inner-txt\">a</p>" +
                                            replyList(replyItem("<p class=\"inner-txt\">b</p>"))))),
       {true, true, false, true, true}},
      // Pager and form inside a reply's text: the script address and the picture's attributes
      // go when the reply is rewritten, so the queries answer differently after getAllPost.
      // (The pager's article-top is a step of the starter's date query too.)
      {"pager and form inside a reply's text",
       mainPage("", "", replyList(replyItem(
                            "<div class=\"inner-txt page\"><div class=\"article-top\"><div class=\"m-page\">"
                            "<a class=\"m-page-i on\" href=\"javascript:/1_3\">3</a></div></div>"
                            "<div class=\"postReply-bottom\"><img currformid=\"a\" fmtoken=\"b\"></div></div>"))),
       {true, false, true, false, false}},
      // One block both a text and the trailing block of the reply: rewritten twice.
      {"a text that is also the trailing block",
       mainPage("", "", replyList(replyItem("<div class=\"inner-txt\">q</div><div class=\"inner-txt\">r<br></div>"))),
       {true, true, false, true, true}},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.shape);
    EXPECT_EQ(sureness(bytesOf(c.page)), c.sure);
    expectSameRecords(bytesOf(c.page), c.shape);
  }
}

// Junk tags put the reply list inside the starter's content and an unknown element between the
// list and its reply: the queries reach the reply once the starter's content is rewritten (its
// rewriting drops the unknown element), so the walk, which finds no reply there, leaves the
// replies to them.
TEST_F(ThreadPageWalkTest, AReplyListInsideTheStartersContentIsLeftToTheQueries) {
  const Data page = bytesOf(readFile(std::string(QIMU_FIXTURES_DIR) +
                                     "/thread/damaged/junk_tags_around_the_reply_list.html"));
  // (The starter's content lies in its name box.)
  EXPECT_EQ(sureness(page), (std::vector<bool>{true, false, false, true, true}));
  for (ThreadPageReading how : {ThreadPageReading::queries, ThreadPageReading::walk}) {
    std::shared_ptr<kivContentParser> parser = reading(page, how);
    ASSERT_TRUE(parser->getOwner());
    std::optional<BBSContentParser::PostList> posts = parser->getAllPost();
    ASSERT_TRUE(posts);
    EXPECT_EQ(posts->size(), 1u) << (how == ThreadPageReading::walk ? "walk" : "queries");
  }
  expectSameRecords(page, "junk tags around the reply list");
}

}  // namespace
}  // namespace qimu::testing
