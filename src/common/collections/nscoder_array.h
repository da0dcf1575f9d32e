#pragma once
// The coder category array: a list or a dictionary kept as a complete keyed archive of its
// own, stored as bytes under one key of the archive being written. The cookie jar and the
// ordered dictionary write their contents this way.
#include <optional>
#include <string_view>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/value.h"

namespace qimu {

// Stores under `key` the bytes of a keyed archive whose root is `list`. A null list stores
// nil under the key. When the list cannot be archived (a record that is not Coding, nesting
// too deep) nothing is stored, a line is logged and the answer is false; the outer archive
// goes on.
bool encodeArray(KeyedArchiver& coder, const Array* list, std::string_view key);
// The list stored with encodeArray; nullopt when the key is missing, holds nil, holds empty
// or unreadable bytes, or holds an archive whose root is not a list.
std::optional<Array> decodeArray(KeyedUnarchiver& coder, std::string_view key);

// The same for a dictionary.
bool encodeDictionary(KeyedArchiver& coder, const Dictionary* dictionary, std::string_view key);
std::optional<Dictionary> decodeDictionary(KeyedUnarchiver& coder, std::string_view key);

}  // namespace qimu
