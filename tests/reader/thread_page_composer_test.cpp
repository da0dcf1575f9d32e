// The thread page's HTML as a web view holds it: the template, the header, the posts with the
// black list and the only-author view, the footer, the ad slots, the bundle pages and the
// escaping on the way into the page's script literals. Pages are checked by XPath on the
// web view's document after the statements ran.
#include "reader/thread_page_composer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/app/utility.h"
#include "common/review/rv_review_switch.h"
#include "engine/model/bbs_item.h"
#include "engine/model/bbs_post.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "platform/web/ui_web_view.h"

namespace qimu {
namespace {

using Posts = std::vector<std::shared_ptr<BBSPost>>;

// Builds a post from the given parts, with one fixed date so that a test overrides just the field
// it examines. A nullopt userId stands for a post whose author has no id, which changes how the
// name is written: see the second post of the escaping test.
std::shared_ptr<BBSPost> post(std::string name, std::optional<std::string> userId,
                              std::string content) {
  auto p = BBSPost::create();
  p->rpUserName = std::move(name);
  p->rpUserID = std::move(userId);
  p->rpDateString = "2026-12-01 10:00";
  p->mContentString = std::move(content);
  return p;
}

// Numbers the replies from 1: replies(2) gives user1 with id 1001 and "<p>reply 1</p>", then user2
// with id 1002. A count of 0 gives an empty list. The ad slot test depends on the numbering, since
// it black-lists "user20".
Posts replies(int count, const std::string& prefix = "reply") {
  Posts out;
  for (int i = 1; i <= count; ++i) {
    out.push_back(post("user" + std::to_string(i), std::to_string(1000 + i),
                       "<p>" + prefix + " " + std::to_string(i) + "</p>"));
  }
  return out;
}

// Drives the composer the way a page is built: load the template first, then replace one section
// at a time. Writing before loadTemplate has no section to land in, so the tests that write load
// first.
class ThreadPageComposerTest : public ::testing::Test {
 protected:
  void SetUp() override { web = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 480)); }

  // Makes a new composer from the hooks as they stand at the call, so a test may change a hook
  // halfway and see it in the next header, post list or footer.
  ThreadPageComposer composer() const { return ThreadPageComposer(hooks); }

  // Loads the template with a header and waits for it.
  void loadTemplate(const std::string& header = "", const std::string& theme = "day") {
    // The ASSERTs below leave this helper and not the test that called it: after a failed load the
    // test goes on and its own checks fail too.
    Result<std::string> html = composer().templateHtml(theme, header);
    ASSERT_TRUE(html) << html.error().localizedDescription();
    web->loadHTMLString(*html, URL::parse("http://bbs.example.com/abcd/10010001.html"));
    // Loading finishes through the main loop, so it is turned by hand. At most 20 turns of 0.05
    // advance the test's clock by 1.0; a load that has not ended by then fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 20 && web->isLoading(); ++i) {
      RunLoop::main().runPending();
      context.clock()->advance(0.05);
    }
    ASSERT_FALSE(web->isLoading());
    // One more turn, so that work queued by the end of the load runs before the first section is
    // written.
    RunLoop::main().runPending();
  }
  // The html goes in unescaped: sectionStatement does the escaping for the script literal.
  // Escaping it here as well would double the backslashes twice.
  void write(int section, const std::string& html) {
    web->stringByEvaluatingJavaScriptFromString(ThreadPageComposer::sectionStatement(section, html));
  }
  // Composes the post section and writes it, and also hands back the result, because filterCounts
  // is not visible in the page. A null `first` means a page without the thread's first post;
  // `list` may be nullopt as well as empty.
  ThreadPagePosts writePosts(const OptString& starter, const std::shared_ptr<BBSPost>& first,
                             const std::optional<Posts>& list, bool onlyAuthor, int64_t page,
                             const std::string& ad = "", const std::string& gdtAd = "") {
    ThreadPagePosts posts = composer().postSectionHtml(starter, first, list, onlyAuthor, page, ad, gdtAd);
    write(kThreadPagePostSection, posts.html);
    return posts;
  }
  std::vector<std::string> values(const std::string& xpath) const {
    return web->document()->valuesForXPath(xpath);
  }
  size_t count(const std::string& xpath) const { return web->document()->countForXPath(xpath); }
  std::string value(const std::string& xpath) const {
    auto all = values(xpath);
    return all.empty() ? "<none>" : all.front();
  }

  // The review switch asks its configuration server once: a fake network keeps it local.
  TestContext context;
  // A lambda stored here may refer to a test's local variables. Those end before the fixture does,
  // so the hooks must not be called from TearDown or a destructor.
  ThreadPageHooks hooks;
  // Declared after the context and therefore destroyed before it; it is also created in SetUp,
  // when the context already stands.
  std::shared_ptr<UIWebView> web;
};

TEST_F(ThreadPageComposerTest, TheTemplateHoldsStyleScriptThemeAndTheThreeSections) {
  hooks.commonCss = ".common{color:red;}";
  hooks.customCss = ".site{color:blue;}";
  hooks.customScript = "function siteHook(){}";
  loadTemplate(composer().headerHtml("第一帖", 10, 2, 1, 3, false, true), "night");

  EXPECT_EQ(value("/html/body/@class"), "night");
  // The order of the predicates matters: div[1] takes the nearest following div and then its id is
  // compared, so another div between two sections would fail this.
  EXPECT_EQ(count("/html/body/div[@id='titlewrap']/following-sibling::div[1][@id='postwrap']"
                  "/following-sibling::div[1][@id='footerwrap']"), 1u);
  EXPECT_EQ(value("//div[@id='titlewrap']/div[@class='header']"), "第一帖");
  EXPECT_EQ(value("//div[@id='postwrap']"), "");
  EXPECT_EQ(count("//meta[@http-equiv='Content-Type']"), 1u);

  const std::string css = value("//head/style[@type='text/css']");
  // rfind with position 0 can match at the very start only, which makes it a test for a prefix.
  EXPECT_EQ(css.rfind("img{", 0), 0u) << "the image rule comes first";
  EXPECT_NE(css.find(".ads{"), std::string::npos);
  // The order decides the look: of two CSS rules with equal weight the later one wins, so the
  // common sheet can override the built-in rules and the site's sheet can override both.
  EXPECT_LT(css.find(".ads{"), css.find(".common{"));
  EXPECT_LT(css.find(".common{"), css.find(".site{"));
  const std::string script = value("//head/script");
  // Holds the last found position plus one, so that 0 means nothing found yet and a function at
  // offset 0 still passes the comparison.
  size_t last = 0;
  for (const char* function : {"configureImage", "configureAuthorButton", "setSection",
                               "getImageArray", "showImage", "getURL", "getImg", "displayImage",
                               "siteHook"}) {
    // The opening parenthesis completes the name; without it a longer function name with the same
    // beginning would match.
    const size_t at = script.find(std::string("function ") + function + "(");
    ASSERT_NE(at, std::string::npos) << function;
    EXPECT_GT(at + 1, last) << function << " is out of order";
    last = at + 1;
  }
}

TEST_F(ThreadPageComposerTest, TheHeaderShowsCountsPagesTitleAndTheButton) {
  // A count of 0 or kBBSItemUnknownReplyNumber is left out together with its separator. A total
  // below the current page is raised to it: page 1 of 0 reads as 1 of 1, and page 7 of 3 as 7 of
  // 7.
  struct Case {
    uint64_t access, reply, current, total;
    const char* counts;  // the "tb" text, "" when absent
    const char* pages;
  } cases[] = {
      {12, 3, 1, 4, "访问12 | 回复3", "第1页 | 共4页 "},
      {12, 0, 2, 4, "访问12", "第2页 | 共4页 "},
      {12, kBBSItemUnknownReplyNumber, 1, 1, "访问12", "第1页 | 共1页 "},
      {0, 5, 1, 2, "回复5", "第1页 | 共2页 "},
      {0, 0, 1, 0, "", "第1页 | 共1页 "},
      {0, 0, 7, 3, "", "第7页 | 共7页 "},
  };
  loadTemplate();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.access) + "/" + std::to_string(c.reply) + " page " +
                 std::to_string(c.current) + "/" + std::to_string(c.total));
    // Each row writes over the one before. Counting one "tb" span in the second row also shows
    // that the section is replaced and not appended to.
    write(kThreadPageHeaderSection,
          composer().headerHtml("标题", c.access, c.reply, c.current, c.total, false, true));
    // With neither count known the span itself must be gone, not merely empty.
    EXPECT_EQ(count("//div[@id='titlewrap']//span[@class='tb']"), *c.counts ? 1u : 0u);
    if (*c.counts) {
      EXPECT_EQ(value("//div[@id='titlewrap']//span[@class='tb']"), c.counts);
    }
    // Compared to the character: two no-break spaces lead the text and an ordinary space ends it.
    EXPECT_EQ(value("//div[@id='titlewrap']//span[@class='tp']"),
              "\u00a0\u00a0" + std::string(c.pages));
  }

  // A title of nullopt, as before the thread has come, shows the downloading text in its place.
  write(kThreadPageHeaderSection, composer().headerHtml(std::nullopt, 0, 0, 1, 1, true, true));
  EXPECT_EQ(value("//div[@class='header']"), "标题下载中...");
  // The label names the view a tap leads to, not the present one: in the only-author view it
  // offers the full text, otherwise the starter's posts.
  EXPECT_EQ(value("//a[@id='authorbnt'][@class='onlyAuthor'][@href='http://toguser']"), "全文模式");
  write(kThreadPageHeaderSection, composer().headerHtml("t", 0, 0, 1, 1, false, true));
  EXPECT_EQ(value("//a[@id='authorbnt']"), "只看楼主");
  write(kThreadPageHeaderSection, composer().headerHtml("t", 0, 0, 1, 1, false, false));
  EXPECT_EQ(count("//a[@id='authorbnt']"), 0u);
  // The button needs both the call's last argument and this hook; either one being false removes
  // it.
  hooks.enableAuthorButton = false;
  write(kThreadPageHeaderSection, composer().headerHtml("t", 0, 0, 1, 1, false, true));
  EXPECT_EQ(count("//a[@id='authorbnt']"), 0u);
}

TEST_F(ThreadPageComposerTest, SiteTextsAreEscapedWhereTheyEnterThePage) {
  loadTemplate();
  // Holds both kinds of quotes, angle brackets and an ampersand, so it tests the HTML escaping and
  // the script literal escaping in one pass. The page must show exactly this text.
  const std::string hostileTitle = "<img src=x onerror=\"location='http://reply:1'\">A&B's";
  write(kThreadPageHeaderSection, composer().headerHtml(hostileTitle, 1, 1, 1, 1, false, true));
  EXPECT_EQ(value("//div[@class='header']"), hostileTitle);
  EXPECT_EQ(count("//div[@id='titlewrap']//img"), 0u);

  // The user id tries to close the href attribute and add an onclick. It must come back whole as
  // part of the address, with no attribute of its own.
  auto first = post("<b>starter</b>", "7\" onclick=\"x", "<p>body</p>");
  first->rpDateString = "<script>alert(1)</script>";
  Posts list = {post("<a href='http://reply:2'>r</a>", std::nullopt, "<p>ok</p>")};
  writePosts(std::string("<b>starter</b>"), first, list, false, 1);
  EXPECT_EQ(value("//div[@class='lk'][1]//span[@class='louzhu']"), "<b>starter</b>");
  EXPECT_EQ(value("//div[@class='lk'][1]/a/@href"), "http://author:7\" onclick=\"x");
  EXPECT_EQ(count("//div[@class='lk']//@onclick"), 0u);
  EXPECT_EQ(value("//div[@class='lk'][1]/span[@class='posttime']"), "<script>alert(1)</script>");
  EXPECT_EQ(count("//div[@id='postwrap']//script"), 0u);
  EXPECT_EQ(count("//div[@class='lk']//b"), 0u);
  // Without a user id there is no author link, so the name's span is a direct child of the line
  // and not inside an anchor.
  EXPECT_EQ(value("(//div[@class='lk'])[2]/span[@class='author']"), "<a href='http://reply:2'>r</a>");
  // Limited to the author lines, because a post's own reply line may rightly hold such a link.
  EXPECT_EQ(count("//div[@class='lk']//a[starts-with(@href,'http://reply')]"), 0u);
  // Post bodies stay markup.
  EXPECT_EQ(value("(//div[@class='postcontent'])[1]/p"), "body");
}

TEST_F(ThreadPageComposerTest, ScriptLiteralEscapingKeepsTheTextAsItWasWritten) {
  // The quote becomes an HTML entity, which cannot end the literal and turns back into a quote
  // when the page parses it. CR and LF are dropped, a backslash is doubled, and U+2028 and U+2029
  // become script escapes, since script engines may take them for line ends.
  EXPECT_EQ(ThreadPageComposer::escapeSectionText("a'b\r\nc\\d\u2028e\u2029f"),
            "a&#039;bc\\\\d\\u2028e\\u2029f");
  loadTemplate();
  Posts list = {post("u", "1", "<p>it's C:\\dir\\file\nnext line\u2028and \"quoted\"</p>")};
  writePosts(std::string("starter"), nullptr, list, false, 1);
  // The dropped line feed joins "file" and "next" into "filenext", while U+2028 survives. Double
  // quotes need no escape within a literal in single quotes.
  EXPECT_EQ(value("//div[@class='postcontent']/p"),
            "it's C:\\dir\\filenext line\u2028and \"quoted\"");
  // The footer goes the same way.
  write(kThreadPageFooterSection, ThreadPageComposer(hooks).footerHtml(2, 5));
  EXPECT_EQ(count("//div[@id='footerwrap']/a[@class='linkbtn']"), 4u);
  // A number that is no section falls back to the header's element.
  EXPECT_EQ(ThreadPageComposer::sectionId(7), "titlewrap");
}

TEST_F(ThreadPageComposerTest, InReviewTheHeaderAndThePostsLoseTheSpamWordsTheFooterKeepsThem) {
  // The review switch stays on while its configuration server cannot be reached.
  context.transport()->respond(
      "GET",
      "http://" + RVReviewSwitch::configHost() + "/apps/" + Bundle::main().bundleIdentifier() +
          "/conf.plist",
      FakeResponse::failure(Error::withDescription("test", -1, "unreachable")));
  // The failing answer must be registered before this first question, which is what sends the
  // request.
  ASSERT_TRUE(Utility::isInReview());
  loadTemplate();
  // Asked again because loadTemplate has turned the main loop, where the failed request can
  // report; the failure must leave the switch on.
  ASSERT_TRUE(Utility::isInReview());
  struct Case {
    int section;
    const char* xpath;
    const char* shown;
  } cases[] = {
      {kThreadPageHeaderSection, "//div[@id='titlewrap']", "不要xx"},
      {kThreadPagePostSection, "//div[@id='postwrap']", "不要xx"},
      {kThreadPageFooterSection, "//div[@id='footerwrap']", "不要刷单"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    // The text bypasses headerHtml, postSectionHtml and footerHtml, so the change to "xx" happens
    // on the way into the section and depends on the section number.
    write(c.section, "<span>不要刷单</span>");
    EXPECT_EQ(value(std::string(c.xpath) + "/span"), c.shown);
  }
}

TEST_F(ThreadPageComposerTest, PostsFollowTheBlackListAndTheOnlyAuthorView) {
  std::set<std::string> blackList = {"troll"};
  // Reads blackList by reference, so the later insert and clear take effect without setting the
  // hook again. A post without a name counts as not listed.
  hooks.isBlackListed = [&](const OptString& name) { return name && blackList.count(*name); };
  loadTemplate();
  auto first = post("troll", "1", "<p>first</p>");  // the starter on the black list
  Posts list = {post("troll", "1", "<p>starter again</p>"), post("other", "2", "<p>o</p>"),
                post("troll2", "3", "<p>t2</p>")};
  blackList.insert("other");

  // The first post is shown although its author is listed. Of the replies, "troll" and "other" are
  // hidden and counted, giving 2, and "troll2" stays.
  ThreadPagePosts all = writePosts(std::string("troll"), first, list, false, 1);
  EXPECT_EQ(values("//div[@class='postcontent']"), (std::vector<std::string>{"first", "t2"}));
  EXPECT_EQ(all.filterCounts, 2);

  // Only the starter's replies are considered; the black list still hides them and counts.
  ThreadPagePosts only = writePosts(std::string("troll"), first, list, true, 1);
  EXPECT_EQ(values("//div[@class='postcontent']"), (std::vector<std::string>{"first"}));
  // Just the starter's own reply reaches the black list here. "other" and "troll2" are passed over
  // by the view and not counted, hence 1 and not 2.
  EXPECT_EQ(only.filterCounts, 1);

  blackList.clear();
  writePosts(std::string("troll"), nullptr, list, true, 2);
  EXPECT_EQ(values("//div[@class='postcontent']"), (std::vector<std::string>{"starter again"}));
  EXPECT_EQ(value("//div[@class='lk']//span/@class"), "louzhu");
  // When no reply matches the starter's name, a notice takes the place of the posts, so the page
  // is not blank.
  writePosts(std::string("nobody"), nullptr, list, true, 2);
  EXPECT_EQ(count("//div[@class='postcontent']"), 0u);
  EXPECT_EQ(value("//div[@id='postwrap']/div[@style]"), "该页无楼主文章");
}

TEST_F(ThreadPageComposerTest, APageWithoutPostsSaysItIsNotFound) {
  loadTemplate();
  // A list that was not read and a list that is empty must give the same page, and the ad slot is
  // still there on it.
  for (const std::optional<Posts>& list : {std::optional<Posts>{}, std::optional<Posts>(Posts{})}) {
    ThreadPagePosts posts = writePosts(std::string("s"), nullptr, list, false, 1, "<b>ad</b>");
    EXPECT_EQ(posts.filterCounts, 0);
    EXPECT_EQ(value("//div[@id='postwrap']/div[@class='er']"),
              "抱歉，您所访问的页面不存在，该页面可能已被删除、更名或暂时不可用。");
    EXPECT_EQ(value("//div[@id='nativead']/b"), "ad");
  }
}

TEST_F(ThreadPageComposerTest, AdSlotsSitAfterTheFirstPostAndAfterTwentyRepliesOfPageOne) {
  // Names the twentieth reply. It is the last one in a list of 20 but sits in the middle of a list
  // of 25.
  hooks.isBlackListed = [](const OptString& name) { return name == OptString("user20"); };
  loadTemplate();
  struct Case {
    int replies;
    int64_t page;
    bool firstPost;
    bool blackListLast;
    bool slot;
  } cases[] = {
      {19, 1, true, false, false}, {20, 1, true, false, true},  {20, 2, true, false, false},
      {25, 1, false, false, true}, {20, 1, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.replies) + " replies, page " + std::to_string(c.page));
    Posts list = replies(c.replies);
    // Renaming the last reply takes "user20" off the black list in the lists of 20. With 25
    // replies "user20" stays hidden and the slot still appears; in the last row it is the final
    // reply that is hidden, and there is no slot.
    if (!c.blackListLast) list.back()->rpUserName = "last";
    writePosts(std::string("s"), c.firstPost ? post("s", "9", "<p>f</p>") : nullptr, list, false,
               c.page, "<i>web ad</i>", "<i>gdt ad</i>");
    EXPECT_EQ(count("//div[@id='nativead']"), c.slot ? 1u : 0u);
    if (c.slot) {
      EXPECT_EQ(count("//div[@id='nativead']/preceding-sibling::div[1][@class='reply']"), 1u);
      EXPECT_EQ(count("//div[@id='nativead']/following-sibling::*"), 0u);
      EXPECT_EQ(value("//div[@id='nativead']/i"), "web ad");
    }
    // This slot depends on the first post alone: the row for page 2 has it too, while the row
    // without a first post has none.
    EXPECT_EQ(count("//div[@id='nativead_gdt']"), c.firstPost ? 1u : 0u);
    if (c.firstPost) {
      EXPECT_EQ(value("//div[@id='nativead_gdt']/preceding-sibling::div[1][@class='postcontent']"),
                "f");
      EXPECT_EQ(value("//div[@id='nativead_gdt']/i"), "gdt ad");
    }
  }
}

TEST_F(ThreadPageComposerTest, ReplyLinesFollowThePermissions) {
  struct Case {
    bool reply, report;
    std::vector<std::string> links;
  } cases[] = {
      {true, true, {"http://report:", "http://reply:"}},
      {true, false, {"http://reply:"}},
      {false, true, {"http://report:"}},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    hooks.canCustomReply = c.reply;
    hooks.canCustomReport = c.report;
    loadTemplate();
    auto first = post("s", "1", "<p>f</p>");
    writePosts(std::string("s"), first, Posts{}, false, 1);
    std::vector<std::string> links = values("//div[@class='reply']/a/@href");
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(links.size(), c.links.size());
    // Both links carry the post's id after the colon, where ThreadCommandLinks::postIdOfLink reads
    // it. Report stands before reply when both are allowed.
    for (size_t i = 0; i < links.size(); ++i) EXPECT_EQ(links[i], c.links[i] + *first->postID());
    if (c.links.empty()) {
      // With neither permission the first post still ends in a line break after its ad slot.
      EXPECT_EQ(count("//div[@id='nativead_gdt']/following-sibling::br"), 1u);
    }
  }
}

TEST_F(ThreadPageComposerTest, TheFooterOfAPhoneAndOfATablet) {
  loadTemplate();
  write(kThreadPageFooterSection, composer().footerHtml(2, 5));
  EXPECT_EQ(values("//div[@id='footerwrap']/a/@href"),
            (std::vector<std::string>{"http://back", "http://refresh", "http://next", "http://last"}));
  EXPECT_NE(value("//div[@id='footerwrap']").find("第2页 | 共5页"), std::string::npos);
  EXPECT_EQ(values("//div[@class='longbtn']"), (std::vector<std::string>{"查看原文", "更多精彩"}));
  EXPECT_EQ(count("//div[@id='footerwrap']/div[@style='height:80px;']"), 1u);

  // A tablet's footer drops the back and last-page links and has a taller spacer, 110px instead of
  // 80px.
  hooks.isPad = true;
  write(kThreadPageFooterSection, composer().footerHtml(2, 5));
  EXPECT_EQ(values("//div[@id='footerwrap']/a/@href"),
            (std::vector<std::string>{"http://refresh", "http://next"}));
  EXPECT_EQ(count("//div[@id='footerwrap']/div[@style='height:110px;']"), 1u);
}

TEST_F(ThreadPageComposerTest, AdBlocksAreEscapedAndReachTheirSlots) {
  loadTemplate();
  auto first = post("s", "1", "<p>f</p>");
  // Twenty replies on page 1 and a first post are what it takes to have both slots. They start
  // empty here and are filled by the statements below.
  writePosts(std::string("s"), first, replies(20), false, 1);
  const std::string gdt = ThreadPageComposer::gdtAdBlock(
      std::string("Tom's <b>deal</b>"), std::string("line1\nline2 \\o/"),
      std::string("http://ads.example.com/a.png\" onerror=\"x"));
  web->stringByEvaluatingJavaScriptFromString(ThreadPageComposer::adSlotStatement("nativead_gdt", gdt));
  EXPECT_EQ(value("//div[@id='nativead_gdt']//div[@class='nadt']"), "Tom's <b>deal</b>");
  // The description passes through the same literal escaping as a section: its line feed
  // disappears and its backslash survives.
  EXPECT_EQ(value("//div[@id='nativead_gdt']//div[@class='nads']"), "line1line2 \\o/");
  EXPECT_EQ(value("//div[@id='nativead_gdt']//img/@src"), "http://ads.example.com/a.png\" onerror=\"x");
  EXPECT_EQ(count("//div[@id='nativead_gdt']//img/@onerror"), 0u);
  EXPECT_EQ(value("//div[@id='nativead_gdt']/a/@href"), "http://clickads_gdt");
  EXPECT_EQ(ThreadPageComposer::gdtAdBlock(std::string("t"), std::string("d"), std::nullopt).find("<img"),
            std::string::npos);

  web->stringByEvaluatingJavaScriptFromString(ThreadPageComposer::adSlotStatement(
      "nativead", ThreadPageComposer::webAdBlock(std::string("a'b"), std::nullopt)));
  EXPECT_EQ(value("//div[@id='nativead']//div[@class='nadt']"), "a'b");
  EXPECT_EQ(value("//div[@id='nativead']//div[@class='ads']"), "推广");
  EXPECT_EQ(value("//div[@id='nativead']/a/@href"), "http://clickads");
}

TEST_F(ThreadPageComposerTest, BundlePagesAreReadyForTheirSection) {
  for (const char* name : {"Help", "Error"}) {
    Result<std::string> page = ThreadPageComposer::bundlePage(name);
    ASSERT_TRUE(page) << name;
    // A bundle page is pasted between single quotes as it is, without escapeSectionText, so a
    // quote or a line feed in it would break the statement.
    EXPECT_EQ(page->find('\''), std::string::npos);
    EXPECT_EQ(page->find('\n'), std::string::npos);
  }
  Result<std::string> error = ThreadPageComposer::bundlePage("Error");
  loadTemplate();
  web->stringByEvaluatingJavaScriptFromString("setSection('postwrap','" + *error + "');");
  EXPECT_GE(count("//div[@id='postwrap']/*"), 1u);
  // Its reload is a command link: a window opened from the error page would be loaded into
  // the reader's own web view.
  EXPECT_EQ(values("//div[@id='postwrap']//a/@href"), (std::vector<std::string>{"http://refresh"}));
  // XPath compares attribute names with case, hence both spellings.
  EXPECT_EQ(count("//div[@id='postwrap']//*[@onclick or @onClick]"), 0u);
  EXPECT_FALSE(ThreadPageComposer::bundlePage("NoSuchPage"));
}

TEST_F(ThreadPageComposerTest, ThemeAndFontStatementsChangeTheBody) {
  // The header with its button is needed here, because authorButtonStatement styles the element
  // "authorbnt".
  loadTemplate(composer().headerHtml("t", 0, 0, 1, 1, false, true));
  web->stringByEvaluatingJavaScriptFromString(
      ThreadPageComposer::themeStatement("#aaaaaa", "#181818", "night"));
  EXPECT_EQ(value("/html/body/@class"), "night");
  // Taken once after the load: the statements below change this same document, whereas another
  // load could replace it.
  WebDocument& doc = *web->document();
  EXPECT_EQ(doc.styleProperty(doc.body(), "color"), "#aaaaaa");
  EXPECT_EQ(doc.styleProperty(doc.body(), "background"), "#181818");

  // Type 5 stands for a value outside the known ones: it gets size 17 like type 1, but line height
  // 25 instead of 24, and no button statement, so the button keeps the size it had.
  struct Case {
    int64_t type;
    int size, line;
    const char* button;
  } cases[] = {{0, 15, 20, "10px"}, {1, 17, 24, "12px"}, {2, 20, 30, "14px"}, {5, 17, 25, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(ThreadPageComposer::fontSize(c.type), c.size);
    EXPECT_EQ(ThreadPageComposer::lineHeight(c.type), c.line);
    web->stringByEvaluatingJavaScriptFromString(ThreadPageComposer::fontSizeStatement(c.type));
    EXPECT_EQ(doc.styleProperty(doc.body(), "font-size"), std::to_string(c.size) + "px");
    auto button = ThreadPageComposer::authorButtonStatement(c.type);
    ASSERT_EQ(button.has_value(), c.button != nullptr);
    if (button) {
      web->stringByEvaluatingJavaScriptFromString(*button);
      EXPECT_EQ(doc.styleProperty(doc.getElementById("authorbnt"), "font-size"), c.button);
    }
  }
}

}  // namespace
}  // namespace qimu
