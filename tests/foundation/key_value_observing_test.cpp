/*
 * Checks how an observed object delivers changes: per key, in order of registration, with the new
 * and old value. The observers record what they receive in a list, and the tests compare that list
 * after each setter call. The harder cases change the observer list, destroy the object or throw
 * from inside a callback, while delivery is still running.
 */
#include "platform/foundation/key_value_observing.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/log.h"

namespace qimu {
namespace {

// A small settings-like object announcing its changes.
class Prefs : public Observable {
 public:
  void setNight(bool night) {
    // The old value is saved and the field changed before the announcement, so an observer that
    // reads the object sees the new state.
    const bool old = night_;
    night_ = night;
    didChangeValueForKey("night", Value(night_), Value(old));
  }
  void setBrightness(double b) {
    const double old = brightness_;
    brightness_ = b;
    didChangeValueForKey("brightness", Value(brightness_), Value(old));
  }

 private:
  bool night_ = false;
  double brightness_ = 1.0;
};

TEST(KeyValueObservingTest, ObserversGetNewAndOldValuesOfTheirKeyInOrder) {
  Prefs prefs;
  std::vector<std::string> got;
  // Only the addresses of these variables matter: they identify the owner of a registration when
  // it is removed.
  int a = 0, b = 0;
  prefs.addObserver("night", &a, [&](const Value& n, const Value& o) {
    got.push_back("a " + n.description() + "<-" + o.description());
  });
  prefs.addObserver("brightness", &a,
                    [&](const Value& n, const Value&) { got.push_back("a b=" + n.description()); });
  prefs.addObserver("night", &b,
                    [&](const Value& n, const Value&) { got.push_back("b " + n.description()); });

  prefs.setNight(true);
  prefs.setBrightness(0.5);
  EXPECT_EQ(got, (std::vector<std::string>{"a 1<-0", "b 1", "a b=0.5"}));

  got.clear();
  // With a key, only that registration goes and a still hears brightness; without one, as below,
  // all of the owner's registrations go.
  prefs.removeObserver(&a, "night");
  prefs.setNight(false);
  prefs.setBrightness(0.25);
  EXPECT_EQ(got, (std::vector<std::string>{"b 0", "a b=0.25"}));

  got.clear();
  prefs.removeObserver(&b);
  prefs.removeObserver(&a);
  prefs.setNight(true);
  prefs.setBrightness(1);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(prefs.observerCount("night"), 0u);
}

TEST(KeyValueObservingTest, ObserversAddedOrRemovedDuringACallback) {
  Prefs prefs;
  std::vector<std::string> got;
  int first = 0, self = 0, victim = 0, late = 0;
  // In round one, late is added too late to be called and victim is removed before its turn. In
  // round two self is gone and late runs once, because the second registration made for it during
  // that round has to wait as well.
  prefs.addObserver("night", &first, [&](const Value&, const Value&) {
    got.push_back("first");
    prefs.addObserver("night", &late, [&](const Value&, const Value&) { got.push_back("late"); });
    prefs.removeObserver(&victim);
  });
  prefs.addObserver("night", &self, [&](const Value&, const Value&) {
    got.push_back("self");
    prefs.removeObserver(&self, "night");
  });
  prefs.addObserver("night", &victim, [&](const Value&, const Value&) { got.push_back("victim"); });

  prefs.setNight(true);
  EXPECT_EQ(got, (std::vector<std::string>{"first", "self"}));
  got.clear();
  prefs.setNight(false);
  EXPECT_EQ(got, (std::vector<std::string>{"first", "late"}));
}

TEST(KeyValueObservingTest, ObjectDestroyedByAnObserverStopsDelivery) {
  auto prefs = std::make_unique<Prefs>();
  std::vector<std::string> got;
  int one = 0, two = 0;
  prefs->addObserver("night", &one, [&](const Value&, const Value&) {
    got.push_back("one");
    // The object dies while its own setter is still on the stack, so delivery may not touch it
    // afterwards.
    prefs.reset();  // e.g. a screen closing in response releases the observed object
  });
  prefs->addObserver("night", &two, [&](const Value&, const Value&) { got.push_back("two"); });
  prefs->setNight(true);
  EXPECT_EQ(got, (std::vector<std::string>{"one"}));
}

TEST(KeyValueObservingTest, CopiesDoNotShareObserversAndThrowingObserversAreLogged) {
  LogCapture log;
  Prefs original;
  int calls = 0;
  int owner = 0;
  original.addObserver("night", &owner, [&](const Value&, const Value&) {
    ++calls;
    throw std::runtime_error("kvo observer broke");
  });
  original.addObserver("night", &owner, [&](const Value&, const Value&) { ++calls; });
  Prefs copy = original;
  copy.setNight(true);
  EXPECT_EQ(calls, 0);
  original.setNight(true);
  // The first observer counts before it throws; the second still runs, and setNight returns
  // normally.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(log.contains("kvo observer broke"));
}

}  // namespace
}  // namespace qimu
