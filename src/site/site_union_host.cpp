/*
 * Answers the union host from the environment, or a built-in name when the variable is unset or
 * empty.
 */
#include "site/site_union_host.h"

#include <cstdlib>

namespace qimu::site {

std::string unionHost() {
  const char* value = std::getenv("QIMU_HOST_UNION");
  if (value && *value) return value;
  return "union.example.com";
}

}  // namespace qimu::site
