#pragma once
// OrderedDictionary: a mutable dictionary that remembers the order in which its keys were
// added. Screens hold board sections, sub-board lists and channels in it, in the order the
// site gave them, and keep it in the user defaults as a keyed archive.
//
// The entries live in one insertion-ordered Dictionary whose order is the key order, so the
// order always lists exactly the keys present, each once. The dictionary helpers of
// nsdictionary_ex.h apply through dictionary().
//
// Archive form: "array" holds the key list and "dictionary" the entries, each a complete
// keyed archive of its own stored as bytes (nscoder_array.h).
//
// Not thread-safe: used on the main thread.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class OrderedDictionary : public Object, public Coding {
 public:
  // An empty ordered dictionary (the bare state is the initialised one).
  OrderedDictionary() = default;
  // initWithCapacity: the capacity is only a hint.
  explicit OrderedDictionary(size_t capacity);

  // Each pair (objects[i], keys[i]) set in order (a repeated key keeps its first place and
  // takes its last value); objects or keys without a partner are left out.
  static std::shared_ptr<OrderedDictionary> dictionaryWithObjects(
      const Array& objects, const std::vector<std::string>& keys);

  std::string className() const override { return "OrderedDictionary"; }

  size_t count() const { return entries_.count(); }
  // The value; absent when the key is not there.
  const Value& objectForKey(std::string_view key) const { return entries_.get(key); }

  // A new key is appended to the order; an existing key keeps its place and gets the new
  // value. An absent value stores nothing.
  void setObject(const Value& value, std::string_view key);
  // An existing key is first removed, so the key always ends up last. An absent value stores
  // nothing.
  void addObject(const Value& value, std::string_view key);
  // An existing key is first removed; the key is then inserted at `index` of the order that
  // remains. An index beyond that order's end puts the key last. An absent value stores
  // nothing.
  void insertObject(const Value& value, std::string_view key, size_t index);
  void removeObjectForKey(std::string_view key);
  void removeAllObjects() { entries_.clear(); }

  // The keys in order.
  std::vector<std::string> allKeys() const { return entries_.keys(); }
  // The values in key order; nullopt (not an empty list) when the dictionary is empty.
  std::optional<Array> allValues() const;
  // The keys in order / in reverse order.
  std::vector<std::string> keyEnumerator() const { return allKeys(); }
  std::vector<std::string> reverseKeyEnumerator() const;
  // Enumerating the dictionary itself follows the order: (key, value) entries.
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // The key / value at a position of the order; nullopt / absent when out of range.
  std::optional<std::string> keyAtIndex(size_t index) const;
  const Value& objectAtIndex(size_t index) const;

  // A plain dictionary with the same entries, owned by the caller.
  Dictionary copy() const { return entries_; }
  // The entries in key order, for the dictionary helpers.
  const Dictionary& dictionary() const { return entries_; }

  void encodeWithCoder(KeyedArchiver& coder) const override;
  // Reads the key order, then the entries. An archive whose two parts disagree keeps the
  // listed keys that have an entry, in their order, followed by the entries the order left
  // out; a listed key without an entry is dropped (and logged).
  void initWithCoder(KeyedUnarchiver& coder) override;

  // The keyed archive of the whole ordered dictionary.
  std::optional<Data> archivedData() const;
  // The root of the archive when it is an ordered dictionary, else nullptr.
  static std::shared_ptr<OrderedDictionary> OrderedDictionaryForUnarchivedData(const Data& data);

  // "{\n", then "    key = value;\n" per entry in order, then "}\n", every line preceded by
  // four spaces per level. A text shows as itself, a nested ordered dictionary by its own
  // text at the same level, any other value by its description.
  std::string descriptionWithLocale(const std::optional<Locale>& locale, unsigned level) const;
  std::string description() const override { return descriptionWithLocale(std::nullopt, 0); }

  // Same entries (the order does not count), as dictionaries compare.
  bool isEqual(const Object& other) const override;

 private:
  Dictionary entries_;
};

}  // namespace qimu
