#include "platform/foundation/class_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/app_context.h"

namespace qimu {
namespace {

class RegBase : public Object {
 public:
  std::string className() const override { return "RegTestBase"; }
  int level = 0;  // bare state
};

class RegDerived : public RegBase {
 public:
  std::string className() const override { return "RegTestDerived"; }
};

class RegLeaf : public RegDerived {
 public:
  std::string className() const override { return "RegTestLeaf"; }
};

// A C++ subclass that is never registered: it is kind of its own name only.
class RegLoose : public RegDerived {
 public:
  std::string className() const override { return "RegTestLoose"; }
};

}  // namespace

// Registered by a context set-up, as a library's classes are; the leaf is registered before its
// superclass on purpose.
void setUpClassRegistryTestClasses(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<RegLeaf>("RegTestLeaf", "RegTestDerived");
  registry.registerClass<RegBase>("RegTestBase", "");
  registry.registerClass<RegDerived>("RegTestDerived", "RegTestBase");
}

namespace {

TEST(ClassRegistryTest, ContextSetUpRegistrationCreatesBareObjects) {
  auto& registry = ClassRegistry::shared();
  ASSERT_TRUE(registry.isRegistered("RegTestLeaf"));
  ObjectPtr leaf = registry.create("RegTestLeaf");
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->className(), "RegTestLeaf");
  auto typed = registry.createAs<RegBase>("RegTestLeaf");
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->level, 0);
  EXPECT_NE(typed, registry.createAs<RegBase>("RegTestLeaf"));  // a new object each time

  EXPECT_FALSE(registry.create("RegTestNoSuchClass"));
  EXPECT_FALSE(registry.createAs<RegLoose>("RegTestBase"));  // created, but not of that type
  EXPECT_EQ(registry.superclassOf("RegTestLeaf"), "RegTestDerived");
  EXPECT_EQ(registry.superclassOf("RegTestBase"), "");
  EXPECT_EQ(registry.superclassOf("RegTestNoSuchClass"), std::nullopt);
}

TEST(ClassRegistryTest, KindOfFollowsRegisteredSuperclasses) {
  ObjectPtr leaf = std::make_shared<RegLeaf>();
  ObjectPtr base = std::make_shared<RegBase>();
  ObjectPtr loose = std::make_shared<RegLoose>();
  struct Case {
    const ObjectPtr& object;
    const char* name;
    bool kind;
    bool member;
  } cases[] = {
      {leaf, "RegTestLeaf", true, true},
      {leaf, "RegTestDerived", true, false},
      {leaf, "RegTestBase", true, false},
      {leaf, "RegTestLoose", false, false},
      {leaf, "", false, false},
      {base, "RegTestBase", true, true},
      {base, "RegTestDerived", false, false},
      {base, "RegTestLeaf", false, false},
      {loose, "RegTestLoose", true, true},
      {loose, "RegTestDerived", false, false},  // unregistered: the C++ base does not count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.object->isKindOfClass(c.name), c.kind)
        << c.object->className() << " kind of " << c.name;
    EXPECT_EQ(c.object->isMemberOfClass(c.name), c.member)
        << c.object->className() << " member of " << c.name;
  }
}

TEST(ClassRegistryTest, RegistrationRules) {
  ClassRegistry registry;
  auto factory = [] { return ObjectPtr(std::make_shared<RegBase>()); };
  EXPECT_TRUE(registry.registerClass("B", "A", factory));  // superclass registered later
  EXPECT_TRUE(registry.registerClass("A", "", factory));
  EXPECT_TRUE(registry.isSubclass("B", "A"));
  EXPECT_FALSE(registry.isSubclass("A", "B"));

  // Refused: nothing changes.
  EXPECT_FALSE(registry.registerClass("", "", factory));
  EXPECT_FALSE(registry.registerClass("$dict", "", factory));
  EXPECT_FALSE(registry.registerClass("C", "", nullptr));
  EXPECT_FALSE(registry.isRegistered("C"));
  EXPECT_EQ(registry.superclassOf("B"), "A");

  // A superclass chain that would loop back is refused, so every walk up the chain ends.
  EXPECT_FALSE(registry.registerClass("Self", "Self", factory));
  EXPECT_TRUE(registry.registerClass("Y", "X", factory));
  EXPECT_TRUE(registry.registerClass("Z", "Y", factory));
  EXPECT_FALSE(registry.registerClass("X", "Z", factory));
  EXPECT_FALSE(registry.isRegistered("X"));
  EXPECT_FALSE(registry.isSubclass("Z", "Q"));
  EXPECT_TRUE(
      registry.isSubclass("Z", "X"));  // the unregistered end of the chain still names an ancestor
  EXPECT_TRUE(registry.isSubclass("Unknown", "Unknown"));
  EXPECT_FALSE(registry.isSubclass("Unknown", "A"));
}

// Two places registering one name are a fault of the program, whichever registers first.
TEST(ClassRegistryDeathTest, ANameRegisteredTwiceStopsTheProgramNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto factory = [] { return ObjectPtr(std::make_shared<RegBase>()); };
  EXPECT_DEATH(
      {
        ClassRegistry registry;
        registry.registerClass("B", "", factory);
        registry.registerClass("B", "Other", factory);
      },
      "the class \"B\" is registered twice");
  // So does a class a set-up registered in every context.
  EXPECT_DEATH(ClassRegistry::shared().registerClass<RegBase>("RegTestBase", ""),
               "the class \"RegTestBase\" is registered twice");
}

TEST(ClassRegistryTest, FactoriesMayUseTheRegistryAndThreadsMayShareIt) {
  ClassRegistry registry;
  // A factory that looks classes up and registers one: no deadlock.
  ASSERT_TRUE(registry.registerClass("Outer", "", [&registry] {
    registry.registerClass("MadeByFactory", "Outer",
                           [] { return ObjectPtr(std::make_shared<RegBase>()); });
    return registry.isRegistered("Outer") ? ObjectPtr(std::make_shared<RegBase>()) : nullptr;
  }));
  EXPECT_TRUE(registry.create("Outer"));
  EXPECT_TRUE(registry.isSubclass("MadeByFactory", "Outer"));

  std::atomic<int> created{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&registry, &created, t] {
      for (int i = 0; i < 200; ++i) {
        std::string name = "T" + std::to_string(t) + "_" + std::to_string(i);
        registry.registerClass(name,
                               i ? "T" + std::to_string(t) + "_" + std::to_string(i - 1) : "Outer",
                               [] { return ObjectPtr(std::make_shared<RegBase>()); });
        if (registry.create(name) && registry.isSubclass(name, "Outer")) ++created;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(created.load(), 800);
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(class_registry_test, 9, ::qimu::setUpClassRegistryTestClasses)
