#pragma once
// User defaults: an application-wide store of small settings, kept as an XML property list in
// Library/Preferences/<bundle identifier>.plist of the home.
//
// Every change is written through to the file at once (atomically), so a later process - or a
// fresh load of the same home - sees it; synchronize() writes again only when an earlier
// write failed, and answers whether the file holds the store. Values registered with
// registerDefaults() live in memory only and answer a key that has no stored value.
//
// While a HeldWrites lives (the application's start-up sets a good many values, each with a
// synchronize(), and one write of the whole store is enough), changes and synchronize() only
// mark the store as ahead of its file; the last HeldWrites to end writes it once.
//
// Before a write replaces a file this store read or wrote whole, that file is copied to
// "NAME.lastgood". A file that does not read as a property list with a dictionary at its root
// is moved aside as "NAME.corrupt"; the store then starts from the last good copy when there
// is one (so a damaged file loses at most the last write), else empty, and stays usable; one
// log line says which.
// All calls are thread-safe.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace qimu {

class UserDefaults {
 public:
  // A store backed by the given file (loaded now).
  explicit UserDefaults(std::string filePath);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The current context's standard store, loaded from its home on first use.
  static UserDefaults& standard();

  // The stored value, else the registered one, else absent.
  Value objectForKey(std::string_view key) const;
  // A text as it is, a number as its decimal text; nullopt otherwise.
  std::optional<std::string> stringForKey(std::string_view key) const;
  // Numbers and texts as they convert (a leading decimal number, "YES"/"true" for bools);
  // 0 / false for anything else.
  int64_t integerForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;
  std::optional<Data> dataForKey(std::string_view key) const;
  std::optional<Array> arrayForKey(std::string_view key) const;
  std::optional<Dictionary> dictionaryForKey(std::string_view key) const;

  // Stores a value; an absent value removes the key. A value that a property list cannot
  // hold (the null object, an Object, a text with control characters ...) is refused with a
  // log line and changes nothing. Answers whether the value was taken.
  bool setObject(const Value& value, std::string_view key);
  void setBool(bool value, std::string_view key) { setObject(Value(value), key); }
  void setInteger(int64_t value, std::string_view key) { setObject(Value(value), key); }
  void setDouble(double value, std::string_view key) { setObject(Value(value), key); }
  void removeObjectForKey(std::string_view key) { setObject(Value(), key); }

  // Copies the stored value of `key` aside under "<key>.corrupt" (or the first free
  // "<key>.corrupt-N"), so that a value its owner cannot use is never lost to the next save.
  // A value already kept aside there is not copied again. The key itself is left as it is.
  // Answers the key the value now also stands under, or nullopt when nothing is stored or it
  // could not be copied.
  std::optional<std::string> keepValueAside(std::string_view key);

  // Adds to the registration domain (later registrations of a key replace earlier ones).
  void registerDefaults(const Dictionary& defaults);

  // Writes the store when the file is behind it; true when the file holds the store. While
  // writes are held, true when the write at their end may go ahead (the file is not blocked).
  bool synchronize();

  // Holds this store's writes for its lifetime (see above); holds nest, and the store must
  // outlive them.
  class HeldWrites {
   public:
    explicit HeldWrites(UserDefaults& store);
    ~HeldWrites();
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;

   private:
    UserDefaults& store_;
  };

  // How many times this store has written its file (for tests and the start-up's account).
  uint64_t writeCount() const;

  // The file this store reads and writes.
  std::string filePath() const;

 private:
  void loadLocked();
  bool writeLocked();
  void keepLastGoodCopyLocked();
  std::string lastGoodPath() const;
  void ensureLoadedLocked() const;

  mutable std::mutex mutex_;
  std::string path_;
  // The standard store finds its file from the home each time it (re)loads.
  bool isStandard_ = false;
  bool loaded_ = false;
  Dictionary values_;
  Dictionary registered_;
  bool dirty_ = false;
  // True when the file on disk must not be replaced (it could be neither read nor moved aside).
  bool writeBlocked_ = false;
  // True when the file on disk was read or written whole by this store.
  bool fileIsGood_ = false;
  // Open HeldWrites; while there are any, writeLocked() writes nothing.
  int holds_ = 0;
  uint64_t writes_ = 0;

  struct StandardTag {};
  struct Standard;
  explicit UserDefaults(StandardTag);
};

}  // namespace qimu
