#pragma once
// Property lists: XML write and read (dict, array, string, integer, real, true, false,
// data in base64, date in ISO 8601). Malformed input is rejected with an error.
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

namespace qimu {

// XML property list text of a value. Absent values inside containers are skipped; the null
// object and plain Objects are not representable: the call fails when any is met.
std::optional<Data> propertyListXMLData(const Value& value, Error* error = nullptr);
// Parses an XML property list. Fails (with an error, never a crash) on malformed input.
std::optional<Value> propertyListFromData(const Data& data, Error* error = nullptr);

// File helpers: read a whole file as a property list; write atomically.
std::optional<Value> propertyListFromFile(const std::string& path, Error* error = nullptr);
bool writePropertyListToFile(const Value& value, const std::string& path, Error* error = nullptr);

}  // namespace qimu
