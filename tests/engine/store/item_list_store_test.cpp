// The stored favourites and history across a restart, and what happens to a stored value
// that cannot be used.
#include "engine/store/item_list_store.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/model/bbs_link.h"
#include "engine/model/bbs_msg_item.h"
#include "platform/foundation/log.h"
#include "store_test_support.h"

namespace qimu::test {
namespace {

using Urls = std::vector<std::string>;

// Builds items that are hard to store and compares whole lists through their archived form, so a
// field lost on the way shows up without being named in a test.
class ItemListStoreTest : public StoreTest {
 protected:
  // Every archived key of every item, in list order: equal trees mean equal items.
  static Value trees(const std::vector<BBSItemPtr>& list) {
    auto tree = archiveToValue(recordListValue(list));
    // An EXPECT and a fallback value are used because gtest's ASSERT macros need a function that
    // returns void.
    EXPECT_TRUE(tree.has_value());
    return tree ? *tree : Value();
  }

  // The prefix gives each store its own addresses, so a mix-up of the two stored lists would be
  // noticed.
  static std::vector<BBSItemPtr> sampleItems(const std::string& prefix) {
    auto plain = item(prefix + "/1", 1);
    // The address and the title carry markup characters, quotes and non-ASCII text, which a
    // text-based archive has to escape and restore exactly.
    auto unusual = item(prefix + "/2?a=1&b=<2>", 2);
    unusual->title = "标题 \"quoted\" & <tag>";
    unusual->setMReplyNumber(kBBSItemUnknownReplyNumber);
    // This number is too large for a signed 64-bit integer and is not exact as a double, so it
    // survives only if it is stored as a full unsigned value.
    unusual->setMAccessNumber(UINT64_MAX - 1);
    // An absent URL must come back absent and not as an empty text.
    unusual->mLastAccessURL = std::nullopt;
    unusual->topItem = true;
    // A subclass object in a list of base pointers: reading it back must create the class that was
    // saved, with its extra fields.
    auto message = BBSMsgItem::create();
    message->urlString = prefix + "/msg";
    message->otherAuthor = "对方";
    message->type = 3;
    message->toOther = true;
    return {plain, unusual, message};
  }
};

TEST_F(ItemListStoreTest, FavouritesAndHistoryComeBackExactlyAfterARestart) {
  Value favTrees, historyTrees;
  {
    auto favs = Favories::defaultFavories();
    for (const auto& it : sampleItems("http://fav")) favs->addFavor(it);
    auto history = History::defaultHistory();
    for (const auto& it : sampleItems("http://his")) history->addHistory(it);
    // The trees are taken before saving and held outside this scope, so the comparison after the
    // restart does not depend on the old objects.
    favTrees = trees(favs->list());
    historyTrees = trees(history->list());
    EXPECT_TRUE(favs->saveFavories());
    EXPECT_TRUE(history->saveHistory());
  }
  restart();
  auto favs = Favories::defaultFavories();
  auto history = History::defaultHistory();
  EXPECT_EQ(urls(favs->list()), (Urls{"http://fav/msg", "http://fav/2?a=1&b=<2>", "http://fav/1"}));
  EXPECT_EQ(trees(favs->list()), favTrees);
  EXPECT_EQ(trees(history->list()), historyTrees);
  // The message was added last and is therefore at the front. The cast fails if the item came back
  // as a plain BBSItem.
  auto message = std::dynamic_pointer_cast<BBSMsgItem>(history->list().front());
  ASSERT_TRUE(message) << "the item's own class must survive";
  EXPECT_EQ(message->otherAuthor, "对方");
  EXPECT_EQ(history->list()[1]->mReplyNumber(), kBBSItemUnknownReplyNumber);
}

// A value that cannot be used is moved whole to "<key>.corrupt", the key itself is cleared and the
// store opens empty. One bad element is enough: a list with a good item and a text is refused as a
// whole, not loaded in part.
TEST_F(ItemListStoreTest, UnusableValueStartsTheStoreEmptyAndIsKeptAside) {
  Data notAnArchive = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'};
  // A genuine archivable record of the wrong type, so the archive itself is readable and only the
  // check on the element type can refuse it.
  auto link = std::make_shared<BBSLink>();
  link->nextPageLink = "http://x/2";
  struct Case {
    const char* name;
    Value stored;
  } cases[] = {
      {"bytes that are no archive", Value(notAnArchive)},
      {"empty bytes", Value(Data())},
      {"a text", Value("favourites")},
      {"a list of texts", Value(Array{Value("a"), Value("b")})},
      {"archive of a dictionary", Value(archiveOf(Value(Dictionary{{"a", Value(1)}})))},
      {"archive of a list holding a text",
       Value(archiveOf(Value(Array{Value(ObjectPtr(item("http://x/1"))), Value("x")})))},
      {"archive of a list holding another record",
       Value(archiveOf(Value(Array{Value(ObjectPtr(link))})))},
      {"archive of a single item", Value(archiveOf(Value(ObjectPtr(item("http://x/1")))))},
  };
  for (const char* key : {kFavoriesUserDefaultsKey, kHistoryUserDefaultsKey}) {
    const bool favourites = std::string(key) == kFavoriesUserDefaultsKey;
    // The other store's key holds a good list, to show that setting one value aside does not
    // disturb the other store.
    const char* neighbour = favourites ? kHistoryUserDefaultsKey : kFavoriesUserDefaultsKey;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(key) + ": " + c.name);
      restart();
      // A copy left by the previous case would push this one to a numbered key such as
      // ".corrupt-2", and the check below would look in the wrong place.
      defaults().removeObjectForKey(std::string(key) + ".corrupt");
      Value good = Value(archiveOf(recordListValue(std::vector<BBSItemPtr>{item("http://n/1")})));
      ASSERT_TRUE(defaults().setObject(c.stored, key));
      ASSERT_TRUE(defaults().setObject(good, neighbour));
      ASSERT_TRUE(defaults().setObject(Value("kept"), "unrelated"));

      // The capture has to exist before the store is opened, because the message is logged during
      // loading.
      LogCapture log;
      std::vector<BBSItemPtr> loaded = favourites ? Favories().list() : History().list();
      EXPECT_TRUE(loaded.empty());
      EXPECT_TRUE(log.contains(std::string(key) + ".corrupt"));
      // Checked before the restart: the bad value is taken away as part of loading, without any
      // call to save.
      EXPECT_TRUE(defaults().objectForKey(key).isAbsent());

      // After a restart: the bad value is aside, the neighbours are untouched.
      restart();
      // Equal to the value that was stored, so the copy set aside is the raw value, still there to
      // be examined.
      EXPECT_EQ(defaults().objectForKey(std::string(key) + ".corrupt"), c.stored);
      EXPECT_EQ(defaults().objectForKey(neighbour), good);
      EXPECT_EQ(defaults().objectForKey("unrelated"), Value("kept"));
      std::vector<BBSItemPtr> other = favourites ? History().list() : Favories().list();
      EXPECT_EQ(urls(other), (Urls{"http://n/1"}));
    }
  }
}

// A second bad value must not overwrite the first one set aside, so the name gets a number:
// ".corrupt", then ".corrupt-2".
TEST_F(ItemListStoreTest, EveryBadValueGetsItsOwnPlaceAndTheStoreKeepsWorking) {
  ASSERT_TRUE(defaults().setObject(Value("first"), kFavoriesUserDefaultsKey));
  // Creating the temporary store is what triggers the load and moves the first value aside. The
  // key is then free for the second one.
  EXPECT_TRUE(Favories().list().empty());
  ASSERT_TRUE(defaults().setObject(Value("second"), kFavoriesUserDefaultsKey));
  {
    Favories favs;
    EXPECT_TRUE(favs.list().empty());
    favs.addFavor(item("http://f/a"));
    EXPECT_TRUE(favs.saveFavories());
  }
  restart();
  EXPECT_EQ(urls(Favories().list()), (Urls{"http://f/a"}));
  EXPECT_EQ(defaults().objectForKey("favoriesList.corrupt"), Value("first"));
  EXPECT_EQ(defaults().objectForKey("favoriesList.corrupt-2"), Value("second"));
}

// An archive that holds an empty list or nothing is a valid way to store no threads. It is neither
// logged nor moved, and the key keeps its value.
TEST_F(ItemListStoreTest, EmptyOrNilArchiveIsAnEmptyStoreNotACorruptOne) {
  for (const Value& root : {Value(Array{}), Value()}) {
    restart();
    ASSERT_TRUE(defaults().setObject(Value(archiveOf(root)), kHistoryUserDefaultsKey));
    LogCapture log;
    EXPECT_TRUE(History().list().empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(defaults().objectForKey(kHistoryUserDefaultsKey).isAbsent());
    EXPECT_TRUE(defaults().objectForKey("historyList.corrupt").isAbsent());
  }
}

TEST_F(ItemListStoreTest, SetListDropsNullEntriesSoTheSavedListReadsBack) {
  {
    Favories favs;
    favs.setList({item("http://f/a"), nullptr, item("http://f/b")});
    // The nulls are dropped when the list is set, not when it is saved, and the remaining threads
    // keep their order.
    EXPECT_EQ(urls(favs.list()), (Urls{"http://f/a", "http://f/b"}));
    EXPECT_TRUE(favs.saveFavories());
  }
  restart();
  EXPECT_EQ(urls(Favories().list()), (Urls{"http://f/a", "http://f/b"}));
}

}  // namespace
}  // namespace qimu::test
