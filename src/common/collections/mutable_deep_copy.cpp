/*
 * Copies a nested value by recursion: mutableDeepCopy rebuilds lists itself and hands dictionaries
 * to deepCopyEntries, which calls back for the value of each entry.
 */
#include "common/collections/mutable_deep_copy.h"

#include "common/collections/ordered_dictionary.h"

namespace qimu {

namespace {

Dictionary deepCopyEntries(const Dictionary& source) {
  Dictionary copy;
  for (const auto& [key, value] : source) copy.set(key, mutableDeepCopy(value));
  return copy;
}

}  // namespace

Value mutableDeepCopy(const Value& value) {
  if (const Array* list = value.array()) {
    Array copy;
    copy.reserve(list->size());
    for (const Value& element : *list) copy.push_back(mutableDeepCopy(element));
    return Value(std::move(copy));
  }
  if (const Dictionary* dictionary = value.dictionary()) {
    return Value(deepCopyEntries(*dictionary));
  }
  // Without this branch an ordered dictionary would reach the last return and be shared with the
  // original.
  if (auto ordered = value.objectAs<OrderedDictionary>()) {
    return Value(deepCopyEntries(ordered->dictionary()));
  }
  // Strings, numbers, data and dates are values already; other objects are shared.
  return value;
}

}  // namespace qimu
