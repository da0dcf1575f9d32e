#pragma once
// Opening a connected pair of socket streams to a host and port.
#include <memory>

#include "common/streams/socket_stream.h"

namespace qimu {

// Creates a pair of streams over one TCP connection to hostName:port and gives back those asked
// for; the caller owns them (the one not asked for is dropped without closing its direction).
// A failed connection still gives streams, whose reads and writes fail with streamError() set.
//
// Preconditions: "hostName != nil", "(port > 0) && (port < 65536)",
// "(inputStreamPtr != NULL) || (outputStreamPtr != NULL)". A violated one is logged with its
// text and answers false with nothing created; otherwise true.
bool getStreamsToHostNamed(const char* hostName, int port,
                           std::shared_ptr<SocketInputStream>* inputStreamPtr,
                           std::shared_ptr<SocketOutputStream>* outputStreamPtr);

}  // namespace qimu
