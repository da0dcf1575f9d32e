/*
 * Checks that values and records survive archiving, both as a property-list value and as bytes,
 * and that damaged input ends in an error with a distinct code. Test records write their fields
 * under keys in encodeWithCoder and read them back in initWithCoder; the archive names their
 * class, and the class registry turns that name back into an object. The registry therefore has to
 * be filled before any record is archived or decoded. Input the archiver would not produce is
 * built by hand with envelope, tag and record. Comparisons are strict about kinds, key order and
 * the bits of doubles.
 */
#include "platform/foundation/keyed_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/property_list.h"
#include "support/keep_error.h"

namespace qimu {
namespace {

// ---- Records used by the tests

// A record with one field of every coder kind, a nested record and a list of records.
class KANote : public Object, public Coding {
 public:
  // This name is what ends up in the archive, so it has to match the name given to the registry
  // below; the C++ class name plays no part.
  std::string className() const override { return "KATestNote"; }

  Value title;  // text or nil
  int32_t pages = 0;
  int64_t count = 0;
  int64_t replies = 0;
  uint64_t views = 0;
  bool pinned = false;
  float ratio = 0;
  double score = 0;
  Value payload;
  std::shared_ptr<KANote> child;
  Array children;

  void encodeWithCoder(KeyedArchiver& c) const override {
    c.encodeObject(title, "title");
    c.encodeInt32(pages, "pages");
    c.encodeInteger(count, "count");
    c.encodeInt64(replies, "replies");
    c.encodeUInt64(views, "views");
    c.encodeBool(pinned, "pinned");
    c.encodeFloat(ratio, "ratio");
    c.encodeDouble(score, "score");
    c.encodeObject(payload, "payload");
    // A missing child is passed as an absent value, not as an object value around a null pointer.
    c.encodeObject(child ? Value(child) : Value(), "child");
    c.encodeObject(Value(children), "children");
  }
  void initWithCoder(KeyedUnarchiver& c) override {
    title = c.decodeObject("title");
    pages = c.decodeInt32("pages");
    count = c.decodeInteger("count");
    replies = c.decodeInt64("replies");
    views = c.decodeUInt64("views");
    pinned = c.decodeBool("pinned");
    ratio = c.decodeFloat("ratio");
    score = c.decodeDouble("score");
    payload = c.decodeObject("payload");
    // objectAs gives null for an absent value or an object of another class, so the child simply
    // stays empty in both cases.
    child = c.decodeObject("child").objectAs<KANote>();
    // The value is held in a local because array() returns a pointer into it, which would dangle
    // if taken from a temporary. A missing key or another kind leaves children empty.
    Value list = c.decodeObject("children");
    if (const Array* a = list.array()) children = *a;
  }
  bool isEqual(const Object& other) const override {
    const auto* o = dynamic_cast<const KANote*>(&other);
    // The cast also accepts subclasses; comparing class names keeps a KANote from equalling a
    // KAPicNote whose shared fields happen to match.
    if (!o || o->className() != className()) return false;
    // Either both children are missing or both exist and are equal themselves, which carries the
    // comparison down the whole chain.
    bool sameChild = (!child && !o->child) || (child && o->child && child->isEqual(*o->child));
    // The title's kind is compared besides its value. The two floating-point fields are compared
    // by their bits, so 0.0 and -0.0 count as different and a NaN equals an identical NaN.
    return title == o->title && title.type() == o->title.type() && pages == o->pages &&
           count == o->count && replies == o->replies && views == o->views && pinned == o->pinned &&
           std::memcmp(&ratio, &o->ratio, sizeof ratio) == 0 &&
           std::memcmp(&score, &o->score, sizeof score) == 0 && payload == o->payload &&
           sameChild && Value(children) == Value(o->children);
  }
};

// A subclass that adds a key: comes back as itself, and is kind of KATestNote.
class KAPicNote : public KANote {
 public:
  std::string className() const override { return "KATestPicNote"; }
  Value photoURL;
  void encodeWithCoder(KeyedArchiver& c) const override {
    KANote::encodeWithCoder(c);
    // The key differs from the field's name. Reading must use the same text, and it must not clash
    // with a key of the base record, since both share one set.
    c.encodeObject(photoURL, "imageURL");
  }
  void initWithCoder(KeyedUnarchiver& c) override {
    KANote::initWithCoder(c);
    photoURL = c.decodeObject("imageURL");
  }
  bool isEqual(const Object& other) const override {
    const auto* o = dynamic_cast<const KAPicNote*>(&other);
    // The base comparison already demands the same class name, so only the added field is left to
    // check.
    return o && KANote::isEqual(other) && photoURL == o->photoURL;
  }
};

// Reads the key "k" through every decoder.
class KAProbe : public Object, public Coding {
 public:
  std::string className() const override { return "KATestProbe"; }
  bool contains = false;
  bool b = false;
  int32_t i32 = 0;
  int64_t i64 = 0;
  int64_t integer = 0;
  uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  Value object;
  // Nothing is written: probes are decoded from hand-made records only.
  void encodeWithCoder(KeyedArchiver&) const override {}
  void initWithCoder(KeyedUnarchiver& c) override {
    contains = c.containsValueForKey("k");
    b = c.decodeBool("k");
    i32 = c.decodeInt32("k");
    i64 = c.decodeInt64("k");
    integer = c.decodeInteger("k");
    u64 = c.decodeUInt64("k");
    f = c.decodeFloat("k");
    d = c.decodeDouble("k");
    object = c.decodeObject("k");
  }
};

// Keeps a value as an embedded archive under "inner"; reads "inner" back and reports.
class KABox : public Object, public Coding {
 public:
  std::string className() const override { return "KATestBox"; }
  Value inner;
  // Mutable because encodeWithCoder is const, yet the test needs to learn from the original box
  // whether the inner archive was accepted.
  mutable bool stored = false;
  Error innerError;
  void encodeWithCoder(KeyedArchiver& c) const override {
    // A failure to archive the inner value is only noted here and not passed on, so the outer
    // record can still be written.
    stored = c.encodeArchive(inner, "inner").has_value();
    // Written after the inner archive, so reading 7 back shows that the coder was still usable
    // once that step had succeeded or failed.
    c.encodeInt32(7, "after");
  }
  void initWithCoder(KeyedUnarchiver& c) override {
    // The error is kept in a field and an absent value takes the place of the result, so an
    // unreadable inner archive does not fail the record around it.
    inner = keepError(c.decodeArchive("inner"), innerError).value_or(Value());
    after = c.decodeInt32("after");
  }
  int32_t after = 0;
};

// Keys that look like the archive's own tags.
class KAKeys : public Object, public Coding {
 public:
  std::string className() const override { return "KATestKeys"; }
  // These keys start with the archive's own prefix, equal its "$class" or "$root" entry, or are
  // empty. They must not overwrite or be taken for the tags of the record that holds them.
  static constexpr const char* kKeys[] = {"$class", "$$x", "", "plain", "$root"};
  int32_t values[5] = {};
  void encodeWithCoder(KeyedArchiver& c) const override {
    for (int i = 0; i < 5; ++i) c.encodeInt32(values[i], kKeys[i]);
  }
  void initWithCoder(KeyedUnarchiver& c) override {
    for (int i = 0; i < 5; ++i) values[i] = c.decodeInt32(kKeys[i]);
  }
};

// Throws in both directions. The archiver and unarchiver have to catch this and report
// kKeyedArchiveErrorRecordFailed.
class KAThrower : public Object, public Coding {
 public:
  std::string className() const override { return "KATestThrower"; }
  void encodeWithCoder(KeyedArchiver&) const override { throw std::runtime_error("cannot write"); }
  void initWithCoder(KeyedUnarchiver&) override { throw std::runtime_error("cannot read"); }
};

// Registered but without Coding, so its class is known and the failure is
// kKeyedArchiveErrorNotCoding instead of an unknown class.
class KAPlain : public Object {
 public:
  std::string className() const override { return "KATestPlain"; }
};

// Inherits working coder methods but is left out of the registration below, so archiving it fails
// on the class name alone.
class KAUnregistered : public KANote {
 public:
  std::string className() const override { return "KATestUnregistered"; }
};

}  // namespace

// The test's classes, registered in every context.
void setUpKeyedArchiveTestClasses(AppContext&) {
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<KANote>("KATestNote", "");
  // The second name is the parent class; the records without one pass an empty string.
  registry.registerClass<KAPicNote>("KATestPicNote", "KATestNote");
  registry.registerClass<KAProbe>("KATestProbe", "");
  registry.registerClass<KABox>("KATestBox", "");
  registry.registerClass<KAKeys>("KATestKeys", "");
  registry.registerClass<KAThrower>("KATestThrower", "");
  registry.registerClass<KAPlain>("KATestPlain", "");
}

namespace {

// ---- Helpers

// Equal values of the same kinds all the way down, dictionaries in the same key order,
// doubles bit for bit.
testing::AssertionResult sameArchivedValue(const Value& a, const Value& b,
                                   const std::string& path = "root") {
  // Kinds are compared before anything else, so the pointers taken from b below are valid whenever
  // those from a are.
  if (a.type() != b.type()) {
    return testing::AssertionFailure() << path << ": kind " << static_cast<int>(a.type()) << " vs "
                                       << static_cast<int>(b.type()) << " (" << a.description()
                                       << " vs " << b.description() << ")";
  }
  if (const Array* x = a.array()) {
    const Array& y = *b.array();
    if (x->size() != y.size()) return testing::AssertionFailure() << path << ": array sizes differ";
    for (size_t i = 0; i < x->size(); ++i) {
      auto r = sameArchivedValue((*x)[i], y[i], path + "[" + std::to_string(i) + "]");
      if (!r) return r;
    }
    return testing::AssertionSuccess();
  }
  if (const Dictionary* x = a.dictionary()) {
    const Dictionary& y = *b.dictionary();
    // Order counts here. After this check both dictionaries hold the same keys, so each lookup in
    // y succeeds.
    if (x->keys() != y.keys())
      return testing::AssertionFailure() << path << ": keys or key order differ";
    for (const auto& [k, v] : *x) {
      auto r = sameArchivedValue(v, y.get(k), path + "." + k);
      if (!r) return r;
    }
    return testing::AssertionSuccess();
  }
  if (a.isDouble()) {
    double x = a.doubleValue();
    double y = b.doubleValue();
    // Equal bits tell -0.0 from 0.0, which == would not. Two NaNs pass even when their bits
    // differ, because == would refuse them and their payload is of no interest.
    if (std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y)))
      return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << path << ": " << a.description() << " vs " << b.description();
  }
  // Compared as exact seconds, so a lost fraction such as the .567 in the table shows up.
  if (a.isDate() && a.date()->timeIntervalSince1970() != b.date()->timeIntervalSince1970()) {
    return testing::AssertionFailure() << path << ": dates differ";
  }
  // Whole std::string objects are compared, so text after an inner NUL counts; the message quotes
  // both texts in full.
  if (a.isString() && *a.string() != *b.string()) {
    return testing::AssertionFailure()
           << path << ": \"" << *a.string() << "\" vs \"" << *b.string() << "\"";
  }
  if (!(a == b))
    return testing::AssertionFailure()
           << path << ": " << a.description() << " vs " << b.description();
  return testing::AssertionSuccess();
}

// Takes a value to bytes and back. An error from either step comes out as the one result, so
// callers need a single check.
Result<Value> throughBytes(const Value& v) {
  auto bytes = archivedDataWithRootObject(v);
  if (!bytes) return std::move(bytes).error();
  return unarchiveObjectWithData(*bytes);
}

// Hand-made archives, for input the archiver would never write.
Value envelope(Value root) {
  // The root goes in as given and has to be in archived form already: a record or tagged value, or
  // a plain kind that stands for itself, such as a bool or an int32.
  return Dictionary{{"$archiver", Value("KeyedArchive")},
                    {"$version", Value(int32_t(1))},
                    {"$root", std::move(root)}};
}
// Builds the form used for values that need a marker. For example, tag("$int64", "value", 9) gives
// {"$class": "$int64", "value": 9}; without a field only the "$class" entry is there, and v is
// ignored.
Value tag(const char* name, const char* field = nullptr, Value v = Value()) {
  Dictionary d{{"$class", Value(name)}};
  if (field) d.set(field, std::move(v));
  return d;
}
// Puts the class name first and then the fields in their given order. As with envelope, the field
// values must already be in archived form.
Value record(const char* name, Dictionary fields) {
  Dictionary d{{"$class", Value(name)}};
  for (const auto& [k, v] : fields) d.set(k, v);
  return d;
}

// Chosen to break lossy coding: the extremes of each integer kind, two fractions that binary
// cannot hold exactly, markup characters and non-ASCII text, and a payload whose keys are not in
// alphabetical order. The child is one record inside another, and the list mixes a subclass with
// its base.
std::shared_ptr<KANote> sampleNote() {
  auto note = std::make_shared<KANote>();
  note->title = Value("第一帖 <&> \"quoted\"");
  note->pages = std::numeric_limits<int32_t>::min();
  note->count = std::numeric_limits<int64_t>::max();
  note->replies = std::numeric_limits<int64_t>::min();
  // This does not fit a signed 64-bit integer, so it has to travel as a bit pattern. The "all
  // bits" row further down shows the reading side: a stored -1 decodes as this value.
  note->views = std::numeric_limits<uint64_t>::max();
  note->pinned = true;
  note->ratio = 0.1f;
  note->score = -1.0 / 3.0;
  note->payload =
      Dictionary{{"z", Value(int64_t(1))}, {"a", Array{Value::null(), Value(Data{0, 255})}}};

  auto child = std::make_shared<KANote>();
  child->title = Value("child");
  child->pages = 2;
  note->child = child;

  auto pic = std::make_shared<KAPicNote>();
  pic->photoURL = Value("http://example.com/a.jpg");
  pic->views = 5;
  auto plain = std::make_shared<KANote>();
  plain->replies = -1;
  note->children = Array{Value(pic), Value(plain)};
  return note;
}

// ---- Tests

TEST(KeyedArchiveTest, PlainValuesRoundTripExactly) {
  // Each row guards one kind of loss. Control characters, carriage returns and bytes that are not
  // UTF-8 cannot stand as they are in XML text, yet must return byte for byte. An int64 5 must not
  // come back as int32, and the mixed array holds 1 in several kinds to show they stay apart. A
  // dictionary with its own "$class" key must return as a dictionary and not be read as a record.
  struct Case {
    const char* name;
    Value value;
  } cases[] = {
      {"empty string", Value("")},
      {"unicode", Value("中文 😀 é")},
      {"markup", Value("<a href=\"x\">&amp;</a> ]]>")},
      {"white space", Value("  lead\tand\ntrail  ")},
      {"carriage return", Value("a\r\nb\r")},
      {"control", Value("\x01\x08\x1f")},
      {"not utf-8", Value("GBK \xb0\xa1 bytes \xff")},
      {"overlong and surrogate", Value("\xc0\xaf \xed\xa0\x80")},
      {"noncharacters", Value("a\xef\xbf\xbe\xef\xbf\xbf")},
      {"nul inside", Value(std::string("a\0b", 3))},
      {"bool", Value(false)},
      {"int32 min", Value(std::numeric_limits<int32_t>::min())},
      {"int32", Value(int32_t(42))},
      {"small int64", Value(int64_t(5))},
      {"int64 max", Value(std::numeric_limits<int64_t>::max())},
      {"int64 min", Value(std::numeric_limits<int64_t>::min())},
      {"double whole", Value(3.0)},
      {"double tenth", Value(0.1)},
      {"double negative zero", Value(-0.0)},
      {"double denormal", Value(5e-324)},
      {"double infinity", Value(-std::numeric_limits<double>::infinity())},
      {"double nan", Value(std::nan(""))},
      {"data", Value(Data{0, 1, 2, 253, 254, 255})},
      {"empty data", Value(Data{})},
      {"date with fraction", Value(Date::fromTimeIntervalSince1970(1418211234.567))},
      {"date before 1970", Value(Date::fromTimeIntervalSince1970(-12345.25))},
      {"null", Value::null()},
      {"empty array", Value(Array{})},
      {"empty dictionary", Value(Dictionary{})},
      {"mixed array", Array{Value(int32_t(1)), Value(int64_t(1)), Value(1.0), Value(true),
                            Value("1"), Value::null()}},
      {"dictionary order",
       Dictionary{{"z", Value(int32_t(1))}, {"a", Value(int32_t(2))}, {"m", Value(int32_t(3))}}},
      {"dictionary odd keys", Dictionary{{"$class", Value("not a class")},
                                         {"", Value(int32_t(0))},
                                         {"$$", Value::null()},
                                         {"k\r\x01\xff", Value(Array{})}}},
      {"nested", Dictionary{{"list", Array{Dictionary{{"deep", Array{Array{Value(2.5)}}}}}}}},
  };
  for (const auto& c : cases) {
    Error error;
    // First the conversion alone, then the same value through bytes. If only the second part
    // fails, the fault lies in the byte form and not in the encoding.
    auto asValue = keepError(archiveToValue(c.value), error);
    ASSERT_TRUE(asValue) << c.name << ": " << error.localizedDescription();
    auto back = keepError(unarchiveFromValue(*asValue), error);
    ASSERT_TRUE(back) << c.name << ": " << error.localizedDescription();
    EXPECT_TRUE(sameArchivedValue(*back, c.value)) << c.name << " (value)";

    auto fromBytes = keepError(throughBytes(c.value), error);
    ASSERT_TRUE(fromBytes) << c.name << ": " << error.localizedDescription();
    EXPECT_TRUE(sameArchivedValue(*fromBytes, c.value)) << c.name << " (bytes)";
  }
}

TEST(KeyedArchiveTest, ArchiveValueHoldsOnlyPropertyListKinds) {
  // What a store embeds must be writable as a property list on its own.
  Value value = Array{Value::null(), Value(int64_t(1)), Value(0.5),
                      Value(Date::fromTimeIntervalSince1970(0)), Value(sampleNote())};
  auto archive = archiveToValue(value);
  ASSERT_TRUE(archive);
  Error error;
  // One value of a kind that a property list cannot hold, anywhere in the tree, would make this
  // call fail.
  EXPECT_TRUE(keepError(propertyListXMLData(*archive), error)) << error.localizedDescription();
}

TEST(KeyedArchiveTest, RecordsRoundTripWithTheirClasses) {
  auto note = sampleNote();
  Error error;
  auto back = keepError(throughBytes(Value(note)), error);
  ASSERT_TRUE(back) << error.localizedDescription();
  auto decoded = back->objectAs<KANote>();
  ASSERT_TRUE(decoded);
  // The decoded note is a new object, so equality below has to come from its fields.
  EXPECT_NE(decoded, note);
  EXPECT_TRUE(decoded->isEqual(*note));
  EXPECT_EQ(decoded->views, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(decoded->ratio, 0.1f);
  // isEqual compares payloads with ==; this check also covers the kinds and key order inside.
  EXPECT_TRUE(sameArchivedValue(decoded->payload, note->payload));

  ASSERT_EQ(decoded->children.size(), 2u);
  auto pic = decoded->children[0].objectAs<KAPicNote>();
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->className(), "KATestPicNote");
  EXPECT_TRUE(pic->isKindOfClass("KATestNote"));
  // The plain note next to the picture note keeps its own class, so the class is stored for each
  // record and not once for the list.
  EXPECT_EQ(decoded->children[1].object()->className(), "KATestNote");
  EXPECT_EQ(decoded->children[1].objectAs<KANote>()->replies, -1);

  // Records inside plain containers, and the same record twice (a tree: two copies back).
  Value list = Array{Value(note->child), Dictionary{{"again", Value(note->child)}}};
  auto listBack = keepError(throughBytes(list), error);
  ASSERT_TRUE(listBack) << error.localizedDescription();
  // Compares by value: the records in both lists are different objects with equal fields.
  EXPECT_TRUE(*listBack == list);
  EXPECT_NE((*listBack)[0].object(), (*listBack)[1]["again"].object());
}

TEST(KeyedArchiveTest, DecodingStartsFromABareObject) {
  // Keys absent from the archive leave the bare state: nil, 0, NO.
  auto root = envelope(record("KATestPicNote", {{"pages", Value(int32_t(3))}}));
  Error error;
  auto back = keepError(unarchiveFromValue(root), error);
  ASSERT_TRUE(back) << error.localizedDescription();
  auto pic = back->objectAs<KAPicNote>();
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->pages, 3);
  EXPECT_TRUE(pic->title.isAbsent());
  EXPECT_TRUE(pic->photoURL.isAbsent());
  EXPECT_EQ(pic->views, 0u);
  EXPECT_FALSE(pic->pinned);
  EXPECT_FALSE(pic->child);
  EXPECT_TRUE(pic->children.empty());

  // An encoded nil is present, and reads as nil.
  auto empty = std::make_shared<KANote>();
  auto emptyBack = keepError(throughBytes(Value(empty)), error);
  ASSERT_TRUE(emptyBack) << error.localizedDescription();
  EXPECT_TRUE(emptyBack->objectAs<KANote>()->title.isAbsent());
}

TEST(KeyedArchiveTest, TypedDecodersReadMissingAndMistypedKeysAsDefaults) {
  constexpr uint64_t kAllBits = std::numeric_limits<uint64_t>::max();
  // Each row stores one node and lists what every decoder must make of it. 5000000000 does not fit
  // int32 and reads as 0 instead of being cut. Doubles lose their fraction toward zero, so 2.75
  // gives 2 and -1.5 gives -1. As uint64, a negative integer keeps its bits while a negative
  // double gives 0. 1e300 fits no integer kind and gives 0 in each. Text such as "12" is not
  // parsed as a number.
  struct Case {
    const char* name;
    Value node;  // stored under "k"; absent: no key
    bool contains;
    bool b;
    int32_t i32;
    int64_t i64;
    uint64_t u64;
    double d;
    Value object;
  } cases[] = {
      {"missing", Value(), false, false, 0, 0, 0, 0, Value()},
      {"nil", tag("$nil"), true, false, 0, 0, 0, 0, Value()},
      {"int32", Value(int32_t(-7)), true, true, -7, -7, uint64_t(-7), -7, Value(int32_t(-7))},
      {"int64 in range", tag("$int64", "value", Value(int32_t(9))), true, true, 9, 9, 9, 9,
       Value(int64_t(9))},
      {"int64 too big for int32", tag("$int64", "value", Value(int64_t(5000000000LL))), true, true,
       0, 5000000000LL, 5000000000ULL, 5e9, Value(int64_t(5000000000LL))},
      {"all bits", tag("$int64", "value", Value(int64_t(-1))), true, true, -1, -1, kAllBits, -1,
       Value(int64_t(-1))},
      {"double", tag("$double", "value", Value("2.75")), true, true, 2, 2, 2, 2.75, Value(2.75)},
      {"negative double", tag("$double", "value", Value("-1.5")), true, true, -1, -1, 0, -1.5,
       Value(-1.5)},
      {"huge double", tag("$double", "value", Value("1e300")), true, true, 0, 0, 0, 1e300,
       Value(1e300)},
      {"bool", Value(true), true, true, 1, 1, 1, 1, Value(true)},
      {"text", Value("12"), true, false, 0, 0, 0, 0, Value("12")},
      {"list", Value(Array{Value(int32_t(1))}), true, false, 0, 0, 0, 0,
       Value(Array{Value(int32_t(1))})},
  };
  for (const auto& c : cases) {
    Dictionary fields;
    // An absent node means the key is not stored at all. That differs from the "$nil" row, where
    // the key is there and containsValueForKey says true although every decoder gives its default.
    if (!c.node.isAbsent()) fields.set("k", c.node);
    Error error;
    auto back = keepError(unarchiveFromValue(envelope(record("KATestProbe", fields))), error);
    ASSERT_TRUE(back) << c.name << ": " << error.localizedDescription();
    auto probe = back->objectAs<KAProbe>();
    ASSERT_TRUE(probe) << c.name;
    EXPECT_EQ(probe->contains, c.contains) << c.name;
    EXPECT_EQ(probe->b, c.b) << c.name;
    EXPECT_EQ(probe->i32, c.i32) << c.name;
    EXPECT_EQ(probe->i64, c.i64) << c.name;
    // The table has no column for this decoder, because it is expected to agree with decodeInt64
    // in every row.
    EXPECT_EQ(probe->integer, c.i64) << c.name;
    EXPECT_EQ(probe->u64, c.u64) << c.name;
    EXPECT_EQ(probe->d, c.d) << c.name;
    // 1e300 lies far above the largest float, about 3.4e38, so infinity with the sign of the value
    // is expected. The range is tested first because converting such a double to float is
    // undefined in C++.
    const float expectedFloat =
        std::fabs(c.d) > std::numeric_limits<float>::max()
            ? std::copysign(std::numeric_limits<float>::infinity(), float(c.d > 0 ? 1 : -1))
            : static_cast<float>(c.d);
    EXPECT_EQ(probe->f, expectedFloat) << c.name;
    EXPECT_TRUE(sameArchivedValue(probe->object, c.object)) << c.name;
  }

  // A broken entry: the typed readers would give defaults, but decodeObject meets it and the
  // whole decode fails.
  Error error;
  // The tag is known, but its value is the text "9" where a number is needed.
  EXPECT_FALSE(keepError(unarchiveFromValue(envelope(
                             record("KATestProbe", {{"k", tag("$int64", "value", Value("9"))}}))),
                         error));
  EXPECT_EQ(error.code, kKeyedArchiveErrorCorrupt);
}

TEST(KeyedArchiveTest, KeysThatLookLikeTagsStayKeys) {
  auto keys = std::make_shared<KAKeys>();
  // The values 1 to 5 are distinct and not zero, so a lost key, which would read as 0, and two
  // keys mixed up both show.
  for (int i = 0; i < 5; ++i) keys->values[i] = i + 1;
  Error error;
  auto back = keepError(throughBytes(Value(keys)), error);
  ASSERT_TRUE(back) << error.localizedDescription();
  auto decoded = back->objectAs<KAKeys>();
  ASSERT_TRUE(decoded);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(decoded->values[i], i + 1) << KAKeys::kKeys[i];
}

TEST(KeyedArchiveTest, EmbeddedArchives) {
  Error error;
  // A list kept as one embedded archive, and nil.
  for (const Value& inner : {Value(Array{Value("a"), Value(sampleNote())}), Value()}) {
    auto box = std::make_shared<KABox>();
    box->inner = inner;
    auto back = keepError(throughBytes(Value(box)), error);
    ASSERT_TRUE(back) << error.localizedDescription();
    // Read from the original box: only encoding sets this flag, so in the decoded one it is still
    // false.
    EXPECT_TRUE(box->stored);
    auto decoded = back->objectAs<KABox>();
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->inner == inner);
    EXPECT_EQ(decoded->inner.type(), inner.type());
    // A default Error means that none was reported while the inner archive was read.
    EXPECT_EQ(decoded->innerError, Error());
    EXPECT_EQ(decoded->after, 7);
  }

  // An inner root that cannot be archived: nothing stored, the outer archive goes on.
  auto unarchivable = std::make_shared<KABox>();
  unarchivable->inner = Array{Value(std::make_shared<KAUnregistered>())};
  auto back = keepError(throughBytes(Value(unarchivable)), error);
  ASSERT_TRUE(back) << error.localizedDescription();
  EXPECT_FALSE(unarchivable->stored);
  // Nothing was written under "inner", so the field reads back as absent.
  EXPECT_TRUE(back->objectAs<KABox>()->inner.isAbsent());
  EXPECT_EQ(back->objectAs<KABox>()->after, 7);

  // Whatever is stored under the key, an unreadable embedded archive reads as nil with an
  // error, and the outer record still decodes.
  Data unknownInner = *propertyListXMLData(envelope(record("KATestNoSuchClass", {})));
  struct Case {
    const char* name;
    Value stored;
    long code;
  } cases[] = {
      {"text", Value("x"), kKeyedArchiveErrorCorrupt},
      {"empty bytes", Value(Data{}), kKeyedArchiveErrorCorrupt},
      {"garbage bytes", Value(dataFromString("not a property list")), kKeyedArchiveErrorCorrupt},
      {"unknown class inside", Value(unknownInner), kKeyedArchiveErrorUnknownClass},
  };
  for (const auto& c : cases) {
    auto decodedOuter = keepError(
        unarchiveFromValue(
            envelope(record("KATestBox", {{"inner", c.stored}, {"after", Value(int32_t(7))}}))),
        error);
    ASSERT_TRUE(decodedOuter) << c.name << ": " << error.localizedDescription();
    auto box = decodedOuter->objectAs<KABox>();
    EXPECT_TRUE(box->inner.isAbsent()) << c.name;
    EXPECT_EQ(box->innerError.domain, kKeyedArchiveErrorDomain) << c.name;
    EXPECT_EQ(box->innerError.code, c.code) << c.name;
    // Reading goes on past the bad entry, and the key after it is still found.
    EXPECT_EQ(box->after, 7) << c.name;
  }
}

TEST(KeyedArchiveTest, ObjectsThatCannotBeArchivedGiveAnError) {
  auto thrower = std::make_shared<KAThrower>();
  // The offending object sits at the root, in an array and in a dictionary in turn, so failures
  // have to travel up through each kind of container.
  struct Case {
    const char* name;
    Value value;
    long code;
  } cases[] = {
      {"unregistered class", Value(std::make_shared<KAUnregistered>()),
       kKeyedArchiveErrorUnknownClass},
      {"not a record", Array{Value(std::make_shared<KAPlain>())}, kKeyedArchiveErrorNotCoding},
      {"record that throws", Dictionary{{"a", Value(thrower)}}, kKeyedArchiveErrorRecordFailed},
  };
  for (const auto& c : cases) {
    Error error;
    EXPECT_FALSE(keepError(archivedDataWithRootObject(c.value), error)) << c.name;
    EXPECT_EQ(error.domain, kKeyedArchiveErrorDomain) << c.name;
    EXPECT_EQ(error.code, c.code) << c.name;
  }
  // The same failure nested inside a record's own keys fails the whole archive.
  auto note = std::make_shared<KANote>();
  // The failure happens in encodeObject, which the record calls without getting a result to check.
  // The archiver therefore has to remember it and report it once the record is done.
  note->payload = Value(std::make_shared<KAPlain>());
  Error error;
  EXPECT_FALSE(keepError(archiveToValue(Value(note)), error));
  EXPECT_EQ(error.code, kKeyedArchiveErrorNotCoding);
}

TEST(KeyedArchiveTest, DamagedArchivesGiveNilAndAnError) {
  // The code tells the cause apart. Wrong shapes are corrupt: a bad envelope, a missing or
  // mistyped field, key and value lists of different length, or a bare null. A name without the
  // "$" prefix that is not registered is an unknown class, while "$weird" is corrupt because it
  // looks like a tag. Numbers kept as text must be readable to the end, so "1.5x" is refused.
  struct Case {
    const char* name;
    Value archive;
    long code;
  } cases[] = {
      {"not a dictionary", Value(Array{}), kKeyedArchiveErrorCorrupt},
      {"plain dictionary", Dictionary{{"a", Value(int32_t(1))}}, kKeyedArchiveErrorCorrupt},
      {"newer version",
       Dictionary{{"$archiver", Value("KeyedArchive")},
                  {"$version", Value(int32_t(2))},
                  {"$root", Value(true)}},
       kKeyedArchiveErrorCorrupt},
      {"no root", Dictionary{{"$archiver", Value("KeyedArchive")}, {"$version", Value(int32_t(1))}},
       kKeyedArchiveErrorCorrupt},
      {"unknown class", envelope(record("KATestNoSuchClass", {})), kKeyedArchiveErrorUnknownClass},
      {"unknown class in a list", envelope(Array{Value("ok"), record("KATestNoSuchClass", {})}),
       kKeyedArchiveErrorUnknownClass},
      {"unknown class in a record",
       envelope(record("KATestNote", {{"child", record("KATestNoSuchClass", {})}})),
       kKeyedArchiveErrorUnknownClass},
      {"class not a record", envelope(record("KATestPlain", {})), kKeyedArchiveErrorNotCoding},
      {"record that throws", envelope(record("KATestThrower", {})), kKeyedArchiveErrorRecordFailed},
      {"class name not text", envelope(Dictionary{{"$class", Value(int32_t(5))}}),
       kKeyedArchiveErrorCorrupt},
      {"no class name", envelope(Dictionary{{"a", Value(int32_t(5))}}), kKeyedArchiveErrorCorrupt},
      {"unknown tag", envelope(tag("$weird")), kKeyedArchiveErrorCorrupt},
      {"int64 without value", envelope(tag("$int64")), kKeyedArchiveErrorCorrupt},
      {"double unreadable", envelope(tag("$double", "value", Value("1.5x"))),
       kKeyedArchiveErrorCorrupt},
      {"date not text", envelope(tag("$date", "value", Value(int32_t(3)))),
       kKeyedArchiveErrorCorrupt},
      {"string without bytes", envelope(tag("$string", "utf8", Value("x"))),
       kKeyedArchiveErrorCorrupt},
      {"dictionary sizes differ",
       envelope(Dictionary{
           {"$class", Value("$dict")}, {"keys", Array{Value("a")}}, {"values", Array{}}}),
       kKeyedArchiveErrorCorrupt},
      {"dictionary key not text",
       envelope(Dictionary{{"$class", Value("$dict")},
                           {"keys", Array{Value(int32_t(1))}},
                           {"values", Array{Value(int32_t(1))}}}),
       kKeyedArchiveErrorCorrupt},
      {"null inside", envelope(Array{Value::null()}), kKeyedArchiveErrorCorrupt},
  };
  for (const auto& c : cases) {
    // A new Error for each row, so a code left from the row before cannot make this one pass.
    Error error;
    EXPECT_FALSE(keepError(unarchiveFromValue(c.archive), error)) << c.name;
    EXPECT_EQ(error.domain, kKeyedArchiveErrorDomain) << c.name;
    EXPECT_EQ(error.code, c.code) << c.name;
    EXPECT_FALSE(error.localizedDescription().empty()) << c.name;
  }
  EXPECT_FALSE(unarchiveFromValue(envelope(record("KATestNoSuchClass", {}))));  // no error pointer
}

TEST(KeyedArchiveTest, DamagedBytesGiveNilAndAnError) {
  auto bytes = archivedDataWithRootObject(Value(sampleNote()));
  ASSERT_TRUE(bytes);
  // Makes sure that the subtractions below cannot wrap around and that the cuts fall at different
  // places.
  ASSERT_GT(bytes->size(), 100u);
  // Cuts to nothing, to one byte, to a quarter and a half, and twice just before the end. Even
  // when only the tail is missing, the bytes must be refused and not read as far as they go.
  for (size_t keep : {size_t(0), size_t(1), bytes->size() / 4, bytes->size() / 2,
                      bytes->size() - 20, bytes->size() - 9}) {
    // Iterator offsets are signed, hence the conversion from size_t.
    Data cut(bytes->begin(), bytes->begin() + static_cast<long>(keep));
    Error error;
    EXPECT_FALSE(keepError(unarchiveObjectWithData(cut), error)) << keep;
    EXPECT_EQ(error.domain, kKeyedArchiveErrorDomain) << keep;
    EXPECT_EQ(error.code, kKeyedArchiveErrorCorrupt) << keep;
  }

  // A class renamed inside otherwise sound bytes.
  std::string text = stringFromData(*bytes);
  auto at = text.find("KATestPicNote");
  ASSERT_NE(at, std::string::npos);
  // 13 is the length of the old name; the new one has 14 characters. The bytes stay readable in
  // spite of the shift, so the error expected is the unknown class and not corruption.
  text.replace(at, 13, "KATestGoneAway");
  Error error;
  EXPECT_FALSE(keepError(unarchiveObjectWithData(dataFromString(text)), error));
  EXPECT_EQ(error.code, kKeyedArchiveErrorUnknownClass);

  // A sound property list that is not an archive; bytes that are no property list at all.
  EXPECT_FALSE(
      keepError(unarchiveObjectWithData(*propertyListXMLData(Value(Array{Value("a")}))), error));
  EXPECT_EQ(error.code, kKeyedArchiveErrorCorrupt);
  EXPECT_FALSE(keepError(unarchiveObjectWithData(Data{0xFF, 0x00, 0x12, 0x34}), error));
  EXPECT_EQ(error.code, kKeyedArchiveErrorCorrupt);
}

TEST(KeyedArchiveTest, NestingIsBounded) {
  // Hostile input: lists nested far deeper than any record tree.
  Value deep = Array{};
  // The loop leaves 1001 lists inside one another; the unarchiver has to stop at its limit instead
  // of following them all.
  for (int i = 0; i < 1000; ++i) deep = Array{deep};
  Error error;
  EXPECT_FALSE(keepError(unarchiveFromValue(envelope(deep)), error));
  EXPECT_EQ(error.code, kKeyedArchiveErrorTooDeep);

  // Records nested through their own keys, as written by the archiver itself.
  auto chain = [](int depth) {
    auto head = std::make_shared<KANote>();
    auto node = head;
    // Starts at 1 because the head already counts as the first record.
    for (int i = 1; i < depth; ++i) {
      node->child = std::make_shared<KANote>();
      node = node->child;
    }
    node->pages = depth;
    return head;
  };
  // 60 levels have to work in both directions, which keeps the limit from being set too low for
  // real record trees.
  auto shallow = chain(60);
  auto back = keepError(throughBytes(Value(shallow)), error);
  ASSERT_TRUE(back) << error.localizedDescription();
  EXPECT_TRUE(back->objectAs<KANote>()->isEqual(*shallow));

  // The limit holds for writing too: a chain beyond it is refused by the archiver, before any
  // archive comes out.
  EXPECT_FALSE(keepError(archiveToValue(Value(chain(kKeyedArchiveMaxDepth + 10))), error));
  EXPECT_EQ(error.code, kKeyedArchiveErrorTooDeep);
}

}  // namespace
}  // namespace qimu

// Hands over the set-up function that fills the registry. No test calls it directly, so without
// this line the records above would be unknown classes.
QIMU_CONTEXT_LIBRARY(keyed_archive_test, 9, ::qimu::setUpKeyedArchiveTestClasses)
