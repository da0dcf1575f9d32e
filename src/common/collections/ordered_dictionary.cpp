/*
 * Keeps keyed values in an order that callers control, with one insertion-ordered Dictionary
 * holding both the entries and the order. The mutators differ only in whether they remove the key
 * before setting it, since setting a present key leaves its place alone while setting a removed
 * one appends it. Archiving writes the key list beside the entries, and decoding uses that list to
 * rebuild the order, repairing it where the two differ.
 */
#include "common/collections/ordered_dictionary.h"

#include <algorithm>

#include "common/collections/nscoder_array.h"
#include "platform/foundation/log.h"

namespace qimu {

namespace {

// objectAtIndex returns a reference, so its out-of-range answer needs a value that outlives the
// call; this static one is shared by all such answers.
const Value& missingOrderedValue() {
  static const Value kAbsent;
  return kAbsent;
}

// Encoding and decoding share these names. If "dictionary" is not found, decoding leaves the
// object empty; if only "array" is missing, the entries keep the stored dictionary's own order.
constexpr char kArrayKey[] = "array";
constexpr char kDictionaryKey[] = "dictionary";

}  // namespace

OrderedDictionary::OrderedDictionary(size_t /*capacity*/) {}

std::shared_ptr<OrderedDictionary> OrderedDictionary::dictionaryWithObjects(
    const Array& objects, const std::vector<std::string>& keys) {
  auto result = std::make_shared<OrderedDictionary>();
  const size_t pairs = std::min(objects.size(), keys.size());
  for (size_t i = 0; i < pairs; ++i) result->setObject(objects[i], keys[i]);
  return result;
}

void OrderedDictionary::setObject(const Value& value, std::string_view key) {
  if (value.isAbsent()) return;
  entries_.set(key, value);
}

void OrderedDictionary::addObject(const Value& value, std::string_view key) {
  if (value.isAbsent()) return;
  // Without the removal, set would update an existing key where it stands instead of moving it to
  // the end.
  entries_.remove(key);
  entries_.set(key, value);
}

void OrderedDictionary::insertObject(const Value& value, std::string_view key, size_t index) {
  if (value.isAbsent()) return;
  entries_.remove(key);
  // The count is taken after the removal. With a, b, c, inserting b at 2 first leaves a, c; 2 is
  // not below 2, so b goes last.
  if (index >= entries_.count()) {
    entries_.set(key, value);
    return;
  }
  // Setting a new key can only append, so a middle position needs a rebuild. With a, b and index
  // 1, the loop sets a, then the new key, then b. The index is below the count here, so the new
  // key is set exactly once.
  Dictionary rebuilt;
  size_t position = 0;
  for (const auto& [existingKey, existingValue] : entries_) {
    if (position++ == index) rebuilt.set(key, value);
    rebuilt.set(existingKey, existingValue);
  }
  entries_ = std::move(rebuilt);
}

void OrderedDictionary::removeObjectForKey(std::string_view key) { entries_.remove(key); }

std::optional<Array> OrderedDictionary::allValues() const {
  if (entries_.empty()) return std::nullopt;
  return entries_.values();
}

std::vector<std::string> OrderedDictionary::reverseKeyEnumerator() const {
  std::vector<std::string> keys = entries_.keys();
  std::reverse(keys.begin(), keys.end());
  return keys;
}

std::optional<std::string> OrderedDictionary::keyAtIndex(size_t index) const {
  if (index >= entries_.count()) return std::nullopt;
  return entries_.entries()[index].first;
}

const Value& OrderedDictionary::objectAtIndex(size_t index) const {
  if (index >= entries_.count()) return missingOrderedValue();
  return entries_.entries()[index].second;
}

void OrderedDictionary::encodeWithCoder(KeyedArchiver& coder) const {
  Array keys;
  keys.reserve(entries_.count());
  for (const auto& [key, value] : entries_) keys.emplace_back(key);
  encodeArray(coder, &keys, kArrayKey);
  encodeDictionary(coder, &entries_, kDictionaryKey);
}

// The listed keys come first, then the unlisted entries. A list of b, x, b with entries a and b
// gives b, a: x has no entry, the second b is already placed, and a is appended by the last loop.
void OrderedDictionary::initWithCoder(KeyedUnarchiver& coder) {
  entries_.clear();
  const std::optional<Array> keys = decodeArray(coder, kArrayKey);
  const std::optional<Dictionary> stored = decodeDictionary(coder, kDictionaryKey);
  if (!stored) return;
  bool disagree = false;
  if (keys) {
    for (const Value& key : *keys) {
      const std::string* text = key.string();
      if (!text || !stored->contains(*text)) {
        disagree = true;
        continue;
      }
      if (entries_.contains(*text)) {
        disagree = true;
        continue;
      }
      entries_.set(*text, stored->get(*text));
    }
  }
  for (const auto& [key, value] : *stored) {
    if (entries_.contains(key)) continue;
    // Only a list that was decoded can disagree; when there is none, the entries are taken over
    // without a log line.
    if (keys) disagree = true;
    entries_.set(key, value);
  }
  if (disagree) qlog("OrderedDictionary: the archived key order does not match its entries; repaired");
}

std::optional<Data> OrderedDictionary::archivedData() const {
  // A copy, so the call works whether or not the dictionary is held by a shared_ptr.
  return archivedDataWithRootObject(Value(std::make_shared<OrderedDictionary>(*this)));
}

std::shared_ptr<OrderedDictionary> OrderedDictionary::OrderedDictionaryForUnarchivedData(
    const Data& data) {
  const auto root = unarchiveObjectWithData(data);
  if (!root) return nullptr;
  return root->objectAs<OrderedDictionary>();
}

std::string OrderedDictionary::descriptionWithLocale(const std::optional<Locale>& locale,
                                                     unsigned level) const {
  // Level 1 puts four spaces before the braces and eight before each key.
  std::string indent;
  for (unsigned i = 0; i < level; ++i) indent += "    ";
  auto textOf = [&](const Value& value) -> std::string {
    if (const std::string* text = value.string()) return *text;
    if (auto nested = value.objectAs<OrderedDictionary>()) {
      return nested->descriptionWithLocale(locale, level);
    }
    return value.description();
  };
  std::string out = indent + "{\n";
  for (const auto& [key, value] : entries_) {
    out += indent + "    " + key + " = " + textOf(value) + ";\n";
  }
  out += indent + "}\n";
  return out;
}

bool OrderedDictionary::isEqual(const Object& other) const {
  if (this == &other) return true;
  const auto* that = dynamic_cast<const OrderedDictionary*>(&other);
  return that && entries_ == that->entries_;
}

}  // namespace qimu
