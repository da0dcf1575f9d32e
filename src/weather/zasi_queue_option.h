#pragma once
// ZASIQueueOption: one entry of a request queue, from which its request is built. The base
// answers no address and no referer.
#include <string>

#include "platform/foundation/object.h"
#include "weather/zasi_queue_protocal.h"

namespace qimu {

class ZASIQueueOption : public Object, public ZASIQueueProtocal {
 public:
  std::string className() const override { return "ZASIQueueOption"; }
};

}  // namespace qimu
