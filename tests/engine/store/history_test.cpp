// Reading history: newest first, re-read threads move to the front, the length limit from
// the settings and the change notification.
#include "engine/store/history.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "store_test_support.h"

namespace qimu::test {
namespace {

using Urls = std::vector<std::string>;

// Counts the change notifications posted during a test, so that tests can check both when the
// history notifies and when it stays silent.
class HistoryTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    token_ = NotificationCenter::defaultCenter().addObserver(
        kHistoryBBSItemChangedNotification, nullptr, [this](const Notification& note) {
          ++posts_;
          if (!note.object.isAbsent()) ++postsWithObject_;
        });
  }
  void TearDown() override {
    // The observer captures this fixture by pointer, so it has to be removed before the fixture
    // goes away.
    NotificationCenter::defaultCenter().removeObserver(token_);
    StoreTest::TearDown();
  }

  // The value is a choice code and not a number of threads: 0 means a limit of 100, 1 means 200.
  static void setHistoryEntry(int32_t value) { Settings::defaultSetting()->setHistoryEntry(value); }
  // Fills the history with `count` threads, "http://h/0" the oldest.
  static void fill(History& history, int count) {
    // Counting down puts the highest number, the newest thread, at the front. setList() does not
    // apply the limit, which lets a test start with 300 threads under a limit of 100.
    std::vector<BBSItemPtr> list;
    for (int i = count - 1; i >= 0; --i) list.push_back(item("http://h/" + std::to_string(i)));
    history.setList(std::move(list));
  }

  ObserverToken token_;
  int posts_ = 0;
  int postsWithObject_ = 0;
};

// Unlike a favourite, a thread that is read again does change: its stored object takes the new
// reading state and moves to the front. Each of these reads posts one notification without an
// object.
TEST_F(HistoryTest, ReadingMovesTheStoredThreadToTheFront) {
  History history;
  EXPECT_EQ(history.getLastItem(), nullptr);
  auto a = item("http://h/a", 1);
  history.addHistory(a);
  history.addHistory(item("http://h/b", 2));
  history.addHistory(item("http://h/c", 3));
  EXPECT_EQ(urls(history.list()), (Urls{"http://h/c", "http://h/b", "http://h/a"}));
  EXPECT_EQ(posts_, 3);

  // The stored object comes to the front with the page just read; nothing is dropped.
  setHistoryEntry(0);
  // Made from 8, so the stored object should show access 8000, reply 80 and total pages 8 + 5 =
  // 13, while its author stays author1.
  history.addHistory(item("http://h/a", 8));
  EXPECT_EQ(urls(history.list()), (Urls{"http://h/a", "http://h/c", "http://h/b"}));
  EXPECT_EQ(history.getLastItem(), a);
  EXPECT_EQ(a->mLastPageIndex, 8);
  EXPECT_EQ(a->mLastAccessURL, "http://h/a?page=8");
  EXPECT_EQ(a->mAccessNumber(), 8000u);
  EXPECT_EQ(a->mReplyNumber(), 80u);
  EXPECT_EQ(a->mTotalPages, 13);
  EXPECT_EQ(a->author, "author1");
  EXPECT_EQ(posts_, 4);
  EXPECT_EQ(postsWithObject_, 0);

  // Reading the front thread again keeps the order and still notifies.
  history.addHistory(a);
  // Passing the stored object itself must not insert it a second time or lose it while it is
  // moved.
  EXPECT_EQ(history.list().size(), 3u);
  EXPECT_EQ(posts_, 5);
}

// The length is compared with the limit before the new thread goes in, and at most one thread is
// dropped per add. With limit 100, a full list of 100 grows to 101 and then stays there. Lowering
// the limit does not shrink a longer list: 300 threads stay 300.
TEST_F(HistoryTest, LimitDropsOneOldestItemOnlyWhenAlreadyAboveIt) {
  struct Case {
    const char* name;
    int32_t historyEntry;
    int stored;
    size_t afterOne;
    size_t afterTwo;
  } cases[] = {
      {"limit 100, full", 0, 100, 101, 101},
      {"limit 100, one below", 0, 99, 100, 101},
      {"limit 200, above", 1, 201, 201, 201},
      {"limit 500, full", 2, 500, 501, 501},
      {"lowered to 100 with 300 stored", 0, 300, 300, 300},
      {"raised to 500 with 300 stored", 3, 300, 301, 302},
  };
  for (const auto& c : cases) {
    setHistoryEntry(c.historyEntry);
    History history;
    fill(history, c.stored);
    history.addHistory(item("http://h/new1"));
    EXPECT_EQ(history.list().size(), c.afterOne) << c.name;
    history.addHistory(item("http://h/new2"));
    EXPECT_EQ(history.list().size(), c.afterTwo) << c.name;
    EXPECT_EQ(urls(history.list()).front(), "http://h/new2") << c.name;
    if (c.afterTwo < static_cast<size_t>(c.stored) + 2) {
      // What went is the oldest, never a newer thread.
      EXPECT_EQ(urls(history.list()).back(),
                "http://h/" + std::to_string(c.stored + 2 - static_cast<int>(c.afterTwo)))
          << c.name;
    }
  }
}

// Codes outside 0 to 3 fall back to 100, negative ones included.
TEST_F(HistoryTest, EntryCountFollowsTheSettings) {
  struct Case {
    int32_t historyEntry;
    int32_t limit;
  } cases[] = {{0, 100}, {1, 200}, {2, 500}, {3, 500}, {4, 100}, {-1, 100}, {1000, 100}};
  // One object serves all the cases, so the count has to be read from the settings at each call
  // and not kept from construction.
  History history;
  for (const auto& c : cases) {
    setHistoryEntry(c.historyEntry);
    EXPECT_EQ(history.getEntryCount(), c.limit) << c.historyEntry;
  }
}

TEST_F(HistoryTest, NullItemIsIgnoredAndClearSavesWithoutNotifying) {
  History history;
  history.addHistory(item("http://h/a"));
  // Saving first puts a non-empty list in the store. Otherwise the empty list after the restart
  // would not prove that clear() saves.
  EXPECT_TRUE(history.saveHistory());
  history.addHistory(nullptr);
  EXPECT_EQ(history.list().size(), 1u);
  EXPECT_EQ(posts_, 1);

  history.clear();
  EXPECT_TRUE(history.list().empty());
  EXPECT_EQ(history.getLastItem(), nullptr);
  EXPECT_EQ(posts_, 1);
  restart();
  EXPECT_TRUE(History().list().empty());
}

}  // namespace
}  // namespace qimu::test
