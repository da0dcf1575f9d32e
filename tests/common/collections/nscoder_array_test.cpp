// Lists and dictionaries stored as complete archives of their own inside an archive.
#include "common/collections/nscoder_array.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"

namespace qimu {
namespace {

// A record whose archive is written by the test and whose decoding reads back every form.
class NestedArchiveProbe : public Object, public Coding {
 public:
  std::string className() const override { return "NestedArchiveProbe"; }
  // The writer may be empty, as in a decoded probe, and calling an empty std::function throws,
  // hence the test. The number under "after" is written last, so reading 42 back shows that
  // whatever the writer did, even a failed encode, left the outer archive usable.
  void encodeWithCoder(KeyedArchiver& coder) const override {
    if (writer) writer(coder);
    coder.encodeInt32(42, "after");
  }
  // Values are found by key, so "list" can be read three times in different ways: as a list, as a
  // dictionary and raw. The presence flag is kept apart because a nil result alone does not tell a
  // missing key from unusable contents.
  void initWithCoder(KeyedUnarchiver& coder) override {
    list = decodeArray(coder, "list");
    dictionary = decodeDictionary(coder, "dict");
    listAsDictionary = decodeDictionary(coder, "list");
    rawList = coder.decodeObject("list");
    hasList = coder.containsValueForKey("list");
    after = coder.decodeInt32("after");
  }

  std::function<void(KeyedArchiver&)> writer;
  std::optional<Array> list;
  std::optional<Dictionary> dictionary;
  std::optional<Dictionary> listAsDictionary;
  Value rawList;
  bool hasList = false;
  int32_t after = 0;
};
}  // namespace

// The test's classes, registered in every context.
void setUpNSCoderArrayTestClasses(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  // The registered name is the same text that className() returns; the two must stay equal for a
  // stored probe to be found again.
  registry.registerClass<NestedArchiveProbe>("NestedArchiveProbe", "");
}

namespace {

// A record that cannot be archived (not Coding).
class NotArchivable : public Object {
 public:
  std::string className() const override { return "NotArchivable"; }
};

// Archives a probe and reads it back, answering nullptr when either half fails. The writer runs
// inside this call, so lambdas may capture the test's locals by reference. The result is a new
// object made by the unarchiver; its own writer is empty.
std::shared_ptr<NestedArchiveProbe> roundTrip(std::function<void(KeyedArchiver&)> writer) {
  auto probe = std::make_shared<NestedArchiveProbe>();
  probe->writer = std::move(writer);
  const auto bytes = archivedDataWithRootObject(Value(probe));
  if (!bytes) return nullptr;
  const auto root = unarchiveObjectWithData(*bytes);
  return root ? root->objectAs<NestedArchiveProbe>() : nullptr;
}

TEST(NSCoderArray, ListsAndDictionariesRoundTripAsNestedArchives) {
  // One element for each of several kinds, among them a number beyond 32 bits, a null, bytes
  // ending in zero and nested containers.
  const Array list{"a", 1, int64_t{1} << 40, 2.5, true, Value::null(), Data{1, 2, 0},
                   Dictionary{{"z", 1}, {"a", Array{"deep"}}}};
  // The keys are deliberately not in alphabetical order. In Foundation's keyed archives names
  // starting with a dollar sign serve the format itself, such as $top, so a stored key of that
  // shape must come back unchanged.
  const Dictionary dict{{"second", 2}, {"first", Array{1}}, {"$dollar", "kept"}};
  auto back = roundTrip([&](KeyedArchiver& coder) {
    EXPECT_TRUE(encodeArray(coder, &list, "list"));
    EXPECT_TRUE(encodeDictionary(coder, &dict, "dict"));
  });
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->list);
  EXPECT_EQ(*back->list, list);
  // Equality of the lists does not by itself prove the kind, so the 64-bit type is checked
  // separately.
  EXPECT_EQ((*back->list)[2].type(), Value::Type::Int64);
  ASSERT_TRUE(back->dictionary);
  EXPECT_EQ(*back->dictionary, dict);
  // The key lists are compared to pin the order, with "second" still ahead of "first".
  EXPECT_EQ(back->dictionary->keys(), dict.keys());
  // A list is not read back as a dictionary.
  EXPECT_FALSE(back->listAsDictionary);
  // Under the key stands a byte string holding a complete archive of the list.
  ASSERT_TRUE(back->rawList.isData());
  const auto nested = unarchiveObjectWithData(*back->rawList.data());
  ASSERT_TRUE(nested);
  EXPECT_EQ(*nested, Value(list));
  EXPECT_EQ(back->after, 42);
}

// The reader has to check twice: that the stored value is bytes, and that the archive in those
// bytes has the wanted root. The table fails each check in turn, and none of the failures may
// spoil the outer archive.
TEST(NSCoderArray, NilEmptyAndForeignContentsDecodeAsNil) {
  struct Case {
    const char* name;
    std::function<void(KeyedArchiver&)> writer;
    bool keyPresent;
  };
  const Case cases[] = {
      {"nil list", [](KeyedArchiver& c) { EXPECT_TRUE(encodeArray(c, nullptr, "list")); }, true},
      {"nothing stored", [](KeyedArchiver&) {}, false},
      {"empty bytes", [](KeyedArchiver& c) { c.encodeObject(Value(Data{}), "list"); }, true},
      {"bytes of no archive",
       [](KeyedArchiver& c) { c.encodeObject(Value(dataFromString("<plist>broken")), "list"); },
       true},
      {"a text, not bytes", [](KeyedArchiver& c) { c.encodeObject(Value("text"), "list"); }, true},
      {"an archive of a dictionary",
       [](KeyedArchiver& c) {
         // This is a complete nested archive, stored under "list" but with a dictionary as its
         // root, so the refusal can come only after unarchiving it.
         const Dictionary d{{"k", 1}};
         EXPECT_TRUE(encodeDictionary(c, &d, "list"));
       },
       true},
      {"a plain list, not nested", [](KeyedArchiver& c) { c.encodeObject(Value(Array{1}), "list"); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto back = roundTrip(c.writer);
    // The outer archive always reads; only the nested list is missing.
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->list);
    // Encoding nil counts as success and leaves the key present, whereas a probe that stored
    // nothing has no key; both decode as nil.
    EXPECT_EQ(back->hasList, c.keyPresent);
    EXPECT_EQ(back->after, 42);
  }
  auto nilDictionary = roundTrip([](KeyedArchiver& c) { encodeDictionary(c, nullptr, "dict"); });
  ASSERT_TRUE(nilDictionary);
  EXPECT_FALSE(nilDictionary->dictionary);
}

TEST(NSCoderArray, AListThatCannotBeArchivedStoresNothingAndTheOuterArchiveGoesOn) {
  LogCapture log;
  // The first element could be archived on its own. One bad element is enough to refuse the whole
  // list; no shortened list is stored.
  const Array list{"fine", Value(std::make_shared<NotArchivable>())};
  const Dictionary good{{"kept", 1}};
  auto back = roundTrip([&](KeyedArchiver& coder) {
    EXPECT_FALSE(encodeArray(coder, &list, "list"));
    EXPECT_TRUE(encodeDictionary(coder, &good, "dict"));
  });
  ASSERT_TRUE(back);
  EXPECT_EQ(back->dictionary, good);
  // Unlike a nil list, a failed one leaves no key behind.
  EXPECT_FALSE(back->hasList);
  EXPECT_FALSE(back->list);
  EXPECT_EQ(back->after, 42);
  // The log has to mention the key, so that the lost value can be traced.
  EXPECT_TRUE(log.contains("list"));
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(nscoder_array_test, 9, ::qimu::setUpNSCoderArrayTestClasses)
