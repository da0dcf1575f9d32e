/*
 * Builds the checkout's paths once, on first use, from the path compiled in here.
 */
#include "support/source_paths.h"

namespace qimu::test {

const std::string& sourceDir() {
  static const std::string dir = QIMU_CHECKOUT_DIR;
  return dir;
}

const std::string& fixturesDir() {
  static const std::string dir = sourceDir() + "/tests/fixtures";
  return dir;
}

}  // namespace qimu::test
