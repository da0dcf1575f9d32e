/*
 * Keeps a list or dictionary as a nested archive under one key. Both encoders pass through
 * encodeNested, which turns a failure into a log line and false; both decoders check the kind of
 * the root they get back.
 */
#include "common/collections/nscoder_array.h"

#include <string>

#include "platform/foundation/log.h"

namespace qimu {

namespace {

bool encodeNested(KeyedArchiver& coder, const Value& root, std::string_view key) {
  auto stored = coder.encodeArchive(root, key);
  if (stored) return true;
  qlog("encodeArchive failed for key " + std::string(key) + ": " +
       stored.error().localizedDescription());
  return false;
}

}  // namespace

bool encodeArray(KeyedArchiver& coder, const Array* list, std::string_view key) {
  return encodeNested(coder, list ? Value(*list) : Value(), key);
}

std::optional<Array> decodeArray(KeyedUnarchiver& coder, std::string_view key) {
  // When decodeArchive gives no value, the absent one takes its place, so a failed decode ends in
  // nullopt just as a root of another kind does.
  Value root = coder.decodeArchive(key).value_or(Value());
  if (const Array* list = root.array()) return *list;
  return std::nullopt;
}

bool encodeDictionary(KeyedArchiver& coder, const Dictionary* dictionary, std::string_view key) {
  return encodeNested(coder, dictionary ? Value(*dictionary) : Value(), key);
}

std::optional<Dictionary> decodeDictionary(KeyedUnarchiver& coder, std::string_view key) {
  Value root = coder.decodeArchive(key).value_or(Value());
  if (const Dictionary* dictionary = root.dictionary()) return *dictionary;
  return std::nullopt;
}

}  // namespace qimu
