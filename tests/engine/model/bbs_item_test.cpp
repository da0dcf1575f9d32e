// Thread items: defaults, validity, description and the reading state taken from the stores.
#include "engine/model/bbs_item.h"

#include <memory>
#include <vector>

#include "engine/model/bbs_msg_item.h"
#include "model_test_support.h"

namespace qimu::test {
namespace {

// Checks a thread item by itself and against the two stores of reading state, favourites and
// history. installStores() sets what those stores return, and getHistoryUrl() then looks for an
// item with the same urlString, copies its reading state and returns its last accessed address.
// The stores are set through a free function and outlive an item, so TearDown() replaces them with
// empty ones after each test.
class BBSItemTest : public ModelTest {
 protected:
  void TearDown() override { setReadingStateStores({}); }

  // Derives the numbers from the page, so a copied value tells which stored item it came from:
  // page 4 gives offset 400, access number 40, reply number 4 and an address ending in "#page4".
  static std::shared_ptr<BBSItem> stored(const std::string& url, int32_t page,
                                         const std::string& author) {
    auto item = BBSItem::create();
    item->urlString = url;
    item->mLastPageIndex = page;
    item->mLastScrollOffset = page * 100;
    item->mLastAccessURL = url + "#page" + std::to_string(page);
    item->setMAccessNumber(static_cast<uint64_t>(page) * 10);
    item->setMReplyNumber(static_cast<uint64_t>(page));
    item->author = author;
    item->mTotalPages = 99;
    return item;
  }

  static void installStores(std::vector<BBSItemPtr> favourites, std::vector<BBSItemPtr> history) {
    // Favourites come first, then history. Each function holds its own copy of the list, so the
    // items live as long as the stores do.
    setReadingStateStores({[favourites] { return favourites; }, [history] { return history; }});
  }
};

TEST_F(BBSItemTest, NewItemDefaults) {
  auto item = BBSItem::create();
  EXPECT_EQ(item->mLastPageIndex, 1);
  // An unknown reply count has its own marker value, while the access number simply starts at 0.
  EXPECT_EQ(item->mReplyNumber(), kBBSItemUnknownReplyNumber);
  EXPECT_EQ(item->mAccessNumber(), 0u);
  EXPECT_FALSE(item->topItem);
  EXPECT_FALSE(item->isTopItem());
  EXPECT_FALSE(item->mainPoster);
  EXPECT_FALSE(item->authorPostUrl());
  EXPECT_FALSE(item->getThumbnail());
  EXPECT_FALSE(item->getPhoto());

  auto msg = BBSMsgItem::create();
  EXPECT_EQ(msg->type, 0);
  EXPECT_FALSE(msg->toOther);
  EXPECT_EQ(msg->mLastPageIndex, 1);
}

// Title and author must be present and not empty. The update date only has to be present: ""
// passes, nullopt does not.
TEST_F(BBSItemTest, Validity) {
  struct Case {
    OptString title, author, updated;
    bool valid;
  } cases[] = {
      {"t", "a", "", true}, {"t", "a", "2026", true}, {"t", "a", std::nullopt, false},
      {"", "a", "", false}, {"t", "", "", false},     {std::nullopt, "a", "", false},
  };
  for (const auto& c : cases) {
    auto item = BBSItem::create();
    item->title = c.title;
    item->author = c.author;
    item->updateDateString = c.updated;
    EXPECT_EQ(item->isValid(), c.valid)
        << c.title.value_or("(nil)") << "/" << c.author.value_or("(nil)");
  }
}

TEST_F(BBSItemTest, DescriptionListsTheFieldsWithMissingOnesEmpty) {
  auto item = BBSItem::create();
  item->urlString = "u";
  item->title = "t";
  EXPECT_EQ(item->description(),
            "parentUrlString:\nurlString:u\notherDes:\ntitle:t\nauthor:\nauthorLink:\n"
            "postDateString:\nupdateDateString:\n");
}

TEST_F(BBSItemTest, HistoryUrlPrefersTheFavourites) {
  // Both stores know the address but differ in page and author, so page 4 and "fav-author" can
  // only come from the favourites.
  installStores({stored("http://t/1", 4, "fav-author")}, {stored("http://t/1", 7, "hist-author")});
  auto item = BBSItem::create();
  item->urlString = "http://t/1";
  // Differs from the 99 of every stored item, so a copied page total would be noticed.
  item->mTotalPages = 5;
  EXPECT_EQ(item->getHistoryUrl(), "http://t/1#page4");
  EXPECT_EQ(item->mLastPageIndex, 4);
  EXPECT_EQ(item->mLastScrollOffset, 400);
  EXPECT_EQ(item->mAccessNumber(), 40u);
  EXPECT_EQ(item->mReplyNumber(), 4u);
  EXPECT_EQ(item->author, "fav-author");
  EXPECT_EQ(item->mTotalPages, 5);  // not part of the copied state
}

TEST_F(BBSItemTest, HistoryUrlFallsBackToTheHistoryThenToTheItemItself) {
  // The favourites hold only another address, so the search goes on to the history, where the
  // first of two matches wins: page 7, not 8.
  installStores({stored("http://t/other", 2, "x")},
                {stored("http://t/1", 7, "first"), stored("http://t/1", 8, "second")});
  auto item = BBSItem::create();
  item->urlString = "http://t/1";
  EXPECT_EQ(item->getHistoryUrl(), "http://t/1#page7");
  EXPECT_EQ(item->author, "first");

  auto unknown = BBSItem::create();
  unknown->urlString = "http://t/none";
  // With no match the item's own last address is returned, which is still unset here. The item's
  // state stays as it was.
  EXPECT_FALSE(unknown->getHistoryUrl());
  EXPECT_EQ(unknown->mLastPageIndex, 1);
  unknown->mLastAccessURL = "own";
  EXPECT_EQ(unknown->getHistoryUrl(), "own");
}

}  // namespace
}  // namespace qimu::test
