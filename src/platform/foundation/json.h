#pragma once
// JSON text <-> Value.
//
// Reading: objects become dictionaries in the text's key order (a repeated key keeps its
// first place and its last value), arrays arrays, strings strings, true/false bools and null
// the null object. Integers that fit 32 bits are Int32, other integers that fit 64 bits
// Int64; larger integers, and every number written with a fraction or an exponent, are
// Double. A lone value ("a", 3, null) is accepted as the whole text. Text that is not JSON,
// strings that are not valid UTF-8 (raw or through \u escapes) and nesting deeper than
// kJSONMaxDepth give an error; nothing is thrown.
//
// Writing: the reverse; absent values inside containers are skipped. Data, dates, objects,
// non-finite doubles and strings that are not valid UTF-8 cannot be written and give an error.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace qimu {

inline constexpr char kJSONErrorDomain[] = "JSONSerialization";
enum JSONErrorCode : long {
  kJSONErrorInvalidText = 1,       // the text is not JSON (or not UTF-8)
  kJSONErrorTooDeep = 2,           // nesting deeper than kJSONMaxDepth
  kJSONErrorUnsupportedValue = 3,  // a value that JSON cannot hold
};
// Deepest nesting of arrays and objects read or written.
inline constexpr int kJSONMaxDepth = 512;

Result<Value> jsonParse(std::string_view text);
// The bytes as UTF-8 JSON text (a leading UTF-8 byte order mark is skipped).
Result<Value> jsonParse(const Data& data);

// The JSON text of a value; `pretty` lays it out on indented lines.
Result<std::string> jsonString(const Value& value, bool pretty = false);

}  // namespace qimu
