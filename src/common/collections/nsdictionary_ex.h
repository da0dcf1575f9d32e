#pragma once
// The dictionary category EX: the one safe way into loosely typed dictionaries (JSON answers,
// property lists, keyed archives). A value may be missing, may be the null object, or may be
// a number where a text is expected; no getter here ever fails on any of those.
//
// Missing means the dictionary holds no entry under the key. The null object (Value::null())
// is what JSON readers and archives store for an explicit null.
//
// Also here: the dictionary as a keyed archive or an XML property list, in memory, in a file,
// or under the Documents or Caches folder, and the numbered storing of repeated keys.
// An ordered dictionary answers these calls through OrderedDictionary::dictionary().
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"
#include "platform/foundation/value.h"

namespace qimu {

// ---- Presence and lookup ----

// Whether an entry exists under the key (an entry holding the null object counts).
bool isContainOfKey(const Dictionary& dictionary, std::string_view key);
// The stored value, the null object included; absent when missing.
const Value& safe_objectForKey(const Dictionary& dictionary, std::string_view key);
// The stored value; the null object when missing. The base of the typed getters.
const Value& private_safe_objectForKey(const Dictionary& dictionary, std::string_view key);
// nullopt when missing; a stored text unchanged; any other value as its description text (a
// number as its decimal text, the null object as "<null>").
std::optional<std::string> safe_stringObjectForKey(const Dictionary& dictionary,
                                                   std::string_view key);
// The value of the first key, in the dictionary's own order, whose lower-cased form equals
// the lower-cased key; absent when none.
const Value& objectForNoCaseKey(const Dictionary& dictionary, std::string_view key);
bool isContainOfNoCaseKey(const Dictionary& dictionary, std::string_view key);

// ---- Typed getters ----
// A missing key or a stored null gives the default. Numbers and texts are read as the
// platform reads them; any other kind of value (a list, a dictionary, data, a date, an object)
// also gives the default.

// A number is true when non-zero; a text when, after leading white space, an optional sign
// and leading zeros, it begins with Y, y, T, t or a digit 1 to 9.
bool boolValueForKey(const Dictionary& dictionary, std::string_view key, bool defaultValue = false);
// A number truncated (saturating); a text's leading decimal integer, 0 when it has none.
int32_t intValueForKey(const Dictionary& dictionary, std::string_view key, int32_t defaultValue = 0);
int64_t longLongValueForKey(const Dictionary& dictionary, std::string_view key,
                            int64_t defaultValue = 0);
double doubleValueForKey(const Dictionary& dictionary, std::string_view key,
                         double defaultValue = 0.0);
// A number as its decimal text; every other value returned unchanged, whatever its kind (a
// stored list gives that list). The default only for a missing key or a stored null, never
// for an empty text.
Value stringValueForKey(const Dictionary& dictionary, std::string_view key,
                        const Value& defaultValue = Value());
// The stored list / dictionary; nullptr when missing or of another kind.
const Array* arrayValueForKey(const Dictionary& dictionary, std::string_view key);
const Dictionary* dictionaryValueForKey(const Dictionary& dictionary, std::string_view key);
// The same, with the default for a missing key, a stored null and a value of another kind.
const Array* arrayObjectForKey(const Dictionary& dictionary, std::string_view key,
                               const Array* defaultValue = nullptr);
const Dictionary* dictionaryObjectForKey(const Dictionary& dictionary, std::string_view key,
                                         const Dictionary* defaultValue = nullptr);
// Seconds since 1970. An Int32, bool or double number counts as seconds; an Int64 number as
// milliseconds. A text of exactly 13 characters counts as milliseconds, of exactly 10 as
// seconds; any other text is read as "Wed Dec 10 11:33:54 +0800 2014" or as
// "Wed, 10 Dec 2014 11:33:54 +0800", at the offset the text names. A text that neither form
// reads, and any other kind of value, gives the default.
int64_t timeValueForKey(const Dictionary& dictionary, std::string_view key,
                        int64_t defaultValue = 0);

// ---- Keyed archives ----

// The keyed archive of the dictionary; nullopt when it holds something that cannot be archived.
std::optional<Data> keyedArchiverData(const Dictionary& dictionary);
// The root of the archive when it is a dictionary; nullopt when it is not, or when the data is
// not an archive.
std::optional<Dictionary> dictionaryFromKeyedArchiverData(const Data& data);
// The file's bytes through dictionaryFromKeyedArchiverData; nullopt when the file cannot be
// read. A file that does not read as an archive is logged and left as it is.
std::optional<Dictionary> dictionaryWithFromArchiverPath(const std::string& path);
// Writes keyedArchiverData to the path atomically; false when there is no archive or the
// write fails.
bool archiverToPath(const Dictionary& dictionary, const std::string& path);

// The archive at Documents/name, or at Documents/folder/name when a folder is given (the
// folder is created with its parents first). An empty name gives nullopt / false, and so does
// a name that is not a single file name ("", ".", "..", or holding a '/') or a folder with a
// ".." component, so the file always stays inside the base folder.
std::optional<Dictionary> dictionaryWithFromUserDocumentArchiverFileName(
    std::string_view name, std::string_view folder = {});
// The same under the Caches folder.
std::optional<Dictionary> dictionaryWithFromAppCacheArchiverFileName(std::string_view name,
                                                                     std::string_view folder = {});
bool archiverToUserDocumentArchiverFileName(const Dictionary& dictionary, std::string_view name,
                                            std::string_view folder = {});
bool archiverToAppCacheArchiverFileName(const Dictionary& dictionary, std::string_view name,
                                        std::string_view folder = {});

// ---- Property lists ----

// A dictionary or array as XML property-list data; nullopt when it is not a valid property
// list, or (logged "Serialization failed!" when asked) when the writer gives nothing. The one
// writer behind the `data` forms of dictionaries and arrays.
std::optional<Data> xmlPropertyListData(const Value& root, bool logFailure);
// The dictionary as XML property-list data; nullopt when it is not a valid property list, with
// the log line "Serialization failed!" when the writer itself fails.
std::optional<Data> data(const Dictionary& dictionary);
// The same without the log line.
std::optional<Data> propertyListSerializationData(const Dictionary& dictionary);
// The dictionary a property list holds; nullopt when the data does not read or its root is
// not a dictionary.
std::optional<Dictionary> dictionaryFromSerializationData(const Data& data);
std::optional<Dictionary> dictionaryWithContentsOfData(const Data& data);

// ---- Numbered keys ----

// Stores the value under the key when the dictionary has no entry there; otherwise under the
// key followed by the smallest number from 1 up that is still free ("day", "day1", "day2"
// ...). An existing entry is never overwritten. An absent value stores nothing.
void setXMLWeatherValue(Dictionary& dictionary, const Value& value, std::string_view key);

}  // namespace qimu
