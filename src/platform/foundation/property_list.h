#pragma once
// Property lists: XML write and read (dict, array, string, integer, real, true, false,
// data in base64, date in ISO 8601). Malformed input is rejected with an error.
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace qimu {

// Errors of this file: domain, code when the input does not read as a property list, and
// code when a value cannot be written as one. The description names the fault.
inline constexpr const char* kPropertyListErrorDomain = "NSCocoaErrorDomain";
inline constexpr long kPropertyListReadCorruptError = 3840;
inline constexpr long kPropertyListWriteInvalidError = 3851;

// Containers nest at most this deep, on writing and on reading.
inline constexpr int kPropertyListMaxDepth = 512;

// XML property list text of a value. Absent values inside containers are skipped; the null
// object and plain Objects are not representable: the call fails when any is met.
// Texts (and keys) must be valid UTF-8 made of characters an XML document can hold (no
// control characters other than tab, line feed and carriage return): a text that could not
// be read back fails the write instead of producing a file that no longer reads.
// Dates keep whole seconds.
Result<Data> propertyListXMLData(const Value& value);
// Parses an XML property list. Fails (with an error, never a crash) on malformed input.
// Integers that fit 32 bits read as Int32, others as Int64. Nothing is fetched from the
// network and no entity declaration is accepted.
Result<Value> propertyListFromData(const Data& data);

// Success when propertyListXMLData would accept the value (same checks, no text produced).
Result<void> isValidPropertyList(const Value& value);

// File helpers: read a whole file as a property list; write atomically.
Result<Value> propertyListFromFile(const std::string& path);
Result<void> writePropertyListToFile(const Value& value, const std::string& path);

}  // namespace qimu
