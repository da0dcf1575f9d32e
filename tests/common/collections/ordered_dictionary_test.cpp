// The ordered dictionary: key order under every change, archives, and its text form.
#include "common/collections/ordered_dictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/collections/nscoder_array.h"
#include "common/collections/nsdictionary_ex.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"

namespace qimu {
namespace {

using Keys = std::vector<std::string>;

// The common starting point: three entries in the order a, b, c, with the upper-case letter as
// value, so a replaced value such as "B2" is easy to recognise.
OrderedDictionary abc() {
  OrderedDictionary d;
  d.setObject("A", "a");
  d.setObject("B", "b");
  d.setObject("C", "c");
  return d;
}

// Every position answers the key and value of allKeys / the entries, and nothing beyond.
void expectConsistent(const OrderedDictionary& d) {
  // ASSERT leaves only the function it stands in, so a failure here ends this helper while the
  // calling test goes on. It also guards the loop from running past the entries.
  const Keys keys = d.allKeys();
  ASSERT_EQ(keys.size(), d.count());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(d.keyAtIndex(i), keys[i]);
    EXPECT_EQ(d.objectAtIndex(i), d.objectForKey(keys[i]));
  }
  // The count itself is the first invalid position: the key comes back empty and the value absent.
  EXPECT_FALSE(d.keyAtIndex(d.count()));
  EXPECT_TRUE(d.objectAtIndex(d.count()).isAbsent());
}

// Three ways to store a key that exists: set keeps its place, add moves it to the end, insert
// moves it to the given place. Insert takes the old entry out first and counts the index in what
// is left. Inserting "a" at 2 into a, b, c leaves b, c, whose count is 2, so it lands last.
// Indexes beyond the count append as well.
TEST(OrderedDictionaryOrder, EachChangeKeepsOrMovesTheKeyAsItShould) {
  struct Case {
    const char* name;
    std::function<void(OrderedDictionary&)> change;
    Keys keys;
    const char* key;  // one key whose value is checked
    Value value;
  };
  const Case cases[] = {
      {"set an existing key keeps its place", [](auto& d) { d.setObject("B2", "b"); },
       {"a", "b", "c"}, "b", "B2"},
      {"set a new key appends", [](auto& d) { d.setObject("D", "d"); }, {"a", "b", "c", "d"},
       "d", "D"},
      {"add an existing key moves it last", [](auto& d) { d.addObject("B2", "b"); },
       {"a", "c", "b"}, "b", "B2"},
      {"insert an existing key at 0", [](auto& d) { d.insertObject("C2", "c", 0); },
       {"c", "a", "b"}, "c", "C2"},
      {"insert a new key inside", [](auto& d) { d.insertObject("D", "d", 1); },
       {"a", "d", "b", "c"}, "d", "D"},
      {"insert at the count appends", [](auto& d) { d.insertObject("D", "d", 3); },
       {"a", "b", "c", "d"}, "d", "D"},
      {"insert an existing key at the count left after its removal",
       [](auto& d) { d.insertObject("A2", "a", 2); }, {"b", "c", "a"}, "a", "A2"},
      {"insert far beyond the count appends", [](auto& d) { d.insertObject("D", "d", 1000); },
       {"a", "b", "c", "d"}, "d", "D"},
      {"insert an existing key beyond the count", [](auto& d) { d.insertObject("A2", "a", 3); },
       {"b", "c", "a"}, "a", "A2"},
      {"remove", [](auto& d) { d.removeObjectForKey("b"); }, {"a", "c"}, "b", Value()},
      {"remove a missing key", [](auto& d) { d.removeObjectForKey("zz"); }, {"a", "b", "c"},
       "a", "A"},
      {"absent values change nothing",
       [](auto& d) {
         // Add and insert normally take the old entry out first, so an absent value has to be
         // noticed before that; otherwise "b" and "c" would be lost here. The last line does the
         // same for a key that does not exist.
         d.setObject(Value(), "a");
         d.addObject(Value(), "b");
         d.insertObject(Value(), "c", 0);
         d.addObject(Value(), "new");
       },
       {"a", "b", "c"}, "a", "A"},
      {"the null object is a value", [](auto& d) { d.addObject(Value::null(), "a"); },
       {"b", "c", "a"}, "a", Value::null()},
      {"remove all", [](auto& d) { d.removeAllObjects(); }, {}, "a", Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dictionary for each row, so no change carries over into the next.
    OrderedDictionary d = abc();
    c.change(d);
    EXPECT_EQ(d.allKeys(), c.keys);
    // Tells the absent value after a removal from the null object, which is a stored value.
    EXPECT_EQ(d.objectForKey(c.key).type(), c.value.type());
    EXPECT_EQ(d.objectForKey(c.key), c.value);
    expectConsistent(d);
  }
}

TEST(OrderedDictionaryOrder, ValuesEnumeratorsAndIterationFollowTheOrder) {
  OrderedDictionary d;
  // The keys are not alphabetical in either direction, so sorted storage could not pass for
  // insertion order.
  for (const char* key : {"zeta", "alpha", "mid"}) d.addObject(std::string(key) + "!", key);
  EXPECT_EQ(d.allValues(), (Array{"zeta!", "alpha!", "mid!"}));
  EXPECT_EQ(d.keyEnumerator(), (Keys{"zeta", "alpha", "mid"}));
  EXPECT_EQ(d.reverseKeyEnumerator(), (Keys{"mid", "alpha", "zeta"}));
  Keys walked;
  for (const auto& [key, value] : d) walked.push_back(key);
  EXPECT_EQ(walked, d.allKeys());
  EXPECT_EQ(d.keyAtIndex(1), "alpha");
  EXPECT_EQ(d.objectAtIndex(2), Value("mid!"));

  // The constructor's number adds no entries; the dictionary starts empty.
  OrderedDictionary empty(16);
  EXPECT_EQ(empty.count(), 0u);
  EXPECT_FALSE(empty.allValues());  // nil, not an empty list
  EXPECT_FALSE(empty.keyAtIndex(0));
  EXPECT_TRUE(empty.objectAtIndex(0).isAbsent());
  EXPECT_TRUE(empty.reverseKeyEnumerator().empty());
}

TEST(OrderedDictionaryOrder, DictionaryWithObjectsSetsThePairsInOrder) {
  // The values come first and the keys second, paired by position.
  auto d = OrderedDictionary::dictionaryWithObjects(Array{"最新帖", "精华帖"}, {"0", "1"});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->allKeys(), (Keys{"0", "1"}));
  EXPECT_EQ(d->objectForKey("1"), Value("精华帖"));

  // A repeated key keeps its first place and its last value; unpaired items are left out.
  auto repeated =
      OrderedDictionary::dictionaryWithObjects(Array{1, 2, 3, 4}, {"x", "y", "x"});
  // Traced: 1 goes to x, 2 to y, then 3 replaces x in its place, as setting an existing key does.
  // The fourth value has no key and is dropped.
  EXPECT_EQ(repeated->allKeys(), (Keys{"x", "y"}));
  EXPECT_EQ(repeated->objectForKey("x"), Value(3));
  // A key without a value makes no pair; the result is an empty dictionary, not a null pointer.
  EXPECT_EQ(OrderedDictionary::dictionaryWithObjects(Array{}, {"lonely"})->count(), 0u);
}

TEST(OrderedDictionaryOrder, CopyIsAnIndependentPlainDictionaryAndHelpersApply) {
  OrderedDictionary d = abc();
  // A number among the texts, for the conversion through the typed getter below.
  d.setObject(7, "n");
  Dictionary copy = d.copy();
  EXPECT_EQ(copy.count(), 4u);
  EXPECT_EQ(copy.get("b"), Value("B"));
  // One change and one removal on the copy; the original must show neither.
  copy.set("b", "changed");
  copy.remove("a");
  EXPECT_EQ(d.objectForKey("b"), Value("B"));
  EXPECT_EQ(d.count(), 4u);

  // The helpers take a plain Dictionary, which dictionary() supplies, so they work here without
  // versions of their own.
  EXPECT_EQ(stringValueForKey(d.dictionary(), "n"), Value("7"));
  EXPECT_EQ(intValueForKey(d.dictionary(), "missing", 5), 5);
  EXPECT_EQ(objectForNoCaseKey(d.dictionary(), "C"), Value("C"));
}

// ---- Archives ----

std::shared_ptr<OrderedDictionary> archived(const OrderedDictionary& d) {
  // Answers nullptr both when the dictionary cannot be archived and when its data cannot be read
  // back.
  const auto bytes = d.archivedData();
  if (!bytes) return nullptr;
  return OrderedDictionary::OrderedDictionaryForUnarchivedData(*bytes);
}

TEST(OrderedDictionaryArchive, RoundTripsKeepOrderEntriesAndKinds) {
  // A dictionary inside the dictionary, with a key outside ASCII placed ahead of "b", so its own
  // order and text encoding are tested too.
  auto inner = std::make_shared<OrderedDictionary>();
  inner->addObject(Array{"subKind", "targetDiv"}, "频道");
  inner->addObject("x", "b");

  OrderedDictionary many;
  for (const char* key : {"zeta", "alpha", "mid", "beta"}) many.addObject(key, key);
  // Inserted at 1, so the order becomes zeta, big, alpha, mid, beta; the archive must keep a place
  // that was not reached by appending.
  many.insertObject(int64_t{1} << 40, "big", 1);
  many.addObject(Value::null(), "null");
  many.addObject(2.5, "double");
  many.addObject(inner, "inner");
  many.addObject(Dictionary{{"k", Array{1, 2}}}, "plain");

  // The empty dictionary is included because it must come back as an empty object and not as a
  // failure.
  const OrderedDictionary cases[] = {OrderedDictionary(), abc(), many};
  for (const OrderedDictionary& original : cases) {
    SCOPED_TRACE(original.description());
    auto back = archived(original);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->allKeys(), original.allKeys());
    EXPECT_TRUE(back->isEqual(original));
    expectConsistent(*back);
  }

  auto back = archived(many);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->objectForKey("big").type(), Value::Type::Int64);
  EXPECT_TRUE(back->objectForKey("null").isNull());
  // The nested entry has to return as an ordered dictionary; a plain one would make the cast give
  // nullptr and could not be asked for its key order.
  auto innerBack = back->objectForKey("inner").objectAs<OrderedDictionary>();
  ASSERT_TRUE(innerBack);
  EXPECT_EQ(innerBack->allKeys(), (Keys{"频道", "b"}));
}

TEST(OrderedDictionaryArchive, RoundTripsInsideALargerArchive) {
  // Screens keep ordered dictionaries inside lists stored as one archive.
  auto first = std::make_shared<OrderedDictionary>(abc());
  auto second = std::make_shared<OrderedDictionary>();
  second->addObject("1", "z");
  second->addObject("2", "a");
  // Here the ordered dictionaries are encoded as elements of a list, not through archivedData(),
  // so they depend on their class being found by the unarchiver.
  const auto bytes = archivedDataWithRootObject(Value(Array{first, second}));
  ASSERT_TRUE(bytes);
  const auto root = unarchiveObjectWithData(*bytes);
  ASSERT_TRUE(root && root->isArray());
  ASSERT_EQ(root->array()->size(), 2u);
  auto secondBack = (*root)[1].objectAs<OrderedDictionary>();
  ASSERT_TRUE(secondBack);
  // "z" before "a" shows that the second element kept its own order.
  EXPECT_EQ(secondBack->allKeys(), (Keys{"z", "a"}));
  EXPECT_TRUE(root->isArray() && (*root)[0].objectAs<OrderedDictionary>()->isEqual(*first));
}

TEST(OrderedDictionaryArchive, OtherRootsAndBrokenDataGiveNil) {
  // A readable archive whose root is a plain dictionary is refused, not converted.
  const auto plain = archivedDataWithRootObject(Value(Dictionary{{"a", 1}}));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(OrderedDictionary::OrderedDictionaryForUnarchivedData(*plain));
  EXPECT_FALSE(OrderedDictionary::OrderedDictionaryForUnarchivedData(dataFromString("junk")));
  EXPECT_FALSE(OrderedDictionary::OrderedDictionaryForUnarchivedData(Data{}));
}

// A record that writes the two parts of an ordered dictionary's archive as the test says, and
// decodes them through OrderedDictionary::initWithCoder; it also exposes the stored form.
class OrderedArchiveProbe : public Object, public Coding {
 public:
  std::string className() const override { return "OrderedArchiveProbe"; }
  // A decoded probe has no writer, and calling an empty std::function would throw.
  void encodeWithCoder(KeyedArchiver& coder) const override {
    if (writer) writer(coder);
  }
  // The fresh dictionary reads from the probe's own coder, so it sees exactly the parts the writer
  // stored under "array" and "dictionary". These names must match the ones OrderedDictionary uses,
  // or the tests would feed it nothing. The raw values are read separately, to show the stored
  // form.
  void initWithCoder(KeyedUnarchiver& coder) override {
    rawArray = coder.decodeObject("array");
    rawDictionary = coder.decodeObject("dictionary");
    decoded = std::make_shared<OrderedDictionary>();
    decoded->initWithCoder(coder);
  }
  std::function<void(KeyedArchiver&)> writer;
  Value rawArray, rawDictionary;
  std::shared_ptr<OrderedDictionary> decoded;
};
}  // namespace

// The test's classes, registered in every context.
void setUpOrderedDictionaryTestClasses(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<OrderedArchiveProbe>("OrderedArchiveProbe", "");
}

namespace {

// The writer runs during this call, so it may refer to the caller's locals. The returned probe is
// the decoded one; nullptr means that archiving or reading failed.
std::shared_ptr<OrderedArchiveProbe> probe(std::function<void(KeyedArchiver&)> writer) {
  auto p = std::make_shared<OrderedArchiveProbe>();
  p->writer = std::move(writer);
  const auto bytes = archivedDataWithRootObject(Value(p));
  if (!bytes) return nullptr;
  const auto root = unarchiveObjectWithData(*bytes);
  return root ? root->objectAs<OrderedArchiveProbe>() : nullptr;
}

TEST(OrderedDictionaryArchive, TheTwoPartsAreNestedArchives) {
  const OrderedDictionary d = abc();
  // Called directly on the probe's coder, so the two parts land in the probe's record, where they
  // can be looked at undecoded.
  auto p = probe([&](KeyedArchiver& coder) { d.encodeWithCoder(coder); });
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->rawArray.isData());
  ASSERT_TRUE(p->rawDictionary.isData());
  // One part holds nothing but the keys in order, the next one the entries as a plain dictionary.
  // Either can be read by itself, which is why they can disagree.
  EXPECT_EQ(unarchiveObjectWithData(*p->rawArray.data()).toOptional(), Value(Array{"a", "b", "c"}));
  EXPECT_EQ(unarchiveObjectWithData(*p->rawDictionary.data()).toOptional(), Value(d.copy()));
  EXPECT_EQ(p->decoded->allKeys(), (Keys{"a", "b", "c"}));
}

// The entries decide what exists and the order decides where it stands. With entries a and b, the
// order a, z, b loses z, which has no value; the order b gains a at the end. A repeated key keeps
// its first place. Such repairs are logged, while a part that was not stored is accepted silently.
TEST(OrderedDictionaryArchive, PartsThatDisagreeAreReconciledWithoutLosingEntries) {
  struct Case {
    const char* name;
    // An empty optional means that the part is not written at all, which differs from an empty
    // list.
    std::optional<Array> order;
    std::optional<Dictionary> entries;
    Keys expected;
    bool logged;
  };
  const Dictionary ab{{"a", 1}, {"b", 2}};
  const Case cases[] = {
      {"order differs from the entries' own", Array{"b", "a"}, ab, {"b", "a"}, false},
      {"a listed key without entry is dropped", Array{"a", "z", "b"}, ab, {"a", "b"}, true},
      {"an entry the order left out is appended", Array{"b"}, ab, {"b", "a"}, true},
      {"a key listed twice counts once", Array{"a", "a", "b"}, ab, {"a", "b"}, true},
      {"a key that is no text is dropped", Array{1, "a", "b"}, ab, {"a", "b"}, true},
      {"no order at all keeps the entries' order", std::nullopt, ab, {"a", "b"}, false},
      {"no entries leaves it empty", Array{"a", "b"}, std::nullopt, {}, false},
      {"nothing at all", std::nullopt, std::nullopt, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each row, so a repair logged for one cannot count for another.
    LogCapture log;
    auto p = probe([&](KeyedArchiver& coder) {
      if (c.order) encodeArray(coder, &*c.order, "array");
      if (c.entries) encodeDictionary(coder, &*c.entries, "dictionary");
    });
    ASSERT_TRUE(p && p->decoded);
    EXPECT_EQ(p->decoded->allKeys(), c.expected);
    // Checks that positions and entries agree after the repair, not just that the key list looks
    // right.
    expectConsistent(*p->decoded);
    EXPECT_EQ(log.contains("OrderedDictionary"), c.logged);
  }
  // An unreadable part leaves the dictionary empty; nothing crashes.
  auto broken = probe([](KeyedArchiver& coder) {
    // The order is sound and only the entries are unreadable: keys without values must not
    // survive.
    const Array order{"a"};
    encodeArray(coder, &order, "array");
    coder.encodeObject(Value(dataFromString("not an archive")), "dictionary");
  });
  ASSERT_TRUE(broken && broken->decoded);
  EXPECT_EQ(broken->decoded->count(), 0u);
}

// ---- Text form ----

TEST(OrderedDictionaryText, LinesAreIndentedByLevel) {
  OrderedDictionary one;
  one.addObject(1, "x");
  // At level 0 the braces stand at the margin and the entry is indented by four spaces. At level
  // 1, below, these become four and eight. The closing brace also ends with a line break.
  EXPECT_EQ(one.descriptionWithLocale(std::nullopt, 0), "{\n    x = 1;\n}\n");
  EXPECT_EQ(one.description(), "{\n    x = 1;\n}\n");
  EXPECT_EQ(one.descriptionWithLocale(Locale("zh_CN"), 1), "    {\n        x = 1;\n    }\n");

  OrderedDictionary mixed;
  mixed.addObject("text", "b");
  mixed.addObject(Value::null(), "a");
  mixed.addObject(2.5, "c");
  // Texts appear without quotes, and the lines follow insertion order: b, a, c.
  EXPECT_EQ(mixed.description(), "{\n    b = text;\n    a = <null>;\n    c = 2.5;\n}\n");

  // A nested ordered dictionary describes itself at the same level.
  auto inner = std::make_shared<OrderedDictionary>();
  inner->addObject("v", "k");
  OrderedDictionary outer;
  outer.addObject(inner, "in");
  // The inner text starts at level 0 again, so its entry has four spaces and not eight. It brings
  // its own line break after the brace, which pushes the semicolon onto a line by itself.
  EXPECT_EQ(outer.description(), "{\n    in = {\n    k = v;\n}\n;\n}\n");
  EXPECT_EQ(OrderedDictionary().description(), "{\n}\n");
}

TEST(OrderedDictionaryText, RegisteredAsADictionaryClass) {
  // This class is not among those registered by the setup function above, so the test relies on
  // the registration that comes with the class itself.
  auto made = ClassRegistry::shared().createAs<OrderedDictionary>("OrderedDictionary");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->count(), 0u);
  // The class must also answer to the name of its dictionary parent, for code that checks the kind
  // by name.
  EXPECT_TRUE(made->isKindOfClass("NSMutableDictionary"));
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(ordered_dictionary_test, 9, ::qimu::setUpOrderedDictionaryTestClasses)
