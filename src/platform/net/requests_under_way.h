#pragma once
// How much network work the application has under way (http_request.cpp keeps the count).
#include <cstddef>
#include <cstdint>

namespace qimu {

// The current application context's asynchronous requests that have started and whose end
// has not yet been delivered on the main loop (a request its end's callbacks start is counted
// before the one that started it leaves).
size_t requestsUnderWay();
// How many asynchronous requests the current application context has started so far.
uint64_t requestsStarted();

}  // namespace qimu
