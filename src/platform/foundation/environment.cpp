/*
 * Looks up a process environment variable, copying out its value or else the fallback.
 */
#include "platform/foundation/environment.h"

#include <cstdlib>

namespace qimu {

std::string environmentValue(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  if (value && *value) return value;
  return std::string(fallback);
}

}  // namespace qimu
