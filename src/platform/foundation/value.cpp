/*
 * Implements a dynamic value and an insertion-ordered dictionary of such values. A value's storage
 * is a variant whose active alternative gives its kind, and conversions, description and equality
 * branch on that kind. Data, arrays and dictionaries sit behind shared pointers, so copies share
 * them until a mutable accessor clones the container it is about to hand out. Lookups that find
 * nothing refer to one shared absent value, so chained subscripts can run through missing keys.
 * The dictionary keeps its entries in a vector, with a hash index of positions that insertions and
 * removals must keep in step.
 */
#include "platform/foundation/value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace qimu {

namespace {

// Lookups return references, so a miss needs an object that outlives the call; this one lives
// until the program ends.
const Value& absentValue() {
  static const Value absent;
  return absent;
}

std::string describeDouble(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buf[64];
  // Without a format argument to_chars writes the shortest text that reads back as the same
  // double: 0.1 gives "0.1" and 5.0 gives "5". It ignores the locale and adds no terminator, hence
  // the end pointer below.
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, res.ptr);
  // Both zeros compare equal, so they are made to read the same too.
  if (s == "-0") s = "0";
  return s;
}

// Leading decimal number of a text, as the platform's intValue/doubleValue read it:
// leading white space skipped, optional sign, digits; anything unreadable is 0.
double leadingDouble(const std::string& s) {
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  char* end = nullptr;
  double d = std::strtod(p, &end);
  // When strtod reads nothing it leaves end at p. Otherwise trailing text is ignored, so "1.5e3x"
  // gives 1500.
  if (end == p || std::isnan(d)) return 0;
  return d;
}

// Reads the digits without going through double, which would lose precision above 2^53. Reading
// stops at the first non-digit, so "-12.9" gives -12, and values out of range clamp to the nearest
// int64 limit.
int64_t leadingInteger(const std::string& s) {
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  uint64_t acc = 0;
  bool overflow = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Tests before multiplying, because unsigned arithmetic would wrap silently. Once set, the
    // flag freezes acc while the remaining digits are skipped.
    if (acc > (std::numeric_limits<uint64_t>::max() - (*p - '0')) / 10) overflow = true;
    if (!overflow) acc = acc * 10 + (*p - '0');
  }
  // The negative side reaches one further: 2^63 against 2^63 - 1.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  if (overflow || acc > limit) acc = limit;
  // A magnitude of 2^63 does not fit int64_t, so the minimum is returned directly instead of being
  // negated.
  if (negative) return acc == limit ? std::numeric_limits<int64_t>::min() : -int64_t(acc);
  return int64_t(acc);
}

void indent(std::string& out, int level) { out.append(size_t(level) * 4, ' '); }

// An empty text is quoted so that it stays visible. Bytes from 0x80 up pass as they are, so
// non-ASCII letters alone do not bring quotes.
bool needsQuotes(const std::string& s) {
  if (s.empty()) return true;
  for (unsigned char c : s) {
    if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80)) return true;
  }
  return false;
}

std::string describeNested(const Value& v, int level);

// Quoting applies just to texts inside a container; a text described on its own stays bare. The
// key "a b" prints as "a b" in quotes, while a_b prints without them.
std::string describeElement(const Value& v, int level) {
  if (v.isString()) {
    const std::string& s = *v.string();
    if (!needsQuotes(s)) return s;
    std::string q = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') q.push_back('\\');
      q.push_back(c);
    }
    return q + "\"";
  }
  return describeNested(v, level);
}

// Calls itself through describeElement for inner containers, one level deeper each time. The
// opening bracket is not indented, because it follows either the caller's indentation or " = ";
// the closing one is indented to the container's own level.
std::string describeNested(const Value& v, int level) {
  if (const Array* a = v.array()) {
    std::string out = "(\n";
    for (size_t i = 0; i < a->size(); ++i) {
      indent(out, level + 1);
      out += describeElement((*a)[i], level + 1);
      out += i + 1 < a->size() ? ",\n" : "\n";
    }
    indent(out, level);
    return out + ")";
  }
  if (const Dictionary* d = v.dictionary()) {
    std::string out = "{\n";
    for (const auto& [k, val] : *d) {
      indent(out, level + 1);
      out += describeElement(Value(k), level + 1) + " = " + describeElement(val, level + 1) + ";\n";
    }
    indent(out, level);
    return out + "}";
  }
  if (const Data* d = v.data()) {
    static const char* hex = "0123456789abcdef";
    std::string out = "<";
    for (size_t i = 0; i < d->size(); ++i) {
      // Groups the bytes by four: five bytes 1 to 5 print as <01020304 05>.
      if (i && i % 4 == 0) out += ' ';
      out += hex[(*d)[i] >> 4];
      out += hex[(*d)[i] & 15];
    }
    return out + ">";
  }
  // Value::description sends data, arrays and dictionaries back here, but those have returned
  // above, so the two functions cannot call each other endlessly.
  return v.description();
}

}  // namespace

Value Value::null() {
  Value v;
  v.v_ = NullTag{};
  return v;
}

Value::Value(const char* s) {
  // A null pointer leaves the value absent; building a std::string from it would be undefined.
  if (s) v_ = std::string(s);
}
Value::Value(qimu::Data d) : v_(std::make_shared<qimu::Data>(std::move(d))) {}
Value::Value(qimu::Array a) : v_(std::make_shared<qimu::Array>(std::move(a))) {}
Value::Value(qimu::Dictionary d) : v_(std::make_shared<qimu::Dictionary>(std::move(d))) {}
Value::Value(ObjectPtr o) {
  // A null pointer makes an absent value rather than an Object with nothing behind it.
  if (o) v_ = std::move(o);
}

// The cast relies on Type listing its kinds in the same order as the alternatives of Storage.
// Adding or moving a kind must be done in both places.
Value::Type Value::type() const { return static_cast<Type>(v_.index()); }

bool Value::isNumber() const {
  switch (type()) {
    case Type::Bool:
    case Type::Int32:
    case Type::Int64:
    case Type::Double:
      return true;
    default:
      return false;
  }
}

const std::string* Value::string() const { return std::get_if<std::string>(&v_); }
// The pointer refers to storage shared with copies of this value and does not keep it alive.
const qimu::Data* Value::data() const {
  auto p = std::get_if<std::shared_ptr<qimu::Data>>(&v_);
  return p ? p->get() : nullptr;
}
const qimu::Date* Value::date() const { return std::get_if<qimu::Date>(&v_); }
const qimu::Array* Value::array() const {
  auto p = std::get_if<std::shared_ptr<qimu::Array>>(&v_);
  return p ? p->get() : nullptr;
}
const qimu::Dictionary* Value::dictionary() const {
  auto p = std::get_if<std::shared_ptr<qimu::Dictionary>>(&v_);
  return p ? p->get() : nullptr;
}
ObjectPtr Value::object() const {
  auto p = std::get_if<ObjectPtr>(&v_);
  return p ? *p : nullptr;
}

// A value of another kind, not just an absent one, is replaced by an empty array. An array shared
// with other values is cloned first, so they don't see the change; the clone is shallow, and inner
// containers are cloned when they are themselves mutated. Ask for the reference again after
// copying the value, since a write through the old one would reach the copy too.
qimu::Array& Value::mutableArray() {
  auto p = std::get_if<std::shared_ptr<qimu::Array>>(&v_);
  if (!p) {
    v_ = std::make_shared<qimu::Array>();
    p = std::get_if<std::shared_ptr<qimu::Array>>(&v_);
  } else if (p->use_count() > 1) {
    *p = std::make_shared<qimu::Array>(**p);
  }
  return **p;
}

// Follows the same rules as mutableArray: other kinds are replaced, shared dictionaries are cloned
// before being handed out.
qimu::Dictionary& Value::mutableDictionary() {
  auto p = std::get_if<std::shared_ptr<qimu::Dictionary>>(&v_);
  if (!p) {
    v_ = std::make_shared<qimu::Dictionary>();
    p = std::get_if<std::shared_ptr<qimu::Dictionary>>(&v_);
  } else if (p->use_count() > 1) {
    *p = std::make_shared<qimu::Dictionary>(**p);
  }
  return **p;
}

int64_t Value::longLongValue() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int32: return std::get<int32_t>(v_);
    case Type::Int64: return std::get<int64_t>(v_);
    case Type::Double: {
      double d = std::get<double>(v_);
      if (std::isnan(d)) return 0;
      // As a double this constant is exactly 2^63, the first value too large for int64_t. Casting
      // such a value would be undefined, so both ends clamp before the cast, which then drops the
      // fraction: -2.7 gives -2.
      if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
      if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(d);
    }
    case Type::String: return leadingInteger(std::get<std::string>(v_));
    default: return 0;
  }
}

// Converts through 64 bits and then clamps instead of wrapping: 3000000000 gives 2147483647.
int32_t Value::intValue() const {
  int64_t v = longLongValue();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

double Value::doubleValue() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int32: return std::get<int32_t>(v_);
    case Type::Int64: return static_cast<double>(std::get<int64_t>(v_));
    case Type::Double: return std::get<double>(v_);
    case Type::String: return leadingDouble(std::get<std::string>(v_));
    default: return 0;
  }
}

bool Value::boolValue() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Int32:
    case Type::Int64: return longLongValue() != 0;
    case Type::Double: return doubleValue() != 0;
    case Type::String: {
      // The platform: leading white space and sign skipped, then Y/y/T/t or a non-zero digit.
      const std::string& s = std::get<std::string>(v_);
      size_t i = 0;
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      while (i < s.size() && s[i] == '0') ++i;
      // Nothing but zeros, a sign or white space is false. The zeros skipped above make "007" true
      // through its 7, while "0.5" stops at the point and is false.
      if (i >= s.size()) return false;
      char c = s[i];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default: return false;
  }
}

std::string Value::stringValue() const {
  if (auto s = string()) return *s;
  if (isNumber()) return description();
  return "";
}

std::string Value::description() const {
  switch (type()) {
    case Type::Absent: return "(null)";
    case Type::Null: return "<null>";
    case Type::Bool: return std::get<bool>(v_) ? "1" : "0";
    case Type::Int32: return std::to_string(std::get<int32_t>(v_));
    case Type::Int64: return std::to_string(std::get<int64_t>(v_));
    case Type::Double: return describeDouble(std::get<double>(v_));
    case Type::String: return std::get<std::string>(v_);
    case Type::Date: {
      // "2001-01-01 00:00:00 +0000", in UTC.
      double t = std::floor(std::get<qimu::Date>(v_).timeIntervalSince1970());
      // The time was floored because the cast alone rounds toward zero: -0.5 must become -1, which
      // shows as 1969-12-31 23:59:59.
      time_t tt = static_cast<time_t>(t);
      struct tm tmv;
      gmtime_r(&tt, &tmv);
      char buf[64];
      strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tmv);
      return buf;
    }
    case Type::Object: return std::get<ObjectPtr>(v_)->description();
    case Type::Data:
    case Type::Array:
    case Type::Dictionary: return describeNested(*this, 0);
  }
  return "";
}

bool Value::operator==(const Value& other) const {
  if (isNumber() && other.isNumber()) {
    // One double is enough to compare both sides as doubles, so 1 equals 1.0 and true. Otherwise
    // both go through int64_t, which stays exact for large integers.
    if (isDouble() || other.isDouble()) return doubleValue() == other.doubleValue();
    return longLongValue() == other.longLongValue();
  }
  // Past the numbers, kinds must match: the text "1" differs from the number 1, and absent differs
  // from null.
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::Absent:
    case Type::Null: return true;
    case Type::String: return *string() == *other.string();
    case Type::Data: return *data() == *other.data();
    case Type::Date: return *date() == *other.date();
    case Type::Array: return *array() == *other.array();
    case Type::Dictionary: return *dictionary() == *other.dictionary();
    case Type::Object: {
      auto a = object(), b = other.object();
      // The same object equals itself without asking isEqual.
      return a == b || a->isEqual(*b);
    }
    default: return false;
  }
}

// The reference points into the dictionary when the key is found, so it lasts no longer than that
// entry stays in place.
const Value& Value::operator[](std::string_view key) const {
  if (auto d = dictionary()) return d->get(key);
  return absentValue();
}

const Value& Value::operator[](size_t index) const {
  if (auto a = array(); a && index < a->size()) return (*a)[index];
  return absentValue();
}

// Dictionary

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
  // Going through set means that a repeated key keeps its first place with its last value, and
  // that absent values are left out.
  for (const auto& e : entries) set(e.first, e.second);
}

// Gives a position in entries_, valid until the next removal. The size test must match the one in
// rebuildIndex, since below it the index is empty and a lookup there would miss.
std::optional<size_t> Dictionary::indexOf(std::string_view key) const {
  if (entries_.size() >= kIndexedSize) {
    auto it = index_.find(std::string(key));
    if (it == index_.end()) return std::nullopt;
    return it->second;
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first == key) return i;
  }
  return std::nullopt;
}

// Clears first, so a dictionary that shrinks from 16 entries to 15 drops its index and goes back
// to the linear search.
void Dictionary::rebuildIndex() {
  index_.clear();
  if (entries_.size() < kIndexedSize) return;
  index_.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

const Value& Dictionary::get(std::string_view key) const {
  auto i = indexOf(key);
  return i ? entries_[*i].second : absentValue();
}

void Dictionary::set(std::string_view key, Value value) {
  if (value.isAbsent()) {
    remove(key);
    return;
  }
  if (auto i = indexOf(key)) {
    entries_[*i].second = std::move(value);
  } else {
    entries_.emplace_back(std::string(key), std::move(value));
    // The 16th entry makes the index for all entries at once; from the 17th on, just the new one
    // is added. Replacing a value above moves nothing, so the index needs no change there.
    if (entries_.size() == kIndexedSize) {
      rebuildIndex();
    } else if (entries_.size() > kIndexedSize) {
      index_.emplace(entries_.back().first, entries_.size() - 1);
    }
  }
}

// Since set treats an absent value as a removal, a null is inserted first and then overwritten in
// place. The key was missing, so its entry is the last one. An entry left absent still counts in
// size and contains. A later insertion or removal may move the entries and invalidate the
// reference.
Value& Dictionary::at(std::string_view key) {
  if (auto i = indexOf(key)) return entries_[*i].second;
  set(key, Value::null());
  Value& slot = entries_.back().second;
  slot = Value();
  return slot;
}

bool Dictionary::remove(std::string_view key) {
  auto i = indexOf(key);
  if (!i) return false;
  entries_.erase(entries_.begin() + static_cast<long>(*i));
  // Erasing shifts every later entry down by one, so the stored positions are made anew; each
  // removal therefore takes time in proportion to the size.
  rebuildIndex();
  return true;
}

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.first);
  return out;
}

// Same order as keys(), so equal positions in the two lists belong together.
std::vector<Value> Dictionary::values() const {
  std::vector<Value> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.second);
  return out;
}

// Keys are unique within a dictionary, so with equal sizes it is enough to find each key of one
// side in the other. Values compare by Value's rules, so {a: 1, b: 2} equals {b: 2.0, a: 1}.
bool Dictionary::operator==(const Dictionary& other) const {
  if (size() != other.size()) return false;
  for (const auto& [k, v] : entries_) {
    auto i = other.indexOf(k);
    if (!i || !(other.entries_[*i].second == v)) return false;
  }
  return true;
}

}  // namespace qimu
