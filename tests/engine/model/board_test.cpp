// Boards, sub-boards and areas: factories, ownership of sub-board records, copying and
// updating, and the area's board list.
#include <memory>

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_author.h"
#include "engine/model/bbs_topic.h"
#include "engine/model/bbs_topic_sub.h"
#include "model_test_support.h"

namespace qimu::test {
namespace {

// Builds boards, sub-boards and areas through their factories and checks how they refer to one
// another. A board holds sub-boards in two lists, mSections and threadTypes, and the sub-boards
// point back through the weak mBeTopic. Setting a list, copying a board and taking over another
// board's fields all have to keep those pointers on the right owner. An area in turn keeps a list
// of boards and uses board equality to refuse repeats and to remove entries.
class BoardTest : public ModelTest {};

TEST_F(BoardTest, FactoriesFillTheDocumentedDefaults) {
  auto folded = BBSArea::initWithValue("a", "1");
  EXPECT_TRUE(folded->collapse);
  EXPECT_EQ(folded->index, "1");
  // Folded is the default, so an open area has to ask for it; the index left out here comes back
  // as an empty text, not as a missing one.
  auto open = BBSArea::initWithValueCollapse("a", false);
  EXPECT_EQ(open->index, "");
  EXPECT_FALSE(open->collapse);
  EXPECT_TRUE(BBSArea::initWithValue("a")->collapse);

  auto byLink = BBSTopic::initWithValueLink("t", "http://x");
  EXPECT_EQ(byLink->index, "");
  EXPECT_FALSE(byLink->favor);
  auto byIndex = BBSTopic::initWithValueIndex("t", "9");
  EXPECT_EQ(byIndex->link, "");
  auto named = BBSTopic::initWithValue("t");
  EXPECT_EQ(named->link, "");
  EXPECT_EQ(named->index, "");
  auto sectioned = BBSTopic::initWithValue("t", "9", "3", "区", "http://x");
  EXPECT_EQ(sectioned->index, "9");
  EXPECT_EQ(sectioned->sectionid, "3");
  EXPECT_EQ(sectioned->sectionDes, "区");
  EXPECT_EQ(sectioned->link, "http://x");
  // With four arguments the section id is missing, whereas the shorter factories above turn an
  // omitted link or index into an empty text.
  auto favourite = BBSTopic::initWithValue("t", "l", "1", true);
  EXPECT_TRUE(favourite->favor);
  EXPECT_FALSE(favourite->sectionid);

  auto sub = BBSTopicSub::initWithValue("s");
  EXPECT_EQ(sub->link, "");
  EXPECT_EQ(sub->index, "");
  EXPECT_EQ(BBSTopicSub::initWithValueIndex("s", "4")->link, "");
}

TEST_F(BoardTest, SettingAListMovesTheBackReferences) {
  auto topic = BBSTopic::initWithValueIndex("t", "1");
  auto a = BBSTopicSub::initWithValue("a");
  auto b = BBSTopicSub::initWithValue("b");
  topic->setMSections(BBSTopicSubList{a});
  EXPECT_EQ(a->mBeTopic.lock(), topic);
  // Replacing the list must release the sub-boards that drop out, otherwise a would still claim a
  // board that no longer lists it.
  topic->setMSections(BBSTopicSubList{b});
  EXPECT_FALSE(a->mBeTopic.lock());
  EXPECT_EQ(b->mBeTopic.lock(), topic);
  // The second list follows the same rule: it claims a, and clearing it releases a and leaves the
  // list itself missing.
  topic->setThreadTypes(BBSTopicSubList{a});
  EXPECT_EQ(a->mBeTopic.lock(), topic);
  topic->setThreadTypes(std::nullopt);
  EXPECT_FALSE(a->mBeTopic.lock());
  EXPECT_FALSE(topic->threadTypes());

  // The back reference is weak: a released board leaves no dangling owner.
  auto c = BBSTopicSub::initWithValue("c");
  {
    auto temporary = BBSTopic::initWithValue("tmp");
    temporary->setMSections(BBSTopicSubList{c});
    EXPECT_TRUE(c->mBeTopic.lock());
  }
  EXPECT_FALSE(c->mBeTopic.lock());

  // c has lost its owner by now, and updateParant gives it a new one without a list being set on
  // the board.
  BBSTopic::updateParant(topic, BBSTopicSubList{c});
  EXPECT_EQ(c->mBeTopic.lock(), topic);
}

TEST_F(BoardTest, ACopyOwnsCopiesOfTheSubBoards) {
  auto original = BBSTopic::initWithValue("版块", "http://l", "12", true, "3", "区");
  original->desc = "d";
  auto section = BBSTopicSub::initWithValue("子", "http://s", "101");
  auto type = BBSTopicSub::initWithValue("类", "http://t", "7");
  original->setMSections(BBSTopicSubList{section});
  original->setThreadTypes(BBSTopicSubList{type});

  auto copy = original->copy();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->className(), "BBSTopic");
  EXPECT_EQ(copy->name, "版块");
  EXPECT_EQ(copy->desc, "d");
  EXPECT_EQ(copy->link, "http://l");
  EXPECT_TRUE(copy->favor);
  EXPECT_EQ(copy->sectionid, "3");
  EXPECT_EQ(copy->sectionDes, "区");
  EXPECT_TRUE(copy->isEqual(*original));

  // The original keeps its records, still pointing to it; the copy has its own.
  EXPECT_EQ(section->mBeTopic.lock(), original);
  EXPECT_EQ(type->mBeTopic.lock(), original);
  ASSERT_TRUE(copy->mSections());
  ASSERT_EQ(copy->mSections()->size(), 1u);
  auto copiedSection = copy->mSections()->front();
  EXPECT_NE(copiedSection, section);
  EXPECT_EQ(copiedSection->name, "子");
  EXPECT_EQ(copiedSection->mBeTopic.lock(), copy);
  ASSERT_TRUE(copy->threadTypes());
  EXPECT_EQ(copy->threadTypes()->front()->mBeTopic.lock(), copy);

  // The copy outlives the original.
  original.reset();
  // Had the copied record pointed to the original, its weak pointer would be empty now.
  EXPECT_EQ(copiedSection->mBeTopic.lock(), copy);
}

TEST_F(BoardTest, UpdataTakesTheOtherBoardButKeepsFavouriteAndSection) {
  auto mine = BBSTopic::initWithValue("old", "http://old", "1", true, "3", "区");
  auto theirs = BBSTopic::initWithValue("new", "http://new", "2", false, "9", "别区");
  theirs->desc = "nd";
  auto section = BBSTopicSub::initWithValue("s");
  theirs->setMSections(BBSTopicSubList{section});

  // Name, link, index and desc come from theirs, while favor, sectionid and sectionDes stay. The
  // index goes from 1 to 2, so mine takes on another identity under the board equality rule.
  mine->updata(*theirs);
  EXPECT_EQ(mine->name, "new");
  EXPECT_EQ(mine->link, "http://new");
  EXPECT_EQ(mine->index, "2");
  EXPECT_EQ(mine->desc, "nd");
  EXPECT_TRUE(mine->favor);
  EXPECT_EQ(mine->sectionid, "3");
  EXPECT_EQ(mine->sectionDes, "区");
  ASSERT_TRUE(mine->mSections());
  EXPECT_EQ(mine->mSections()->front()->mBeTopic.lock(), mine);
  // The record itself is not moved: mine holds one of its own, and theirs remains the owner of
  // this one.
  EXPECT_EQ(section->mBeTopic.lock(), theirs);
  EXPECT_FALSE(mine->threadTypes());
}

TEST_F(BoardTest, AreaListTakesOnlyNewBoards) {
  auto area = BBSArea::initWithValue("区", "3");
  EXPECT_FALSE(area->containsTopic(nullptr));
  // Neither a null object nor one of another class may even create the list.
  area->addObject(nullptr);
  EXPECT_FALSE(area->list);
  area->addObject(BBSArea::initWithValue("not a board"));
  EXPECT_FALSE(area->list);

  auto a = BBSTopic::initWithValueIndex("A", "1");
  area->addObject(a);
  // The same index makes this equal to the first board despite the other name, so it is not added.
  area->addObject(BBSTopic::initWithValueIndex("A again", "1"));
  ASSERT_TRUE(area->list);
  EXPECT_EQ(area->list->size(), 1u);
  EXPECT_TRUE(area->containsTopic(BBSTopic::initWithValueIndex("x", "1")));

  // Removing takes every equal entry, and ignores what is not listed.
  area->list->push_back(BBSTopic::initWithValueIndex("dup", "1"));
  // Pushing straight into the list goes past the check in addObject, which is how the repeat gets
  // in. The list now holds indexes 1, 1 and 2: removing index 9 leaves 3 entries, and removing
  // index 1 takes two of them and leaves B.
  area->list->push_back(BBSTopic::initWithValueIndex("B", "2"));
  area->removeObject(BBSTopic::initWithValueIndex("Z", "9"));
  EXPECT_EQ(area->list->size(), 3u);
  area->removeObject(a);
  ASSERT_EQ(area->list->size(), 1u);
  EXPECT_EQ(area->list->front()->name, "B");
}

TEST_F(BoardTest, DescriptionsAndBaseAuthorHooks) {
  auto topic = BBSTopic::initWithValue("n", "l", "i");
  EXPECT_EQ(topic->description(), "<BBSTopic> name:n,index:i,link:l,desc:");

  // A plain BBSAuthor can be used without a subclass, but its hooks return nothing, so callers
  // must check a result before using it.
  BBSAuthor author;
  EXPECT_FALSE(author.author_login);
  EXPECT_FALSE(author.getAuthorImage());
  EXPECT_FALSE(author.getThreadChannel());
  EXPECT_FALSE(author.getThreadRequest(0));
  EXPECT_FALSE(author.getThreadParserClass(0));
  EXPECT_FALSE(author.getMessageChannel());
  EXPECT_FALSE(author.getMessageRequest(0));
  EXPECT_FALSE(author.getMessageParserClass(0));
}

}  // namespace
}  // namespace qimu::test
