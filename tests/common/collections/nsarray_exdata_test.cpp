// Bounds-checked element access and property-list data of lists.
#include "common/collections/nsarray_exdata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"

namespace qimu {
namespace {

// The list holds four elements, so 0 to 3 are the valid indexes. Negative, equal-to-count and huge
// indexes must answer an absent Value rather than raise. Both spellings of the accessor are held
// to the same table, so a change to one has to be made to the other.
TEST(NSArrayEXDataAccess, IndexesOutsideTheListAnswerNil) {
  const Array list{"first", Dictionary{{"k", 1}}, 7, "last"};
  struct Case {
    int64_t index;
    Value expected;
  };
  const Case cases[] = {
      {-1, Value()},
      {0, "first"},
      {2, 7},
      {3, "last"},  // count - 1
      {4, Value()},  // count
      {std::numeric_limits<int32_t>::min(), Value()},
      {std::numeric_limits<int64_t>::max(), Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The kind is compared as well as the value, so the test does not depend on how equality
    // treats values of different kinds.
    EXPECT_EQ(safe_objectAtIndex(list, c.index).type(), c.expected.type());
    EXPECT_EQ(safe_objectAtIndex(list, c.index), c.expected);
    EXPECT_EQ(safe_ObjectAtIndex(list, c.index), c.expected);
  }
  // In an empty list index 0 already equals the count and is out of range.
  EXPECT_TRUE(safe_objectAtIndex(Array{}, 0).isAbsent());
}

// The typed accessors answer a pointer to the element, and nullptr stands both for a wrong kind
// and for a bad index; a caller cannot tell the two apart from the result.
TEST(NSArrayEXDataAccess, TypedTwinsRejectElementsOfAnotherKind) {
  const Array list{"text", 5, Dictionary{{"k", "v"}}, Value::null()};
  // ASSERT ends the test here on nullptr, before the next line dereferences the pointer.
  ASSERT_NE(safe_stringAtIndex(list, 0), nullptr);
  EXPECT_EQ(*safe_stringAtIndex(list, 0), "text");
  EXPECT_EQ(safe_stringAtIndex(list, 1), nullptr);  // a number is not a text
  EXPECT_EQ(safe_stringAtIndex(list, 3), nullptr);  // nor is the null object
  EXPECT_EQ(safe_stringAtIndex(list, 9), nullptr);
  ASSERT_NE(safe_dictionaryAtIndex(list, 2), nullptr);
  EXPECT_EQ(safe_dictionaryAtIndex(list, 2)->get("k"), Value("v"));
  EXPECT_EQ(safe_dictionaryAtIndex(list, 0), nullptr);  // a text is not a dictionary
  EXPECT_EQ(safe_dictionaryAtIndex(list, -1), nullptr);
}

TEST(NSArrayEXDataPropertyList, XmlDataRoundTrips) {
  // The shifted number is 1099511627776, which does not fit in 32 bits, so a narrowing on the way
  // through XML would show in the comparison.
  const Array list{"a", 1, int64_t{1} << 40, 2.5, false, Array{"in"}, Dictionary{{"k", "v"}}};
  const auto bytes = data(list);
  ASSERT_TRUE(bytes);
  // Finding the tag in the text shows that the bytes are the XML form and not a binary one.
  EXPECT_NE(stringFromData(*bytes).find("<array>"), std::string::npos);
  const auto back = arrayFromSerializationData(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, list);
}

TEST(NSArrayEXDataPropertyList, WhatDoesNotReadAsAListIsReported) {
  LogCapture log;
  EXPECT_FALSE(data(Array{Value::null()}));  // not a property list: no line
  EXPECT_FALSE(log.contains("Serialization failed!"));

  const auto dictionaryData = propertyListXMLData(Value(Dictionary{{"k", 1}}));
  ASSERT_TRUE(dictionaryData);
  // Three ways to fail: a sound property list whose root is a dictionary, bytes that are no
  // property list, and no bytes.
  for (const Data& bytes : {*dictionaryData, dataFromString("garbage"), Data{}}) {
    // Cleared per input, or the line logged for an earlier one would satisfy the check.
    log.clear();
    EXPECT_FALSE(arrayFromSerializationData(bytes));
    EXPECT_TRUE(log.contains("Serialization failed!"));
  }
}

}  // namespace
}  // namespace qimu
