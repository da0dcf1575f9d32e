#pragma once
// Keyed archives: a tree of values and records written as bytes (an XML property list) and
// read back with every record re-created as its own class.
//
// A record implements Coding: encodeWithCoder writes its properties under their names,
// initWithCoder reads them back. Decoding creates the record bare through ClassRegistry (so a
// key missing from an older archive leaves nil, 0 or NO) and then calls initWithCoder; a
// record whose decoding starts from its initialiser runs that initialiser first
// inside its own initWithCoder.
//
// Plain values round-trip exactly: strings, numbers keeping their kind (bool, Int32, Int64,
// Double), data, dates, arrays, dictionaries in key order, and the null object.
//
// Decoding never trusts its input. A typed decode of a missing or mistyped key gives the
// default (nil, 0, NO). A structurally broken archive, a record of an unknown class or of a
// class that is not Coding, or nesting deeper than kKeyedArchiveMaxDepth makes the whole
// decode fail with an error; nothing is thrown and nothing crashes.
//
// Keys are free text; keys beginning with '$' are stored escaped, so they never clash with
// the archive's own tags.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/foundation/data.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace qimu {

class KeyedArchiver;
class KeyedUnarchiver;

// What a record implements to be archived (alongside Object, whose className() names the
// class recorded in the archive; that class must be registered with ClassRegistry).
class Coding {
 public:
  virtual ~Coding() = default;
  virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
  virtual void initWithCoder(KeyedUnarchiver& coder) = 0;
};

inline constexpr char kKeyedArchiveErrorDomain[] = "KeyedArchive";
enum KeyedArchiveErrorCode : long {
  kKeyedArchiveErrorCorrupt = 1,       // not an archive, or an archive broken inside
  kKeyedArchiveErrorUnknownClass = 2,  // a record of a class that is not registered
  kKeyedArchiveErrorNotCoding = 3,     // an object whose class does not implement Coding
  kKeyedArchiveErrorTooDeep = 4,       // nesting deeper than kKeyedArchiveMaxDepth
  kKeyedArchiveErrorRecordFailed = 5,  // a record's encodeWithCoder/initWithCoder threw
};
// Deepest nesting of containers and records written or read (embedded archives included).
inline constexpr int kKeyedArchiveMaxDepth = 200;

struct ArchiveWriteState;
struct ArchiveReadState;

// Given to a record's encodeWithCoder; writes the record's keys.
class KeyedArchiver {
 public:
  KeyedArchiver(const KeyedArchiver&) = delete;
  KeyedArchiver& operator=(const KeyedArchiver&) = delete;

  // Any value: plain values, records (Coding objects) and containers of them. An absent
  // value is recorded as nil (the key is present and decodes as nil).
  void encodeObject(const Value& value, std::string_view key);
  void encodeBool(bool value, std::string_view key);
  void encodeInt32(int32_t value, std::string_view key);
  // The platform-width integer (64 bits).
  void encodeInteger(int64_t value, std::string_view key);
  void encodeInt64(int64_t value, std::string_view key);
  // All 64 bits are kept (UINT64_MAX survives); decodeInt64 of the key reads the same bits.
  void encodeUInt64(uint64_t value, std::string_view key);
  void encodeFloat(float value, std::string_view key);
  void encodeDouble(double value, std::string_view key);
  // A complete archive whose root is `root`, stored as bytes under the key (an absent root
  // records nil). Read back with decodeArchive. When the root cannot be archived nothing is
  // stored, the outer archive goes on, and the answer is the reason.
  Result<void> encodeArchive(const Value& root, std::string_view key);

 private:
  friend class ArchiveCodec;
  explicit KeyedArchiver(ArchiveWriteState& state) : state_(state) {}
  void store(std::string_view key, Value node);

  ArchiveWriteState& state_;
  Dictionary fields_;
};

// Given to a record's initWithCoder; reads the record's keys.
class KeyedUnarchiver {
 public:
  KeyedUnarchiver(const KeyedUnarchiver&) = delete;
  KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

  bool containsValueForKey(std::string_view key) const;
  // The value, with records re-created; absent when the key is missing or holds nil (and
  // after the decode has failed).
  Value decodeObject(std::string_view key);
  // Numbers convert between kinds (a value out of the target's range gives 0); anything
  // that is not a number gives the default.
  bool decodeBool(std::string_view key) const;
  int32_t decodeInt32(std::string_view key) const;
  int64_t decodeInteger(std::string_view key) const;
  int64_t decodeInt64(std::string_view key) const;
  uint64_t decodeUInt64(std::string_view key) const;
  float decodeFloat(std::string_view key) const;
  double decodeDouble(std::string_view key) const;
  // The root of an archive stored with encodeArchive; absent when the key is missing or holds
  // nil (or after the outer decode has failed), an error when it holds anything but non-empty
  // bytes of a readable archive. An unreadable embedded archive does not fail the outer decode.
  Result<Value> decodeArchive(std::string_view key);

 private:
  friend class ArchiveCodec;
  KeyedUnarchiver(ArchiveReadState& state, const Dictionary& fields)
      : state_(state), fields_(fields) {}
  const Value& raw(std::string_view key) const;

  ArchiveReadState& state_;
  const Dictionary& fields_;
};

// The archive of a root value as a Value made only of property-list kinds (dictionary,
// array, string, integer, bool, data), for stores that embed archives in a larger tree.
Result<Value> archiveToValue(const Value& root);
// The root value of an archive made by archiveToValue. An archive of a nil root gives an
// absent value.
Result<Value> unarchiveFromValue(const Value& archive);

// The archive as bytes (an XML property list).
Result<Data> archivedDataWithRootObject(const Value& root);
Result<Value> unarchiveObjectWithData(const Data& data);

}  // namespace qimu
