#pragma once
// Small helpers shared by the forum records: nullable texts, and reading and writing them and
// lists of records through a keyed archive.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/value.h"

namespace qimu {

// A text field of a record: some text, or nothing (nil). The empty text is a text.
using OptString = std::optional<std::string>;

// The text as an archive value (nothing stays nothing).
inline Value textValue(const OptString& text) {
  return text ? Value(*text) : Value();
}
// The text stored under `key`; nothing when the key is missing or holds anything but a text.
inline OptString decodeText(KeyedUnarchiver& coder, std::string_view key) {
  Value v = coder.decodeObject(key);
  if (const std::string* s = v.string()) return *s;
  return std::nullopt;
}
// Whether both texts are present and equal (a missing text never equals anything).
inline bool sameText(const OptString& a, const OptString& b) {
  return a && b && *a == *b;
}
// Whether the text is present and not empty.
inline bool hasText(const OptString& text) {
  return text && !text->empty();
}

// A list of records as an archive value (an array of objects).
template <class T>
Value recordListValue(const std::vector<std::shared_ptr<T>>& list) {
  Array out;
  out.reserve(list.size());
  for (const auto& item : list) out.push_back(item ? Value(ObjectPtr(item)) : Value::null());
  return Value(std::move(out));
}
// The records of class T (or a subclass) in an array value; other elements are dropped.
// Nothing when the value is not an array.
template <class T>
std::optional<std::vector<std::shared_ptr<T>>> recordListFrom(const Value& value) {
  const Array* array = value.array();
  if (!array) return std::nullopt;
  std::vector<std::shared_ptr<T>> out;
  for (const Value& element : *array) {
    if (auto record = element.objectAs<T>()) out.push_back(std::move(record));
  }
  return out;
}

}  // namespace qimu
