#include "platform/foundation/keyed_archive.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "platform/foundation/class_registry.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/ustring.h"

// Archive layout. The archive is a dictionary
//   {"$archiver": "KeyedArchive", "$version": 1, "$root": node}
// where a node is made only of property-list kinds:
//   string, bool, data, integer (Int32)  the value itself
//   array                                an array of nodes
//   {"$class": "$nil"}                   nil (a key that was encoded with no value)
//   {"$class": "$null"}                  the null object
//   {"$class": "$int64", "value": n}     Int64
//   {"$class": "$double", "value": t}    Double, t its shortest round-trip text
//   {"$class": "$date", "value": t}      Date, t its seconds since 1970 as above
//   {"$class": "$string", "utf8": d}     a string that an XML text cannot carry unchanged
//                                        (invalid UTF-8, a carriage return, a control
//                                        character), kept as its bytes
//   {"$class": "$dict", "keys": [...], "values": [...]}  a dictionary, in key order
//   {"$class": "Name", key: node, ...}   a record of the registered class Name, with its
//                                        keys ('$'-prefixed keys stored with one more '$')
// Numbers and dates are tagged so that they come back with their exact kind and value,
// whatever the property-list layer does with integers, reals and dates.

namespace qimu {

namespace {

constexpr char kArchiverKey[] = "$archiver";
constexpr char kArchiverName[] = "KeyedArchive";
constexpr char kVersionKey[] = "$version";
constexpr int32_t kArchiveVersion = 1;
constexpr char kRootKey[] = "$root";
constexpr char kClassKey[] = "$class";
constexpr char kValueKey[] = "value";

constexpr char kNilTag[] = "$nil";
constexpr char kNullTag[] = "$null";
constexpr char kInt64Tag[] = "$int64";
constexpr char kDoubleTag[] = "$double";
constexpr char kDateTag[] = "$date";
constexpr char kStringTag[] = "$string";
constexpr char kDictTag[] = "$dict";

// Nesting of the archive being written or read on this thread, embedded archives included
// (they are read from inside a record's initWithCoder, on the same stack).
thread_local int tNestingDepth = 0;

class DepthGuard {
 public:
  DepthGuard() { ++tNestingDepth; }
  ~DepthGuard() { --tNestingDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool tooDeep() const { return tNestingDepth > kKeyedArchiveMaxDepth; }
};

Error archiveError(long code, std::string description) {
  return Error::withDescription(kKeyedArchiveErrorDomain, code, std::move(description));
}

Error corrupt(std::string what) {
  return archiveError(kKeyedArchiveErrorCorrupt, "The archive is damaged: " + what);
}

std::string escapeKey(std::string_view key) {
  std::string out;
  if (!key.empty() && key.front() == '$') out.push_back('$');
  out.append(key);
  return out;
}

Value tagged(const char* tag) {
  return Value(Dictionary{{kClassKey, Value(tag)}});
}
Value tagged(const char* tag, const char* field, Value value) {
  return Value(Dictionary{{kClassKey, Value(tag)}, {field, std::move(value)}});
}

std::string formatDouble(double d) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

std::optional<double> parseDouble(const Value& v) {
  const std::string* s = v.string();
  if (!s || s->empty()) return std::nullopt;
  double d = 0;
  auto res = std::from_chars(s->data(), s->data() + s->size(), d);
  if (res.ec != std::errc() || res.ptr != s->data() + s->size()) return std::nullopt;
  return d;
}

// True when an XML property list carries the text unchanged: valid UTF-8 (no surrogates,
// no overlong forms) and no character that XML forbids or rewrites (control characters
// other than tab and line feed; a carriage return is normalised away by XML readers).
bool isPlainXMLText(const std::string& s) {
  if (!isValidUTF8(s)) return false;
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') return false;
  }
  // U+FFFE and U+FFFF (in well-formed UTF-8 these bytes are nothing else).
  return s.find("\xEF\xBF\xBE") == std::string::npos &&
         s.find("\xEF\xBF\xBF") == std::string::npos;
}

// The number a node holds, for the typed decoders; nullopt for anything else.
std::optional<Value> numberOf(const Value& node) {
  if (node.isNumber()) return node;
  const Dictionary* d = node.dictionary();
  if (!d) return std::nullopt;
  const std::string* tag = d->get(kClassKey).string();
  if (!tag) return std::nullopt;
  const Value& v = d->get(kValueKey);
  if (*tag == kInt64Tag && v.isInteger()) return Value(static_cast<int64_t>(v.longLongValue()));
  if (*tag == kDoubleTag) {
    if (auto x = parseDouble(v)) return Value(*x);
  }
  return std::nullopt;
}

// Integer reading of a number: exact for integers and bools, truncated for doubles; nullopt
// when a double is not finite or lies outside [lo, hi].
std::optional<int64_t> integerOf(const Value& number, double lo, double hi) {
  if (number.isDouble()) {
    double d = number.doubleValue();
    if (!std::isfinite(d) || d < lo || d >= hi) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return number.longLongValue();
}

constexpr double kTwo63 = 9223372036854775808.0;

}  // namespace

struct ArchiveWriteState {
  std::optional<Error> error;
  bool failed() const { return error.has_value(); }
  void fail(Error e) {
    if (!error) error = std::move(e);
  }
};

struct ArchiveReadState {
  std::optional<Error> error;
  bool failed() const { return error.has_value(); }
  void fail(Error e) {
    if (!error) error = std::move(e);
  }
};

// The two walks over the tree; a friend of the coders so that it alone creates them.
class ArchiveCodec {
 public:
  // The node of a value; absent for an absent value and after a failure (see state.failed()).
  static Value encode(const Value& v, ArchiveWriteState& state) {
    if (state.failed() || v.isAbsent()) return Value();
    DepthGuard depth;
    if (depth.tooDeep()) {
      state.fail(
          archiveError(kKeyedArchiveErrorTooDeep, "The value is nested too deeply to archive"));
      return Value();
    }
    switch (v.type()) {
      case Value::Type::Absent:
        return Value();
      case Value::Type::Null:
        return tagged(kNullTag);
      case Value::Type::Bool:
      case Value::Type::Int32:
      case Value::Type::Data:
        return v;
      case Value::Type::Int64:
        return tagged(kInt64Tag, kValueKey, v);
      case Value::Type::Double:
        return tagged(kDoubleTag, kValueKey, Value(formatDouble(v.doubleValue())));
      case Value::Type::Date:
        return tagged(kDateTag, kValueKey, Value(formatDouble(v.date()->timeIntervalSince1970())));
      case Value::Type::String:
        if (isPlainXMLText(*v.string())) return v;
        return tagged(kStringTag, "utf8", Value(dataFromString(*v.string())));
      case Value::Type::Array: {
        Array out;
        out.reserve(v.array()->size());
        for (const Value& element : *v.array()) {
          if (element.isAbsent()) continue;
          Value node = encode(element, state);
          if (state.failed()) return Value();
          out.push_back(std::move(node));
        }
        return Value(std::move(out));
      }
      case Value::Type::Dictionary: {
        Array keys;
        Array values;
        for (const auto& [k, element] : *v.dictionary()) {
          if (element.isAbsent()) continue;
          Value keyNode = encode(Value(k), state);
          Value node = encode(element, state);
          if (state.failed()) return Value();
          keys.push_back(std::move(keyNode));
          values.push_back(std::move(node));
        }
        return Value(Dictionary{{kClassKey, Value(kDictTag)},
                                {"keys", Value(std::move(keys))},
                                {"values", Value(std::move(values))}});
      }
      case Value::Type::Object:
        return encodeRecord(v.object(), state);
    }
    return Value();
  }

  static Value encodeRecord(const ObjectPtr& object, ArchiveWriteState& state) {
    const std::string name = object->className();
    // An unregistered class would write an archive that can never be read back; refuse it
    // now, while the caller still holds the data.
    if (!ClassRegistry::shared().isRegistered(name)) {
      state.fail(
          archiveError(kKeyedArchiveErrorUnknownClass,
                       "The class '" + name + "' is not registered, so it cannot be archived"));
      return Value();
    }
    const auto* coding = dynamic_cast<const Coding*>(object.get());
    if (!coding) {
      state.fail(archiveError(kKeyedArchiveErrorNotCoding,
                              "The class '" + name + "' does not support archiving"));
      return Value();
    }
    KeyedArchiver coder(state);
    coder.fields_.set(kClassKey, Value(name));
    try {
      coding->encodeWithCoder(coder);
    } catch (const std::exception& e) {
      state.fail(archiveError(kKeyedArchiveErrorRecordFailed,
                              "Archiving '" + name + "' failed: " + e.what()));
    } catch (...) {
      state.fail(archiveError(kKeyedArchiveErrorRecordFailed, "Archiving '" + name + "' failed"));
    }
    if (state.failed()) return Value();
    return Value(std::move(coder.fields_));
  }

  static Value nilNode() { return tagged(kNilTag); }

  // The value of a node; absent for nil; nullopt after a failure (see state.error).
  static std::optional<Value> decode(const Value& node, ArchiveReadState& state) {
    if (state.failed()) return std::nullopt;
    DepthGuard depth;
    if (depth.tooDeep()) {
      state.fail(
          archiveError(kKeyedArchiveErrorTooDeep, "The archive is nested too deeply to read"));
      return std::nullopt;
    }
    switch (node.type()) {
      case Value::Type::Bool:
      case Value::Type::Int32:
      case Value::Type::Double:
      case Value::Type::String:
      case Value::Type::Data:
      case Value::Type::Date:
        return node;
      case Value::Type::Int64: {
        int64_t i = node.longLongValue();
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) {
          return Value(static_cast<int32_t>(i));
        }
        return node;
      }
      case Value::Type::Array: {
        Array out;
        out.reserve(node.array()->size());
        for (const Value& element : *node.array()) {
          auto v = decode(element, state);
          if (!v) return std::nullopt;
          if (!v->isAbsent()) out.push_back(std::move(*v));
        }
        return Value(std::move(out));
      }
      case Value::Type::Dictionary:
        return decodeTagged(*node.dictionary(), state);
      case Value::Type::Absent:
      case Value::Type::Null:
      case Value::Type::Object:
        break;
    }
    state.fail(corrupt("unexpected value " + node.description()));
    return std::nullopt;
  }

  static std::optional<Value> decodeTagged(const Dictionary& d, ArchiveReadState& state) {
    const std::string* tag = d.get(kClassKey).string();
    if (!tag) {
      state.fail(corrupt("an entry has no class name"));
      return std::nullopt;
    }
    const Value& v = d.get(kValueKey);
    if (*tag == kNilTag) return Value();
    if (*tag == kNullTag) return Value::null();
    if (*tag == kInt64Tag) {
      if (v.isInteger()) return Value(static_cast<int64_t>(v.longLongValue()));
      state.fail(corrupt("a 64-bit integer has no value"));
      return std::nullopt;
    }
    if (*tag == kDoubleTag || *tag == kDateTag) {
      auto x = parseDouble(v);
      if (!x) {
        state.fail(corrupt("a number or date has no readable value"));
        return std::nullopt;
      }
      if (*tag == kDoubleTag) return Value(*x);
      return Value(Date::fromTimeIntervalSince1970(*x));
    }
    if (*tag == kStringTag) {
      if (const Data* bytes = d.get("utf8").data()) return Value(stringFromData(*bytes));
      state.fail(corrupt("a string has no bytes"));
      return std::nullopt;
    }
    if (*tag == kDictTag) return decodeDictionary(d, state);
    if (!tag->empty() && tag->front() == '$') {
      state.fail(corrupt("unknown entry kind '" + *tag + "'"));
      return std::nullopt;
    }
    return decodeRecord(*tag, d, state);
  }

  static std::optional<Value> decodeDictionary(const Dictionary& d, ArchiveReadState& state) {
    const Array* keys = d.get("keys").array();
    const Array* values = d.get("values").array();
    if (!keys || !values || keys->size() != values->size()) {
      state.fail(corrupt("a dictionary's keys and values do not match"));
      return std::nullopt;
    }
    Dictionary out;
    for (size_t i = 0; i < keys->size(); ++i) {
      auto key = decode((*keys)[i], state);
      if (!key) return std::nullopt;
      if (!key->isString()) {
        state.fail(corrupt("a dictionary key is not a string"));
        return std::nullopt;
      }
      auto value = decode((*values)[i], state);
      if (!value) return std::nullopt;
      out.set(*key->string(), std::move(*value));
    }
    return Value(std::move(out));
  }

  static std::optional<Value> decodeRecord(const std::string& name, const Dictionary& fields,
                                           ArchiveReadState& state) {
    ObjectPtr object = ClassRegistry::shared().create(name);
    if (!object) {
      state.fail(archiveError(kKeyedArchiveErrorUnknownClass,
                              "The archive holds an object of the unknown class '" + name + "'"));
      return std::nullopt;
    }
    auto* coding = dynamic_cast<Coding*>(object.get());
    if (!coding) {
      state.fail(archiveError(kKeyedArchiveErrorNotCoding,
                              "The class '" + name + "' does not support archiving"));
      return std::nullopt;
    }
    KeyedUnarchiver coder(state, fields);
    try {
      coding->initWithCoder(coder);
    } catch (const std::exception& e) {
      state.fail(archiveError(kKeyedArchiveErrorRecordFailed,
                              "Reading '" + name + "' failed: " + e.what()));
    } catch (...) {
      state.fail(archiveError(kKeyedArchiveErrorRecordFailed, "Reading '" + name + "' failed"));
    }
    if (state.failed()) return std::nullopt;
    return Value(std::move(object));
  }
};

// ---- KeyedArchiver

void KeyedArchiver::store(std::string_view key, Value node) {
  if (state_.failed()) return;
  fields_.set(escapeKey(key), std::move(node));
}

void KeyedArchiver::encodeObject(const Value& value, std::string_view key) {
  if (state_.failed()) return;
  if (value.isAbsent()) {
    store(key, ArchiveCodec::nilNode());
    return;
  }
  Value node = ArchiveCodec::encode(value, state_);
  if (!state_.failed()) store(key, std::move(node));
}

void KeyedArchiver::encodeBool(bool value, std::string_view key) {
  store(key, Value(value));
}
void KeyedArchiver::encodeInt32(int32_t value, std::string_view key) {
  store(key, Value(value));
}
void KeyedArchiver::encodeInteger(int64_t value, std::string_view key) {
  encodeInt64(value, key);
}
void KeyedArchiver::encodeInt64(int64_t value, std::string_view key) {
  store(key, tagged(kInt64Tag, kValueKey, Value(value)));
}
void KeyedArchiver::encodeUInt64(uint64_t value, std::string_view key) {
  // Same 64 bits, read back by decodeUInt64 (or decodeInt64) unchanged.
  encodeInt64(static_cast<int64_t>(value), key);
}
void KeyedArchiver::encodeFloat(float value, std::string_view key) {
  encodeDouble(static_cast<double>(value), key);
}
void KeyedArchiver::encodeDouble(double value, std::string_view key) {
  store(key, tagged(kDoubleTag, kValueKey, Value(formatDouble(value))));
}

Result<void> KeyedArchiver::encodeArchive(const Value& root, std::string_view key) {
  if (state_.failed()) return *state_.error;
  if (root.isAbsent()) {
    store(key, ArchiveCodec::nilNode());
    return {};
  }
  auto bytes = archivedDataWithRootObject(root);
  if (!bytes) return std::move(bytes).error();
  store(key, Value(std::move(*bytes)));
  return {};
}

// ---- KeyedUnarchiver

const Value& KeyedUnarchiver::raw(std::string_view key) const {
  return fields_.get(escapeKey(key));
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const {
  return fields_.contains(escapeKey(key));
}

Value KeyedUnarchiver::decodeObject(std::string_view key) {
  const Value& node = raw(key);
  if (node.isAbsent() || state_.failed()) return Value();
  auto v = ArchiveCodec::decode(node, state_);
  return v ? std::move(*v) : Value();
}

bool KeyedUnarchiver::decodeBool(std::string_view key) const {
  auto n = numberOf(raw(key));
  if (!n) return false;
  return n->isDouble() ? n->doubleValue() != 0 : n->longLongValue() != 0;
}

int32_t KeyedUnarchiver::decodeInt32(std::string_view key) const {
  auto n = numberOf(raw(key));
  if (!n) return 0;
  auto i = integerOf(*n, -2147483648.0, 2147483648.0);
  if (!i || *i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max())
    return 0;
  return static_cast<int32_t>(*i);
}

int64_t KeyedUnarchiver::decodeInteger(std::string_view key) const {
  return decodeInt64(key);
}

int64_t KeyedUnarchiver::decodeInt64(std::string_view key) const {
  auto n = numberOf(raw(key));
  if (!n) return 0;
  return integerOf(*n, -kTwo63, kTwo63).value_or(0);
}

uint64_t KeyedUnarchiver::decodeUInt64(std::string_view key) const {
  auto n = numberOf(raw(key));
  if (!n) return 0;
  if (n->isDouble()) {
    double d = n->doubleValue();
    if (!std::isfinite(d) || d < 0 || d >= 2 * kTwo63) return 0;
    return static_cast<uint64_t>(d);
  }
  return static_cast<uint64_t>(n->longLongValue());
}

float KeyedUnarchiver::decodeFloat(std::string_view key) const {
  double d = decodeDouble(key);
  // Converting a double beyond the float range is undefined; it reads as the infinity of
  // its sign.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
    return std::copysign(std::numeric_limits<float>::infinity(),
                         static_cast<float>(d > 0 ? 1 : -1));
  }
  return static_cast<float>(d);
}

double KeyedUnarchiver::decodeDouble(std::string_view key) const {
  auto n = numberOf(raw(key));
  return n ? n->doubleValue() : 0.0;
}

Result<Value> KeyedUnarchiver::decodeArchive(std::string_view key) {
  const Value& node = raw(key);
  if (node.isAbsent() || state_.failed()) return Value();
  const Data* bytes = node.data();
  if (!bytes) {
    // Nil was stored (encodeArchive of nothing): no error, no value.
    if (const Dictionary* d = node.dictionary(); d && d->get(kClassKey) == Value(kNilTag))
      return Value();
    return corrupt("the value under '" + std::string(key) + "' is not an embedded archive");
  }
  if (bytes->empty())
    return corrupt("the embedded archive under '" + std::string(key) + "' is empty");
  return unarchiveObjectWithData(*bytes);
}

// ---- Whole archives

Result<Value> archiveToValue(const Value& root) {
  try {
    ArchiveWriteState state;
    Value node = root.isAbsent() ? ArchiveCodec::nilNode() : ArchiveCodec::encode(root, state);
    if (state.failed()) return *state.error;
    return Value(Dictionary{{kArchiverKey, Value(kArchiverName)},
                            {kVersionKey, Value(kArchiveVersion)},
                            {kRootKey, std::move(node)}});
  } catch (const std::exception& e) {
    return archiveError(kKeyedArchiveErrorRecordFailed,
                        std::string("Archiving failed: ") + e.what());
  }
}

Result<Value> unarchiveFromValue(const Value& archive) {
  try {
    const Dictionary* d = archive.dictionary();
    if (!d || d->get(kArchiverKey) != Value(kArchiverName))
      return corrupt("it is not a keyed archive");
    const Value& version = d->get(kVersionKey);
    if (!version.isInteger() || version.longLongValue() != kArchiveVersion)
      return corrupt("unsupported archive version " + version.description());
    const Value& node = d->get(kRootKey);
    if (node.isAbsent()) return corrupt("the archive has no root");
    ArchiveReadState state;
    auto root = ArchiveCodec::decode(node, state);
    if (!root) return state.error ? *state.error : corrupt("the root could not be read");
    return std::move(*root);
  } catch (const std::exception& e) {
    return archiveError(kKeyedArchiveErrorRecordFailed,
                        std::string("Unarchiving failed: ") + e.what());
  }
}

Result<Data> archivedDataWithRootObject(const Value& root) {
  auto archive = archiveToValue(root);
  if (!archive) return std::move(archive).error();
  return propertyListXMLData(*archive);
}

Result<Value> unarchiveObjectWithData(const Data& data) {
  if (data.empty()) return corrupt("there are no bytes");
  auto archive = propertyListFromData(data);
  if (!archive) {
    return corrupt("the bytes are not a property list (" + archive.error().localizedDescription() +
                   ")");
  }
  return unarchiveFromValue(*archive);
}

}  // namespace qimu
