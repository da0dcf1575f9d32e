// Safe typed reading of loosely typed dictionaries, their archives and property lists, and
// numbered keys.
#include "common/collections/nsdictionary_ex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/time_zone.h"

namespace qimu {
namespace {

// What a JSON answer typically holds: texts, numbers of each kind, numbers as text, nulls
// and nested containers.
Dictionary jsonLike() {
  // The null entry has no property-list form, so the property-list tests build their own
  // dictionaries; the archive test can use this one whole. The number under "long" needs 64 bits,
  // and "12abc" begins as a number but does not end as one.
  return Dictionary{
      {"text", "abc"},
      {"empty", ""},
      {"int", 3},
      {"long", int64_t{1418211234567}},
      {"double", 2.5},
      {"bool", true},
      {"null", Value::null()},
      {"list", Array{1, "two"}},
      {"dict", Dictionary{{"k", "v"}}},
      {"numtext", "12abc"},
      {"date", Date::fromTimeIntervalSince1970(5)},
  };
}

// ---- Presence and lookup ----

TEST(NSDictionaryEXLookup, PresenceAndRawLookupTellMissingFromNull) {
  // The two raw lookups differ in how they report a missing key: safe_objectForKey gives an absent
  // Value, private_safe_objectForKey gives the null object. After the second one a missing key and
  // a stored null look the same. As text, a stored null becomes "<null>", while a missing key
  // gives no text.
  const Dictionary d = jsonLike();
  struct Case {
    const char* key;
    bool contained;
    Value safe;         // safe_objectForKey
    Value base;         // private_safe_objectForKey
    std::optional<std::string> asText;  // safe_stringObjectForKey
  };
  const Case cases[] = {
      {"text", true, "abc", "abc", "abc"},
      {"int", true, 3, 3, "3"},
      {"double", true, 2.5, 2.5, "2.5"},
      {"null", true, Value::null(), Value::null(), "<null>"},
      {"missing", false, Value(), Value::null(), std::nullopt},
      {"", false, Value(), Value::null(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(isContainOfKey(d, c.key), c.contained);
    // Kinds are compared first, since the table turns on telling absent from null.
    EXPECT_EQ(safe_objectForKey(d, c.key).type(), c.safe.type());
    EXPECT_EQ(safe_objectForKey(d, c.key), c.safe);
    EXPECT_EQ(private_safe_objectForKey(d, c.key).type(), c.base.type());
    EXPECT_EQ(private_safe_objectForKey(d, c.key), c.base);
    EXPECT_EQ(safe_stringObjectForKey(d, c.key), c.asText);
  }
}

TEST(NSDictionaryEXLookup, NoCaseKeyFindsTheFirstMatchInKeyOrder) {
  // "Cookie" and "COOKIE" differ only in case, which makes the order matter. Asking for "COOKIE"
  // still gives "a=1": an exact spelling further on has no precedence over an earlier match.
  const Dictionary headers{{"Content-Type", "text/html"}, {"Cookie", "a=1"}, {"COOKIE", "b=2"}};
  EXPECT_EQ(objectForNoCaseKey(headers, "COOKIE"), Value("a=1"));
  EXPECT_EQ(objectForNoCaseKey(headers, "cookie"), Value("a=1"));
  EXPECT_EQ(objectForNoCaseKey(headers, "content-type"), Value("text/html"));
  EXPECT_TRUE(objectForNoCaseKey(headers, "Set-Cookie").isAbsent());
  EXPECT_TRUE(isContainOfNoCaseKey(headers, "CONTENT-TYPE"));
  // The whole key must match; a shared beginning such as "Cookie" is not enough.
  EXPECT_FALSE(isContainOfNoCaseKey(headers, "Cookie2"));
  // A stored null is found as such.
  EXPECT_TRUE(objectForNoCaseKey(Dictionary{{"Key", Value::null()}}, "KEY").isNull());
}

// ---- Typed getters ----

TEST(NSDictionaryEXGetters, StringValueConvertsNumbersAndReturnsEverythingElseUnchanged) {
  // The getter answers a Value and not a string, because kinds it does not convert pass through as
  // they are. Callers that need a text must still check the kind of the result.
  const Dictionary d = jsonLike();
  EXPECT_EQ(stringValueForKey(d, "int"), Value("3"));
  EXPECT_EQ(stringValueForKey(d, "int").type(), Value::Type::String);
  EXPECT_EQ(stringValueForKey(d, "double"), Value("2.5"));
  // A stored true reads as "1", the text of a number, not as "true".
  EXPECT_EQ(stringValueForKey(d, "bool"), Value("1"));
  EXPECT_EQ(stringValueForKey(d, "text"), Value("abc"));
  EXPECT_TRUE(stringValueForKey(d, "null").isAbsent());
  EXPECT_TRUE(stringValueForKey(d, "missing").isAbsent());
  // A stored list comes back as the list, not as a text.
  EXPECT_EQ(stringValueForKey(d, "list"), Value(Array{1, "two"}));
  // The default stands in for missing and null only, never for an empty text.
  EXPECT_EQ(stringValueForKey(d, "missing", "dflt"), Value("dflt"));
  EXPECT_EQ(stringValueForKey(d, "null", "dflt"), Value("dflt"));
  EXPECT_EQ(stringValueForKey(d, "empty", "dflt"), Value(""));
}

TEST(NSDictionaryEXGetters, BoolReadsNumbersAndTheLeadingCharacterOfTexts) {
  // For texts the table follows one rule: pass over leading spaces, a sign and zeros, then look at
  // the next character. " +0001" reaches 1 and is true, " -000" reaches the end and is false.
  // "0.5" stops at the point and is false, although the number 0.5 is true because it is not zero.
  struct Case {
    Value stored;
    bool expected;
  };
  const Case cases[] = {
      {"true", true},  {"yes", true},   {"1", true},     {" +0001", true}, {"Y", true},
      {"T", true},     {"  9x", true},  {"false", false}, {"no", false},   {"0", false},
      {"", false},     {" -000", false}, {"abc", false},  {"0.5", false},  {0, false},
      {2, true},       {-1, true},      {0.5, true},     {0.0, false},    {true, true},
      {false, false},  {int64_t{1} << 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.description());
    // Each value gets a dictionary of its own, and the getter is asked twice. The second call
    // passes the opposite of the expected answer as default, so a getter that wrongly fell back to
    // it would fail in any row.
    const Dictionary d{{"k", c.stored}};
    EXPECT_EQ(boolValueForKey(d, "k"), c.expected);
    // The default plays no part once a readable value is stored.
    EXPECT_EQ(boolValueForKey(d, "k", !c.expected), c.expected);
  }
  const Dictionary d = jsonLike();
  EXPECT_FALSE(boolValueForKey(d, "missing"));
  EXPECT_TRUE(boolValueForKey(d, "missing", true));
  EXPECT_TRUE(boolValueForKey(d, "null", true));
  // A container or a date is no truth value: the default answers, nothing raises.
  EXPECT_TRUE(boolValueForKey(d, "list", true));
  EXPECT_TRUE(boolValueForKey(d, "date", true));
}

TEST(NSDictionaryEXGetters, NumbersReadTextsAndTruncateWithoutOverflow) {
  // Conversion to integers cuts towards zero, so -3.9 gives -3 and not -4. Values beyond the
  // target range stop at its limit instead of wrapping, as "huge" and "bigtext" show.
  const Dictionary d{
      {"numtext", "12abc"},   {"none", "abc"},       {"neg", -3.9},
      {"pos", 3.9},           {"huge", 1e20},        {"bigtext", "99999999999"},
      {"ms", "1418211234567"}, {"spaced", "  -42 "}, {"frac", "2.5x"},
      {"null", Value::null()}, {"list", Array{1}},   {"bool", true},
  };
  struct Case {
    const char* key;
    int32_t i;
    int64_t ll;
    double dbl;
  };
  // Take "bigtext": 99999999999 is above the 32-bit limit of 2147483647, so the int getter gives
  // that limit while the 64-bit getter gives the exact number. 1e20 exceeds both integer ranges
  // and survives only as a double. A text without digits, "abc", counts as readable and gives 0,
  // not the default.
  const Case cases[] = {
      {"numtext", 12, 12, 12.0},
      {"none", 0, 0, 0.0},
      {"neg", -3, -3, -3.9},
      {"pos", 3, 3, 3.9},
      {"huge", std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max(), 1e20},
      {"bigtext", std::numeric_limits<int32_t>::max(), 99999999999, 99999999999.0},
      {"ms", std::numeric_limits<int32_t>::max(), 1418211234567, 1418211234567.0},
      {"spaced", -42, -42, -42.0},
      {"frac", 2, 2, 2.5},
      {"bool", 1, 1, 1.0},
      // Missing, null and containers give the defaults below.
      {"missing", 7, 8, 9.5},
      {"null", 7, 8, 9.5},
      {"list", 7, 8, 9.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The three defaults differ from one another and from the converted results above, so a row
    // that yields 7, 8 and 9.5 can only have come from them.
    EXPECT_EQ(intValueForKey(d, c.key, 7), c.i);
    EXPECT_EQ(longLongValueForKey(d, c.key, 8), c.ll);
    EXPECT_DOUBLE_EQ(doubleValueForKey(d, c.key, 9.5), c.dbl);
  }
  EXPECT_EQ(intValueForKey(d, "missing"), 0);
  EXPECT_EQ(longLongValueForKey(d, "missing"), 0);
  EXPECT_EQ(doubleValueForKey(d, "missing"), 0.0);
}

TEST(NSDictionaryEXGetters, ContainerGettersCheckTheKindAndFallBackToTheDefault) {
  const Dictionary d = jsonLike();
  // These are compared by address below. The getters hand back the caller's own pointer when they
  // fall back, so a fallback has to live as long as the result is used.
  const Array fallbackList{"fallback"};
  const Dictionary fallbackDict{{"fallback", 1}};

  ASSERT_NE(arrayValueForKey(d, "list"), nullptr);
  // The parentheses around the list are needed: the preprocessor does not treat braces as grouping
  // and would split the macro's arguments at the comma.
  EXPECT_EQ(*arrayValueForKey(d, "list"), (Array{1, "two"}));
  EXPECT_EQ(arrayValueForKey(d, "dict"), nullptr);
  EXPECT_EQ(arrayValueForKey(d, "null"), nullptr);
  ASSERT_NE(dictionaryValueForKey(d, "dict"), nullptr);
  EXPECT_EQ(dictionaryValueForKey(d, "dict")->get("k"), Value("v"));
  EXPECT_EQ(dictionaryValueForKey(d, "list"), nullptr);

  for (const char* key : {"missing", "null", "text", "dict"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(arrayObjectForKey(d, key, &fallbackList), &fallbackList);
  }
  for (const char* key : {"missing", "null", "text", "list"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(dictionaryObjectForKey(d, key, &fallbackDict), &fallbackDict);
  }
  // Equal addresses show that neither getter makes a fresh copy for its caller, so the pointer
  // should not be kept beyond the dictionary.
  EXPECT_EQ(arrayObjectForKey(d, "list", &fallbackList), arrayValueForKey(d, "list"));
  EXPECT_EQ(dictionaryObjectForKey(d, "dict"), dictionaryValueForKey(d, "dict"));
  EXPECT_EQ(arrayObjectForKey(d, "missing"), nullptr);
}

TEST(NSDictionaryEXGetters, TimeValueReadsSecondsMillisecondsAndDateTexts) {
  // The same clock reading in two zones: +0800 is eight hours ahead of UTC, so its moment comes
  // 28800 seconds earlier, and 1418211234 - 28800 = 1418182434.
  constexpr int64_t k2014 = 1418211234;  // 2014-12-10 11:33:54 UTC
  constexpr int64_t kNoon = 1418182434;  // 2014-12-10 11:33:54 +0800
  struct Case {
    const char* name;
    Value stored;
    int64_t expected;
  };
  // For a text the length decides: 13 characters are milliseconds, 10 are seconds, spaces
  // included, so two spaces and eight digits count as ten. For a number the stored kind decides:
  // Int64 is milliseconds, Int32 and double are seconds. Milliseconds lose their remainder:
  // 1418211234567 / 1000 gives 1418211234. In the row west of GMT, 02:03:54 plus 1:30 is 03:33:54
  // UTC, the same moment as 11:33:54 +0800. The 2038 row is 2^31, one past the 32-bit limit.
  const Case cases[] = {
      {"13 characters are milliseconds", "1418211234567", k2014},
      {"10 characters are seconds", "1418211234", k2014},
      {"an Int64 number is milliseconds", int64_t{1418211234567}, k2014},
      {"an Int32 number is seconds", int32_t{1418211234}, k2014},
      {"a double is seconds", 1418211234.9, k2014},
      {"ten characters with spaces", "  12345678", 12345678},
      {"feed date", "Wed Dec 10 11:33:54 +0800 2014", kNoon},
      {"mail date", "Wed, 10 Dec 2014 11:33:54 +0800", kNoon},
      {"offset west of GMT", "Wed Dec 10 02:03:54 -0130 2014", kNoon},
      {"past 2038", "Tue Jan 19 03:14:08 +0000 2038", int64_t{2147483648}},
      {"unreadable text", "yesterday", -1},
      {"empty text", "", -1},
      {"date text without zone", "Wed Dec 10 11:33:54 2014", -1},
      {"null", Value::null(), -1},
      {"list", Array{1}, -1},
  };
  // The texts name their own offset, so the device's zone plays no part.
  for (const char* zone : {"UTC", "America/New_York", "Asia/Shanghai"}) {
    // Held for one round of the outer loop, so the complete table runs under each of the three
    // zones.
    ScopedDefaultTimeZone scopedZone(*TimeZone::named(zone));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.name);
      const Dictionary d{{"t", c.stored}};
      // The default is -1 because no readable row has that result; with 0 a failed reading could
      // pass for the start of 1970.
      EXPECT_EQ(timeValueForKey(d, "t", -1), c.expected);
    }
  }
  EXPECT_EQ(timeValueForKey(Dictionary{}, "t"), 0);
  EXPECT_EQ(timeValueForKey(Dictionary{}, "t", 99), 99);
}

// ---- Archives and property lists ----

TEST(NSDictionaryEXArchive, KeyedArchiveRoundTripsAndRejectsOtherRoots) {
  const Dictionary d = jsonLike();
  const auto bytes = keyedArchiverData(d);
  ASSERT_TRUE(bytes);
  const auto back = dictionaryFromKeyedArchiverData(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);
  // Key order is part of what the archive must keep, so it is checked beside equality.
  EXPECT_EQ(back->keys(), d.keys());
  // The number would compare well as another kind; callers such as the time getter depend on its
  // being Int64.
  EXPECT_EQ(back->get("long").type(), Value::Type::Int64);

  // A sound archive with a list as root, so the refusal comes from the kind of the root and not
  // from unreadable bytes.
  const auto listArchive = archivedDataWithRootObject(Value(Array{1, 2}));
  ASSERT_TRUE(listArchive);
  EXPECT_FALSE(dictionaryFromKeyedArchiverData(*listArchive));
  EXPECT_FALSE(dictionaryFromKeyedArchiverData(dataFromString("not an archive")));
  EXPECT_FALSE(dictionaryFromKeyedArchiverData(Data{}));
}

TEST(NSDictionaryEXArchive, DocumentsAndCachesFilesRoundTripUnderTheirFolders) {
  // Declared first so that it is in place for all the file work below.
  ScopedTestHome home;
  const Dictionary d{{"a", 1}, {"b", "two"}};
  FileManager& files = FileManager::defaultManager();

  ASSERT_TRUE(archiverToUserDocumentArchiverFileName(d, "plain.archive"));
  EXPECT_TRUE(files.fileExistsAtPath(AppHome::documentsPath() + "/plain.archive"));
  EXPECT_EQ(dictionaryWithFromUserDocumentArchiverFileName("plain.archive"), d);

  // A sub-folder is created with its parents.
  ASSERT_TRUE(archiverToUserDocumentArchiverFileName(d, "x.archive", "one/two"));
  EXPECT_TRUE(files.fileExistsAtPath(AppHome::documentsPath() + "/one/two/x.archive"));
  EXPECT_EQ(dictionaryWithFromUserDocumentArchiverFileName("x.archive", "one/two"), d);
  // Without the folder the name is looked up directly in Documents, where no such file was
  // written; sub-folders are not searched.
  EXPECT_FALSE(dictionaryWithFromUserDocumentArchiverFileName("x.archive"));

  ASSERT_TRUE(archiverToAppCacheArchiverFileName(d, "c.archive", "sub"));
  EXPECT_TRUE(files.fileExistsAtPath(AppHome::cachesPath() + "/sub/c.archive"));
  EXPECT_EQ(dictionaryWithFromAppCacheArchiverFileName("c.archive", "sub"), d);
  EXPECT_FALSE(dictionaryWithFromAppCacheArchiverFileName("nothing.archive"));
}

TEST(NSDictionaryEXArchive, NamesThatWouldLeaveTheFolderAreRefused) {
  ScopedTestHome home;
  const Dictionary d{{"a", 1}};
  struct Case {
    const char* name;
    const char* folder;
  };
  // The name and the folder follow different rules. A name must be a single component, so "a/b" is
  // refused, while a folder may have several, as "one/two" above. Dots that climb are refused in
  // both: "a/../../x" enters a, comes back, and then steps above the starting folder.
  const Case cases[] = {
      {"", ""}, {"", "sub"}, {".", ""}, {"..", ""}, {"../escape", ""}, {"a/b", ""},
      {"ok", ".."}, {"ok", "../x"}, {"ok", "a/../../x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.folder);
    EXPECT_FALSE(archiverToUserDocumentArchiverFileName(d, c.name, c.folder));
    EXPECT_FALSE(archiverToAppCacheArchiverFileName(d, c.name, c.folder));
    EXPECT_FALSE(dictionaryWithFromUserDocumentArchiverFileName(c.name, c.folder));
  }
  // The spot "../escape" would reach from a folder directly below the home; a refusal must come
  // before anything is written.
  EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(home.path() + "/escape"));
}

TEST(NSDictionaryEXArchive, ACorruptFileReadsAsNothingAndIsLeftAlone) {
  ScopedTestHome home;
  const std::string path = home.path() + "/corrupt.archive";
  // Starts like an XML property list and breaks off inside a key, so a look at the opening bytes
  // is not enough to reject it.
  const Data garbage = dataFromString("<?xml version=\"1.0\"?><plist><dict><key>");
  ASSERT_TRUE(writeFileAtomically(path, garbage));
  // Placed after the write so that the captured lines belong to the reading alone.
  LogCapture log;
  EXPECT_FALSE(dictionaryWithFromArchiverPath(path));
  EXPECT_TRUE(log.contains(path));
  EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path).toOptional(), garbage);

  EXPECT_FALSE(dictionaryWithFromArchiverPath(home.path() + "/missing.archive"));
  // A write into a folder that does not exist fails and says so.
  EXPECT_FALSE(archiverToPath(Dictionary{{"a", 1}}, home.path() + "/no/such/folder/x"));
}

TEST(NSDictionaryEXPropertyList, XmlDataRoundTripsAndRejectsWhatIsNoPropertyList) {
  const Dictionary d{{"name", "qimu"}, {"n", 3}, {"list", Array{1.5, true}},
                     {"nested", Dictionary{{"x", "y"}}}};
  const auto bytes = data(d);
  ASSERT_TRUE(bytes);
  EXPECT_NE(stringFromData(*bytes).find("<plist"), std::string::npos);
  EXPECT_EQ(dictionaryFromSerializationData(*bytes), d);
  EXPECT_EQ(dictionaryWithContentsOfData(*bytes), d);
  // Both names must produce identical bytes, not merely equal contents.
  EXPECT_EQ(propertyListSerializationData(d), bytes);

  // The null object has no property-list form: no data, and no failure line either.
  LogCapture log;
  const Dictionary withNull{{"n", Value::null()}};
  EXPECT_FALSE(data(withNull));
  EXPECT_FALSE(propertyListSerializationData(withNull));
  EXPECT_FALSE(log.contains("Serialization failed!"));

  // Well-formed XML with a list as root; the dictionary reader must check the root's kind after
  // parsing.
  const auto listData = propertyListXMLData(Value(Array{1}));
  ASSERT_TRUE(listData);
  EXPECT_FALSE(dictionaryFromSerializationData(*listData));
  // JSON is not accepted as a property list here, even though it describes a dictionary.
  EXPECT_FALSE(dictionaryFromSerializationData(dataFromString("{\"json\": 1}")));
  EXPECT_FALSE(dictionaryFromSerializationData(Data{}));
}

// ---- Numbered keys ----

TEST(NSDictionaryEXWeather, RepeatedKeysGetTheNextFreeNumberAndNothingIsOverwritten) {
  struct Case {
    const char* name;
    Dictionary before;
    const char* storedUnder;
  };
  // The plain key is tried first, then the key followed by 1, 2 and so on, until one is free. With
  // "day" and "day2" taken the value goes to "day1". So after a gap the numbers no longer tell
  // which value came later. Only exact names count as taken: "dayx" and "day1a" do not block a
  // number.
  const Case cases[] = {
      {"free key", Dictionary{{"other", 0}}, "day"},
      {"taken key", Dictionary{{"day", 0}}, "day1"},
      {"taken key and first number", Dictionary{{"day", 0}, {"day1", 1}}, "day2"},
      {"numbers out of order", Dictionary{{"day2", 2}, {"day", 0}, {"day1", 1}}, "day3"},
      {"a gap is filled", Dictionary{{"day", 0}, {"day2", 2}}, "day1"},
      {"numbered variants without the key", Dictionary{{"day1", 1}}, "day"},
      {"longer keys do not count", Dictionary{{"day", 0}, {"dayx", 9}, {"day1a", 9}}, "day1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Worked on as a copy, so that the original entries remain for the comparison below.
    Dictionary d = c.before;
    setXMLWeatherValue(d, "new", "day");
    // Exactly one more entry: together with the loop below this shows that nothing was replaced or
    // dropped.
    EXPECT_EQ(d.count(), c.before.count() + 1);
    EXPECT_EQ(d.get(c.storedUnder), Value("new"));
    for (const auto& [key, value] : c.before) EXPECT_EQ(d.get(key), value) << key;
  }
  Dictionary d{{"day", 0}};
  // An absent value is ignored and uses up no number.
  setXMLWeatherValue(d, Value(), "day");
  EXPECT_EQ(d.count(), 1u);
}

TEST(NSDictionaryEXWeather, SuccessiveValuesKeepTheirOrder) {
  Dictionary d;
  // The first value takes the bare key, so the second one gets number 1: "mon" is under "day" and
  // "thu", the fourth, under "day3".
  for (const char* v : {"mon", "tue", "wed", "thu"}) setXMLWeatherValue(d, v, "day");
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"day", "day1", "day2", "day3"}));
  EXPECT_EQ(d.get("day3"), Value("thu"));
}

}  // namespace
}  // namespace qimu
