/*
 * Checks Value, which holds nothing, null, a number, text, an array or a dictionary, and the
 * Dictionary type by itself. The tests cover conversion between kinds, equality, printed form, and
 * copies that stay independent once one is changed. Dictionaries list their keys in insertion
 * order but compare without regard to it.
 */
#include "platform/foundation/value.h"

#include <gtest/gtest.h>

namespace qimu {
namespace {

TEST(ValueTest, AbsentAndNullAreDistinct) {
  Value absent;
  Value null = Value::null();
  EXPECT_TRUE(absent.isAbsent());
  EXPECT_FALSE(null.isAbsent());
  EXPECT_TRUE(null.isNil());
  EXPECT_FALSE(absent == null);
  EXPECT_EQ(null.description(), "<null>");
  Dictionary d;
  d.set("a", Value::null());
  // Setting an absent value adds no key, whereas null is stored as an entry.
  d.set("b", Value());
  EXPECT_TRUE(d.contains("a"));
  EXPECT_FALSE(d.contains("b"));
}

TEST(ValueTest, NumbersKeepTheirKindAndDescribe) {
  struct Case {
    Value v;
    Value::Type type;
    std::string description;
  } cases[] = {
      {Value(true), Value::Type::Bool, "1"},
      {Value(false), Value::Type::Bool, "0"},
      {Value(int32_t(-7)), Value::Type::Int32, "-7"},
      {Value(int64_t(9007199254740993LL)), Value::Type::Int64, "9007199254740993"},
      {Value(0.1), Value::Type::Double, "0.1"},
      {Value(3.0), Value::Type::Double, "3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.type(), c.type) << c.description;
    // The Int64 row is 2^53 + 1, which a double cannot hold, so printing it by way of a double
    // would change the last digit.
    EXPECT_EQ(c.v.description(), c.description);
  }
  // Equality goes by numeric value across kinds, although type() still tells them apart.
  EXPECT_EQ(Value(int32_t(1)), Value(1.0));
  EXPECT_EQ(Value(true), Value(int64_t(1)));
}

TEST(ValueTest, TextConversionsReadLeadingNumbers) {
  EXPECT_EQ(Value("12abc").intValue(), 12);
  EXPECT_EQ(Value("  -3.5x").doubleValue(), -3.5);
  EXPECT_EQ(Value("abc").intValue(), 0);
  // Too large for 32 bits, so it stops at the maximum and does not wrap.
  EXPECT_EQ(Value("99999999999").intValue(), INT32_MAX);
  EXPECT_TRUE(Value("YES").boolValue());
  EXPECT_TRUE(Value("0012").boolValue());
  EXPECT_FALSE(Value("no").boolValue());
  EXPECT_FALSE(Value("000").boolValue());
}

TEST(ValueTest, ContainersCopyOnWrite) {
  Value a = Array{Value(1), Value("x")};
  Value b = a;
  // Asking for the mutable array must part b from a before the write, so a still has two elements.
  b.mutableArray().push_back(Value(2.5));
  EXPECT_EQ(a.array()->size(), 2u);
  EXPECT_EQ(b.array()->size(), 3u);
  Value d = Dictionary{{"z", Value(1)}, {"a", Value(2)}};
  Value e = d;
  e.mutableDictionary().set("m", Value(3));
  EXPECT_EQ(d.dictionary()->keys(), (std::vector<std::string>{"z", "a"}));
  EXPECT_EQ(e.dictionary()->keys(), (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_EQ(d["a"].intValue(), 2);
  EXPECT_TRUE(d["missing"].isAbsent());
}

TEST(ValueTest, DictionaryEqualityIgnoresOrder) {
  Dictionary x{{"a", Value(1)}, {"b", Value("t")}};
  Dictionary y{{"b", Value("t")}, {"a", Value(int64_t(1))}};
  EXPECT_EQ(x, y);
  y.set("a", Value(2));
  EXPECT_FALSE(x == y);
}

TEST(ValueTest, DescriptionOfContainers) {
  Value v = Dictionary{{"name", Value("qimu")}, {"list", Array{Value(1), Value("a b")}}};
  EXPECT_EQ(v.description(), "{\n    name = qimu;\n    list = (\n        1,\n        \"a b\"\n    );\n}");
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

TEST(ValueTest, LargeDictionariesKeepOrderThroughChanges) {
  Dictionary d;
  for (int i = 0; i < 40; ++i) d.set("k" + std::to_string(i), Value(i));
  d.remove("k3");
  d.set("k5", Value("five"));
  // Writing through at() adds the missing key at the end, bringing the count from 39 back to 40.
  // Resetting k5 did not move it.
  d.at("new") = Value(99);
  EXPECT_EQ(d.size(), 40u);
  EXPECT_TRUE(d.get("k3").isAbsent());
  EXPECT_EQ(d.get("k39").intValue(), 39);
  EXPECT_EQ(*d.get("k5").string(), "five");
  EXPECT_EQ(d.get("new").intValue(), 99);
  EXPECT_EQ(d.keys()[3], "k4");
  EXPECT_EQ(d.keys().back(), "new");
  // This includes k3, removed earlier, so removing a missing key must do nothing. The lookup of
  // k39 afterwards shows that entries are still found after moving up.
  for (int i = 0; i < 38; ++i) d.remove("k" + std::to_string(i));
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"k38", "k39", "new"}));
  EXPECT_EQ(d.get("k39").intValue(), 39);
}

}  // namespace
}  // namespace qimu
