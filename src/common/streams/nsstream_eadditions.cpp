/*
 * Checks its arguments, opens one blocking connection and wraps it in an input and an output
 * stream. Connection failures are not reported by the return value but through the streams.
 */
#include "common/streams/nsstream_eadditions.h"

#include <string>

#include "platform/foundation/log.h"

namespace qimu {

namespace {

bool require(bool condition, const char* text) {
  if (!condition) qlog(std::string("getStreamsToHostNamed: precondition failed: ") + text);
  return condition;
}

}  // namespace

bool getStreamsToHostNamed(const char* hostName, int port,
                           std::shared_ptr<SocketInputStream>* inputStreamPtr,
                           std::shared_ptr<SocketOutputStream>* outputStreamPtr) {
  // The chain stops at the first failed check, so one message is logged. The null test must
  // precede connectSocket, which builds a std::string from hostName.
  if (!require(hostName != nullptr, "hostName != nil") ||
      !require((port > 0) && (port < 65536), "(port > 0) && (port < 65536)") ||
      !require((inputStreamPtr != nullptr) || (outputStreamPtr != nullptr),
               "(inputStreamPtr != NULL) || (outputStreamPtr != NULL)")) {
    return false;
  }
  auto connection = connectSocket(hostName, port);
  auto input = std::make_shared<SocketInputStream>(connection);
  auto output = std::make_shared<SocketOutputStream>(connection);
  if (inputStreamPtr) *inputStreamPtr = std::move(input);
  if (outputStreamPtr) *outputStreamPtr = std::move(output);
  return true;
}

}  // namespace qimu
