/*
 * Reads the second board host by variable name, handing over the fallback with it.
 */
#include "kit/kit_hosts.h"

#include "platform/foundation/environment.h"

namespace qimu::kit_hosts {

std::string secondBoardHost() {
  return environmentValue("QIMU_HOST_SECOND_BOARD", "bbs2.example.com");
}

}  // namespace qimu::kit_hosts
