/*
 * Reads loosely typed dictionaries and stores them as keyed archives or property lists. The
 * number, truth, text and time getters look up through private_safe_objectForKey, which turns a
 * missing entry into the null object, so one kind test covers both cases; the list and dictionary
 * getters ask the stored value for its kind directly. Access by file name goes through
 * archivePath, which vets the name and finds the folder, and then through the same path functions
 * that callers can use themselves. Property lists are written by xmlPropertyListData, which the
 * array code shares.
 */
#include "common/collections/nsdictionary_ex.h"

#include <locale.h>
#include <time.h>

#include <cstring>

#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

const Value& nullValue() {
  static const Value kNull = Value::null();
  return kNull;
}

// Differs from nullValue: absent says that there is no entry, while the null object is a value an
// entry can hold. Both are static because the lookups return references.
const Value& noValue() {
  static const Value kAbsent;
  return kAbsent;
}

// Whether the value can be read as a number or a truth value (numbers and texts can).
bool isReadable(const Value& value) { return value.isNumber() || value.isString(); }

// ---- Texts that name a date ----

// The "C" locale, so day and month names are read in English whatever the process locale.
locale_t posixLocale() {
  // Created once, on first use, and kept for the life of the process. If newlocale fails this is
  // zero, and secondsOfDateText falls back to strptime with the process locale.
  static const locale_t kLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return kLocale;
}

// Seconds since 1970 of a text in one of the two date forms that feeds and mail headers use,
// at the offset the text names.
std::optional<int64_t> secondsOfDateText(const std::string& text) {
  static const char* const kFormats[] = {"%a %b %d %H:%M:%S %z %Y", "%a, %d %b %Y %H:%M:%S %z"};
  for (const char* format : kFormats) {
    struct tm fields;
    // strptime sets just the fields its format names, and a failed try may leave some of them
    // filled, so every format starts from a cleared struct.
    std::memset(&fields, 0, sizeof fields);
    const locale_t locale = posixLocale();
    const char* end = locale ? strptime_l(text.c_str(), format, &fields, locale)
                             : strptime(text.c_str(), format, &fields);
    // Only a mismatch moves on to the next format; text left over after a full match is not looked
    // at.
    if (!end) continue;
    // Must be read before timegm, which normalizes the struct and may overwrite the offset.
    const long offset = fields.tm_gmtoff;
    // timegm reads the fields as UTC (never the machine's zone); the text's own offset then
    // moves them to the instant it names.
    const time_t utc = timegm(&fields);
    // For "Wed Dec 10 11:33:54 +0800 2014" the offset is 28800, so 11:33:54 taken as UTC moves
    // back eight hours to 03:33:54 UTC, which is 1418182434.
    return static_cast<int64_t>(utc) - offset;
  }
  return std::nullopt;
}

// ---- Documents and Caches ----

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Compares whole components, so "a/../b" is caught while "a..b" passes. The loop runs while start
// is at most the size, so the part after the last slash is examined too; for "a/.." that is the
// second pass, with start at 2.
bool hasParentComponent(std::string_view folder) {
  size_t start = 0;
  while (start <= folder.size()) {
    size_t slash = folder.find('/', start);
    if (slash == std::string_view::npos) slash = folder.size();
    if (folder.substr(start, slash - start) == "..") return true;
    start = slash + 1;
  }
  return false;
}

// The file path under the base folder of that kind: "%@/%@" of base and name, or "%@/%@/%@" of
// base, folder and name with the folder created first. nullopt when there is no base folder or
// the name or folder would leave it.
std::optional<std::string> archivePath(SearchPathDirectory directory, std::string_view name,
                                       std::string_view folder) {
  // Tested before anything touches the disk, so a refused name or folder never leads to a
  // directory being created.
  if (!isPlainFileName(name) || hasParentComponent(folder)) return std::nullopt;
  const std::vector<std::string> bases = searchPathForDirectoriesInDomains(directory);
  if (bases.empty() || bases.front().empty()) return std::nullopt;
  const std::string& base = bases.front();
  if (folder.empty()) return appendPathComponent(base, name);
  const std::string folderPath = appendPathComponent(base, folder);
  FileManager& files = FileManager::defaultManager();
  // A folder that cannot be made shows later as a read that finds nothing or a failed write.
  if (!files.fileExistsAtPath(folderPath)) files.createDirectoryAtPath(folderPath, true);
  return appendPathComponent(folderPath, name);
}

std::optional<Dictionary> readArchiveFile(SearchPathDirectory directory, std::string_view name,
                                          std::string_view folder) {
  // Reading resolves the path the same way as writing, so a read with a folder also creates that
  // folder when it does not exist yet.
  const auto path = archivePath(directory, name, folder);
  if (!path) return std::nullopt;
  return dictionaryWithFromArchiverPath(*path);
}

bool writeArchiveFile(const Dictionary& dictionary, SearchPathDirectory directory,
                      std::string_view name, std::string_view folder) {
  const auto path = archivePath(directory, name, folder);
  if (!path) return false;
  return archiverToPath(dictionary, *path);
}

}  // namespace

// ---- Presence and lookup ----

bool isContainOfKey(const Dictionary& dictionary, std::string_view key) {
  return dictionary.contains(key);
}

const Value& safe_objectForKey(const Dictionary& dictionary, std::string_view key) {
  return dictionary.get(key);
}

const Value& private_safe_objectForKey(const Dictionary& dictionary, std::string_view key) {
  const Value& value = dictionary.get(key);
  // The typed getters build on this: their value is never absent, and the null object is neither
  // number nor text, so it fails their kind tests and yields the default.
  return value.isAbsent() ? nullValue() : value;
}

std::optional<std::string> safe_stringObjectForKey(const Dictionary& dictionary,
                                                   std::string_view key) {
  const Value& value = dictionary.get(key);
  if (value.isAbsent()) return std::nullopt;
  if (const std::string* text = value.string()) return *text;
  return value.description();
}

// Walks the entries and lower-cases each stored key until one matches, so the cost grows with the
// size of the dictionary, unlike a lookup by exact key.
const Value& objectForNoCaseKey(const Dictionary& dictionary, std::string_view key) {
  const std::string wanted = lowercaseString(key);
  for (const auto& [storedKey, value] : dictionary) {
    if (lowercaseString(storedKey) == wanted) return value;
  }
  return noValue();
}

bool isContainOfNoCaseKey(const Dictionary& dictionary, std::string_view key) {
  // An entry holding the null object still counts as contained, since only an absent result means
  // that no key matched.
  return !objectForNoCaseKey(dictionary, key).isAbsent();
}

// ---- Typed getters ----

bool boolValueForKey(const Dictionary& dictionary, std::string_view key, bool defaultValue) {
  const Value& value = private_safe_objectForKey(dictionary, key);
  return isReadable(value) ? value.boolValue() : defaultValue;
}

int32_t intValueForKey(const Dictionary& dictionary, std::string_view key, int32_t defaultValue) {
  const Value& value = private_safe_objectForKey(dictionary, key);
  return isReadable(value) ? value.intValue() : defaultValue;
}

int64_t longLongValueForKey(const Dictionary& dictionary, std::string_view key,
                            int64_t defaultValue) {
  const Value& value = private_safe_objectForKey(dictionary, key);
  return isReadable(value) ? value.longLongValue() : defaultValue;
}

double doubleValueForKey(const Dictionary& dictionary, std::string_view key, double defaultValue) {
  const Value& value = private_safe_objectForKey(dictionary, key);
  return isReadable(value) ? value.doubleValue() : defaultValue;
}

Value stringValueForKey(const Dictionary& dictionary, std::string_view key,
                        const Value& defaultValue) {
  const Value& value = private_safe_objectForKey(dictionary, key);
  if (value.isNull()) return defaultValue;
  // Only numbers are converted. The result is a Value and not a string because lists, dictionaries
  // and other kinds pass through as they are, so callers that need text must still check the kind.
  if (value.isNumber()) return Value(value.description());
  return value;
}

// The pointer comes from the stored value and is not a copy, so do not hold it after the entry
// changes or the dictionary is gone.
const Array* arrayValueForKey(const Dictionary& dictionary, std::string_view key) {
  return dictionary.get(key).array();
}

const Dictionary* dictionaryValueForKey(const Dictionary& dictionary, std::string_view key) {
  return dictionary.get(key).dictionary();
}

const Array* arrayObjectForKey(const Dictionary& dictionary, std::string_view key,
                               const Array* defaultValue) {
  const Array* list = arrayValueForKey(dictionary, key);
  // The default is handed back as the same pointer, so its owner must keep it alive for as long as
  // the result is used.
  return list ? list : defaultValue;
}

const Dictionary* dictionaryObjectForKey(const Dictionary& dictionary, std::string_view key,
                                         const Dictionary* defaultValue) {
  const Dictionary* found = dictionaryValueForKey(dictionary, key);
  return found ? found : defaultValue;
}

int64_t timeValueForKey(const Dictionary& dictionary, std::string_view key, int64_t defaultValue) {
  const Value& value = private_safe_objectForKey(dictionary, key);
  // Has to come before the isNumber test, which an Int64 would pass as well, leaving milliseconds
  // to be taken for seconds. An Int64 of 1418182434000 gives 1418182434.
  if (value.type() == Value::Type::Int64) return value.longLongValue() / 1000;
  if (value.isNumber()) return value.longLongValue();
  const std::string* text = value.string();
  if (!text) return defaultValue;
  // The length alone picks the unit, counted in UTF-16 units and not in bytes: "1418182434000" has
  // 13 and is divided by 1000, "1418182434" has 10 and is used as it stands. Both date forms are
  // longer than 13, so they get past these two tests.
  const size_t length = utf16Length(*text);
  if (length == 13) return value.longLongValue() / 1000;
  if (length == 10) return value.longLongValue();
  return secondsOfDateText(*text).value_or(defaultValue);
}

// ---- Keyed archives ----

std::optional<Data> keyedArchiverData(const Dictionary& dictionary) {
  return archivedDataWithRootObject(Value(dictionary));
}

std::optional<Dictionary> dictionaryFromKeyedArchiverData(const Data& data) {
  const auto root = unarchiveObjectWithData(data);
  if (!root) return std::nullopt;
  if (const Dictionary* dictionary = root->dictionary()) return *dictionary;
  return std::nullopt;
}

std::optional<Dictionary> dictionaryWithFromArchiverPath(const std::string& path) {
  const auto bytes = FileManager::defaultManager().contentsAtPath(path);
  if (!bytes) return std::nullopt;
  const auto root = unarchiveObjectWithData(*bytes);
  // Unlike dictionaryFromKeyedArchiverData, this names the path and the error in the log. An
  // archive that reads but whose root is not a dictionary gives nullopt without a log line.
  if (!root) {
    qlog("archive " + path + " does not read: " + root.error().localizedDescription());
    return std::nullopt;
  }
  if (const Dictionary* dictionary = root->dictionary()) return *dictionary;
  return std::nullopt;
}

bool archiverToPath(const Dictionary& dictionary, const std::string& path) {
  // The whole archive is built in memory first, so a dictionary that cannot be archived leaves an
  // existing file at the path untouched.
  const auto bytes = keyedArchiverData(dictionary);
  if (!bytes) return false;
  return writeFileAtomically(path, *bytes).has_value();
}

std::optional<Dictionary> dictionaryWithFromUserDocumentArchiverFileName(std::string_view name,
                                                                         std::string_view folder) {
  return readArchiveFile(SearchPathDirectory::Documents, name, folder);
}

std::optional<Dictionary> dictionaryWithFromAppCacheArchiverFileName(std::string_view name,
                                                                     std::string_view folder) {
  return readArchiveFile(SearchPathDirectory::Caches, name, folder);
}

bool archiverToUserDocumentArchiverFileName(const Dictionary& dictionary, std::string_view name,
                                            std::string_view folder) {
  return writeArchiveFile(dictionary, SearchPathDirectory::Documents, name, folder);
}

bool archiverToAppCacheArchiverFileName(const Dictionary& dictionary, std::string_view name,
                                        std::string_view folder) {
  return writeArchiveFile(dictionary, SearchPathDirectory::Caches, name, folder);
}

// ---- Property lists ----

std::optional<Data> xmlPropertyListData(const Value& root, bool logFailure) {
  // This refusal is silent even when logFailure is true; the flag covers only a writer that fails
  // or gives no bytes.
  if (!isValidPropertyList(root)) return std::nullopt;
  auto bytes = propertyListXMLData(root);
  if (!bytes || bytes->empty()) {
    if (logFailure) qlog("Serialization failed!");
    return std::nullopt;
  }
  return bytes;
}

std::optional<Data> data(const Dictionary& dictionary) {
  return xmlPropertyListData(Value(dictionary), true);
}

std::optional<Data> propertyListSerializationData(const Dictionary& dictionary) {
  return xmlPropertyListData(Value(dictionary), false);
}

std::optional<Dictionary> dictionaryFromSerializationData(const Data& data) {
  const auto root = propertyListFromData(data);
  if (!root) return std::nullopt;
  if (const Dictionary* dictionary = root->dictionary()) return *dictionary;
  return std::nullopt;
}

std::optional<Dictionary> dictionaryWithContentsOfData(const Data& data) {
  return dictionaryFromSerializationData(data);
}

// ---- Numbered keys ----

void setXMLWeatherValue(Dictionary& dictionary, const Value& value, std::string_view key) {
  if (value.isAbsent()) return;
  if (!dictionary.contains(key)) {
    dictionary.set(key, value);
    return;
  }
  const std::string base(key);
  // Ends because the dictionary holds finitely many keys. The search starts at 1 on each call, so
  // gaps are filled first: with "day" and "day2" present, the next value goes to "day1".
  for (uint64_t number = 1;; ++number) {
    std::string numbered = base + std::to_string(number);
    if (!dictionary.contains(numbered)) {
      dictionary.set(numbered, value);
      return;
    }
  }
}

}  // namespace qimu
