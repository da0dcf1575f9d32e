/*
 * Tests a dictionary for a key, skipping the lookup when no key is given.
 */
#include "weather/nsdictionary_exc.h"

namespace qimu {

bool isContainsKey(const Dictionary& dictionary, std::optional<std::string_view> key) {
  return key && dictionary.contains(*key);
}

}  // namespace qimu
