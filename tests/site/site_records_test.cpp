// The site's records: archives, only-author addresses, reply quotes, page addresses, the
// member's lists and unions.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/settings.h"
#include "engine/model/bbs_area.h"
#include "engine/model/model_test_support.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "site/model/kiv_bbs_author.h"
#include "site/model/kiv_bbs_item.h"
#include "site/model/kiv_bbs_link.h"
#include "site/model/kiv_bbs_post.h"
#include "site/model/kiv_union_bbs_topic.h"
#include "site/hosts/site_hosts.h"

namespace qimu::test {
namespace {

// Sets an environment variable for the scope (unset when `value` is null).
class ScopedEnv {
 public:
  // The old value is copied into a string before the variable changes, because setenv and unsetenv
  // may invalidate the pointer getenv returned. A variable that was not set leaves previous_
  // without a value, which the destructor takes as the order to unset it again.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept and the destructor uses it again, so the name must outlive the
  // object. The string literals passed here do.
  const char* name_;
  std::optional<std::string> previous_;
};

// Unsets the three host variables before each test body and restores them afterwards, so the
// expected addresses come from the built-in defaults whatever the shell running the tests has set.
// A test that needs another host declares its own ScopedEnv, which is destroyed before these
// members and so gives way to them.
class SiteRecordsTest : public ::testing::Test {
 protected:
  ScopedEnv board{"QIMU_HOST_BOARD", nullptr};
  ScopedEnv second{"QIMU_HOST_SECOND_BOARD", nullptr};
  ScopedEnv member{"QIMU_HOST_MEMBER", nullptr};
};

// Builds a union with every union field filled in, so a field lost in an archive, a copy or a
// refresh shows up as a difference. It is marked as a favourite; a test about leaving a union sets
// favor to false itself. The underscore is needed because union is a C++ keyword.
std::shared_ptr<kivUnionBBSTopic> union_(OptString name, OptString id) {
  auto u = BBSTopic::initWithValueIndex<kivUnionBBSTopic>(std::move(name), std::move(id));
  u->levelDes = "3";
  u->headerLinker = "http://img.example.com/badge.png";
  u->number = "120";
  u->Rank = "1";
  u->mengzhu = "m";
  u->shengw = "s";
  u->favor = true;
  return u;
}

TEST_F(SiteRecordsTest, SiteRecordsSurviveARoundTripUnderTheirOwnClass) {
  auto item = kivBBSItem::create();
  item->urlString = "http://bbs.example.com/5_1.html";
  item->mItemSID = "sid5";
  auto pic = kivBBSPicItem::create();
  pic->photoURL = "http://img.example.com/p.jpg";
  auto post = kivBBSPost::create();
  post->rpUserName = "n";
  post->rpUserID = "1";
  auto link = std::make_shared<kivBBSLink>();
  link->oldPageURL = "http://bbs.example.com/com/123456";
  link->currentPage = 2;
  link->totalPage = 5;
  link->nextPageLink = "n";
  link->prevPageLink = "p";
  link->firstPageLink = "f";
  link->lastPageLink = "l";
  link->viewType = true;
  auto unionTopic = union_("联盟", "77");
  unionTopic->setMSections(BBSTopicSubList{BBSTopicSub::initWithValue("s")});

  // The records are held through the base pointer, so the round trip can only learn the concrete
  // class from the archive. Comparing the archive trees then checks the archived fields of each
  // record without naming them.
  const ObjectPtr records[] = {item, pic, post, link, unionTopic};
  for (const auto& record : records) {
    SCOPED_TRACE(record->className());
    ObjectPtr back = roundTrip(record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className(), record->className());
    EXPECT_EQ(archiveTree(back), archiveTree(record));
  }
  auto linkBack = roundTripAs<kivBBSLink>(link);
  ASSERT_TRUE(linkBack);
  EXPECT_EQ(linkBack->oldPageURL, "http://bbs.example.com/com/123456");
  // The link went in with viewType true and comes back false, although the trees matched above:
  // this field is not archived, so a decoded link starts from the default.
  EXPECT_FALSE(linkBack->viewType);
  auto unionBack = roundTripAs<kivUnionBBSTopic>(unionTopic);
  ASSERT_TRUE(unionBack);
  EXPECT_EQ(unionBack->levelDes, "3");
  EXPECT_EQ(unionBack->shengw, "s");
  // The section's link back to its topic is weak and has to be set again on decoding. It must lead
  // to the decoded union, not to the original, which is still alive here.
  EXPECT_EQ(unionBack->mSections()->front()->mBeTopic.lock(), unionBack);

  // A list of mixed items (as the favourites keep them) comes back with each item's class.
  Array list{Value(ObjectPtr(item)), Value(ObjectPtr(BBSItem::create()))};
  auto data = archivedDataWithRootObject(Value(list));
  ASSERT_TRUE(data);
  auto decoded = unarchiveObjectWithData(*data);
  ASSERT_TRUE(decoded && decoded->array());
  EXPECT_EQ((*decoded)[0].object()->className(), "kivBBSItem");
  EXPECT_EQ((*decoded)[0].objectAs<kivBBSItem>()->mItemSID, "sid5");
  EXPECT_EQ((*decoded)[1].object()->className(), "BBSItem");
}

TEST_F(SiteRecordsTest, OnlyAuthorAddress) {
  auto item = kivBBSItem::create();
  item->urlString = "http://bbs.example.com/5_1.html";
  // The query is appended to the item's address as it stands. The picture item below must give the
  // same form through its own class.
  EXPECT_EQ(item->authorPostUrl(), "http://bbs.example.com/5_1.html?only=1&qvyrefer=true");
  auto pic = kivBBSPicItem::create();
  pic->urlString = "http://bbs.example.com/6_1.html";
  EXPECT_EQ(pic->authorPostUrl(), "http://bbs.example.com/6_1.html?only=1&qvyrefer=true");
  EXPECT_FALSE(BBSItem::create()->authorPostUrl());
}

TEST_F(SiteRecordsTest, QuoteEscapesNameAndIdButKeepsTheBody) {
  auto post = kivBBSPost::create();
  // A quote needs both the name and the id, since the id goes into the link and the name is its
  // text. With either missing the result is empty rather than a half-built quote.
  EXPECT_FALSE(post->quote());
  post->rpUserName = "小明";
  EXPECT_FALSE(post->quote());  // no id
  post->rpUserID = "42";
  // mContentString has not been set yet, and that does not prevent a quote: the blockquote is
  // simply left empty.
  EXPECT_EQ(post->quote(),
            "<div class=\"yyhf\"><span class=\"fontyy\">引用 <a class=\"name\" "
            "href=\"/user/ta.do?userId=42\">小明</a></span></div><div class=\"tzhfnr\">"
            "<blockquote></blockquote></div>");

  post->rpUserName = "<b>evil</b> & \"co\"";
  post->rpUserID = "1\"><script>x</script>&a=b";
  post->mContentString = "<p>hello <i>world</i></p>";
  // The two values are escaped differently because they land in different places. The id sits in a
  // query, so it is percent-encoded: & becomes %26 and = becomes %3D, and "&a=b" cannot turn into
  // a second parameter. The name is element text and gets HTML entities. The body is already HTML,
  // so its tags pass through unchanged.
  EXPECT_EQ(post->quote(),
            "<div class=\"yyhf\"><span class=\"fontyy\">引用 <a class=\"name\" "
            "href=\"/user/ta.do?userId=1%22%3E%3Cscript%3Ex%3C%2Fscript%3E%26a%3Db\">"
            "&lt;b&gt;evil&lt;/b&gt; &amp; &quot;co&quot;</a></span></div>"
            "<div class=\"tzhfnr\"><blockquote><p>hello <i>world</i></p></blockquote></div>");
}

TEST_F(SiteRecordsTest, ReplyHeadings) {
  auto post = kivBBSPost::create();
  post->rpUserName = "小明";
  EXPECT_EQ(post->referContent(), "[引用：小明]\n---------------------\n");
  // The two headings differ only in their line ends, LF in the first and CR LF in this one. Code
  // that looks for a heading in a text has to match the right form.
  EXPECT_EQ(post->referHideContent(), "[引用：小明]\r\n---------------------\r\n");
  // Through the base class, as the reply path asks it.
  const BBSPost& base = *post;
  EXPECT_EQ(base.referContent(), "[引用：小明]\n---------------------\n");
}

TEST_F(SiteRecordsTest, AddressOfAnyPage) {
  // The thread number is taken from the old address and the page is appended: /com/123456 with
  // page 2 gives /123456_2.html on the same host. Any query is dropped, as ?x=1 is in the second
  // board's case. Only the upper bound is checked against the total, so 5 of 5 passes, 6 is
  // refused and 0 still gives an address.
  struct Case {
    const char* what;
    OptString oldUrl;
    int32_t total;
    uint64_t page;
    OptString expected;
  } cases[] = {
      {"main board host", "http://bbs.example.com/com/123456", 5, 2,
       "http://bbs.example.com/123456_2.html"},
      {"last page", "http://bbs.example.com/com/123456", 5, 5,
       "http://bbs.example.com/123456_5.html"},
      {"beyond the last page", "http://bbs.example.com/com/123456", 5, 6, std::nullopt},
      {"page 0 is not refused", "http://bbs.example.com/com/123456", 5, 0,
       "http://bbs.example.com/123456_0.html"},
      {"second board host", "http://bbs2.example.com/com/77?x=1", 3, 3,
       "http://bbs2.example.com/77_3.html"},
      {"foreign host", "http://elsewhere.example.org/com/123456", 5, 2, std::nullopt},
      {"no thread id", "http://bbs.example.com/list", 5, 2, std::nullopt},
      {"no address", std::nullopt, 5, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kivBBSLink link;
    link.oldPageURL = c.oldUrl;
    link.totalPage = c.total;
    // This holds even for the rows where no address can be made. It tells what the class can do,
    // not whether a given page exists, so a caller still has to check the result of getPageLink.
    EXPECT_TRUE(link.canGetAnyPage());
    EXPECT_EQ(link.getPageLink(c.page), c.expected);
  }
  BBSLink base;
  base.totalPage = 5;
  // The base link cannot work out page addresses at all: page 1 of 5 is within range and still
  // gives nothing.
  EXPECT_FALSE(base.canGetAnyPage());
  EXPECT_FALSE(base.getPageLink(1));
}

TEST_F(SiteRecordsTest, PageAddressesFollowTheConfiguredHosts) {
  // Replaces the unset value from the fixture for this test only. The configured host takes the
  // place of the default instead of being added to it, as the last check shows.
  ScopedEnv host("QIMU_HOST_BOARD", "forum.test");
  kivBBSLink link;
  link.totalPage = 9;
  link.oldPageURL = "http://forum.test/com/321";
  EXPECT_EQ(link.getPageLink(4), "http://forum.test/321_4.html");
  link.oldPageURL = "http://bbs.example.com/com/321";  // the default no longer applies
  EXPECT_FALSE(link.getPageLink(4));
}

TEST_F(SiteRecordsTest, MemberLists) {
  // author_login marks the member's own record and selects four lists; without it the record is
  // taken as another member's, with two lists and the author_id in their addresses.
  kivBBSAuthor own;
  own.author_login = true;
  EXPECT_EQ(own.getThreadChannel(),
            (std::vector<std::string>{"我的收藏", "我的发帖", "我的回帖", "最近阅读"}));
  kivBBSAuthor other;
  other.author_id = "42";
  EXPECT_EQ(other.getThreadChannel(), (std::vector<std::string>{"TA的发帖", "TA的回帖"}));

  // The index is the position in getThreadChannel, so the order of names and addresses must change
  // together: own index 2 is 我的回帖 and leads to /ugc/reply. An index outside the lists, negative
  // ones included, gives no address. Index 2 is valid for the own record but already past the end
  // for another member.
  struct Case {
    const kivBBSAuthor* author;
    int32_t index;
    OptString expected;
  } cases[] = {
      {&own, 0, "http://my.example.com/ugc/collection"},
      {&own, 1, "http://my.example.com/ugc/post"},
      {&own, 2, "http://my.example.com/ugc/reply"},
      {&own, 3, "http://my.example.com/ugc/read"},
      {&own, 4, std::nullopt},
      {&own, -1, std::nullopt},
      {&other, 0, "http://my.example.com/space/42/subject"},
      {&other, 1, "http://my.example.com/space/42/reply"},
      {&other, 2, std::nullopt},
      {&other, 3, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(c.author->getThreadRequest(c.index), c.expected);
    // The parser class does not depend on the index, so it is named even where there is no address
    // to load.
    EXPECT_EQ(c.author->getThreadParserClass(c.index), "kivUserCenterTopicParser");
  }
  EXPECT_FALSE(own.getMessageChannel());
  EXPECT_FALSE(own.getMessageRequest(0));
  EXPECT_FALSE(own.getMessageParserClass(0));

  // The record was made before the host changed and still gives the new address, so the host is
  // looked up when an address is asked for, not stored in the record.
  ScopedEnv host("QIMU_HOST_MEMBER", "home.test");
  EXPECT_EQ(own.getThreadRequest(3), "http://home.test/ugc/read");
}

TEST_F(SiteRecordsTest, UnionIdentity) {
  auto a = union_("联盟A", "77");
  auto sameId = union_("改名", "77");
  sameId->sectionid = "whatever";
  auto otherId = union_("联盟A", "78");
  // A board with the union's id is another kind of record.
  auto boardWithSameId = BBSTopic::initWithValue("联盟A", "", "77", true);

  // Class and id decide equality; the different name and section here do not count. The board is
  // compared from both sides because each class brings its own comparison, and the two have to
  // agree.
  EXPECT_TRUE(a->isEqual(*sameId));
  EXPECT_FALSE(a->isEqual(*otherId));
  EXPECT_FALSE(a->isEqual(*boardWithSameId));
  EXPECT_FALSE(boardWithSameId->isEqual(*a));

  auto area = BBSArea::initWithValue("联盟", "unionId");
  area->addObject(a);
  area->addObject(otherId);
  area->addObject(boardWithSameId);
  ASSERT_TRUE(area->list);
  // The board shares id 77 with the first union but is not equal to it, so it is not dropped as a
  // duplicate.
  EXPECT_EQ(area->list->size(), 3u);
  // Removal goes by equality, not by pointer: sameId was never added, yet it takes out the first
  // union. The board with id 77 stays, so two entries remain and the area no longer contains the
  // union.
  area->removeObject(sameId);
  EXPECT_EQ(area->list->size(), 2u);
  EXPECT_FALSE(area->containsTopic(a));
}

TEST_F(SiteRecordsTest, UnionCopyKeepsItsKindAndFields) {
  auto original = union_("联盟A", "77");
  auto copy = original->copy();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->className(), "kivUnionBBSTopic");
  // The copy is returned as a base pointer, so the cast shows that a real union was made and not a
  // board cut down to the base fields.
  auto unionCopy = std::dynamic_pointer_cast<kivUnionBBSTopic>(copy);
  ASSERT_TRUE(unionCopy);
  EXPECT_EQ(unionCopy->levelDes, "3");
  EXPECT_EQ(unionCopy->number, "120");
  EXPECT_EQ(unionCopy->headerLinker, "http://img.example.com/badge.png");
  EXPECT_TRUE(unionCopy->favor);
  EXPECT_TRUE(copy->isEqual(*original));
  EXPECT_TRUE(original->isEqual(*copy));
}

TEST_F(SiteRecordsTest, UnionRefreshAndBadgeAddress) {
  auto stored = union_("联盟A", "77");
  stored->sectionid = "u";
  auto fresh = union_("联盟A改", "77");
  fresh->levelDes = "4";
  fresh->headerLinker = "http://img.example.com/徽章 1.png";
  fresh->number = std::nullopt;
  fresh->favor = false;
  // The refresh copies missing values too: the stored number "120" is cleared because the fresh
  // record has none. The favourite mark and sectionid are left out of it, so data from the site
  // cannot undo what is kept locally.
  stored->updata(*fresh);
  EXPECT_EQ(stored->name, "联盟A改");
  EXPECT_EQ(stored->levelDes, "4");
  EXPECT_FALSE(stored->number.has_value());
  EXPECT_TRUE(stored->favor);  // the board's own mark and section stay
  EXPECT_EQ(stored->sectionid, "u");

  // From a plain board only the board fields change.
  stored->updata(*BBSTopic::initWithValueIndex("板块", "78"));
  EXPECT_EQ(stored->name, "板块");
  EXPECT_EQ(stored->levelDes, "4");

  auto icon = stored->iconURL();
  ASSERT_TRUE(icon.has_value());
  // The address reaches this point from the first refresh, as the plain board did not touch it.
  // Characters not allowed in a URL are escaped as UTF-8 bytes: 徽 becomes %E5%BE%BD, 章 becomes
  // %E7%AB%A0 and the space %20.
  EXPECT_EQ(icon->absoluteString(), "http://img.example.com/%E5%BE%BD%E7%AB%A0%201.png");
  stored->headerLinker = std::nullopt;
  EXPECT_FALSE(stored->iconURL().has_value());
}

TEST_F(SiteRecordsTest, TwoUnionsStayFavouritesAcrossARestart) {
  ScopedTestHome home;
  {
    SettingsPtr s = Settings::defaultSetting();
    s->setFavorTopics(BBSTopicList{});
    s->updateTopic(union_("联盟A", "77"));
    s->updateTopic(union_("联盟B", "78"));
    // A new object, but equal to the first by class and id, so the list stays at two entries.
    s->updateTopic(union_("联盟A", "77"));  // already listed
    ASSERT_EQ(s->favorTopics().size(), 2u);
    s->saveSetting();
  }
  home.restart();  // a new process: the classes of union favourites are there from the start
  SettingsPtr again = Settings::defaultSetting();
  BBSTopicList& favourites = again->favorTopics();
  ASSERT_EQ(favourites.size(), 2u);
  // The saved order is kept, so the second entry is the union with id 78. The cast fails if the
  // archive brought it back as a plain board.
  auto second = std::dynamic_pointer_cast<kivUnionBBSTopic>(favourites[1]);
  ASSERT_TRUE(second) << "a union comes back as a union";
  EXPECT_EQ(second->index, "78");
  EXPECT_EQ(second->levelDes, "3");

  // Leaving one union keeps the other.
  auto left = union_("联盟A", "77");
  left->favor = false;
  // The same call adds or removes depending on favor: with false, the entry equal to this one is
  // taken out, although this object was never in the list.
  again->updateTopic(left);
  ASSERT_EQ(again->favorTopics().size(), 1u);
  EXPECT_EQ(again->favorTopics()[0]->index, "78");
}

TEST_F(SiteRecordsTest, HostsHaveDefaultsAndFollowTheEnvironment) {
  // The fixture does not cover this variable, so the test clears it before checking the default.
  ScopedEnv passport("QIMU_HOST_PASSPORT", nullptr);
  EXPECT_EQ(site::boardHost(), "bbs.example.com");
  EXPECT_EQ(site::secondBoardHost(), "bbs2.example.com");
  EXPECT_EQ(site::memberHost(), "my.example.com");
  EXPECT_EQ(site::passportHost(), "passport.example.com");
  EXPECT_EQ(site::searchHost(), "search.example.com");
  EXPECT_EQ(site::weatherHost(), "weather.example.com");
  EXPECT_EQ(site::configHost(), "conf.example.com");
  EXPECT_EQ(site::helpHost(), "help.example.com");
  EXPECT_EQ(site::siteDomain(), "example.com");
  {
    ScopedEnv override_("QIMU_HOST_PASSPORT", "127.0.0.1:8080");
    // The value replaces the host as a whole and may carry a port.
    EXPECT_EQ(site::passportHost(), "127.0.0.1:8080");
  }
  ScopedEnv empty("QIMU_HOST_PASSPORT", "");
  EXPECT_EQ(site::passportHost(), "passport.example.com");
}

}  // namespace
}  // namespace qimu::test
