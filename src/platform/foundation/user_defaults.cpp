#include "platform/foundation/user_defaults.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/foundation/app_context.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/property_list.h"

namespace qimu {

namespace {

// Whether the file would hold the two values alike: of one kind each (a flag is no number,
// whatever its value), numbers, texts, data and dates equal, containers alike member by member.
bool sameInFile(const Value& a, const Value& b) {
  const auto isInteger = [](Value::Type t) {
    return t == Value::Type::Int32 || t == Value::Type::Int64;
  };
  if (isInteger(a.type()) && isInteger(b.type())) return a.longLongValue() == b.longLongValue();
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::Array: {
      const Array& left = *a.array();
      const Array& right = *b.array();
      return left.size() == right.size() &&
             std::equal(left.begin(), left.end(), right.begin(), sameInFile);
    }
    case Value::Type::Dictionary: {
      const Dictionary& left = *a.dictionary();
      const Dictionary& right = *b.dictionary();
      if (left.size() != right.size()) return false;
      for (const auto& [key, value] : left) {
        if (!sameInFile(value, right.get(key))) return false;
      }
      return true;
    }
    case Value::Type::Object:
      return false;
    default:
      return a == b;
  }
}

}  // namespace

UserDefaults::UserDefaults(std::string filePath) : path_(std::move(filePath)) {
  std::lock_guard lock(mutex_);
  loadLocked();
}

UserDefaults::UserDefaults(StandardTag) : isStandard_(true) {}

struct UserDefaults::Standard {
  UserDefaults store{StandardTag{}};
};

UserDefaults& UserDefaults::standard() {
  return AppContext::current().state<Standard>().store;
}

void UserDefaults::ensureLoadedLocked() const {
  // Only the standard store is ever unloaded (before its first use).
  if (!loaded_) const_cast<UserDefaults*>(this)->loadLocked();
}

void UserDefaults::loadLocked() {
  loaded_ = true;
  values_.clear();
  dirty_ = false;
  writeBlocked_ = false;
  fileIsGood_ = false;
  if (isStandard_) {
    const std::string folder = AppHome::preferencesPath();
    path_ = folder.empty() ? folder
                          : appendPathComponent(folder, Bundle::main().bundleIdentifier() + ".plist");
  }
  if (path_.empty()) {
    qlog("User defaults: no home folder, settings will not be saved");
    writeBlocked_ = true;
    return;
  }

  FileManager& files = FileManager::defaultManager();
  if (isStandard_) {
    // Writes a kill cut short leave their temporaries (each a copy of the store, cookies and
    // all) beside the file. The application's store is the one writer of its file, one
    // application runs on a home at a time, and this store has written nothing yet: none of
    // them belongs to a write under way.
    const size_t leftovers = removeLeftoverWrites(path_) + removeLeftoverWrites(lastGoodPath());
    if (leftovers > 0) {
      qlog("User defaults: removed " + std::to_string(leftovers) +
           " temporary file(s) of writes cut short beside " + path_);
    }
  }
  auto data = files.contentsAtPath(path_);
  if (!data) {
    const Error& readError = data.error();
    if (readError.domain == kPosixErrorDomain && readError.code == ENOENT) return;  // first run
    // Unreadable but maybe intact: never replace it.
    qlog("User defaults: " + readError.localizedDescription() + "; settings will not be saved");
    writeBlocked_ = true;
    return;
  }
  auto plist = propertyListFromData(*data);
  if (plist && plist->isDictionary()) {
    values_ = *plist->dictionary();
    fileIsGood_ = true;
    return;
  }
  const std::string reason =
      plist ? "its root is not a dictionary" : plist.error().localizedDescription();
  if (auto moved = files.moveAsideCorrupt(path_)) {
    const std::string lastGood = lastGoodPath();
    auto copy = propertyListFromFile(lastGood);
    if (copy && copy->isDictionary()) {
      // Everything but the last change is in the copy made before the last write.
      values_ = *copy->dictionary();
      dirty_ = true;
      qlog("User defaults: " + path_ + " is unreadable (" + reason + "); moved aside to " +
           *moved + ", recovered from the last good copy " + lastGood +
           " (the last change may be missing)");
      writeLocked();
      return;
    }
    qlog("User defaults: " + path_ + " is unreadable (" + reason + "); moved aside to " + *moved +
         ", starting empty");
  } else {
    qlog("User defaults: " + path_ + " is unreadable (" + reason + ") and cannot be moved aside (" +
         moved.error().localizedDescription() + "); settings will not be saved");
    writeBlocked_ = true;
  }
}

bool UserDefaults::writeLocked() {
  if (writeBlocked_) return false;
  if (!dirty_ || holds_ > 0) return true;
  FileManager& files = FileManager::defaultManager();
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  if (fileIsGood_) keepLastGoodCopyLocked();
  Result<void> saved;
  if (!folder.empty()) saved = files.createDirectoryAtPath(folder);
  if (saved) saved = writePropertyListToFile(Value(values_), path_);
  if (!saved) {
    qlog("User defaults: saving " + path_ + " failed: " + saved.error().localizedDescription());
    return false;
  }
  dirty_ = false;
  fileIsGood_ = true;
  ++writes_;
  return true;
}

UserDefaults::HeldWrites::HeldWrites(UserDefaults& store) : store_(store) {
  std::lock_guard lock(store_.mutex_);
  ++store_.holds_;
}

UserDefaults::HeldWrites::~HeldWrites() {
  std::lock_guard lock(store_.mutex_);
  if (--store_.holds_ == 0 && store_.loaded_) store_.writeLocked();
}

uint64_t UserDefaults::writeCount() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::string UserDefaults::lastGoodPath() const { return path_ + ".lastgood"; }

void UserDefaults::keepLastGoodCopyLocked() {
  // The file about to be replaced was read or written whole by this store: it becomes the copy
  // a damaged file is recovered from.
  FileManager& files = FileManager::defaultManager();
  auto current = files.contentsAtPath(path_);
  Result<void> kept =
      current ? files.writeFileAtomically(lastGoodPath(), *current) : Result<void>(current.error());
  if (!kept) {
    qlog("User defaults: keeping the last good copy of " + path_ +
         " failed: " + kept.error().localizedDescription());
  }
}

Value UserDefaults::objectForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
  const Value& stored = values_.get(key);
  return stored.isAbsent() ? registered_.get(key) : stored;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  Value v = objectForKey(key);
  if (v.isString() || v.isNumber()) return v.stringValue();
  return std::nullopt;
}

int64_t UserDefaults::integerForKey(std::string_view key) const {
  return objectForKey(key).longLongValue();
}
bool UserDefaults::boolForKey(std::string_view key) const {
  return objectForKey(key).boolValue();
}
double UserDefaults::doubleForKey(std::string_view key) const {
  return objectForKey(key).doubleValue();
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const {
  Value v = objectForKey(key);
  if (auto d = v.data()) return *d;
  return std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const {
  Value v = objectForKey(key);
  if (auto a = v.array()) return *a;
  return std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
  Value v = objectForKey(key);
  if (auto d = v.dictionary()) return *d;
  return std::nullopt;
}

std::optional<std::string> UserDefaults::keepValueAside(std::string_view key) {
  const Value value = objectForKey(key);
  if (value.isAbsent()) return std::nullopt;
  const std::string base = std::string(key) + ".corrupt";
  for (int n = 1; n <= 1000; ++n) {
    std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    const Value kept = objectForKey(candidate);
    if (kept == value) return candidate;  // already kept there (a value left under its key)
    if (!kept.isAbsent()) continue;
    if (!setObject(value, candidate)) return std::nullopt;
    return candidate;
  }
  return std::nullopt;
}

bool UserDefaults::setObject(const Value& value, std::string_view key) {
  if (!value.isAbsent()) {
    // Checked before it is stored: one value that cannot be written would otherwise stop
    // every later save of the whole store.
    Dictionary probe;
    probe.set(key, value);
    if (auto valid = isValidPropertyList(Value(std::move(probe))); !valid) {
      qlog("User defaults: the value for \"" + std::string(key) +
           "\" is not stored: " + valid.error().localizedDescription());
      return false;
    }
  }
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
  if (value.isAbsent()) {
    if (!values_.remove(key)) return true;
  } else {
    // The value the store holds already: the file needs no write.
    if (sameInFile(values_.get(key), value)) return true;
    values_.set(key, value);
  }
  dirty_ = true;
  writeLocked();
  return true;
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : defaults) registered_.set(key, value);
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
  return writeLocked();
}

std::string UserDefaults::filePath() const {
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
  return path_;
}

}  // namespace qimu
