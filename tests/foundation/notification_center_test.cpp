/*
 * Registers callbacks with a NotificationCenter, posts to it and compares what they recorded with
 * the expected calls. The callbacks write into local variables of the test, and the assertions
 * read these as soon as post returns, so delivery has to finish inside post. Except for the
 * concurrent test, which shares the default center and must take its observer out again, each test
 * builds a center of its own and leaves nothing behind.
 */
#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"

namespace qimu {
namespace {

// Two instances report the same class name, so an observer bound to one of them can be told from
// the other only by which object was posted.
struct Sender : Object {
  std::string className() const override { return "Sender"; }
};

TEST(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
  NotificationCenter center;
  auto alice = std::make_shared<Sender>();
  auto bob = std::make_shared<Sender>();
  std::vector<std::string> got;
  // The callback keeps its own copy of the tag, because who is gone when record returns, but
  // refers to got, which outlives the posts.
  auto record = [&](std::string who) {
    return [&got, who](const Notification& n) {
      got.push_back(who + ":" + n.name + ":" + n.object.stringValue());
    };
  };
  center.addObserver("MSG", nullptr, record("any"));
  center.addObserver("MSG", alice, record("alice-only"));
  center.addObserver("OTHER", nullptr, record("other"));
  center.addObserver("MSG", nullptr, record("any2"));

  struct Case {
    std::string name;
    Value object;
    std::vector<std::string> expected;
  } cases[] = {
      {"MSG",
       Value("hello"),
       {"any:MSG:hello", "any2:MSG:hello"}},  // a text object: only "any sender"
      {"MSG", Value(ObjectPtr(alice)), {"any:MSG:", "alice-only:MSG:", "any2:MSG:"}},
      {"MSG", Value(ObjectPtr(bob)), {"any:MSG:", "any2:MSG:"}},
      {"MSG", Value(), {"any:MSG:", "any2:MSG:"}},
      {"OTHER", Value(), {"other:OTHER:"}},
      {"msg", Value(), {}},  // names are case-sensitive
  };
  for (const auto& c : cases) {
    // Emptied first, so that each case sees the calls of its own post only.
    got.clear();
    center.post(c.name, c.object);
    EXPECT_EQ(got, c.expected) << c.name << " " << c.object.description();
  }
}

TEST(NotificationCenterTest, PostCarriesUserInfo) {
  NotificationCenter center;
  Dictionary seen;
  center.addObserver("KB", nullptr, [&](const Notification& n) { seen = n.userInfo; });
  center.post("KB", Value(), Dictionary{{"duration", Value(0.25)}});
  // 0.25 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(seen["duration"].doubleValue(), 0.25);
}

TEST(NotificationCenterTest, ObserversAddedOrRemovedDuringAPost) {
  NotificationCenter center;
  std::vector<std::string> got;
  // Declared ahead of the callbacks, which capture them by reference: both are still empty at
  // registration and hold their tokens by the time of the first post.
  ObserverToken self, victim;
  center.addObserver("N", nullptr, [&](const Notification&) {
    got.push_back("first");
    // Added during the post: not called for this post.
    center.addObserver("N", nullptr, [&](const Notification&) { got.push_back("late"); });
    // Removed during the post: not called afterwards, even later in this post.
    center.removeObserver(victim);
  });
  self = center.addObserver("N", nullptr, [&](const Notification&) {
    got.push_back("self");
    center.removeObserver(self);  // removing itself while running is safe
  });
  victim = center.addObserver("N", nullptr, [&](const Notification&) { got.push_back("victim"); });

  center.post("N");
  EXPECT_EQ(got, (std::vector<std::string>{"first", "self"}));
  got.clear();
  // The first post left "first" and one "late" registered. This one adds a second "late", which
  // again has to wait for the next post, so only one is recorded.
  center.post("N");
  EXPECT_EQ(got, (std::vector<std::string>{"first", "late"}));
}

TEST(NotificationCenterTest, RemovalByTokenOwnerNameAndSender) {
  NotificationCenter center;
  auto alice = std::make_shared<Sender>();
  // Only the addresses of these two serve as owners; their values are not read.
  int owner = 0, otherOwner = 0;
  std::vector<std::string> got;
  auto rec = [&](std::string tag) {
    return [&got, tag](const Notification&) { got.push_back(tag); };
  };
  center.addObserver(&owner, "A", nullptr, rec("owner.A"));
  center.addObserver(&owner, "A", alice, rec("owner.A.alice"));
  center.addObserver(&owner, "B", nullptr, rec("owner.B"));
  center.addObserver(&otherOwner, "A", nullptr, rec("other.A"));
  auto token = center.addObserver("A", nullptr, rec("token.A"));
  EXPECT_EQ(center.observerCount(), 5u);

  auto postAll = [&] {
    got.clear();
    // Posting with alice as sender reaches both the observers of any sender and the one bound to
    // her. "B" is posted second, so owner.B comes last although it was registered third.
    center.post("A", ObjectPtr(alice));
    center.post("B");
    return got;
  };
  // Takes out owner.A.alice alone: owner.A has the same owner and name but no sender, and stays.
  center.removeObserver(&owner, "A", alice.get());  // name and sender
  EXPECT_EQ(postAll(), (std::vector<std::string>{"owner.A", "other.A", "token.A", "owner.B"}));
  center.removeObserver(&owner, "A");  // name, any sender
  EXPECT_EQ(postAll(), (std::vector<std::string>{"other.A", "token.A", "owner.B"}));
  center.removeObserver(token);
  center.removeObserver(ObserverToken());  // an empty token removes nothing
  center.removeObserver(nullptr);          // nor does a null owner
  EXPECT_EQ(postAll(), (std::vector<std::string>{"other.A", "owner.B"}));
  // By now the owner has only its "B" registration left; the observer of otherOwner is untouched.
  center.removeObserver(&owner);
  EXPECT_EQ(postAll(), (std::vector<std::string>{"other.A"}));
  EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenterTest, ThrowingObserverIsLoggedAndOthersStillRun) {
  LogCapture log;
  NotificationCenter center;
  int after = 0;
  // Registered before the counting observer, so after reaches 1 only if the post goes on past the
  // exception.
  center.addObserver("N", nullptr,
                     [](const Notification&) { throw std::runtime_error("observer broke"); });
  center.addObserver("N", nullptr, [&](const Notification&) { ++after; });
  center.post("N");
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.contains("observer broke"));
}

TEST(NotificationCenterTest, ConcurrentPostsAndRegistrations) {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::atomic<int> delivered{0};
  int owner = 0;
  center.addObserver(&owner, "COUNT", nullptr, [&](const Notification&) { ++delivered; });
  constexpr int kThreads = 4, kPosts = 500;
  std::atomic<bool> stop{false};
  // Changes the registrations while the posts run. Each round removes what it added before stop is
  // read again, so nothing stays registered under churnOwner when the thread ends.
  std::thread churn([&] {
    int churnOwner = 0;
    while (!stop) {
      center.addObserver(&churnOwner, "COUNT", nullptr, [](const Notification&) {});
      center.removeObserver(&churnOwner);
    }
  });
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&] {
      for (int i = 0; i < kPosts; ++i) center.post("COUNT");
    });
  }
  for (auto& p : posters) p.join();
  // Set only after the posters are joined, so that the registrations keep changing until the last
  // post is done.
  stop = true;
  churn.join();
  // 4 threads with 500 posts each make 2000 calls: none lost or doubled by the changes going on
  // beside them.
  EXPECT_EQ(delivered.load(), kThreads * kPosts);
  // The default center outlives this test, and the callback refers to the local counter, so it
  // must not stay registered.
  center.removeObserver(&owner);
}

}  // namespace
}  // namespace qimu
