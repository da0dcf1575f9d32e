// Favourites: one entry per thread, newest first, reading state refreshed in place.
#include "engine/store/favories.h"

#include <memory>
#include <string>
#include <vector>

#include "store_test_support.h"

namespace qimu::test {
namespace {

using Urls = std::vector<std::string>;

class FavoriesTest : public StoreTest {};

// Each add goes to the front, so a, b, c reads back as c, b, a. Adding an address that is already
// stored is a no-op: the entry keeps its place, its object and its counts.
TEST_F(FavoriesTest, AddKeepsNewestFirstAndNeverStoresAThreadTwice) {
  Favories favs;
  auto a = item("http://f/a", 1);
  favs.addFavor(a);
  favs.addFavor(item("http://f/b", 2));
  favs.addFavor(item("http://f/c", 3));
  EXPECT_EQ(urls(favs.list()), (Urls{"http://f/c", "http://f/b", "http://f/a"}));

  // The same thread as another object with other counts changes nothing.
  favs.addFavor(item("http://f/a", 9));
  favs.addFavor(nullptr);
  // One size check covers both the repeated address and the null. It is an ASSERT because the next
  // line indexes element 2.
  ASSERT_EQ(favs.list().size(), 3u);
  // This compares pointers, so it proves the first object is still the stored one and was not
  // replaced by an equal-looking copy.
  EXPECT_EQ(favs.list()[2], a);
  EXPECT_EQ(a->mLastPageIndex, 1);
  EXPECT_EQ(a->mAccessNumber(), 1000u);
}

TEST_F(FavoriesTest, IsFavorMatchesByAddressOnly) {
  Favories favs;
  favs.addFavor(item("http://f/a"));
  auto otherTitle = item("http://f/a");
  otherTitle->title = "renamed";
  auto noUrl = BBSItem::create();
  // The title is the same text item() gives the stored thread, so a match on titles would show up
  // as a wrong true.
  noUrl->title = "title http://f/a";
  struct Case {
    const char* name;
    BBSItemPtr probe;
    bool expected;
  } cases[] = {
      {"same address, other object", otherTitle, true},
      {"other address", item("http://f/b"), false},
      {"address differing in case", item("HTTP://F/A"), false},
      {"no address, same title", noUrl, false},
      {"null", nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(favs.isFavor(c.probe), c.expected) << c.name;
}

// Removal matches by address, so the probe may be another object with other counts: page 7 still
// removes b. A stored duplicate goes in the same call, leaving b and c when a is removed.
TEST_F(FavoriesTest, RemoveTakesTheThreadAndItsDuplicates) {
  struct Case {
    const char* name;
    BBSItemPtr removed;
    Urls expected;
  } cases[] = {
      {"other object of a stored thread",
       item("http://f/b", 7),
       {"http://f/a", "http://f/a", "http://f/c"}},
      {"thread stored twice", item("http://f/a"), {"http://f/b", "http://f/c"}},
      {"thread not stored",
       item("http://f/x"),
       {"http://f/a", "http://f/b", "http://f/a", "http://f/c"}},
      {"null", nullptr, {"http://f/a", "http://f/b", "http://f/a", "http://f/c"}},
  };
  for (const auto& c : cases) {
    // A fresh object for each case keeps one removal from shortening the list that the next case
    // starts from.
    Favories favs;
    // A list set from outside may hold one thread twice.
    favs.setList(
        {item("http://f/a"), item("http://f/b"), item("http://f/a", 2), item("http://f/c")});
    favs.removeFavor(c.removed);
    EXPECT_EQ(urls(favs.list()), c.expected) << c.name;
  }
}

TEST_F(FavoriesTest, UpdateCopiesTheReadingStateIntoTheStoredObject) {
  Favories favs;
  auto stored = item("http://f/a", 1);
  favs.addFavor(stored);
  favs.addFavor(item("http://f/b", 2));

  // item() derives the numbers from 4: access 4000, reply 40, total pages 4 + 5 = 9. The stored
  // thread was made from 1, so a field that was copied can be told from one that was not.
  auto read = item("http://f/a", 4);
  read->title = "new title";
  read->author = "someone else";
  // Set by hand to a value that item() would not produce here, so a copied offset could not be
  // mistaken for the stored 7.
  read->mLastScrollOffset = 999;
  favs.updateFavor(read);

  // The update works in place: the same object stays at index 1 behind b, since refreshing a
  // favourite does not move it to the front.
  ASSERT_EQ(favs.list()[1], stored);
  EXPECT_EQ(stored->mLastPageIndex, 4);
  EXPECT_EQ(stored->mLastAccessURL, "http://f/a?page=4");
  EXPECT_EQ(stored->mAccessNumber(), 4000u);
  EXPECT_EQ(stored->mReplyNumber(), 40u);
  EXPECT_EQ(stored->mTotalPages, 9);
  // Only the reading state moves.
  EXPECT_EQ(stored->title, "title http://f/a");
  EXPECT_EQ(stored->author, "author1");
  EXPECT_EQ(stored->mLastScrollOffset, 7);

  // A thread that is not a favourite is neither changed nor added.
  favs.updateFavor(item("http://f/x", 5));
  favs.updateFavor(nullptr);
  EXPECT_EQ(urls(favs.list()), (Urls{"http://f/b", "http://f/a"}));
}

TEST_F(FavoriesTest, ChangesAreKeptOnlyOnceSavedAndClearSavesTheEmptyList) {
  {
    // The inner scope ends the object before the restart, so this also shows that its destruction
    // does not save the list.
    Favories favs;
    favs.addFavor(item("http://f/a"));
  }
  restart();
  EXPECT_TRUE(Favories().list().empty()) << "an unsaved change must not reach the store";

  {
    Favories favs;
    favs.addFavor(item("http://f/a"));
    favs.addFavor(item("http://f/b"));
    EXPECT_TRUE(favs.saveFavories());
  }
  restart();
  {
    Favories favs;
    EXPECT_EQ(urls(favs.list()), (Urls{"http://f/b", "http://f/a"}));
    // No saveFavories() follows. The list saved above would come back after the restart unless
    // clear() itself wrote the empty one.
    favs.clear();
    EXPECT_TRUE(favs.list().empty());
  }
  restart();
  EXPECT_TRUE(Favories().list().empty());
}

TEST_F(FavoriesTest, SharedStoreIsOneObjectAndFeedsTheItemsReadingState) {
  auto favs = Favories::defaultFavories();
  EXPECT_EQ(favs, Favories::defaultFavories());
  favs->addFavor(item("http://f/a", 3));
  History::defaultHistory()->addHistory(item("http://f/h", 6));

  // This item knows nothing but its address. getHistoryUrl() finds the stored thread by that
  // address, returns its last URL and also copies the page index into the asking item, so the call
  // has a side effect.
  auto fromList = BBSItem::create();
  fromList->urlString = "http://f/a";
  EXPECT_EQ(fromList->getHistoryUrl(), "http://f/a?page=3");
  EXPECT_EQ(fromList->mLastPageIndex, 3);

  // The address was added to the history but not to the favourites, so the answer has to come from
  // the second store.
  auto fromHistory = BBSItem::create();
  fromHistory->urlString = "http://f/h";
  EXPECT_EQ(fromHistory->getHistoryUrl(), "http://f/h?page=6");
}

TEST_F(FavoriesTest, ItemAskedFirstAfterARestartLoadsTheStores) {
  {
    auto favs = Favories::defaultFavories();
    favs->addFavor(item("http://f/a", 3));
    EXPECT_TRUE(favs->saveFavories());
    auto history = History::defaultHistory();
    history->addHistory(item("http://f/h", 6));
    EXPECT_TRUE(history->saveHistory());
  }
  // A new process: nothing has opened the stores when the reader asks its item.
  restart();
  // Without this reset, stores set up by the block above could still answer. The lookups below
  // must make the stores load from the user defaults by themselves.
  setReadingStateStores({});

  auto fromList = BBSItem::create();
  fromList->urlString = "http://f/a";
  EXPECT_EQ(fromList->getHistoryUrl(), "http://f/a?page=3");
  // The offset saved with page 3 is 3 * 7 = 21. It reaches the asking item here, although
  // updateFavor() leaves the offset of a stored favourite alone.
  EXPECT_EQ(fromList->mLastScrollOffset, 21);
  auto fromHistory = BBSItem::create();
  fromHistory->urlString = "http://f/h";
  EXPECT_EQ(fromHistory->getHistoryUrl(), "http://f/h?page=6");
  EXPECT_EQ(fromHistory->mAccessNumber(), 6000u);
}

}  // namespace
}  // namespace qimu::test
