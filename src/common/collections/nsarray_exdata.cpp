/*
 * Reads list elements by a signed index without leaving the bounds, and turns lists into property
 * lists and back. The typed getters ask the element, or the shared absent value, for its text or
 * dictionary.
 */
#include "common/collections/nsarray_exdata.h"

#include "common/collections/nsdictionary_ex.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"

namespace qimu {

namespace {

// Callers get a reference, so the absent value has to outlive the call; hence the static.
const Value& missingArrayValue() {
  static const Value kAbsent;
  return kAbsent;
}

}  // namespace

const Value& safe_objectAtIndex(const Array& list, int64_t index) {
  // Testing the sign first keeps negative numbers out of the cast; with 3 elements, 2 is the last
  // index served.
  if (index < 0 || static_cast<uint64_t>(index) >= list.size()) return missingArrayValue();
  return list[static_cast<size_t>(index)];
}

const Value& safe_ObjectAtIndex(const Array& list, int64_t index) {
  return safe_objectAtIndex(list, index);
}

const std::string* safe_stringAtIndex(const Array& list, int64_t index) {
  return safe_objectAtIndex(list, index).string();
}

const Dictionary* safe_dictionaryAtIndex(const Array& list, int64_t index) {
  return safe_objectAtIndex(list, index).dictionary();
}

std::optional<Data> data(const Array& list) {
  return xmlPropertyListData(Value(list), true);
}

std::optional<Array> arrayFromSerializationData(const Data& data) {
  const auto root = propertyListFromData(data);
  if (root) {
    if (const Array* list = root->array()) return *list;
  }
  qlog("Serialization failed!");
  return std::nullopt;
}

}  // namespace qimu
