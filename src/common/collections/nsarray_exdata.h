#pragma once
// The array category EXData: element access with a bounds test and typed twins, and the
// list as an XML property list.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/value.h"

namespace qimu {

// The element; absent when the index is negative or not below the count.
const Value& safe_objectAtIndex(const Array& list, int64_t index);
const Value& safe_ObjectAtIndex(const Array& list, int64_t index);
// The element when it is a text / a dictionary; nullptr when it is not, or when the index is
// out of range.
const std::string* safe_stringAtIndex(const Array& list, int64_t index);
const Dictionary* safe_dictionaryAtIndex(const Array& list, int64_t index);

// The list as XML property-list data; nullopt when it is not a valid property list, with the
// log line "Serialization failed!" when the writer fails or gives no data.
std::optional<Data> data(const Array& list);
// The list a property list holds; nullopt with the log line "Serialization failed!" when the
// data does not read or its root is not a list.
std::optional<Array> arrayFromSerializationData(const Data& data);

}  // namespace qimu
