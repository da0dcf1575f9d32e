/*
 * Converts a phrase between its object and its property-list dictionary. Reading leaves the field
 * of a missing key nil, and writing puts a default in place of nil, so the written dictionary has
 * the full set of keys.
 */
#include "engine/store/bbs_com_word.h"

#include "common/collections/nsdictionary_ex.h"

namespace qimu {

namespace {

// Reads `key` into `field` when the dictionary holds it.
void take(const Dictionary& dictionary, const char* key, Value& field) {
  if (isContainOfKey(dictionary, key)) field = dictionary.get(key);
}

// Only nil gives way to the fallback; a stored value of an unexpected kind is written back as it
// is.
Value orDefault(const Value& value, Value fallback) {
  return value.isNil() ? fallback : value;
}

}  // namespace

std::shared_ptr<BBSComWord> BBSComWord::initWithDictionary(const Dictionary& dictionary) {
  auto word = std::make_shared<BBSComWord>();
  take(dictionary, "des", word->des);
  take(dictionary, "content", word->content);
  take(dictionary, "notes", word->notes);
  take(dictionary, "filename", word->fileName);
  take(dictionary, "favor_count", word->favor_count);
  take(dictionary, "use_count", word->use_count);
  return word;
}

Dictionary BBSComWord::makeDictionary() const {
  Dictionary out;
  out.set("des", orDefault(des, Value("")));
  out.set("content", orDefault(content, Value("")));
  out.set("notes", orDefault(notes, Value("")));
  out.set("filename", orDefault(fileName, Value("")));
  out.set("favor_count", orDefault(favor_count, Value(int32_t{0})));
  out.set("use_count", orDefault(use_count, Value(int32_t{0})));
  return out;
}

}  // namespace qimu
