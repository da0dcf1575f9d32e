#pragma once
// The dynamic value of the platform: what JSON, property lists, user defaults, keyed
// archives and user-info dictionaries hold.
//
// A default-constructed Value is absent (nil); Value::null() is the null object, which is
// a value of its own. Numbers keep their kind (bool, int32, int64, double). Arrays and
// dictionaries have value semantics with copy-on-write, so copies are cheap.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/date.h"
#include "platform/foundation/object.h"

namespace qimu {

class Value;
class Dictionary;
using Array = std::vector<Value>;

class Value {
 public:
  enum class Type { Absent, Null, Bool, Int32, Int64, Double, String, Data, Date, Array, Dictionary, Object };

  Value() = default;
  static Value null();
  Value(std::nullptr_t) {}  // absent, as nil
  Value(bool b) : v_(b) {}
  Value(int32_t i) : v_(i) {}
  Value(int64_t i) : v_(i) {}
  Value(long long i) : v_(static_cast<int64_t>(i)) {}
  Value(uint32_t i) : v_(static_cast<int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(const char* s);
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(qimu::Data d);
  Value(qimu::Date d) : v_(d) {}
  Value(qimu::Array a);
  Value(qimu::Dictionary d);
  Value(ObjectPtr o);
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
  Value(std::shared_ptr<T> o) : Value(ObjectPtr(std::move(o))) {}

  Type type() const;
  bool isAbsent() const { return type() == Type::Absent; }
  bool isNull() const { return type() == Type::Null; }
  // Absent or the null object.
  bool isNil() const { return isAbsent() || isNull(); }
  bool isBool() const { return type() == Type::Bool; }
  // Any of bool, int32, int64, double (the platform's number).
  bool isNumber() const;
  bool isInteger() const { return type() == Type::Int32 || type() == Type::Int64; }
  bool isDouble() const { return type() == Type::Double; }
  bool isString() const { return type() == Type::String; }
  bool isData() const { return type() == Type::Data; }
  bool isDate() const { return type() == Type::Date; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }
  bool isObject() const { return type() == Type::Object; }
  explicit operator bool() const { return !isAbsent(); }

  // Typed access; nullptr when the value is of another kind.
  const std::string* string() const;
  const qimu::Data* data() const;
  const qimu::Date* date() const;
  const qimu::Array* array() const;
  const qimu::Dictionary* dictionary() const;
  ObjectPtr object() const;
  template <class T>
  std::shared_ptr<T> objectAs() const {
    return std::dynamic_pointer_cast<T>(object());
  }
  // Mutable access (copy-on-write); turns an absent value into an empty container.
  qimu::Array& mutableArray();
  qimu::Dictionary& mutableDictionary();

  // The platform's conversions, as numbers and texts answer them: a number converts,
  // a text is read as a leading decimal number ("12abc" -> 12, "yes"/"true" -> true for
  // boolValue), anything else gives 0 / false.
  int32_t intValue() const;
  int64_t longLongValue() const;
  double doubleValue() const;
  bool boolValue() const;
  // Texts as they stand, numbers by their description; "" for anything else.
  std::string stringValue() const;

  // The platform's description text: "<null>" for null, numbers in decimal (bools as 1/0,
  // doubles in shortest round-trip form), texts as they are, containers in the
  // platform's bracketed layout. Absent values describe as "(null)".
  std::string description() const;

  // Value equality: numbers compare by value across kinds (as the platform's numbers
  // do), containers element by element, objects by Object::isEqual.
  bool operator==(const Value& other) const;

  // Dictionary/array shortcuts: absent when not a container or out of range.
  const Value& operator[](std::string_view key) const;
  const Value& operator[](size_t index) const;

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  using Storage = std::variant<std::monostate, NullTag, bool, int32_t, int64_t, double, std::string,
                               std::shared_ptr<qimu::Data>, qimu::Date, std::shared_ptr<qimu::Array>,
                               std::shared_ptr<qimu::Dictionary>, ObjectPtr>;
  Storage v_;
};

// A dictionary with text keys that keeps its keys in insertion order.
class Dictionary {
 public:
  using Entry = std::pair<std::string, Value>;

  Dictionary() = default;
  Dictionary(std::initializer_list<Entry> entries);

  size_t size() const { return entries_.size(); }
  size_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(std::string_view key) const { return indexOf(key).has_value(); }

  // The value under key, or an absent value.
  const Value& get(std::string_view key) const;
  const Value& operator[](std::string_view key) const { return get(key); }
  // Sets key (kept at its place when present, appended otherwise). Setting an absent
  // value removes the key.
  void set(std::string_view key, Value value);
  // Mutable reference to the value under key, inserting an absent value when missing.
  Value& at(std::string_view key);
  bool remove(std::string_view key);
  void clear() {
    entries_.clear();
    index_.clear();
  }

  std::vector<std::string> keys() const;
  std::vector<Value> values() const;
  const std::vector<Entry>& entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Same keys mapping to equal values; key order does not matter.
  bool operator==(const Dictionary& other) const;

 private:
  // Small dictionaries are searched in order; from kIndexedSize entries on, a hash index
  // (kept up to date by every change, so reads never write) finds keys.
  static constexpr size_t kIndexedSize = 16;
  std::optional<size_t> indexOf(std::string_view key) const;
  void rebuildIndex();
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace qimu
