/*
 * Checks the JSON reader and writer: which value kind each text becomes, which texts are refused
 * and with which error code, and what the writer can and cannot express. Most tests run a table
 * through jsonParse or jsonString and compare with sameJSONValue, which is stricter than plain
 * equality because kinds and key order count as well. Round trips join both halves, so a number
 * written in a form that reads back as another kind fails there. Nesting is limited on both sides
 * by kJSONMaxDepth.
 */
#include "platform/foundation/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/keep_error.h"

namespace qimu {
namespace {

// Equal values of the same kinds all the way down, dictionaries in the same key order.
testing::AssertionResult sameJSONValue(const Value& a, const Value& b,
                                   const std::string& path = "root") {
  // The kind is compared first, so the branches below can dereference b's pointers unchecked, and
  // an int32 1 does not pass for an int64 1 or a double 1.0.
  if (a.type() != b.type()) {
    return testing::AssertionFailure() << path << ": kind " << static_cast<int>(a.type()) << " vs "
                                       << static_cast<int>(b.type()) << " (" << a.description()
                                       << " vs " << b.description() << ")";
  }
  if (const Array* x = a.array()) {
    const Array& y = *b.array();
    if (x->size() != y.size()) return testing::AssertionFailure() << path << ": array sizes differ";
    for (size_t i = 0; i < x->size(); ++i) {
      // The path grows with each step, so a failure names its exact place, such as root.a.y[2].
      auto r = sameJSONValue((*x)[i], y[i], path + "[" + std::to_string(i) + "]");
      if (!r) return r;
    }
    return testing::AssertionSuccess();
  }
  if (const Dictionary* x = a.dictionary()) {
    const Dictionary& y = *b.dictionary();
    // Key lists are compared in order; once they match, every y.get(k) below finds its entry.
    if (x->keys() != y.keys())
      return testing::AssertionFailure() << path << ": keys or key order differ";
    for (const auto& [k, v] : *x) {
      auto r = sameJSONValue(v, y.get(k), path + "." + k);
      if (!r) return r;
    }
    return testing::AssertionSuccess();
  }
  if (!(a == b))
    return testing::AssertionFailure()
           << path << ": " << a.description() << " vs " << b.description();
  return testing::AssertionSuccess();
}

TEST(JsonParseTest, ScalarsKeepTheirKind) {
  // Whole numbers take the smallest kind that fits: 2147483647 stays int32 and 2147483648 becomes
  // int64. A fraction or an exponent makes a double even when the value is whole, so 1e2 gives
  // 100.0. "-0" is an integer and loses its sign.
  struct Case {
    const char* text;
    Value expected;
  } cases[] = {
      {"0", Value(int32_t(0))},
      {"-0", Value(int32_t(0))},
      {"2147483647", Value(int32_t(2147483647))},
      {"-2147483648", Value(std::numeric_limits<int32_t>::min())},
      {"2147483648", Value(int64_t(2147483648LL))},
      {"-2147483649", Value(int64_t(-2147483649LL))},
      {"9223372036854775807", Value(std::numeric_limits<int64_t>::max())},
      {"-9223372036854775808", Value(std::numeric_limits<int64_t>::min())},
      // Beyond the signed 64-bit range: the nearest double.
      {"18446744073709551615", Value(18446744073709551615.0)},
      {"1.0", Value(1.0)},
      {"1e2", Value(100.0)},
      {"-0.25", Value(-0.25)},
      {"0.1", Value(0.1)},
      {"true", Value(true)},
      {"false", Value(false)},
      {"null", Value::null()},
      {"\"a\"", Value("a")},
      {" \n\t[1] \r\n", Value(Array{Value(int32_t(1))})},
  };
  for (const auto& c : cases) {
    Error error;
    auto v = keepError(jsonParse(c.text), error);
    ASSERT_TRUE(v) << c.text << ": " << error.localizedDescription();
    EXPECT_TRUE(sameJSONValue(*v, c.expected)) << c.text;
  }
}

TEST(JsonParseTest, ObjectsKeepKeyOrderAndNesting) {
  auto v = jsonParse(R"({"z": 1, "a": {"y": [true, null, 2.5, "s"], "b": {}}, "m": [], "a2": -3})");
  ASSERT_TRUE(v);
  Value expected = Dictionary{
      {"z", Value(int32_t(1))},
      {"a", Dictionary{{"y", Array{Value(true), Value::null(), Value(2.5), Value("s")}},
                       {"b", Dictionary{}}}},
      {"m", Array{}},
      {"a2", Value(int32_t(-3))},
  };
  EXPECT_TRUE(sameJSONValue(*v, expected));

  // A repeated key keeps its first place and takes the last value.
  auto repeated = jsonParse(R"({"k": 1, "j": 2, "k": 3})");
  ASSERT_TRUE(repeated);
  EXPECT_TRUE(sameJSONValue(*repeated, Dictionary{{"k", Value(int32_t(3))}, {"j", Value(int32_t(2))}}));
}

TEST(JsonParseTest, UnicodeAndEscapes) {
  // The escaped pair d83d and de00 forms one character: 0x10000 + 0x3d * 0x400 + 0x200 = 0x1f600.
  // The last row gives its length, 3, because a plain literal would end at the NUL.
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {R"("\u4e2d\u6587")", "中文"},
      {"\"中文\"", "中文"},
      {R"("\ud83d\ude00")", "😀"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("a\u0000b")", std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    auto v = jsonParse(c.text);
    ASSERT_TRUE(v) << c.text;
    ASSERT_TRUE(v->isString()) << c.text;
    EXPECT_EQ(*v->string(), c.expected) << c.text;
  }
}

TEST(JsonParseTest, MalformedTextGivesAnError) {
  // These are std::string and not char pointers so that texts with a NUL inside keep their full
  // length; "[1]" with length 4 includes the NUL, which must count as trailing text.
  const std::string cases[] = {
      "",
      "   ",
      "{",
      "[1,]",
      "[1 2]",
      R"({"a" 1})",
      "{a: 1}",
      "'a'",
      "tru",
      "[1] x",
      "01",
      "NaN",
      "1e999",                  // overflows a double
      "\"\\ud800\"",            // lone high surrogate
      "\"\\udc00x\"",           // lone low surrogate
      "\"\xff\"",               // not UTF-8
      "\"\xc0\xaf\"",           // overlong form
      "\"\xe4\xb8\"",           // truncated sequence
      "\"a\nb\"",               // raw control character in a string
      std::string("[1]\0", 4),  // NUL is not the end of the text
      std::string("[1]\0[2]", 7),
      std::string("\"a\0b\"", 5),
  };
  for (const auto& text : cases) {
    // A fresh Error for each text, so the code of an earlier row cannot satisfy this one.
    Error error;
    auto v = keepError(jsonParse(text), error);
    EXPECT_FALSE(v) << text;
    EXPECT_EQ(error.domain, kJSONErrorDomain) << text;
    EXPECT_EQ(error.code, kJSONErrorInvalidText) << text;
    EXPECT_FALSE(error.localizedDescription().empty());
  }
  // No error pointer: still no crash, still nothing.
  EXPECT_FALSE(jsonParse("{"));
}

TEST(JsonParseTest, NestingIsBounded) {
  // A depth of 2 gives "[[]]", which is well formed, so a refusal can only come from the depth
  // limit.
  auto nested = [](int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
  };
  auto atLimit = jsonParse(nested(kJSONMaxDepth));
  ASSERT_TRUE(atLimit);
  EXPECT_TRUE(atLimit->isArray());

  // One level past the limit tests the boundary; 200000 levels would exhaust the stack of a parser
  // that recursed before counting.
  for (int depth : {kJSONMaxDepth + 1, 200000}) {
    Error error;
    EXPECT_FALSE(keepError(jsonParse(nested(depth)), error)) << depth;
    EXPECT_EQ(error.code, kJSONErrorTooDeep) << depth;
  }
  // Unterminated deep input is rejected the same way, without recursion.
  Error error;
  // Only the failure is checked here, since this text is also malformed from its second brace on,
  // where a key should stand.
  EXPECT_FALSE(keepError(jsonParse(std::string(200000, '{')), error));
}

TEST(JsonParseTest, DataInput) {
  // Byte input may start with a UTF-8 byte order mark, three bytes that are skipped before
  // parsing.
  Data withBom = dataFromString("\xEF\xBB\xBF{\"a\":[1]}");
  auto v = jsonParse(withBom);
  ASSERT_TRUE(v);
  EXPECT_TRUE(sameJSONValue(*v, Dictionary{{"a", Array{Value(int32_t(1))}}}));

  Error error;
  EXPECT_FALSE(keepError(jsonParse(Data{0x22, 0xB0, 0xA1, 0x22}), error));  // GBK bytes, not UTF-8
  EXPECT_EQ(error.code, kJSONErrorInvalidText);
  EXPECT_FALSE(keepError(jsonParse(Data{}), error));
}

TEST(JsonWriteTest, RoundTripsThroughText) {
  // Each number guards one loss. 9007199254740993 is 2^53 + 1, which a detour through double would
  // turn into ...992; 3.0 must not be written as a bare 3, which reads back as int32; 5e-324 is
  // the smallest positive double.
  Value value = Dictionary{
      {"z", Value(int32_t(-7))},
      {"big", Value(int64_t(9007199254740993LL))},
      {"whole", Value(3.0)},
      {"tenth", Value(0.1)},
      {"tiny", Value(5e-324)},
      {"yes", Value(true)},
      {"none", Value::null()},
      {"text", Value("中文 \"q\" \\ / \n\t \x01 😀")},
      {"list", Array{Value(int32_t(1)), Array{}, Dictionary{}, Value("")}},
  };
  for (bool pretty : {false, true}) {
    Error error;
    auto text = keepError(jsonString(value, pretty), error);
    ASSERT_TRUE(text) << error.localizedDescription();
    // The text value holds a newline itself. Compact output must contain none, which also shows
    // that the newline inside the string is escaped.
    EXPECT_EQ(text->find('\n') != std::string::npos, pretty) << *text;
    auto back = keepError(jsonParse(*text), error);
    ASSERT_TRUE(back) << *text << ": " << error.localizedDescription();
    EXPECT_TRUE(sameJSONValue(*back, value)) << *text;
  }
}

TEST(JsonWriteTest, CompactTextKeepsOrderAndSkipsAbsentValues) {
  // The absent value in the middle of the array is dropped, so three elements become two; a null
  // is different and is written as null.
  Value value =
      Dictionary{{"z", Value(int32_t(1))}, {"a", Array{Value(int32_t(1)), Value(), Value(2.5)}}};
  EXPECT_EQ(jsonString(value).toOptional(), R"({"z":1,"a":[1,2.5]})");
  EXPECT_EQ(jsonString(Value("a")).toOptional(), "\"a\"");
  EXPECT_EQ(jsonString(Value::null()).toOptional(), "null");
}

class JsonTestThing : public Object {
 public:
  std::string className() const override { return "JsonTestThing"; }
};

TEST(JsonWriteTest, ValuesJsonCannotHoldGiveAnError) {
  // JSON has no form for these kinds, nor for NaN or infinity, and the writer refuses instead of
  // substituting something. The last row hides the data two containers deep, so the check has to
  // reach nested values.
  struct Case {
    const char* name;
    Value value;
    long code;
  } cases[] = {
      {"absent", Value(), kJSONErrorUnsupportedValue},
      {"data", Value(Data{1, 2}), kJSONErrorUnsupportedValue},
      {"date", Value(Date::fromTimeIntervalSince1970(0)), kJSONErrorUnsupportedValue},
      {"object", Value(std::make_shared<JsonTestThing>()), kJSONErrorUnsupportedValue},
      {"nan", Value(std::nan("")), kJSONErrorUnsupportedValue},
      {"infinity", Value(std::numeric_limits<double>::infinity()), kJSONErrorUnsupportedValue},
      {"bad utf-8", Value("a\xff"), kJSONErrorUnsupportedValue},
      {"nested data", Dictionary{{"a", Array{Value(Data{})}}}, kJSONErrorUnsupportedValue},
  };
  for (const auto& c : cases) {
    Error error;
    EXPECT_FALSE(keepError(jsonString(c.value, false), error)) << c.name;
    EXPECT_EQ(error.domain, kJSONErrorDomain) << c.name;
    EXPECT_EQ(error.code, c.code) << c.name;
  }

  Value deep = Array{};
  // Each turn wraps the previous list in another, ending at kJSONMaxDepth + 6 levels.
  for (int i = 0; i < kJSONMaxDepth + 5; ++i) deep = Array{deep};
  Error error;
  EXPECT_FALSE(keepError(jsonString(deep, false), error));
  EXPECT_EQ(error.code, kJSONErrorTooDeep);
}

}  // namespace
}  // namespace qimu
