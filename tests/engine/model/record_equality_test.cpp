// Identity of thread items, boards, sub-boards and areas.
#include <memory>

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_item.h"
#include "engine/model/bbs_pic_item.h"
#include "engine/model/bbs_topic.h"
#include "engine/model/bbs_topic_sub.h"
#include "model_test_support.h"

namespace qimu::test {
namespace {

// Pins down when two records count as the same, mostly with tables of pairs run through isEqual.
// Thread items go by address and fall back to title, and picture items add the picture address.
// Boards go by id with section and fall back to link or name, areas go by id and then name, and
// sub-boards match on one equal field. Empty texts are treated differently: two empty item
// addresses or sub-board ids match, but an empty board id counts as missing. An area's adding and
// removing depend on the board rule.
class RecordEqualityTest : public ModelTest {};

// Address and title can be passed as std::nullopt, which the equality rule treats differently from
// an empty text.
std::shared_ptr<BBSItem> item(OptString url, OptString title) {
  auto i = BBSItem::create();
  i->urlString = std::move(url);
  i->title = std::move(title);
  return i;
}

TEST_F(RecordEqualityTest, ThreadItemsAreIdentifiedByAddressElseTitle) {
  // The receiver a decides which field is compared. With an address on a, addresses alone count,
  // so u1 against a missing address is false even with equal titles. Without one, titles decide,
  // and the u2 on the other side is ignored.
  struct Case {
    const char* what;
    std::shared_ptr<BBSItem> a, b;
    bool equal;
  } cases[] = {
      {"same address, different titles", item("u1", "a"), item("u1", "b"), true},
      {"different addresses, same title", item("u1", "a"), item("u2", "a"), false},
      {"receiver without address: titles", item(std::nullopt, "a"), item("u2", "a"), true},
      {"receiver without address: different titles", item(std::nullopt, "a"),
       item(std::nullopt, "b"), false},
      {"receiver with address, argument without", item("u1", "a"), item(std::nullopt, "a"), false},
      {"no address, no titles", item(std::nullopt, std::nullopt), item(std::nullopt, std::nullopt),
       false},
      {"empty addresses", item("", "a"), item("", "b"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->isEqual(*c.b), c.equal);
  }
  auto self = item(std::nullopt, std::nullopt);
  // An item equals itself even without address and title, though two separate items like that do
  // not match.
  EXPECT_TRUE(self->isEqual(*self));
}

TEST_F(RecordEqualityTest, ItemEqualityIsOneSidedByClass) {
  auto plain = item("u", "t");
  auto pic = BBSPicItem::create();
  // The shared address would make the pair equal in both directions, so the differing results
  // below come from the class alone.
  pic->urlString = "u";
  EXPECT_TRUE(plain->isEqual(*pic));   // a subclass may equal its base
  EXPECT_FALSE(pic->isEqual(*plain));  // never the other way round
  auto topic = BBSTopic::initWithValue("t");
  EXPECT_FALSE(plain->isEqual(*topic));
}

TEST_F(RecordEqualityTest, PictureItemsAlsoMatchByPictureAddress) {
  auto a = BBSPicItem::create();
  auto b = BBSPicItem::create();
  // Different page addresses rule out a match by address and leave the picture address to decide.
  a->urlString = "u1";
  b->urlString = "u2";
  a->photoURL = b->photoURL = "http://img.example.com/p.jpg";
  EXPECT_TRUE(a->isEqual(*b));
  b->photoURL = "http://img.example.com/q.jpg";
  EXPECT_FALSE(a->isEqual(*b));
  a->photoURL.reset();
  b->photoURL.reset();
  EXPECT_FALSE(a->isEqual(*b));  // missing addresses match nothing
}

// Takes the four fields that board identity reads, in the order name, link, index, section. The
// favourite flag is fixed to false and the section's text stays missing.
std::shared_ptr<BBSTopic> board(OptString name, OptString link, OptString index,
                                OptString section) {
  return BBSTopic::initWithValue(std::move(name), std::move(link), std::move(index), false,
                                 std::move(section), std::nullopt);
}

TEST_F(RecordEqualityTest, BoardIdentity) {
  const std::string list = "http://bbs.example.com/ajax/page/subList";
  // As soon as one side has a non-empty id, ids and sections decide alone: id 1 against an empty
  // id is false despite equal name, link and section. With no id on either side, an equal
  // non-empty link or an equal name is enough, so the links x/1 and x/2 still match when both
  // boards are named A.
  struct Case {
    const char* what;
    std::shared_ptr<BBSTopic> a, b;
    bool equal;
  } cases[] = {
      // The site's boards all share one list endpoint: ids tell them apart.
      {"shared endpoint, different ids", board("A", list, "1", "3"), board("B", list, "2", "3"),
       false},
      {"same id and section", board("A", list, "1", "3"), board("A2", "", "1", "3"), true},
      {"same id, other section", board("全部", list, "0", "3"), board("全部", list, "0", "4"),
       false},
      {"same id, both without section", board("A", "l1", "5", std::nullopt),
       board("B", "l2", "5", std::nullopt), true},
      {"different ids, same name", board("A", "l1", "1", "3"), board("A", "l2", "2", "3"), false},
      {"only one has an id", board("A", list, "1", "3"), board("A", list, "", "3"), false},
      {"no ids, same link", board("A", "http://x/1", "", std::nullopt),
       board("B", "http://x/1", std::nullopt, std::nullopt), true},
      {"no ids, empty links, different names", board("A", "", "", std::nullopt),
       board("B", "", "", std::nullopt), false},
      {"no ids, different links, same name", board("A", "http://x/1", "", std::nullopt),
       board("A", "http://x/2", "", std::nullopt), true},
      {"no ids, no links, same name", board("A", std::nullopt, std::nullopt, std::nullopt),
       board("A", std::nullopt, std::nullopt, std::nullopt), true},
      {"nothing at all", board(std::nullopt, std::nullopt, std::nullopt, std::nullopt),
       board(std::nullopt, std::nullopt, std::nullopt, std::nullopt), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->isEqual(*c.b), c.equal);
    // Board equality must give the same answer in both directions, unlike thread items, where the
    // receiver picks the field.
    EXPECT_EQ(c.b->isEqual(*c.a), c.equal);
  }
}

TEST_F(RecordEqualityTest, TwoBoardsOfOneAreaStayApartInAnArea) {
  const std::string list = "http://bbs.example.com/ajax/page/subList";
  auto area = BBSArea::initWithValue("区", "3");
  // This overload takes name, index, section id, section text and link, so the two boards share
  // section and link and differ in name and id.
  auto a = BBSTopic::initWithValue("A", "1", "3", "区", list);
  auto b = BBSTopic::initWithValue("B", "2", "3", "区", list);
  area->addObject(a);
  area->addObject(b);
  ASSERT_TRUE(area->list);
  EXPECT_EQ(area->list->size(), 2u);
  // A new object, not a itself: removal goes by equality, here id 1 in section 3, and not by
  // pointer.
  area->removeObject(BBSTopic::initWithValue("A", "1", "3", "区", list));
  ASSERT_EQ(area->list->size(), 1u);
  EXPECT_EQ(area->list->front(), b);
}

TEST_F(RecordEqualityTest, SubBoardsMatchOnAnyEqualField) {
  // One common field is enough: id 1 on both sides matches although names and links differ.
  // Missing values do not match each other, but empty ones do.
  struct Case {
    const char* what;
    std::shared_ptr<BBSTopicSub> a, b;
    bool equal;
  } cases[] = {
      {"same name", BBSTopicSub::initWithValue("n", "l1", "1"),
       BBSTopicSub::initWithValue("n", "l2", "2"), true},
      {"same id", BBSTopicSub::initWithValue("a", "l1", "1"),
       BBSTopicSub::initWithValue("b", "l2", "1"), true},
      {"same link", BBSTopicSub::initWithValue("a", "l", "1"),
       BBSTopicSub::initWithValue("b", "l", "2"), true},
      // Both ids are the empty text.
      {"made with name and link", BBSTopicSub::initWithValueLink("a", "l1"),
       BBSTopicSub::initWithValueLink("b", "l2"), true},
      {"nothing in common", BBSTopicSub::initWithValue("a", "l1", "1"),
       BBSTopicSub::initWithValue("b", "l2", "2"), false},
      {"all missing", BBSTopicSub::initWithValue(std::nullopt, std::nullopt, std::nullopt),
       BBSTopicSub::initWithValue(std::nullopt, std::nullopt, std::nullopt), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->isEqual(*c.b), c.equal);
  }
}

TEST_F(RecordEqualityTest, AreaIdentity) {
  // When the receiver has an id, ids decide, so 1 against a missing id is false despite the same
  // name. Names count once both ids are missing.
  struct Case {
    const char* what;
    std::shared_ptr<BBSArea> a, b;
    bool equal;
  } cases[] = {
      {"same id, other names", BBSArea::initWithValue("a", "1"), BBSArea::initWithValue("b", "1"),
       true},
      {"different ids, same name", BBSArea::initWithValue("a", "1"),
       BBSArea::initWithValue("a", "2"), false},
      {"one id missing", BBSArea::initWithValue("a", "1"),
       BBSArea::initWithValue("a", std::nullopt), false},
      {"no ids, same name", BBSArea::initWithValue("a", std::nullopt),
       BBSArea::initWithValue("a", std::nullopt), true},
      {"no ids, other names", BBSArea::initWithValue("a", std::nullopt),
       BBSArea::initWithValue("b", std::nullopt), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->isEqual(*c.b), c.equal);
  }
  // Name and index agree here, so the class alone makes the two unequal.
  EXPECT_FALSE(BBSArea::initWithValue("a", "1")->isEqual(*BBSTopic::initWithValueIndex("a", "1")));
}

}  // namespace
}  // namespace qimu::test
