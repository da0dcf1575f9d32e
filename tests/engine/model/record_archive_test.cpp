// Keyed-archive round trips of the engine's forum records, and the decoding rules for
// archives written without some keys.
#include <cstdint>
#include <functional>

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/model/bbs_msg_item.h"
#include "engine/model/bbs_pic_item.h"
#include "engine/model/bbs_post.h"
#include "engine/model/bbs_topic.h"
#include "engine/model/bbs_topic_sub.h"
#include "model_test_support.h"

namespace qimu::test {
namespace {

// Archives forum records to bytes, decodes them and compares the result with the original. The
// fill helpers give records distinctive values, and a table of factories feeds one loop that
// compares the class name and the whole archive tree. Later tests look at single fields, because a
// tree comparison cannot show what is left out of the archive. Others decode archives holding
// chosen keys only, through decodePartial, to fix what missing or mistyped values turn into.
void fillItem(BBSItem& item) {
  item.urlString = "http://bbs.example.com/1_1.html";
  item.parentUrlString = "http://bbs.example.com/list";
  item.otherDes = "label";
  item.title = "标题";
  item.author = "作者";
  item.authorid = "42";
  item.authorLink = "http://my.example.com/42";
  item.mHeadDes = "head";
  item.postDateString = "2026-01-02";
  // An empty text, which the round trip must keep distinct from a missing one.
  item.updateDateString = "";
  item.mLastAccessURL = "http://bbs.example.com/1_3.html";
  item.mLastPageIndex = 3;
  item.mLastScrollOffset = -120;
  item.mTotalPages = 7;
  item.categoryID = "c9";
  item.threadID = "t1";
  item.topItem = true;
  item.detail = "d";
  item.thumbnail = "http://img.example.com/t.png";
  item.content = "content";
  item.unread = true;
  // 2^40 does not fit in 32 bits, so a counter narrowed on its way through the archive would come
  // back as 0.
  item.setMAccessNumber(uint64_t{1} << 40);
  // The marker for an unknown count has to survive as a value of its own, since a missing key
  // decodes to 0.
  item.setMReplyNumber(kBBSItemUnknownReplyNumber);
}

// Fills both sub-board lists, so archiving this board also covers nested records. The sub-boards
// refer to the board weakly, so their owner lasts only as long as the returned pointer is held.
std::shared_ptr<BBSTopic> fullTopic() {
  auto topic = BBSTopic::initWithValue("版块", "http://bbs.example.com/ajax/page/subList", "12",
                                       true, "3", "区");
  topic->desc = "描述";
  topic->setMSections(BBSTopicSubList{BBSTopicSub::initWithValue("子版", "http://s/1", "101")});
  auto type = BBSTopicSub::initWithValue("分类", "http://s/t", "7");
  type->isSelected = true;
  topic->setThreadTypes(BBSTopicSubList{type});
  return topic;
}

// Pairs a class name with a factory. The name is both the trace label and the className that the
// decoded record must report.
struct RoundTripCase {
  const char* name;
  std::function<ObjectPtr()> make;
};

class RecordArchiveTest : public ModelTest {};

// Every archived field survives: the decoded record archives to exactly the same tree, and
// comes back as its own class.
TEST_F(RecordArchiveTest, EveryRecordSurvivesARoundTripUnderItsOwnClass) {
  const RoundTripCase cases[] = {
      {"BBSBase",
       [] {
         auto base = std::make_shared<BBSBase>();
         base->urlString = "u";
         base->otherDes = "第2页";
         return ObjectPtr(base);
       }},
      {"BBSItem",
       [] {
         auto item = BBSItem::create();
         fillItem(*item);
         return ObjectPtr(item);
       }},
      {"BBSPicItem",
       [] {
         auto item = BBSPicItem::create();
         fillItem(*item);
         item->photoURL = "http://img.example.com/p.jpg";
         return ObjectPtr(item);
       }},
      {"BBSMsgItem",
       [] {
         auto item = BBSMsgItem::create();
         fillItem(*item);
         item->otherAuthorImg = "http://img.example.com/a.png";
         item->otherAuthor = "对方";
         item->othreAuthorid = "77";
         item->type = 2;
         item->toOther = true;
         return ObjectPtr(item);
       }},
      {"BBSPost",
       [] {
         auto post = BBSPost::create();
         post->bRootWirter = true;
         post->rpUserID = "42";
         post->rpUserName = "name";
         post->rpUserAccount = "acct";
         post->rpDateString = "2026-01-02 10:00";
         post->rpUserVCardImageUrl = "http://img.example.com/v.png";
         post->rpUserMainPageUrl = "http://my.example.com/42";
         post->mFloor = "2楼";
         post->mReplyID = "r1";
         post->rpPostID = "p1";
         return ObjectPtr(post);
       }},
      {"BBSLink",
       [] {
         auto link = std::make_shared<BBSLink>();
         link->currentPage = 2;
         link->totalPage = 9;
         link->nextPageLink = "n";
         link->prevPageLink = "p";
         link->firstPageLink = "f";
         link->lastPageLink = "l";
         auto entry = std::make_shared<BBSBase>();
         entry->urlString = "http://bbs.example.com/1_2.html";
         entry->otherDes = "第2页";
         // The page link is a record inside a list, so this case also covers nested objects.
         link->allPageLinks = std::vector<std::shared_ptr<BBSBase>>{entry};
         return ObjectPtr(link);
       }},
      {"BBSTopicSub",
       [] {
         auto sub = BBSTopicSub::initWithValue("n", "l", "i");
         sub->isSelected = true;
         return ObjectPtr(sub);
       }},
      {"BBSTopic", [] { return ObjectPtr(fullTopic()); }},
      {"BBSArea",
       [] {
         auto area = BBSArea::initWithValue("区", "3", false);
         area->linker = "http://bbs.example.com/area/3";
         area->addObject(fullTopic());
         // Index 13 differs from the 12 of fullTopic, so addObject keeps both boards and the
         // archive holds a list of two.
         area->addObject(BBSTopic::initWithValueIndex("其他", "13"));
         return ObjectPtr(area);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectPtr original = c.make();
    ObjectPtr decoded = roundTrip(original);
    ASSERT_TRUE(decoded);
    // A different address shows that decoding built a new object, so the comparison below is not
    // of a record with itself.
    EXPECT_NE(decoded.get(), original.get());
    EXPECT_EQ(decoded->className(), c.name);
    Value before = archiveTree(original);
    // archiveTree returns a default Value when it fails, so without this check two failures would
    // compare equal.
    ASSERT_FALSE(before.isAbsent());
    EXPECT_EQ(archiveTree(decoded), before);
  }
}

TEST_F(RecordArchiveTest, ItemFieldsAndCountersComeBackExactly) {
  auto item = BBSItem::create();
  fillItem(*item);
  // Set before archiving, so that its absence afterwards comes from the archive and not from a
  // field that was never filled.
  item->mainPoster = BBSPost::create();
  auto back = roundTripAs<BBSItem>(item);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, "标题");
  EXPECT_EQ(back->updateDateString, "");  // present and empty stays present
  EXPECT_EQ(back->mLastScrollOffset, -120);
  EXPECT_EQ(back->mAccessNumber(), uint64_t{1} << 40);
  EXPECT_EQ(back->mReplyNumber(), kBBSItemUnknownReplyNumber);
  EXPECT_TRUE(back->topItem);
  EXPECT_FALSE(back->mainPoster);  // never archived

  // Texts that were nil stay nil.
  auto bare = BBSItem::create();
  auto bareBack = roundTripAs<BBSItem>(bare);
  ASSERT_TRUE(bareBack);
  EXPECT_FALSE(bareBack->title);
  EXPECT_FALSE(bareBack->updateDateString);
  // The 1 was set by create() and travelled through the archive; an archive without this key
  // decodes to 0.
  EXPECT_EQ(bareBack->mLastPageIndex, 1);
}

TEST_F(RecordArchiveTest, MissingKeysLeaveNilZeroOrNo) {
  // An older archive: only a few keys.
  auto item = decodePartial<BBSItem>(
      "BBSItem", {{"urlString", "http://bbs.example.com/9_1.html"}, {"title", "t"}});
  ASSERT_TRUE(item);
  EXPECT_EQ(item->urlString, "http://bbs.example.com/9_1.html");
  EXPECT_FALSE(item->threadID);
  EXPECT_EQ(item->mReplyNumber(), 0u);  // not the unknown marker of a new item
  EXPECT_EQ(item->mLastPageIndex, 0);
  EXPECT_FALSE(item->topItem);

  // Mistyped values give the default, never a crash.
  auto odd = decodePartial<BBSItem>("BBSItem",
                                    {{"title", 5}, {"mLastPageIndex", "x"}, {"threadID", Array{}}});
  ASSERT_TRUE(odd);
  // A number under title and an array under threadID are read as missing texts, and a text under
  // mLastPageIndex is read as 0.
  EXPECT_FALSE(odd->title);
  EXPECT_FALSE(odd->threadID);
  EXPECT_EQ(odd->mLastPageIndex, 0);

  // The subclass's own keys follow the same rule: the one given is read, the others stay false or
  // missing.
  auto msg = decodePartial<BBSMsgItem>("BBSMsgItem", {{"otherAuthor", "o"}});
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->otherAuthor, "o");
  EXPECT_FALSE(msg->toOther);
  EXPECT_FALSE(msg->otherAuthorImg);
}

TEST_F(RecordArchiveTest, PictureItemUsesImageUrlKeyAndComesBackIdle) {
  auto item = BBSPicItem::create();
  item->photoURL = "http://img.example.com/p.jpg";
  Value tree = archiveTree(item);
  // Searching the printed tree checks the key name itself. A round trip cannot do that, because a
  // writer and a reader that agree on another key would still return the right address.
  EXPECT_NE(tree.description().find("imageURL"), std::string::npos);
  EXPECT_EQ(tree.description().find("photoURL"), std::string::npos);
  auto back = roundTripAs<BBSPicItem>(item);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->photoURL, "http://img.example.com/p.jpg");
  // Only the address is restored: the decoded item has no picture, no background work and no
  // request.
  EXPECT_FALSE(back->isImageAvailable());
  EXPECT_FALSE(back->workingInBackground);
  EXPECT_FALSE(back->postRequest());
}

TEST_F(RecordArchiveTest, DecodedPostHasNoLocalIdAndNoBody) {
  auto post = BBSPost::create();
  post->rpUserName = "n";
  post->mContentString = "<p>body</p>";
  // Confirms that there was an id to lose, otherwise the check after decoding would prove nothing.
  ASSERT_TRUE(post->postID());
  auto back = roundTripAs<BBSPost>(post);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rpUserName, "n");
  EXPECT_FALSE(back->postID());
  EXPECT_FALSE(back->mContentString);

  auto old = decodePartial<BBSPost>("BBSPost", {{"rpUserName", "n"}});
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->rpUserAccount);
  EXPECT_FALSE(old->rpPostID);
  EXPECT_FALSE(old->isRoot());
}

TEST_F(RecordArchiveTest, LinkDropsViewType) {
  auto link = std::make_shared<BBSLink>();
  // True differs from the false expected after decoding, so a viewType that did reach the archive
  // would be noticed.
  link->viewType = true;
  link->totalPage = 4;
  auto back = roundTripAs<BBSLink>(link);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->viewType);
  EXPECT_EQ(back->totalPage, 4);
  EXPECT_FALSE(back->allPageLinks);
}

TEST_F(RecordArchiveTest, DecodedBoardsClaimTheirSubBoards) {
  // The source board is a temporary that is gone after this statement, so the owners checked below
  // can only be the decoded board.
  auto back = roundTripAs<BBSTopic>(fullTopic());
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->mSections());
  ASSERT_EQ(back->mSections()->size(), 1u);
  EXPECT_EQ(back->mSections()->front()->mBeTopic.lock(), back);
  ASSERT_TRUE(back->threadTypes());
  EXPECT_EQ(back->threadTypes()->front()->mBeTopic.lock(), back);
  EXPECT_TRUE(back->threadTypes()->front()->isSelected);

  // A sub-board decoded on its own belongs to no board.
  auto sub = roundTripAs<BBSTopicSub>(BBSTopicSub::initWithValue("n", "l", "i"));
  ASSERT_TRUE(sub);
  EXPECT_FALSE(sub->mBeTopic.lock());

  // The last four keys are read only when present.
  auto old = decodePartial<BBSTopic>("BBSTopic", {{"name", "n"}, {"index", "5"}});
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->mSections());
  EXPECT_FALSE(old->sectionid);
}

TEST_F(RecordArchiveTest, AreaWhoseListIsNotAnArrayDecodesWithoutList) {
  auto area = decodePartial<BBSArea>(
      "BBSArea", {{"name", "a"}, {"index", "1"}, {"list", "not a list"}, {"collapse", true}});
  ASSERT_TRUE(area);
  // A text under the list key leaves the list missing, not empty, while the other keys still
  // decode.
  EXPECT_FALSE(area->list);
  EXPECT_TRUE(area->collapse);
  EXPECT_FALSE(area->linker);
  // addObject creates the missing list on first use, so an area decoded this way can still take
  // boards.
  area->addObject(BBSTopic::initWithValueIndex("b", "2"));
  ASSERT_TRUE(area->list);
  EXPECT_EQ(area->list->size(), 1u);

  // Elements that are not boards are dropped from a decoded list.
  auto mixed = decodePartial<BBSArea>(
      "BBSArea", {{"list", Array{Value(ObjectPtr(BBSTopic::initWithValueIndex("b", "2"))),
                                 Value("text"), Value(7)}}});
  ASSERT_TRUE(mixed);
  ASSERT_TRUE(mixed->list);
  // Three elements went in, a board, a text and a number, and the board alone is left.
  EXPECT_EQ(mixed->list->size(), 1u);
}

}  // namespace
}  // namespace qimu::test
