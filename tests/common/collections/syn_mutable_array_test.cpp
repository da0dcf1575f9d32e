// The locked array: its own rules, the forwarded changes, and many threads at once.
#include "common/collections/syn_mutable_array.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qimu {
namespace {

// A record equal to any other with the same id, as requests compare.
class Item : public Object {
 public:
  explicit Item(int id) : id(id) {}
  std::string className() const override { return "SYNMutableArrayTestItem"; }
  // The cast answers null for another kind of object, so an Item equals only Items, and the id
  // alone decides.
  bool isEqual(const Object& other) const override {
    auto* that = dynamic_cast<const Item*>(&other);
    return that && that->id == id;
  }
  int id;
};

// Each call makes a new object, so item(1) matches an earlier item(1) through isEqual and not
// because the two share a pointer.
Value item(int id) { return Value(std::make_shared<Item>(id)); }

Array contents(const SYNMutableArray& a) { return a.allObjects(); }

void fill(SYNMutableArray& a, const Array& values) { a.setArray(values); }

TEST(SYNMutableArrayRules, AddRefusesNilAndEqualObjects) {
  SYNMutableArray a;
  EXPECT_TRUE(a.addObject("a"));
  EXPECT_TRUE(a.addObject(item(1)));
  // A default Value is absent and is refused, while Value::null() further down is a real element
  // and is stored.
  EXPECT_FALSE(a.addObject(Value()));
  EXPECT_FALSE(a.addObject("a"));
  EXPECT_FALSE(a.addObject(item(1)));  // another object, but equal
  EXPECT_TRUE(a.addObject(2));
  EXPECT_FALSE(a.addObject(2.0));      // numbers compare by value across kinds
  EXPECT_TRUE(a.addObject(Value::null()));
  EXPECT_EQ(contents(a), (Array{"a", item(1), 2, Value::null()}));
}

// The index must name an element that is already there. The count itself is therefore refused, and
// an empty array takes no insertion.
TEST(SYNMutableArrayRules, InsertOnlyInsideTheArray) {
  SYNMutableArray a;
  EXPECT_FALSE(a.insertObject("x", 0));  // empty array
  EXPECT_EQ(a.count(), 0u);
  fill(a, Array{"a", "b"});
  EXPECT_FALSE(a.insertObject("x", 2));  // at the count: refused too
  EXPECT_FALSE(a.insertObject(Value(), 0));
  EXPECT_TRUE(a.insertObject("x", 0));
  // The array holds x, a, b by now, so index 2 is below the count of 3 and "y" lands in front of
  // "b".
  EXPECT_TRUE(a.insertObject("y", 2));
  EXPECT_EQ(contents(a), (Array{"x", "a", "y", "b"}));
}

TEST(SYNMutableArrayRules, RemoveTakesEveryEqualCopy) {
  SYNMutableArray a;
  // addObjectsFromArray keeps equal objects, unlike addObject, which is how three copies of
  // item(1) get in. Taking them out of the five leaves "b" and "c".
  a.addObjectsFromArray(Array{item(1), "b", item(1), "c", item(1)});
  a.removeObject(item(9));
  EXPECT_EQ(a.count(), 5u);
  a.removeObject(item(1));
  EXPECT_EQ(contents(a), (Array{"b", "c"}));
}

TEST(SYNMutableArrayRules, RemoveAllWithCallbackVisitsEachElementInOrder) {
  SYNMutableArray a;
  int calls = 0;
  a.removeAllObjects([&](const Value&) { ++calls; });
  EXPECT_EQ(calls, 0);

  fill(a, Array{"one", "two", "three"});
  std::vector<std::string> seen;
  a.removeAllObjects([&](const Value& v) {
    seen.push_back(v.stringValue());
    // The callback may use the array: it is already empty and does not deadlock.
    EXPECT_EQ(a.count(), 0u);
    EXPECT_FALSE(a.containsObject(v));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(a.count(), 0u);

  fill(a, Array{"x"});
  // A null callback is allowed: the elements go and nothing is called.
  a.removeAllObjects(nullptr);
  EXPECT_EQ(a.count(), 0u);
}

TEST(SYNMutableArrayRules, ReadsNeverLeaveTheArray) {
  SYNMutableArray a;
  EXPECT_TRUE(a.objectAtIndex(0).isAbsent());
  EXPECT_TRUE(a.firstObject().isAbsent());
  EXPECT_TRUE(a.lastObject().isAbsent());
  fill(a, Array{"a", item(2), "c"});
  EXPECT_EQ(a.objectAtIndex(1), item(2));
  EXPECT_TRUE(a.objectAtIndex(3).isAbsent());
  // kNotFound counts as an index past the end, so the answer of a failed indexOfObject can be
  // passed straight on and reads as absent.
  EXPECT_TRUE(a.objectAtIndex(SYNMutableArray::kNotFound).isAbsent());
  EXPECT_EQ(a.firstObject(), Value("a"));
  EXPECT_EQ(a.lastObject(), Value("c"));
  EXPECT_EQ(a.indexOfObject(item(2)), 1u);
  EXPECT_EQ(a.indexOfObject("zz"), SYNMutableArray::kNotFound);
  EXPECT_TRUE(a.containsObject("c"));
  EXPECT_TRUE(a.safe_containsObject(item(2)));
  EXPECT_FALSE(a.safe_containsObject(item(3)));

  std::vector<size_t> visited;
  // Each visit drops the last element, so two visits take the count from 3 to 1. Setting stop at
  // index 1 ends the walk there.
  a.enumerateObjectsUsingBlock([&](const Value&, size_t i, bool* stop) {
    visited.push_back(i);
    a.removeLastObject();  // changing the array while walking it is safe
    *stop = i == 1;
  });
  EXPECT_EQ(visited, (std::vector<size_t>{0, 1}));
  EXPECT_EQ(a.count(), 1u);
}

// The context must point to a live int, which counts the comparisons. The result is negative when
// a sorts first, zero for equal texts and positive otherwise.
int byText(const Value& a, const Value& b, void* context) {
  ++*static_cast<int*>(context);
  return a.stringValue().compare(b.stringValue());
}

TEST(SYNMutableArrayForwarded, ChangesApplyInsideTheArrayAndRefuseOutside) {
  using Range = SYNMutableArray::Range;
  // With the largest size_t, start plus length wraps around: kHuge + 2 gives 1 and 1 + kHuge gives
  // 0, both below the count of 4. A bounds check on the plain sum would let these ranges through.
  constexpr size_t kHuge = static_cast<size_t>(-1);
  struct Case {
    const char* name;
    std::function<bool(SYNMutableArray&)> change;
    // True means that the indexes or the range fit the array, not that something changed. Range{0,
    // 3} starts at 0 and covers three elements, so "d" at index 3 is not found there, yet the
    // answer is true and the array stays as it was.
    bool result;
    Array after;
  };
  const Array abcd{"a", "b", "c", "d"};
  // Insertion indexes are places in the grown array: x at 1 gives a, x, b, c, d, then y at 3 gives
  // a, x, b, y, c, d. That is why {4, 5} fits an array of four. Removal indexes are places in the
  // array before the change: {0, 2} takes a and c, not a and d. One bad index refuses the whole
  // change, so {0, 4} leaves even "a" in place.
  const Case cases[] = {
      {"removeLastObject", [](auto& a) { return a.removeLastObject(); }, true, {"a", "b", "c"}},
      {"removeObjectAtIndex", [](auto& a) { return a.removeObjectAtIndex(1); }, true,
       {"a", "c", "d"}},
      {"removeObjectAtIndex past the end", [](auto& a) { return a.removeObjectAtIndex(4); },
       false, abcd},
      {"replaceObjectAtIndex", [](auto& a) { return a.replaceObjectAtIndex(3, "D"); }, true,
       {"a", "b", "c", "D"}},
      {"replaceObjectAtIndex past the end",
       [](auto& a) { return a.replaceObjectAtIndex(4, "D"); }, false, abcd},
      {"exchange", [](auto& a) { return a.exchangeObjectAtIndex(0, 3); }, true,
       {"d", "b", "c", "a"}},
      {"exchange past the end", [](auto& a) { return a.exchangeObjectAtIndex(0, 4); }, false,
       abcd},
      {"removeAllObjects",
       [](auto& a) {
         a.removeAllObjects();
         return true;
       },
       true, {}},
      {"removeObject in range", [](auto& a) { return a.removeObject("d", Range{0, 3}); }, true,
       abcd},
      {"removeObject in range found", [](auto& a) { return a.removeObject("c", Range{1, 3}); },
       true, {"a", "b", "d"}},
      {"removeObject range past the end",
       [](auto& a) { return a.removeObject("a", Range{2, 3}); }, false, abcd},
      {"removeObjectsInArray",
       [](auto& a) {
         a.removeObjectsInArray(Array{"b", "zz", "d"});
         return true;
       },
       true, {"a", "c"}},
      {"removeObjectsInRange", [](auto& a) { return a.removeObjectsInRange(Range{1, 2}); }, true,
       {"a", "d"}},
      {"removeObjectsInRange overflowing",
       [](auto& a) { return a.removeObjectsInRange(Range{kHuge, 2}); }, false, abcd},
      {"removeObjectsInRange too long",
       [](auto& a) { return a.removeObjectsInRange(Range{1, kHuge}); }, false, abcd},
      {"replaceObjectsInRange",
       [](auto& a) { return a.replaceObjectsInRange(Range{1, 2}, Array{"x", "y", "z"}); }, true,
       {"a", "x", "y", "z", "d"}},
      {"replaceObjectsInRange with a part",
       [](auto& a) {
         // An empty range at the count is a valid place and replaces nothing, so this appends. The
         // second range picks y and z out of the three new values.
         return a.replaceObjectsInRange(Range{4, 0}, Array{"x", "y", "z"}, Range{1, 2});
       },
       true, {"a", "b", "c", "d", "y", "z"}},
      {"replaceObjectsInRange with a part past its end",
       [](auto& a) {
         // The range inside the new values is checked as well: index 1 does not exist in an array
         // of one. The refusal comes before "a" is touched.
         return a.replaceObjectsInRange(Range{0, 1}, Array{"x"}, Range{1, 1});
       },
       false, abcd},
      {"setArray",
       [](auto& a) {
         a.setArray(Array{"only"});
         return true;
       },
       true, {"only"}},
      {"sortUsingSelector descending",
       [](auto& a) {
         // Comparing y with x instead of x with y turns the order round.
         a.sortUsingSelector([](const Value& x, const Value& y) {
           return y.stringValue().compare(x.stringValue());
         });
         return true;
       },
       true, {"d", "c", "b", "a"}},
      {"insertObjects", [](auto& a) { return a.insertObjects(Array{"x", "y"}, {1, 3}); }, true,
       {"a", "x", "b", "y", "c", "d"}},
      {"insertObjects at the grown end",
       [](auto& a) { return a.insertObjects(Array{"x", "y"}, {4, 5}); }, true,
       {"a", "b", "c", "d", "x", "y"}},
      {"insertObjects too far", [](auto& a) { return a.insertObjects(Array{"x", "y"}, {1, 9}); },
       false, abcd},
      {"insertObjects counts differ", [](auto& a) { return a.insertObjects(Array{"x"}, {1, 2}); },
       false, abcd},
      {"removeObjectsAtIndexes", [](auto& a) { return a.removeObjectsAtIndexes({0, 2}); }, true,
       {"b", "d"}},
      {"removeObjectsAtIndexes past the end",
       [](auto& a) { return a.removeObjectsAtIndexes({0, 4}); }, false, abcd},
      {"replaceObjectsAtIndexes",
       [](auto& a) { return a.replaceObjectsAtIndexes({1, 3}, Array{"B", "D"}); }, true,
       {"a", "B", "c", "D"}},
      {"replaceObjectsAtIndexes past the end",
       [](auto& a) { return a.replaceObjectsAtIndexes({1, 4}, Array{"B", "D"}); }, false, abcd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SYNMutableArray a;
    // Filled out of order and then sorted, so that each case also depends on an ascending sort
    // before its own change runs.
    fill(a, Array{"c", "a", "d", "b"});
    a.sortUsingSelector(
        [](const Value& x, const Value& y) { return x.stringValue().compare(y.stringValue()); });
    ASSERT_EQ(contents(a), abcd);
    EXPECT_EQ(c.change(a), c.result);
    // Checked for refused changes too: a false answer must leave the four elements untouched, with
    // no part of the change applied.
    EXPECT_EQ(contents(a), c.after);
  }
}

TEST(SYNMutableArrayForwarded, SortUsingFunctionPassesTheContext) {
  SYNMutableArray a;
  fill(a, Array{"pear", "apple", "fig"});
  int comparisons = 0;
  a.sortUsingFunction(byText, &comparisons);
  EXPECT_EQ(contents(a), (Array{"apple", "fig", "pear"}));
  // The exact number depends on the sorting algorithm; a count above zero is enough to show that
  // the pointer reached byText.
  EXPECT_GT(comparisons, 0);
  // A comparison that is no order still leaves every element in place.
  a.sortUsingSelector([](const Value&, const Value&) { return -1; });
  // Answering -1 for both orders of a pair contradicts itself, so no particular order can be
  // expected and only the count is checked.
  EXPECT_EQ(a.count(), 3u);
}

TEST(SYNMutableArrayForwarded, RemoveIdenticalComparesObjectsByIdentity) {
  auto first = std::make_shared<Item>(1);
  auto twin = std::make_shared<Item>(1);  // equal, not identical
  SYNMutableArray a;
  // Both places of first go and its equal twin stays, which leaves twin, "s", "s". Comparing with
  // isEqual would take the twin as well.
  a.addObjectsFromArray(Array{Value(first), Value(twin), "s", Value(first), "s"});
  a.removeObjectIdenticalTo(Value(first));
  ASSERT_EQ(a.count(), 3u);
  EXPECT_EQ(a.objectAtIndex(0).object(), twin);
  // Plain values have no identity: equal ones go.
  EXPECT_TRUE(a.removeObjectIdenticalTo("s", SYNMutableArray::Range{1, 1}));
  // Range{1, 1} covers index 1 alone, so the second "s" survives.
  EXPECT_EQ(contents(a), (Array{Value(twin), "s"}));
  EXPECT_FALSE(a.removeObjectIdenticalTo("s", SYNMutableArray::Range{1, 5}));
  EXPECT_EQ(a.count(), 2u);
}

// ---- Many threads ----

TEST(SYNMutableArrayThreads, ConcurrentReadersAndWritersKeepTheArrayWhole) {
  constexpr int kWriters = 4;
  constexpr int kReaders = 3;
  constexpr int kPerWriter = 300;
  SYNMutableArray a;
  // The extra one is the main thread. Nobody passes until all eight have arrived, so writers and
  // readers start together.
  std::latch start(kWriters + kReaders + 1);
  std::atomic<bool> writing{true};
  std::atomic<long> reads{0};
  std::vector<std::thread> threads;

  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value because the loop changes it while the thread is already running.
    threads.emplace_back([&, w] {
      start.arrive_and_wait();
      for (int i = 0; i < kPerWriter; ++i) {
        // Each writer has its own block of ids, writer 2 for instance 600 to 899. No two writers
        // add equal items, so addObject has no reason to refuse.
        const int id = w * kPerWriter + i;
        EXPECT_TRUE(a.addObject(item(id)));
        // The ids put in at the front are negative, -1 for id 0, and so cannot equal an added one.
        if (i % 3 == 0) a.insertObject(item(-id - 1), 0);
        if (i % 2 == 0) {
          a.removeObject(item(id));  // every even one is taken out again
          a.removeObject(item(-id - 1));
        }
      }
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      while (writing.load()) {
        // The count may be out of date by the next call, since the lock is not held between the
        // two. The test for zero keeps n - 1 from wrapping around on an empty array.
        const size_t n = a.count();
        const Value v = a.objectAtIndex(n ? n - 1 : 0);  // may be gone already: absent then
        if (!v.isAbsent()) {
          EXPECT_TRUE(v.objectAs<Item>());
        }
        a.safe_containsObject(item(1));
        a.containsObject(item(2));
        Array snapshot = a.allObjects();
        // A failed ASSERT returns from the enclosing lambda only: here it ends this reader thread,
        // in the enumeration below just the one visit.
        for (const Value& e : snapshot) ASSERT_TRUE(e.objectAs<Item>());
        a.enumerateObjectsUsingBlock([](const Value& e, size_t, bool*) { ASSERT_TRUE(e.isObject()); });
        reads.fetch_add(1);
      }
    });
  }
  start.arrive_and_wait();
  // The writers are the first four threads. They are joined before the flag is cleared, and the
  // readers after it, because a reader loops until it sees the flag false.
  for (int w = 0; w < kWriters; ++w) threads[w].join();
  writing.store(false);
  for (size_t t = kWriters; t < threads.size(); ++t) threads[t].join();

  EXPECT_GT(reads.load(), 0);
  // The odd ids stay, each once; the inserted ones of odd ids may stay too.
  const Array left = a.allObjects();
  std::vector<int> counts(kWriters * kPerWriter, 0);
  for (const Value& v : left) {
    const int id = v.objectAs<Item>()->id;
    // Negative ids come from insertObject and would index outside the counters.
    if (id >= 0) ++counts[id];
  }
  for (int id = 0; id < kWriters * kPerWriter; ++id) {
    // The operators group from the left, so this tests the writer's own i: id 301 gives 1, which
    // is odd, and must be there once.
    EXPECT_EQ(counts[id], id % kPerWriter % 2 == 1 ? 1 : 0) << id;
  }
}

// Eight threads offer the same 200 items, 1600 attempts in all, and exactly 200 may succeed. This
// holds only if addObject looks for an equal object and appends under one lock; otherwise two
// threads could both find it missing.
TEST(SYNMutableArrayThreads, EqualObjectsAddedAtOnceAreKeptOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  SYNMutableArray a;
  std::latch start(kThreads);
  std::atomic<int> added{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kRounds; ++i) {
        if (a.addObject(item(i))) added.fetch_add(1);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(added.load(), kRounds);
  EXPECT_EQ(a.count(), static_cast<size_t>(kRounds));
}

TEST(SYNMutableArrayThreads, LogoutCancelsWhileRequestsStillFinish) {
  // Requests remove themselves on completion while another thread empties the list.
  SYNMutableArray a;
  for (int i = 0; i < 200; ++i) a.addObject(item(i));
  std::atomic<int> cancelled{0};
  // No latch orders the two threads, so either may get ahead and the bounds below must cover both
  // extremes.
  std::thread finisher([&] {
    for (int i = 0; i < 200; i += 2) a.removeObject(item(i));
  });
  a.removeAllObjects([&](const Value& v) {
    if (v.objectAs<Item>()) cancelled.fetch_add(1);
  });
  finisher.join();
  EXPECT_EQ(a.count(), 0u);
  // The finisher never touches the 100 odd items, so the callback sees at least those. An even
  // item is either removed first or handed to the callback, which makes 200 the most.
  EXPECT_GE(cancelled.load(), 100);
  EXPECT_LE(cancelled.load(), 200);
}

}  // namespace
}  // namespace qimu
