/*
 * Checks the XML property list reader and writer, both against each other and against fixed text.
 * Values go out through propertyListXMLData and come back through propertyListFromData, while
 * hand-written XML goes straight to the reader, so mistakes the two halves share can still show.
 * The larger tests are tables: a loop takes one case at a time, names it for the failure output,
 * and often keeps the failure in a local Error so that its domain, code and message can be
 * compared. The last tests cover the nesting limit and real files under a test home directory.
 */
#include "platform/foundation/property_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "support/keep_error.h"

namespace qimu {
namespace {

Data bytes(std::string_view s) {
  return dataFromString(s);
}

// Puts body inside a plist root without a DOCTYPE, so a case spells out only the part it is about.
// Nothing is escaped: broken markup and invalid bytes in body reach the parser as they are.
std::string wrap(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + std::string(body) +
         "</plist>";
}

Result<Value> readText(std::string_view text) {
  return propertyListFromData(bytes(text));
}

// A failure in either half comes out as nullopt and its error is dropped, so tests that need the
// reason call the two functions themselves and use keepError.
std::optional<Value> roundTrip(const Value& v) {
  auto data = propertyListXMLData(v);
  if (!data) return std::nullopt;
  return propertyListFromData(*data);
}

// An Object that has no property list form; the unwritable table expects the write error to quote
// its className.
struct Opaque : Object {
  std::string className() const override { return "Opaque"; }
};

TEST(PropertyListTest, RoundTripsEveryKind) {
  Data allBytes;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<uint8_t>(i));
  struct Case {
    const char* name;
    Value value;
    // The type expected after reading, which can differ from the one written. Integers are stored
    // as plain digits, so int64 42 comes back as Int32, while 2147483648, one above the int32
    // maximum, comes back as Int64.
    Value::Type readType;
  } cases[] = {
      {"plain text", Value("hello"), Value::Type::String},
      {"empty text", Value(""), Value::Type::String},
      {"markup characters", Value("<a href=\"x\">&amp; ]]> </a>"), Value::Type::String},
      {"line breaks kept exactly", Value("a\r\nb\rc\n\td  "), Value::Type::String},
      {"non-ASCII text", Value("中文 ☃ \xF0\x9F\x98\x80"), Value::Type::String},
      {"int32 max", Value(std::numeric_limits<int32_t>::max()), Value::Type::Int32},
      {"int32 min", Value(std::numeric_limits<int32_t>::min()), Value::Type::Int32},
      {"small int64 reads as int32", Value(int64_t(42)), Value::Type::Int32},
      {"int64 above int32", Value(int64_t(2147483648LL)), Value::Type::Int64},
      {"int64 min", Value(std::numeric_limits<int64_t>::min()), Value::Type::Int64},
      {"int64 max", Value(std::numeric_limits<int64_t>::max()), Value::Type::Int64},
      {"real with fraction", Value(0.1), Value::Type::Double},
      {"whole real", Value(3.0), Value::Type::Double},
      {"tiny real", Value(-2.5e-300), Value::Type::Double},
      {"huge real", Value(1.7976931348623157e308), Value::Type::Double},
      {"infinity", Value(-std::numeric_limits<double>::infinity()), Value::Type::Double},
      {"true", Value(true), Value::Type::Bool},
      {"false", Value(false), Value::Type::Bool},
      {"empty data", Value(Data{}), Value::Type::Data},
      {"every byte", Value(allBytes), Value::Type::Data},
      {"date", Value(Date::fromTimeIntervalSince1970(1767225600)), Value::Type::Date},
      {"date before 1970", Value(Date::fromTimeIntervalSince1970(-86400 * 365.0 - 1)),
       Value::Type::Date},
      {"leap day", Value(Date::fromTimeIntervalSince1970(951782400)),
       Value::Type::Date},  // 2000-02-29
      {"empty array", Value(Array{}), Value::Type::Array},
      {"empty dictionary", Value(Dictionary{}), Value::Type::Dictionary},
      {"nested containers",
       Value(Dictionary{
           {"list", Value(Array{Value(1), Value("two"), Value(Dictionary{{"x", Value(false)}})})},
           {"", Value("empty key")},
           {"a&b<c>", Value(Array{Value(Array{})})}}),
       Value::Type::Dictionary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error error;
    auto data = keepError(propertyListXMLData(c.value), error);
    // These asserts leave the test at the first failing case, because the next step dereferences
    // the result.
    ASSERT_TRUE(data) << error.localizedDescription();
    auto back = keepError(propertyListFromData(*data), error);
    ASSERT_TRUE(back) << error.localizedDescription() << "\n" << stringFromData(*data);
    // Equality does not settle the kind: int64 42 must equal the Int32 that was read, so numbers
    // of different types can match. This check would catch the whole real 3.0 coming back as an
    // integer.
    EXPECT_EQ(back->type(), c.readType);
    EXPECT_EQ(*back, c.value);
  }
}

TEST(PropertyListTest, NaNRoundTripsAsNaN) {
  // NaN has a test of its own because a double NaN does not compare equal to itself, so the
  // equality check of the table above would not suit it.
  auto back = roundTrip(Value(std::nan("")));
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::isnan(back->doubleValue()));
}

TEST(PropertyListTest, DictionaryKeepsKeyOrder) {
  Dictionary d;
  // The keys are in neither ascending nor descending order, so a container or writer that sorted
  // them would give alpha, beta, mid, zeta and fail.
  for (const char* k : {"zeta", "alpha", "mid", "beta"}) d.set(k, Value(k));
  auto back = roundTrip(Value(d));
  ASSERT_TRUE(back && back->isDictionary());
  EXPECT_EQ(back->dictionary()->keys(), (std::vector<std::string>{"zeta", "alpha", "mid", "beta"}));
}

TEST(PropertyListTest, WritesTheStandardLayout) {
  // Absent values leave no trace in the output: "skipped" loses its key as well, the three-element
  // list is written with two elements, and "none", whose only element is absent, becomes an empty
  // array element. The date's .75 second is dropped, since the written form stops at whole
  // seconds.
  Dictionary d{{"name", Value("a<b>&c")},
               {"count", Value(7)},
               {"ratio", Value(0.5)},
               {"on", Value(true)},
               {"when", Value(Date::fromTimeIntervalSince1970(1767225600.75))},
               {"blob", Value(dataFromString("hi"))},
               {"skipped", Value()},
               {"list", Value(Array{Value("x"), Value(), Value(false)})},
               {"none", Value(Array{Value()})}};
  auto data = propertyListXMLData(Value(d));
  ASSERT_TRUE(data);
  // The whole text is compared, so the header, the tab indentation, the key order and the final
  // newline are all fixed by this test.
  EXPECT_EQ(stringFromData(*data),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "\t<key>name</key>\n"
            "\t<string>a&lt;b&gt;&amp;c</string>\n"
            "\t<key>count</key>\n"
            "\t<integer>7</integer>\n"
            "\t<key>ratio</key>\n"
            "\t<real>0.5</real>\n"
            "\t<key>on</key>\n"
            "\t<true/>\n"
            "\t<key>when</key>\n"
            "\t<date>2026-01-01T00:00:00Z</date>\n"
            "\t<key>blob</key>\n"
            "\t<data>aGk=</data>\n"
            "\t<key>list</key>\n"
            "\t<array>\n"
            "\t\t<string>x</string>\n"
            "\t\t<false/>\n"
            "\t</array>\n"
            "\t<key>none</key>\n"
            "\t<array/>\n"
            "</dict>\n"
            "</plist>\n");
}

TEST(PropertyListTest, ReadsWhatOtherWritersProduce) {
  // Comments, processing instructions, CDATA, character references, wrapped base64, empty
  // elements, a plus sign on numbers and fractional seconds are all legitimate.
  auto v = readText(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\"><!-- settings --><dict>\n"
      "  <key>cdata</key><string><![CDATA[<raw> & ]]>tail</string>\n"
      "  <key>refs</key><string>&#x4E2D;&#25991;&quot;&apos;</string>\n"
      "  <key>empty</key><string/>\n"
      "  <?ignored pi?>\n"
      "  <key>wrapped</key><data>\n\t\taGVs\n\t\tbG8=\n\t</data>\n"
      "  <key>plus</key><integer> +12 </integer>\n"
      "  <key>neg</key><real>-1.5e3</real>\n"
      "  <key>frac</key><date>2026-01-01T00:00:00.25Z</date>\n"
      "</dict></plist>");
  ASSERT_TRUE(v);
  // The CDATA section and the plain text after it are separate nodes to the parser; the reader
  // must join them into one string.
  EXPECT_EQ((*v)["cdata"], Value("<raw> & tail"));
  // Hexadecimal 4E2D and decimal 25991 are the code points of the two Chinese characters, so both
  // forms of reference are covered.
  EXPECT_EQ((*v)["refs"], Value("中文\"'"));
  EXPECT_EQ((*v)["empty"], Value(""));
  // With the line breaks and tabs removed the base64 is aGVsbG8=, which decodes to "hello".
  EXPECT_EQ((*v)["wrapped"], Value(dataFromString("hello")));
  // Both the spaces around the number and its plus sign are accepted; the malformed table below
  // shows that two signs or a space between digits are not.
  EXPECT_EQ((*v)["plus"], Value(12));
  EXPECT_EQ((*v)["neg"], Value(-1500.0));
  // Fractions of a second survive reading although the writer drops them. A quarter is exact in
  // binary, so exact equality works here.
  EXPECT_EQ((*v)["frac"], Value(Date::fromTimeIntervalSince1970(1767225600.25)));
}

TEST(PropertyListTest, MalformedInputFailsWithAClearError) {
  // Real writer output, used as the source of the truncated cases. It ends with the closing plist
  // tag and a newline, 8 + 1 = 9 characters, so cutting 9 leaves a complete dictionary inside a
  // root that is never closed.
  const std::string good =
      stringFromData(*propertyListXMLData(Value(Dictionary{{"k", Value("v")}})));
  // The fragment is a part of the message that tells this failure from the others, since the
  // domain and code are the same throughout. Some cases sit just past a limit: 9223372036854775808
  // is one above the int64 maximum, and "abc" is one character short of a base64 group of four.
  struct Case {
    const char* name;
    std::string text;
    const char* fragment;
  } cases[] = {
      {"empty data", "", "empty"},
      {"not XML", "hello, world", "does not parse"},
      {"truncated", good.substr(0, good.size() / 2), "does not parse"},
      {"truncated after the value", good.substr(0, good.size() - 9), "does not parse"},
      {"wrong nesting", wrap("<dict><key>a</key><string>x</dict></string>"), "does not parse"},
      {"invalid UTF-8", wrap("<string>\xff\xfe</string>"), "does not parse"},
      {"root is not plist", "<html><body>error 502</body></html>", "root element is <html>"},
      {"empty plist", wrap(""), "holds no value"},
      {"two values", wrap("<true/><false/>"), "more than one value"},
      {"unknown element", wrap("<dict><key>a</key><float>1</float></dict>"),
       "unknown element <float>"},
      {"non-numeric integer", wrap("<integer>abc</integer>"), "<integer> \"abc\" is not a number"},
      {"empty integer", wrap("<integer></integer>"), "is not a number"},
      {"integer with trailing text", wrap("<integer>12 3</integer>"), "is not a number"},
      {"integer with two signs", wrap("<integer>+-3</integer>"), "is not a number"},
      {"integer beyond 64 bits", wrap("<integer>9223372036854775808</integer>"), "out of range"},
      {"non-numeric real", wrap("<real>1.5.2</real>"), "is not a number"},
      {"bad base64 character", wrap("<data>ab!d</data>"), "base64"},
      {"bad base64 length", wrap("<data>abc</data>"), "base64"},
      {"impossible date", wrap("<date>2026-02-30T00:00:00Z</date>"), "is not a date"},
      {"date without zone", wrap("<date>2026-01-01T00:00:00</date>"), "is not a date"},
      {"content in true", wrap("<true>yes</true>"), "must be empty"},
      {"element inside string", wrap("<string><b>x</b></string>"), "holds the element <b>"},
      {"value without key", wrap("<dict><string>x</string></dict>"), "where a <key> belongs"},
      {"key without value", wrap("<dict><key>a</key></dict>"), "\"a\" has no value"},
      {"two keys in a row", wrap("<dict><key>a</key><key>b</key><true/></dict>"),
       "\"a\" has no value"},
      {"key outside dict", wrap("<array><key>a</key></array>"), "<key> outside a <dict>"},
      {"loose text in array", wrap("<array>oops<true/></array>"), "loose text \"oops\""},
      {"entity declaration",
       "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;\">]>"
       "<plist><string>&b;</string></plist>",
       "declares entities"},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<plist><string>&x;</string></plist>",
       "declares entities"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error error;
    auto v = keepError(readText(c.text), error);
    EXPECT_FALSE(v);
    EXPECT_EQ(error.domain, kPropertyListErrorDomain);
    EXPECT_EQ(error.code, kPropertyListReadCorruptError);
    // A substring search leaves the rest of the wording free to change; on a mismatch the full
    // message is printed.
    EXPECT_NE(error.localizedDescription().find(c.fragment), std::string::npos)
        << error.localizedDescription();
  }
}

TEST(PropertyListTest, UndeclaredEntityReferenceIsRefused) {
  // With an external DTD named (and never loaded) the parser lets an unknown entity through
  // as a reference node; it must not become an empty or partial text.
  auto v = readText(
      "<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"http://127.0.0.1:1/x.dtd\">"
      "<plist><string>a&unknown;b</string></plist>");
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().code, kPropertyListReadCorruptError);
}

TEST(PropertyListTest, IntegerKindFollowsItsSize) {
  // Pairs on either side of the int32 limits: 2147483647 still fits and 2147483648 does not, and
  // likewise below zero. The int64 minimum is there because its digits without the sign exceed the
  // int64 maximum, so a reader that parsed first and negated afterwards would reject it.
  struct Case {
    const char* text;
    Value::Type type;
    int64_t value;
  } cases[] = {
      {"2147483647", Value::Type::Int32, 2147483647},
      {"-2147483648", Value::Type::Int32, -2147483648LL},
      {"2147483648", Value::Type::Int64, 2147483648LL},
      {"-2147483649", Value::Type::Int64, -2147483649LL},
      {"-9223372036854775808", Value::Type::Int64, std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : cases) {
    // The first piece is made a std::string because two character pointers cannot be joined with a
    // plus sign.
    auto v = readText(wrap(std::string("<integer>") + c.text + "</integer>"));
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->type(), c.type) << c.text;
    EXPECT_EQ(v->longLongValue(), c.value) << c.text;
  }
}

TEST(PropertyListTest, UnwritableValuesFailTheWriteAndNameTheirPlace) {
  // The fragments also fix how a place is written: a dot and the key for a dictionary entry, the
  // index in brackets for an array element, so .a[1] is the second element of the array under "a".
  // An absent value is an error at the root, though inside a container it is skipped. In the byte
  // 3 case a valid three-byte character fills offsets 0 to 2, so the bad byte is at 3. Where a
  // string has two faults, the earlier one is reported.
  struct Case {
    const char* name;
    Value value;
    const char* fragment;
  } cases[] = {
      {"null at the root", Value::null(), "at the root is the null object"},
      {"absent at the root", Value(), "at the root is absent"},
      {"null in a dictionary", Value(Dictionary{{"a", Value(Array{Value(1), Value::null()})}}),
       "at .a[1] is the null"},
      {"object", Value(Array{Value(std::make_shared<Opaque>())}),
       "at [0] is an object of class Opaque"},
      {"control character", Value(Dictionary{{"t", Value("a\x01z")}}), "U+0001"},
      {"control character in a key", Value(Dictionary{{"k\x1f", Value(1)}}), "U+001F"},
      {"invalid UTF-8", Value("ab\xC3"), "not valid UTF-8"},
      {"encoded surrogate", Value("\xED\xA0\x80"), "not valid UTF-8"},
      {"overlong encoding", Value("\xC0\xAF"), "not valid UTF-8"},
      {"place of the bad byte", Value("\xE4\xB8\xAD\xFF"), "not valid UTF-8 (byte 3)"},
      {"first problem named", Value("a\x02\xFF"), "U+0002"},
      {"noncharacter", Value("a\xEF\xBF\xBE"), "U+FFFE"},
      {"last noncharacter of the plane", Value("\xEF\xBF\xBFz"), "U+FFFF"},
      {"date beyond year 9999", Value(Date::fromTimeIntervalSince1970(1e12)), "outside the years"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error error;
    EXPECT_FALSE(keepError(propertyListXMLData(c.value), error));
    EXPECT_EQ(error.domain, kPropertyListErrorDomain);
    EXPECT_EQ(error.code, kPropertyListWriteInvalidError);
    EXPECT_NE(error.localizedDescription().find(c.fragment), std::string::npos)
        << error.localizedDescription();
    // The validator must refuse the same values as the writer and give an equal Error, so a caller
    // can check beforehand and get the same answer.
    Error validation;
    EXPECT_FALSE(keepError(isValidPropertyList(c.value), validation));
    EXPECT_EQ(validation, error);
  }
  // The accepted side of the same limits: tab and newline are allowed even in a key, as is 0x7F,
  // and U+FFFD and U+FFFC lie just below the refused U+FFFE.
  EXPECT_TRUE(isValidPropertyList(
      Value(Dictionary{{"tab\tand\nline", Value("\x7f ok \xEF\xBF\xBD \xEF\xBF\xBC")}})));
}

TEST(PropertyListTest, NestingIsBoundedBothWays) {
  // Depth counts the arrays including the innermost empty one: the start is depth 1 and the loop
  // adds depth - 1 wrappers, so nested(3) is an array in an array in an array.
  auto nested = [](int depth) {
    Value v = Value(Array{});
    for (int i = 1; i < depth; ++i) v = Value(Array{v});
    return v;
  };
  // Exactly the limit must pass in both directions; one more level fails below, first in the
  // writer and then in the reader.
  EXPECT_TRUE(roundTrip(nested(kPropertyListMaxDepth)));
  Error error;
  EXPECT_FALSE(keepError(propertyListXMLData(nested(kPropertyListMaxDepth + 1)), error));
  EXPECT_NE(error.localizedDescription().find("too deeply"), std::string::npos);

  // The text is assembled by hand because the writer refuses to produce a value this deep.
  std::string deep;
  for (int i = 0; i < kPropertyListMaxDepth + 1; ++i) deep += "<array>";
  for (int i = 0; i < kPropertyListMaxDepth + 1; ++i) deep += "</array>";
  EXPECT_FALSE(keepError(readText(wrap(deep)), error));
  EXPECT_NE(error.localizedDescription().find("too deeply"), std::string::npos);

  // Far deeper than any limit: an error, not a stack overflow.
  std::string abyss;
  // The tags are never closed, so this input is malformed as well as deep. Only the failure is
  // checked, not which of the two problems is reported.
  for (int i = 0; i < 100000; ++i) abyss += "<array>";
  EXPECT_FALSE(keepError(readText(wrap(abyss)), error));
}

TEST(PropertyListTest, FilesAreWrittenAtomically) {
  // The file is kept directly in the home directory so that the listing further down can show
  // exactly what the writes left there.
  ScopedTestHome home;
  const std::string path = home.path() + "/settings.plist";
  const Value first(Dictionary{{"a", Value(1)}});
  Error error;
  ASSERT_TRUE(keepError(writePropertyListToFile(first, path), error))
      << error.localizedDescription();
  auto read = keepError(propertyListFromFile(path), error);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, first);

  // A value that cannot be written leaves the previous file as it was.
  EXPECT_FALSE(
      keepError(writePropertyListToFile(Value(Dictionary{{"a", Value::null()}}), path), error));
  // The refusal is the writer's own error and not one from the file system.
  EXPECT_EQ(error.code, kPropertyListWriteInvalidError);
  EXPECT_EQ(*propertyListFromFile(path), first);

  // Replaces an existing file, this time with an array at the root in place of a dictionary.
  ASSERT_TRUE(writePropertyListToFile(Value(Array{Value("b")}), path));
  EXPECT_EQ(*propertyListFromFile(path), Value(Array{Value("b")}));
  // The listing must hold the one file and nothing else, so a temporary file left behind by a
  // finished or refused write would fail here.
  EXPECT_EQ(*FileManager::defaultManager().contentsOfDirectoryAtPath(home.path()),
            (std::vector<std::string>{"settings.plist"}));

  // A missing file is reported as the system's ENOENT in the POSIX domain, not as corrupt data, so
  // callers can tell "no file yet" from "damaged file".
  EXPECT_FALSE(keepError(propertyListFromFile(home.path() + "/missing.plist"), error));
  EXPECT_EQ(error.domain, kPosixErrorDomain);
  EXPECT_EQ(error.code, ENOENT);
}

}  // namespace
}  // namespace qimu
